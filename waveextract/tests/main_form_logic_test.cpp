// What each state of the main window offers, and the texts of a find's row.
#include "waveextract/main_form_logic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

using namespace waveextract;

namespace {

TEST(Menuctl, EachStateOffersItsCommands) {
    struct Case {
        int state;
        bool entries, selected;
        MenuStates expected;
    };
    MenuStates none;  // start values: only open, batch search and options on
    MenuStates s0 = none;
    MenuStates s1bare = none;
    s1bare.clear = s1bare.newButton = true;
    MenuStates s1 = s1bare;
    s1.batchSave = true;
    MenuStates s1sel = s1;
    s1sel.save = s1sel.play = s1sel.property = s1sel.saveButton = s1sel.playButton = s1sel.propertyButton = true;
    MenuStates s2;
    s2.open = s2.batchSearch = s2.options = false;
    s2.propertyButton = s2.pauseButton = s2.stopButton = true;
    s2.panel1 = "再生中";
    MenuStates s3 = s2;
    s3.panel1 = "一時停止";
    const Case cases[] = {
        {0, true, true, s0},
        {1, false, false, s1bare},
        {1, false, true, s1bare},  // an entry number without entries offers nothing
        {1, true, false, s1},
        {1, true, true, s1sel},
        {2, true, true, s2},
        {3, true, true, s3},
    };
    for (const auto& c : cases) {
        MenuStates start;
        EXPECT_EQ(menuctl(c.state, c.entries, c.selected, start), c.expected) << c.state << c.entries << c.selected;
    }
    // Batch save: state 1 switches it on only with entries and otherwise leaves it as it was.
    EXPECT_TRUE(menuctl(1, false, false, s1).batchSave);
    EXPECT_FALSE(menuctl(0, true, true, s1).batchSave);
    // Another state number changes nothing.
    for (int other : {-1, 4, 99}) EXPECT_EQ(menuctl(other, true, true, s2), s2) << other;
}

TEST(ListRows, TextsOfAFind) {
    FoundEntry e;
    e.FileName = "/data/sounds/game.res";
    e.Address = 0x2C + 1;
    e.Channels = 2;
    e.SampleRate = 22050;
    e.FileSize = 88244;
    EXPECT_EQ(ListRowText(e), "game.res:     2D");
    EXPECT_EQ(ListTypeText(e), "WAVE STEREO 22.05kHz");
    EXPECT_EQ(ListSizeText(e), "88244");
    e.Channels = 1;
    e.SampleRate = 8000;
    EXPECT_EQ(ListTypeText(e), "WAVE MONO   8.kHz");
    e.Channels = 3;
    EXPECT_EQ(ListTypeText(e), "WAVE ETC    8.kHz");
}

// Finds at 0x10000000 and beyond showed their address masked to 28 bits and padded with
// blanks ("      1"); the row keeps the last seven hex digits, zeros included.
TEST(ListRows, AddressesPastSevenDigitsKeepTheirLastSeven) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {1, "      1"},           {0xFFFFFFF, "FFFFFFF"},   {0x10000000, "0000000"},
        {0x10000001, "0000001"},  {0x1ABCDEF01, "BCDEF01"}, {0x7FFF00000AB, "00000AB"},
    };
    FoundEntry e;
    e.FileName = "/data/big.bin";
    for (const auto& [address, text] : cases) {
        e.Address = address;
        EXPECT_EQ(ListRowText(e), std::string("big.bin:") + text) << std::hex << address;
    }
    // The property form names the whole address.
    e.Address = 0x10000001;
    EXPECT_NE(PropertyValuesText(e).find("\n0x10000001\n"), std::string::npos) << PropertyValuesText(e);
}

TEST(ListRows, RatesInTheHashPattern) {
    const std::pair<int, const char*> cases[] = {
        {8000, "8."},     {22050, "22.05"}, {44100, "44.1"}, {11025, "11.03"},  // the half rounds up
        {11024, "11.02"}, {48000, "48."},   {0, "."},        {4, "."},          {5, ".01"},
        {999995, "1000."}, {-11025, "-11.03"},
    };
    for (const auto& [rate, text] : cases) EXPECT_EQ(RateKhzText(rate), text) << rate;
}

}  // namespace
