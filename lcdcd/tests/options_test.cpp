// The Options dialog's rules and its OK and save buttons on the deck over a disc in memory,
// the file read back by Python's configparser.

#include "lcdcd/options.h"
#include "lcd_test_support.h"
#include "platform/text/cp932.h"

namespace {

using namespace lcdtest;
using namespace qxcd;

// The cases check colorToRgb at zero, at 16777215 (255 in each component) and at rgb(1, 2, 3),
// which comes back as {1, 2, 3}. That last case shows the components return in the order rgb takes
// them, so a swapped order would read {3, 2, 1}.
TEST(OptionsRules, PresetsAndComponents) {
    const auto& p = colourPresets();
    EXPECT_EQ(p[0][2], rgb(128, 128, 128)) << "Default: unlit lamps grey";
    EXPECT_EQ(p[3][6], rgb(0, 0, 128)) << "青色: a navy panel";
    const struct {
        Colour c;
        Components want;
    } cases[] = {{0, {0, 0, 0}}, {rgb(192, 192, 0), {192, 192, 0}}, {rgb(1, 2, 3), {1, 2, 3}}, {16777215, {255, 255, 255}}};
    for (const auto& c : cases) EXPECT_EQ(colorToRgb(c.c), c.want) << c.c;
}

// styleChoiceIndex and styleChoiceValue convert between a style value and its place in the
// dialog's list. 255 and entry 0 map to each other, and 57 is entry 5. A value with no entry, such
// as 13, falls back to entry 0 instead of failing.
TEST(OptionsRules, StyleChoices) {
    EXPECT_EQ(styleChoiceIndex(255), 0);
    EXPECT_EQ(styleChoiceValue(0), 255);
    EXPECT_EQ(styleChoiceIndex(57), 5);
    EXPECT_STREQ(styleChoiceCaption(5), "Ｍ－Ｄ－Ｔ");
    EXPECT_EQ(styleChoiceIndex(13), 0) << "no such arrangement: the first entry";
    // Entry 16 gives 27, so list places and style values are different numbers and need these
    // helpers in both directions.
    EXPECT_EQ(styleChoiceValue(16), 27);
}

// addEntry inserts before the selected line when one is given and appends when none is. A list
// holds at most 99 entries, and a refused add returns false and leaves the list as it was.
TEST(OptionsRules, ProgrammeLists) {
    std::vector<int> prog{5, 6, 7};
    EXPECT_TRUE(addEntry(prog, 9, 1));
    EXPECT_EQ(prog, (std::vector<int>{5, 9, 6, 7})) << "before the selected line";
    EXPECT_TRUE(addEntry(prog, 2, std::nullopt));
    EXPECT_EQ(prog.back(), 2);
    std::vector<int> full(99, 3);
    EXPECT_FALSE(addEntry(full, 4, std::nullopt));
    EXPECT_EQ(full.size(), 99u);

    // addAllEntries adds tracks from 1 upward but stops at the 99-entry limit. With 90 entries and
    // 15 tracks asked for, only 9 fit, so tracks 1 to 9 land at the end and 10 to 15 are dropped.
    std::vector<int> ninety(90, 1);
    addAllEntries(ninety, 15, std::nullopt);
    ASSERT_EQ(ninety.size(), 99u);
    EXPECT_EQ(std::vector<int>(ninety.begin() + 90, ninety.end()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    std::vector<int> some{10, 11};
    addAllEntries(some, 3, 1);
    EXPECT_EQ(some, (std::vector<int>{10, 1, 2, 3, 11})) << "in order from the selected line";
}

// Titles left as loaded keep their bytes, so that one in bytes that are no CP932 text (shown with
// stand-ins) no longer holds up OK, and so does the part of an edited title left as loaded; an
// edit CP932 cannot hold is found and named.
TEST(OptionsRules, TitlesCp932CannotHoldAreFoundAndTitlesLeftAsLoadedKeepTheirBytes) {
    using platform::text::toCp932;
    using platform::text::toUtf8;
    // The loaded titles hold bytes that are not all CP932 text. disc and one are the dialog's
    // shown form of them after toUtf8, so passing them back unchanged stands for an untouched
    // field.
    const Titles loaded{"\xFF\xFE" "Disc", {"\xFF\xFE\x80one", toCp932("二曲目")}};
    const std::string disc = toUtf8(loaded.disc), one = toUtf8(loaded.tracks[0]);
    // 128 copies of a character that takes two CP932 bytes make 256 bytes, past the 254-byte
    // limit.
    std::string uta128;
    for (int i = 0; i < 128; ++i) uta128 += "歌";
    // Index 0 in UnstorableTitle is the disc title, and tracks count from 1, as the emoji cases
    // show.
    struct Case {
        const char* what;
        std::string disc;
        std::vector<std::string> tracks;
        std::expected<Titles, UnstorableTitle> stored;
    };
    // The length limit applies to the CP932 bytes, not the characters. 254 'd's are stored, 255
    // are refused with TooLong at index 0, and 128 two-byte characters are refused for track 2.
    const Case cases[] = {
        {"typed anew", "ベスト", {"一曲目", "Two"}, Titles{toCp932("ベスト"), {toCp932("一曲目"), "Two"}}},
        {"an emoji in the disc title", "😀", {"a", "b"}, std::unexpected(UnstorableTitle{0})},
        {"an emoji in track 2", "a", {"b", "c😀"}, std::unexpected(UnstorableTitle{2})},
        {"left as loaded", disc, {one, "二曲目"}, loaded},
        {"another edited", disc, {one, "Two"}, Titles{loaded.disc, {loaded.tracks[0], "Two"}}},
        {"track 1 edited at its end", disc, {one + "x", "Two"}, Titles{loaded.disc, {loaded.tracks[0] + "x", "Two"}}},
        {"the disc title edited at its start", "x" + disc, {one, "Two"}, Titles{"x" + loaded.disc, {loaded.tracks[0], "Two"}}},
        {"a stand-in typed into track 1", disc, {one + "\uFFFD", "Two"}, std::unexpected(UnstorableTitle{1})},
        {"an emoji beside the disc title's stand-ins", disc + "😀", {one, "Two"}, std::unexpected(UnstorableTitle{0})},
        // A title longer than a read gives back came back cut at the next start.
        {"a disc title of 254 bytes", std::string(254, 'd'), {"a", "b"}, Titles{std::string(254, 'd'), {"a", "b"}}},
        {"a disc title of 255 bytes", std::string(255, 'd'), {"a", "b"}, std::unexpected(UnstorableTitle{0, UnstorableTitle::Why::TooLong})},
        {"track 2 of 128 歌 (256 bytes)", "a", {"b", uta128}, std::unexpected(UnstorableTitle{2, UnstorableTitle::Why::TooLong})},
    };
    for (const Case& c : cases) EXPECT_EQ(storedTitles(loaded, c.disc, c.tracks), c.stored) << c.what;
    // Index 0 is named TITLE, and tracks are named INDEX with at least two digits: 3 shows as 03,
    // 12 as 12. The too-long message also gives the 254-byte limit.
    EXPECT_EQ(unstorableTitleMessage(0), "TITLE にシフトJISで表せない文字があるため、保存できません。");
    EXPECT_EQ(unstorableTitleMessage(12), "INDEX (12) にシフトJISで表せない文字があるため、保存できません。");
    EXPECT_EQ(unstorableTitleMessage(3, UnstorableTitle::Why::TooLong),
              "INDEX (03) が長すぎるため、保存できません。シフトJISで 254 バイトまでです。");
}

// A 15-track disc in memory (one second a track).
struct OptionsDeck : ::testing::Test {
    std::unique_ptr<Rig> rig;
    // Assigning to rig builds the new Rig before the old one is destroyed. A test that must not
    // have two rigs on one folder at once therefore resets rig first, as the first test here does.
    void open(const std::string& ini, Rig::Options o = {}) {
        o.ini = ini;
        rig = std::make_unique<Rig>(memoryDisc(std::vector<double>(15, 1.0)), o);
        rig->start();
        ASSERT_EQ(rig->st().Disc_In, 1);
    }
    std::string key() const { return rig->st().DiscKey; }
    // The file is read again on each call, so it reflects the latest write.
    IniSections file() { return readByPython(rig->dir / "QXCD32.ini"); }
};

// The first open, with an empty file, only learns the disc's section name. The second seeds that
// section with two programmes and PROGMODE=1, which the assert shows puts programme 1 in force.
TEST_F(OptionsDeck, OkStoresTheDiscAndKeepsAProgrammeInForce) {
    open("");
    const std::string section = key();
    rig.reset();
    open("[" + section + "]\nP1=0302\nP2=05\nPROGMODE=1\n[QXCD32]\nLOADPOS=7\n");
    ASSERT_TRUE(rig->st().programmeInForce(1));
    OptionsChoices c = currentChoices(rig->st(), rig->deck->settings());
    // 7 is outside what the dialog offers, so it shows as 0. The file still keeps 7 because OK
    // does not write general settings.
    EXPECT_EQ(c.loadPos, 0) << "LOADPOS 7 shows as 0";
    c.discTitle = "Album";
    c.trackTitles[1] = "Second";
    // Programme 1 is in force, so its edit is ignored and P1 keeps 0302. Programme 2 is emptied,
    // and OK removes its key instead of writing it blank.
    c.programmes[0] = {9};  // in force: not rewritten
    c.programmes[1].clear();
    c.pstyle = 255;
    rig->deck->optionsOk(c);
    auto d = file()[section];
    EXPECT_EQ(d["TITLE"], "Album");
    EXPECT_EQ(d["002TRACK"], "Second");
    // A key is written for every track, blank titles included, with TRACKS holding the count of
    // 15. J_FONTSIZE reaches the file as 20 though the test never set it.
    EXPECT_EQ(d["015TRACK"], "");
    EXPECT_EQ(d["TRACKS"], "15");
    EXPECT_EQ(d["P1"], "0302");
    EXPECT_EQ(d.count("P2"), 0u) << "an emptied programme loses its key";
    EXPECT_EQ(d["PSTYLE32"], "255");
    EXPECT_EQ(d["J_FONTSIZE"], "20");
    EXPECT_EQ(file()["QXCD32"]["LOADPOS"], "7") << "general settings are stored by the save button only";
    // The LOADPOS of 0 shown in the dialog is applied in memory, while the file keeps its 7.
    EXPECT_EQ(rig->deck->settings().LOADPOS, 0);
    EXPECT_FALSE(rig->view.keys[Key::P2].enabled);
}

TEST_F(OptionsDeck, WhilePlayingTheColoursStayButAreWrittenAgain) {
    // A panel colour past 24 bits is black in memory only, until the colours are stored.
    open("[QXCD32]\nPANEL=16777216\nSEGON=255\n");
    // While playing, OK keeps the colours in memory and writes them back. The PANEL value past 24
    // bits, held as 0, therefore reaches the file as 0, and the preset is not applied.
    rig->click(Key::Play);
    OptionsChoices c = currentChoices(rig->st(), rig->deck->settings());
    c.colours = colourPresets()[3];
    rig->deck->optionsOk(c);
    EXPECT_EQ(rig->deck->settings().PANEL, 0);
    EXPECT_EQ(rig->deck->settings().SEGON, 255);
    auto g = file()["QXCD32"];
    EXPECT_EQ(g["PANEL"], "0") << "the colours in use, written again";
    EXPECT_EQ(g["SEGON"], "255");

    // After Stop the same choices are applied: the preset's navy becomes PANEL in memory, and
    // INDOFF is written with that number.
    rig->click(Key::Stop);
    rig->deck->optionsOk(c);
    EXPECT_EQ(rig->deck->settings().PANEL, rgb(0, 0, 128));
    EXPECT_EQ(file()["QXCD32"]["INDOFF"], std::to_string(rgb(0, 0, 128)));
}

// writeCurr writes only the QXCD32 section, from the choices and the window position, and applies
// nothing. The disc title stays out of the file, and INDICATOR and LOADPOS keep 0 in memory.
TEST_F(OptionsDeck, SaveButtonWritesTheGeneralKeysOnly) {
    open("");
    const std::string before = readFile(rig->dir / "QXCD32.ini");
    OptionsChoices c = currentChoices(rig->st(), rig->deck->settings());
    c.discTitle = "not stored";
    c.indicator = true;
    c.loadPos = 3;
    c.endSave = false;
    c.colours = colourPresets()[1];
    rig->deck->writeCurr(c, WindowPosition{120, 300});
    auto f = file();
    EXPECT_EQ(f[key()].count("TITLE"), 0u);
    EXPECT_EQ(f["QXCD32"]["INDICATOR"], "1");
    EXPECT_EQ(f["QXCD32"]["LOADPOS"], "3");
    EXPECT_EQ(f["QXCD32"]["ENDSAVE"], "1");
    // TOP takes the first value of WindowPosition.
    EXPECT_EQ(f["QXCD32"]["TOP"], "120");
    EXPECT_EQ(f["QXCD32"]["PANEL"], "0");
    EXPECT_EQ(rig->deck->settings().INDICATOR, 0) << "nothing applied";
    EXPECT_EQ(rig->deck->settings().LOADPOS, 0);
}

// The rig starts with the aux device at 1. Clearing Aux_Device and Aux_Name afterwards shows that
// OK itself sets the device from the choices.
TEST_F(OptionsDeck, TheChosenLinesDeviceIdIsKept) {
    auto devices = twoDevices();
    open("", {.aux = &devices});
    ASSERT_EQ(rig->st().Aux_Device, 1);
    rig->deck->state().Aux_Device = -1;
    rig->deck->state().Aux_Name.clear();
    OptionsChoices c = currentChoices(rig->st(), rig->deck->settings());
    c.volumeDevice = 1;  // the only line
    c.volumeName = "Line CD";
    // Setting the view's volume to -1 first proves that OK read device 1's volume again (128).
    rig->view.volume = -1;
    rig->deck->optionsOk(c);
    EXPECT_EQ(rig->st().Aux_Device, 1);
    EXPECT_EQ(rig->view.volume, 128) << "the volume of device 1";
    EXPECT_EQ(file()["QXCD32"]["VOL"], "Line CD");

    // With no device chosen, OK leaves Aux_Device as it is.
    c.volumeDevice.reset();
    rig->deck->optionsOk(c);
    EXPECT_EQ(rig->st().Aux_Device, 1) << "nothing selected keeps the device";
}

}  // namespace
