// The main window's rules that need no window: display text, placement, auto start, mode and
// order keys, play-list captions.
#include "jukebox/main_form_logic.h"

#include <gtest/gtest.h>

using namespace jukebox;

// statusText removes a new-song mark the same way as withoutNewSongMark, converts CP932 to UTF-8
// and leaves '&' unchanged.
TEST(StatusText, DropsNewSongMarksAndKeepsAmpersands) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"!1 Song", "Song"},
        {"!3 Song", "Song"},
        {"1 !Song", "Song"},   // any three bytes found in "!1 !2 !3 "
        {" !2Song", "Song"},
        {"!4 Song", "!4 Song"},
        {"Rock & Roll", "Rock & Roll"},
        {"\x83\x65\x83\x58\x83\x67", "テスト"},   // CP932 in, UTF-8 out
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(statusText(c.in), c.out) << c.in;
    // "!1 " plus 300 'x' loses the mark and is cut to 255 bytes.
    EXPECT_EQ(statusText("!1 " + std::string(300, 'x')).size(), 255u);
}

// FIXDPOS 0–2 is the left column, 3–5 the centre and 6–8 the right, each running top, middle,
// bottom. ADJUSTH and ADJUSTV are margins from the edges; the centre column and middle row ignore
// them. Middle row y = 768/2 − 75/2 = 384 − 37; centre x = 512 − 309/2 = 358.
TEST(MainWindowPlacement, FixedPositionsRunDownTheColumns) {
    Settings s;
    s.ADJUSTH = 50;
    s.ADJUSTV = 20;
    const Size screen{1024, 768};
    const Size window{309, 75};
    const struct {
        int fixdpos;
        Point at;
    } cases[] = {
        {0, {50, 20}},   {1, {50, 384 - 37}},   {2, {50, 768 - 75 - 20}},
        {3, {512 - 154, 20}}, {4, {512 - 154, 384 - 37}}, {5, {512 - 154, 768 - 75 - 20}},
        {6, {1024 - 309 - 50, 20}}, {7, {1024 - 309 - 50, 347}}, {8, {1024 - 309 - 50, 673}},
        {9, {7, 8}},  // no fixed place: where it is
    };
    for (const auto& c : cases) {
        s.FIXDPOS = c.fixdpos;
        EXPECT_EQ(placeMainWindow(s, screen, window, 75, {7, 8}), c.at) << c.fixdpos;
    }
}

// x 703 keeps the saved place; one more pixel falls back to the centre, (1024 − 309)/2 = 357 and
// (768 − 75)/2 = 346. A negative saved x also falls back.
TEST(MainWindowPlacement, SavedPositionIsUsedOnlyWhenTheBodyFits) {
    const Size screen{1024, 768};
    const Size window{309, 75};
    WindowPositions p;
    p.MANHPOS = 1024 - 321;
    p.MANVPOS = 768 - 75;
    EXPECT_EQ(placeSavedPosition(p, screen, window), (Point{703, 693}));
    p.MANHPOS = 1024 - 320;
    EXPECT_EQ(placeSavedPosition(p, screen, window), (Point{357, 346}));
    p.MANHPOS = -1;
    EXPECT_EQ(placeSavedPosition(p, screen, window), (Point{357, 346}));

    Settings s;  // FIXDPOS 4
    p = {};
    p.MANHPOS = 10;
    p.MANVPOS = 11;
    // The saved place is used only when the flag is true, MANVPOS is not kNoPosition and POSCTRL
    // is 0. Otherwise FIXDPOS 4 gives 358, 347, one more than the fallback above because each half
    // is rounded separately.
    EXPECT_EQ(initialMainWindowPlace(s, p, true, screen, window, 75, {}), (Point{10, 11}));
    EXPECT_EQ(initialMainWindowPlace(s, p, false, screen, window, 75, {}), (Point{358, 347}));
    p.MANVPOS = kNoPosition;
    EXPECT_EQ(initialMainWindowPlace(s, p, true, screen, window, 75, {}), (Point{358, 347}));
    p.MANVPOS = 11;
    s.POSCTRL = 1;
    EXPECT_EQ(initialMainWindowPlace(s, p, true, screen, window, 75, {}), (Point{358, 347}));
}

