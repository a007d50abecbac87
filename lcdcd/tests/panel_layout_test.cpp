// Display styles, panel places, direct-button pages and lighting, tips and the font split.

#include "lcdcd/panel_layout.h"
#include "lcdcd/deck.h"
#include "lcd_test_support.h"

namespace {

using namespace lcdtest;
using namespace qxcd;

// Each caption is read three bytes at a time because its full-width letters take three bytes each
// in UTF-8. Ｍ, Ｄ and Ｔ fill want from the top and other characters are skipped, so styleToLayout
// must give the same panels in the same order, with 0 in any unused place.
TEST(Style, EveryCaptionDecodesToItsPanels) {
    // The caption's letters name the panels from the top.
    for (const auto& c : kStyleCaptions) {
        const std::string caption = c.caption;
        std::array<int, 3> want{0, 0, 0};
        std::size_t n = 0;
        for (std::size_t i = 0; i + 3 <= caption.size(); i += 3) {
            const std::string ch = caption.substr(i, 3);
            if (ch == "Ｍ") want[n++] = kModePanel;
            else if (ch == "Ｄ") want[n++] = kDbPanel;
            else if (ch == "Ｔ") want[n++] = kTitlePanel;
        }
        EXPECT_EQ(styleToLayout(c.value), want) << c.caption;
    }
    EXPECT_EQ(styleToLayout(63), (std::array<int, 3>{1, 0, 0})) << "ranks that fit no order give fewer panels";
}

// Toggling does not return the starting value. Taking D from 57 gives 50, but adding it back gives
// 54. Removing M from 57 gives 14 with D and T moved up, adding T to 0 gives 3, adding M to 3
// gives 35, and removing M from 48 gives 0.
TEST(Style, PanelKeysToggleAndMovePanelsUp) {
    EXPECT_EQ(applyStyle(57, kDbPanel), 50);
    EXPECT_EQ(applyStyle(50, kDbPanel), 54);
    EXPECT_EQ(applyStyle(57, kModePanel), 14) << "D and T move up";
    EXPECT_EQ(applyStyle(0, kTitlePanel), 3);
    EXPECT_EQ(applyStyle(3, kModePanel), 35);
    EXPECT_EQ(applyStyle(48, kModePanel), 0);
}

// Panel tops are the running sum of the heights above them, starting below the toolbar's 390. With
// 57, the tops are 390, 390 + 1155 and 390 + 1155 + 315, and the inside height adds the last
// panel's 1425.
TEST(Style, PlacesAndWindowHeight) {
    const PanelPlaces none = placePanels(styleToLayout(0), 1, kModePanelHeight);
    EXPECT_EQ(none.insideHeight, kToolbarHeight) << "only the toolbar";
    for (int id = 1; id <= 3; ++id) EXPECT_FALSE(none.top[static_cast<std::size_t>(id)]);

    const PanelPlaces all = placePanels(styleToLayout(57), 1, kModePanelHeight);
    EXPECT_EQ(all.top[1], 390);
    EXPECT_EQ(all.top[2], 390 + 1155);
    EXPECT_EQ(all.top[3], 390 + 1155 + 315);
    EXPECT_EQ(all.insideHeight, 390 + 1155 + 315 + 1425);

    // An indicator of 0 shrinks the mode panel from 1155 to 870, so the title panel moves up to
    // 390 + 870. Style 50 has no D panel, so top[2] is empty.
    const PanelPlaces cut = placePanels(styleToLayout(50), 0, kModePanelHeight);
    EXPECT_EQ(cut.modeHeight, 870) << "INDICATOR 0 cuts the lamp row off";
    EXPECT_EQ(cut.top[3], 390 + 870);
    EXPECT_FALSE(cut.top[2]);
    // An indicator of 7 keeps the full height passed in, as 1 does.
    EXPECT_EQ(modePanelHeight(7, 1000), 1000);
}

struct ButtonTest : ::testing::Test {
    CdPlayerState st;
    DirectButtons b;
    // Entry i holds track i % 12 + 1, so captions differ from entry numbers and a mix-up would
    // show. Only list 1 is filled, and it becomes the current list.
    void list(int n) {
        st.Cur_List = 1;
        st.List_Count[1] = static_cast<std::int16_t>(n);
        for (int i = 1; i <= n; ++i) st.List_Track[static_cast<std::size_t>(i)][1] = static_cast<std::int16_t>(i % 12 + 1);
    }
};

// Pages hold 20 entries. With 20 or fewer, there is only page 0 and no selector. 21 to 40 entries
// make pages 0 and 1, and 41 adds page 2.
TEST_F(ButtonTest, PagesOfTwentyEntries) {
    const struct {
        int entries, lastPage;
        bool selector;
    } cases[] = {{20, 0, false}, {21, 1, true}, {40, 1, true}, {41, 2, true}, {3, 0, false}};
    for (const auto& c : cases) {
        list(c.entries);
        b.reset();
        b.captions(st, 1);
        EXPECT_EQ(b.lastPage(), c.lastPage) << c.entries;
        EXPECT_EQ(b.selectorShown(), c.selector) << c.entries;
    }
    // Entry 41 sits alone in slot 0 of page 2. Its caption is 41 % 12 + 1 = 6, shown as 06, and
    // positionOf maps slot 0 back to 2 * 20 + 0 + 1 = 41.
    list(41);
    b.showPage(st, 1, 2);
    EXPECT_TRUE(b[0].visible);
    EXPECT_FALSE(b[1].visible) << "the last page holds one entry";
    EXPECT_EQ(b[0].caption, "06") << "entry 41 is track 41 % 12 + 1";
    EXPECT_EQ(b.positionOf(st, 0), 41);
}

// A slot lights only when Cur_Pos is on the page shown. Position 1 is slot 0 of page 0. Position
// 23 is slot 2 of page 1 (23 - 20 - 1), so page 0 shows nothing lit and slot 2 lights once page 1
// is shown.
TEST_F(ButtonTest, LightingFollowsThePageShown) {
    list(45);
    b.reset();
    st.Cur_Pos = 1;
    b.captions(st, 1);
    EXPECT_TRUE(b[0].lit);
    st.Cur_Pos = 23;
    b.showPage(st, 1, 0);
    for (int k = 0; k < kDirectButtons; ++k) EXPECT_FALSE(b[k].lit) << "Cur_Pos is on page 1, its slot stays unlit here";
    b.showPage(st, 1, 1);
    EXPECT_TRUE(b[2].lit);
    // off and on take a list position, not a slot. on(5) lights nothing while page 1 is shown,
    // because position 5 is on page 0.
    b.off(st, 23);
    EXPECT_FALSE(b[2].lit);
    b.on(st, 5);
    EXPECT_FALSE(b[4].lit) << "position 5 is not on the page shown";
}

// reset hides every button and restores its caption to its number, 01 to 09 with a leading zero
// and plain digits after that.
TEST_F(ButtonTest, ResetCaptionsAndHides) {
    list(3);
    b.captions(st, 1);
    b.reset();
    for (int k = 0; k < kDirectButtons; ++k) {
        EXPECT_FALSE(b[k].visible);
        EXPECT_EQ(b[k].caption, (k < 9 ? "0" : "") + std::to_string(k + 1));
    }
}

// A tip that would pass the right edge (600 + 80 > 640) is moved to 640 - 80 = 560, a negative
// left becomes 0, and one that fits keeps its place.
TEST(Tip, StaysOnTheScreen) {
    EXPECT_EQ(tipLeft(600, 80, 640), 560) << "ends at the right edge";
    EXPECT_EQ(tipLeft(-5, 80, 640), 0);
    EXPECT_EQ(tipLeft(100, 80, 640), 100);
}

// Button 1 here gives the title of track 2. Tip_Button records the button whose tip is shown and
// goes back to -1 when none is. Button 5 is hidden because the list has only 3 entries.
TEST(Tip, TitlesOfTheButtonsTrack) {
    TempDir dir;
    SettingsFile file(dir / "QXCD32.ini");
    RecordingView view;
    TestTimers timers;
    DeckSetup setup{&file, nullptr, &view, {9600, 7200}, [] { return std::pair{12, 0}; }};
    setup.timers = &timers;
    Deck deck(setup);
    deck.load();
    deck.start();
    auto& st = deck.state();
    st.List_Count[0] = 3;
    st.Track_Title[2] = "Two";
    deck.directButtons().captions(st, 0);
    deck.settings().QBPRINT = 1;
    EXPECT_FALSE(deck.tipTitle(1)) << "tips are off";
    deck.settings().QBPRINT = 2;
    EXPECT_EQ(deck.tipTitle(1), "Two");
    EXPECT_EQ(st.Tip_Button, 1);
    EXPECT_FALSE(deck.tipTitle(0)) << "an empty title gives no tip";
    EXPECT_EQ(st.Tip_Button, -1);
    EXPECT_FALSE(deck.tipTitle(5)) << "a hidden button";
}

// A lead byte such as 0x83 takes the next byte with it. Single-byte katakana stays in the J run,
// neighbouring J characters merge into one run, and ASCII forms E runs.
TEST(FontSplit, DoubleByteAndKatakanaInJAsciiInE) {
    // "テ" (0x83 0x65), "ｱ" (0xB1), "ab", "ス" (0x83 0x58)
    const auto runs = splitForFonts("\x83\x65\xB1" "ab\x83\x58");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], (FontRun{true, "\x83\x65\xB1"}));
    EXPECT_EQ(runs[1], (FontRun{false, "ab"}));
    EXPECT_EQ(runs[2], (FontRun{true, "\x83\x58"}));
    EXPECT_EQ(splitForFonts("\x83").size(), 1u) << "a lone lead byte at the end is one character";
    EXPECT_TRUE(splitForFonts("").empty());
}

}  // namespace
