// The keyboard display's logic: channel labels found in song images (corrupt ones included), the
// header texts, and the wandering keys with a scripted random source.

#include "synth/app/keyboard_panel.h"

#include "synth/song_loader.h"
#include "synth/tests/test_support.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

using namespace synth;
using namespace synth::app::keys;
using synth::testing::Bytes;
using synth::testing::SongSpec;
using KeyBox = synth::app::keys::Box;

namespace {

Bytes labelEvent(std::uint8_t row, std::string_view text, bool longForm = false) {
    Bytes b = {0xFE, row};
    if (longForm) b.insert(b.end(), {0x11, 0x22, 0x33, 0x44});
    b.push_back(0xFD);
    b.push_back(static_cast<std::uint8_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

SongImage imageOf(const Bytes& bytes) {
    auto song = parseSong(bytes);
    EXPECT_TRUE(song) << song.error().message;
    return song ? *song : SongImage{};
}

// An image taken as it is, without the loader's checks, to reach the scan with anything.
SongImage rawImage(Bytes bytes, int slots = 64, std::uint8_t scale = 0) {
    SongImage s;
    s.bytes = std::move(bytes);
    s.bytes.shrink_to_fit();
    s.header.voiceTableOffset = static_cast<std::uint16_t>(16 + 2 * slots);
    s.header.offsetScale = scale;
    return s;
}

}  // namespace

TEST(KvxKeyboardLabels, FoundInTheSongsChannels) {
    SongSpec spec;
    spec.channels[0] = concat({{0x24, 10}, labelEvent(0, "Piano"), {0xFF}});
    spec.channels[1] = concat({{0x75, 4}, labelEvent(17, "Bass", true), {0xFF}});   // long form; row 17
    spec.channels[2] = concat({labelEvent(18, "Row 18"), labelEvent(3, "Strings"), {0xFF}});  // row 18 skipped
    spec.channels[3] = concat({{0x24, 10, 0xFF}, labelEvent(4, "After end")});              // past the end byte
    spec.channels[4] = concat({labelEvent(5, "One"), labelEvent(6, "Two"), {0xFF}});       // the first only
    spec.channels[5] = concat({Bytes(255, 0x24), labelEvent(7, "Far"), {0xFF}});           // 0xFE at +255
    spec.channels[6] = concat({Bytes(257, 0x24), labelEvent(8, "Too far"), {0xFF}});       // at +257
    spec.channels[40] = concat({labelEvent(9, "Channel 40"), {0xFF}});                      // not among the first 32
    const auto labels = channelLabels(imageOf(synth::testing::buildSong(spec)));
    const std::vector<ChannelLabel> expected = {
        {0, "Piano"}, {17, "Bass"}, {3, "Strings"}, {5, "One"}, {7, "Far"}};
    EXPECT_EQ(labels, expected);
}

TEST(KvxKeyboardLabels, OffsetsScaledBy16) {
    SongSpec spec;
    spec.channels[0] = {0xFF};
    Bytes song = synth::testing::buildSong(spec);
    song.resize((song.size() + 15) & ~std::size_t{15}, 0xFF);
    const std::size_t at = song.size();
    const Bytes events = concat({labelEvent(2, "Scaled"), {0xFF}});
    song.insert(song.end(), events.begin(), events.end());
    song[10] = 0x80;
    song[16] = static_cast<std::uint8_t>(at / 16);
    song[17] = static_cast<std::uint8_t>(at / 16 >> 8);
    EXPECT_EQ(channelLabels(imageOf(song)), (std::vector<ChannelLabel>{{2, "Scaled"}}));
    EXPECT_TRUE(channelLabels(imageOf(synth::testing::buildSong(SongSpec{}))).empty());
}

// Every read stops at the image's end: the sanitizers see any byte read past it.
TEST(KvxKeyboardLabels, CorruptImagesAreReadOnlyInside) {
    auto withChannel = [](std::uint16_t offset, const Bytes& tail) {
        Bytes b(16 + 2 * 64, 0xFF);
        b[16] = static_cast<std::uint8_t>(offset);
        b[17] = static_cast<std::uint8_t>(offset >> 8);
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    const std::uint16_t here = 16 + 2 * 64;
    const struct {
        const char* what;
        SongImage image;
        std::vector<ChannelLabel> labels;
    } cases[] = {
        {"0xFE as the last byte", rawImage(withChannel(here, {0x24, 0xFE})), {}},
        {"row byte last", rawImage(withChannel(here, {0xFE, 0x02})), {}},
        {"0xFD last, length byte past the end", rawImage(withChannel(here, {0xFE, 0x02, 0xFD})), {}},
        {"text cut by the end", rawImage(withChannel(here, {0xFE, 0x02, 0xFD, 0x09, 'a', 'b'})), {{2, "ab"}}},
        {"long form cut", rawImage(withChannel(here, {0xFE, 0x02, 1, 2, 3})), {}},
        {"channel offset past the file", rawImage(withChannel(0x7000, {})), {}},
        {"scaled offset past the file", rawImage(withChannel(0x0800, {}), 64, 0x80), {}},
        {"offset at the very end", rawImage(withChannel(here + 0, {})), {}},
        {"no offset table at all", rawImage(Bytes{'K', 'V', 'X', 'M'}), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(channelLabels(c.image), c.labels) << c.what;
}

TEST(KvxKeyboardPanel, HeaderTextsAndGeometry) {
    EXPECT_EQ(rateText(0), "44.10KHz");
    EXPECT_EQ(rateText(4), "11.03KHz");
    EXPECT_EQ(panText(0), "ステレオ");
    EXPECT_EQ(panText(1), "モノラル");
    EXPECT_EQ(effectText(2), "Effect=2");
    // Marks of C and C# in row 0, and of the last key of the last row.
    EXPECT_EQ(markBox(0), (KeyBox{122, 68, 127, 74}));
    EXPECT_EQ(markBox(1), (KeyBox{126, 61, 131, 67}));
    EXPECT_EQ(markBox(kCells - 1), (KeyBox{170 + 56 * 7, 68 + 20 * 16, 175 + 56 * 7, 74 + 20 * 16}));
    EXPECT_EQ(blackKeyBox(0, 2), (KeyBox{150, 56, 155, 68}));
    EXPECT_EQ(whiteKeyBox(16, 55), (KeyBox{120 + 8 * 55, 56 + 320, 129 + 8 * 55, 75 + 320}));
    const std::vector<int> black = {1, 3, 6, 8, 10};
    for (int k = 0; k < 24; ++k) EXPECT_EQ(isBlackKey(k), std::count(black.begin(), black.end(), k % 12) == 1) << k;
}

TEST(KvxKeyAnimator, TheNumberLitNeverChanges) {
    std::mt19937 engine(7);
    KeyAnimator a([&engine] { return static_cast<std::uint32_t>(engine()); });
    a.start();
    const int lit = a.litCount();
    EXPECT_GE(lit, 19);
    EXPECT_LE(lit, kLitKeys);
    int changes = 0;
    for (int t = 0; t < 200; ++t) {
        std::vector<std::pair<int, bool>> drawn;
        a.tick([&](int cell, bool on) { drawn.emplace_back(cell, on); });
        EXPECT_EQ(a.litCount(), lit);
        // Each cleared cell is followed by the one lit in its place.
        ASSERT_EQ(drawn.size() % 2, 0u);
        for (std::size_t i = 0; i < drawn.size(); i += 2) {
            EXPECT_FALSE(drawn[i].second);
            EXPECT_TRUE(drawn[i + 1].second);
        }
        changes += static_cast<int>(drawn.size() / 2);
    }
    EXPECT_GT(changes, 200 * lit / 4);  // about half of them move at each tick

    // A source that repeats a lit cell keeps drawing until an unlit one comes up.
    std::deque<std::uint32_t> script = {5, 5, 9};  // start: cells 5 and 9 (5 twice stays one)
    for (int i = 3; i < kLitKeys; ++i) script.push_back(5);
    script.insert(script.end(), {1, 9, 9, 300, 0, 0});  // tick: cell 5 goes, draws 9 twice, then 300; 9 and 300 stay
    KeyAnimator b([&script] {
        const std::uint32_t v = script.empty() ? 0 : script.front();
        if (!script.empty()) script.pop_front();
        return v;
    });
    b.start();
    EXPECT_EQ(b.litCount(), 2);
    std::vector<std::pair<int, bool>> drawn;
    b.tick([&](int cell, bool on) { drawn.emplace_back(cell, on); });
    EXPECT_EQ(drawn, (std::vector<std::pair<int, bool>>{{5, false}, {300, true}}));
    EXPECT_TRUE(b.lit(9) && b.lit(300) && !b.lit(5));
}