TEST(MainWindowPlacement, VolumeWindowFollowsTheFixedPlace) {
    Settings s;
    s.ADJUSTH = 5;
    s.ADJUSTV = 6;
    const Size screen{1000, 800};
    const Size main{309, 75};
    const Size vol{200, 100};
    s.FIXDPOS = 0;
    // With the main window at the top left, the volume window lines up with the main window's
    // right edge and sits 10 pixels below it.
    EXPECT_EQ(placeVolWindow(s, screen, main, 75, vol, {}), (Point{309 - 200 + 5, 75 + 6 + 10}));
    s.FIXDPOS = 4;
    EXPECT_EQ(placeVolWindow(s, screen, main, 75, vol, {}), (Point{400, 400 + 37 + 10}));
    s.FIXDPOS = 8;
    // At the bottom right the volume window sits 10 pixels above the main window.
    EXPECT_EQ(placeVolWindow(s, screen, main, 75, vol, {}), (Point{1000 - 309 - 5, 800 - 75 - 6 - 100 - 10}));
    s.FIXDPOS = 12;
    // FIXDPOS 12 is no fixed place, so the given position is returned.
    EXPECT_EQ(placeVolWindow(s, screen, main, 75, vol, {3, 4}), (Point{3, 4}));
}

TEST(MainWindowRules, BodySizeAutoStartAndKeys) {
    EXPECT_EQ(bodyClientSize(0), (Size{309, 75}));
    EXPECT_EQ(bodyClientSize(1), (Size{339, 75}));

    Settings s;
    s.PLAYMOD = 0;
    s.ATSTART = 1;
    ASSERT_TRUE(autoStartOf(s));
    // The timer runs one second longer than the announced delay: 3 s is 4000 ms and 6 s is 7000
    // ms.
    EXPECT_EQ(autoStartOf(s)->intervalMs, 4000);
    EXPECT_EQ(autoStartOf(s)->notice, ".. Auto Start(3sec)");
    s.ATSTART = 2;
    EXPECT_EQ(autoStartOf(s)->intervalMs, 7000);
    EXPECT_EQ(autoStartOf(s)->notice, ".. Auto Start(6sec)");
    s.PLAYMOD = 4;  // the artist and folder modes never start by themselves
    EXPECT_FALSE(autoStartOf(s));
    s.PLAYMOD = 3;
    s.ATSTART = 0;
    EXPECT_FALSE(autoStartOf(s));

    // The left button steps the mode forward through 0..5 with wrap; other buttons step back.
    // Orders work the same way over 0..2.
    EXPECT_EQ(nextPlayMode(5, PressButton::Left), 0);
    EXPECT_EQ(nextPlayMode(2, PressButton::Left), 3);
    EXPECT_EQ(nextPlayMode(0, PressButton::Other), 5);
    EXPECT_EQ(nextOrder(0, PressButton::Left), 1);
    EXPECT_EQ(nextOrder(2, PressButton::Left), 0);
    EXPECT_EQ(nextOrder(0, PressButton::Other), 2);
    EXPECT_EQ(nextOrder(2, PressButton::Other), 1);
}

TEST(MainWindowRules, PlayListCaptions) {
    // The caption gives LIST-n for modes 0–2 and PROG-n for mode 3, then the order (NOR/NEW/RND),
    // END or LES, and the song count.
    EXPECT_EQ(viewCaption(0, 0, 0, 0, 12), "LIST-0 (NOR/END) 12曲");
    EXPECT_EQ(viewCaption(2, 2, 1, 1, 3), "LIST-2 (NEW/LES) 3曲");
    EXPECT_EQ(viewCaption(3, 1, 2, 0, 7), "PROG-1 (RND/END) 7曲");
    EXPECT_EQ(viewCaption(4, 0, 1, 0, 2), "ARTIST (NEW/END) 2曲");
    EXPECT_EQ(viewCaption(5, 0, 1, 1, 9), "EASY (NOR/LES) 9曲");   // the folder mode has no NEW
    EXPECT_EQ(viewCaption(5, 0, 2, 0, 9), "EASY (RND/END) 9曲");
}
