// The lyric display without its window: the line a position shows, the song's times, font and
// colours from the per-disc file, the window's size and its first place.

#include "lyriccd/lyric.h"
#include "lyric_test_support.h"
#include "platform/text/cp932.h"

namespace {

using namespace zeltest;
using platform::text::toCp932;

// Entries are filled from index 1 and index 0 is left as noLyricTimes gives it, so timesOf({0, 12,
// 25}) sets only entries 1, 2 and 3 to 0, 12 and 25 seconds.
LyricTimes timesOf(std::initializer_list<int> seconds) {
    LyricTimes t = noLyricTimes();
    int i = 1;
    for (int s : seconds) t[static_cast<std::size_t>(i++)] = static_cast<std::uint32_t>(s);
    return t;
}

TEST(LyricLine, TheLineWhoseSpanHoldsThePosition) {
    struct Case {
        LyricTimes times;
        int seconds;
        int line;
    };
    LyricTimes full = noLyricTimes();
    for (int i = 1; i <= kMaxLyricLines; ++i) full[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(2 * i);
    const Case cases[] = {
        {timesOf({0, 12, 25}), 0, 1},   {timesOf({0, 12, 25}), 11, 1}, {timesOf({0, 12, 25}), 12, 2},
        {timesOf({0, 12, 25}), 24, 2},  {timesOf({0, 12, 25}), 25, 3}, {timesOf({0, 12, 25}), 4000, 3},
        {timesOf({5, 10}), 4, 0},        // before the first time: the text shown stays
        {timesOf({}), 3, 0},             {full, 399, 199},              {full, 400, 200},
        {full, 5000, 200},               // the entry after the 200th is unbounded
        {timesOf({0, 20, 10}), 15, 1},  {timesOf({0, 20, 10}), 25, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(lyricLineAt(c.times, c.seconds), c.line) << c.seconds;
}

TEST(LyricLayout, WidthLinesAndHeightFollowTheFontAndTheScreen) {
    struct Case {
        FontMetrics font;
        ScreenSize screen;
        ScreenSize size;
    };
    // The caption height passed in is 20, so each expected height is 20 plus the line height plus
    // 12. A 480 width is 60 characters of 8, and a 300-high font is capped at half of a 500
    // screen, which is 250.
    const Case cases[] = {
        {{8, 16, 0}, {1024, 768}, {480, 20 + 16 + 12}},
        {{8, 16, 2}, {1024, 768}, {480, 20 + 18 + 12}},
        {{8, 16, 0}, {404, 768}, {400, 20 + 16 + 12}},   // 50 characters just fit
        {{8, 16, 0}, {403, 768}, {399, 20 + 32 + 12}},   // narrower: two lines
        {{8, 300, 0}, {1024, 500}, {480, 250}},          // at most half the screen
    };
    for (const Case& c : cases) {
        const ScreenSize s = lyricLayout(c.font, 20, c.screen);
        EXPECT_EQ(s.width, c.size.width) << c.screen.width;
        EXPECT_EQ(s.height, c.size.height) << c.screen.width;
    }
}

TEST(LyricLayout, TheFirstPlaceIsSavedOrBesideTheMainWindow) {
    // For these numbers, "below" is the main window's top 50 plus its height 180 plus 3, which is
    // 233. "Above" is 500 − 40 − 3 = 457, with left 800 − 480 − 2 = 318, and a main window left of
    // −50 gives 2.
    const ScreenSize screen{800, 600};
    const WindowPlace main{100, 50, 300, 180};
    struct Case {
        std::optional<int> left, top;
        WindowPlace main;
        WindowPlace place;
    };
    // A saved left of 780 on an 800-wide screen is kept and 781 is not. A missing top, or a top of
    // 581 on a 600-high screen, moves the window below the main one.
    const Case cases[] = {
        {10, 20, main, {10, 20, 480, 40}},
        {780, 20, main, {780, 20, 480, 40}},             // at the edge less 20: kept
        {781, 20, main, {100, 233, 480, 40}},            // beyond: below the main window
        {10, 581, main, {100, 233, 480, 40}},
        {10, std::nullopt, main, {100, 233, 480, 40}},   // songtop missing
        {std::nullopt, std::nullopt, {400, 500, 300, 80}, {318, 457, 480, 40}},  // above, moved left
        {std::nullopt, std::nullopt, {-50, 50, 300, 80}, {2, 133, 480, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lyricPlacement(c.left, c.top, screen, c.main, 480, 40), c.place)
            << c.left.value_or(-1) << "," << c.top.value_or(-1);
}

// The window as the display sees it.
struct RecordingSurface final : LyricSurface {
    void setCaption(const std::string& t) override { caption = t; }
    void setLine(const std::string& t) override {
        line = t;
        ++lineSets;
    }
    // The reported width is half the font's height, so the song's −24 font gives 12, and the
    // display's 60 characters make the 720 width checked in the test.
    FontMetrics setFont(const FontRecord& f) override {
        font = f;
        ++fontSets;
        return {std::abs(f.height()) / 2, std::abs(f.height()), 0};
    }
    void setColors(std::uint32_t t, std::uint32_t b) override {
        text = t;
        background = b;
        ++colorSets;
    }
    void resize(int w, int h) override { size = {w, h}; }
    int captionHeight() const override { return 20; }
    ScreenSize screen() const override { return {1024, 768}; }

    std::string caption, line;
    FontRecord font;
    std::uint32_t text = 0, background = 0;
    ScreenSize size;
    // These counters show whether selecting a track set the font or colours again, not just what
    // they were last set to.
    int lineSets = 0, fontSets = 0, colorSets = 0;
};

class LyricDisplayTest : public ::testing::Test {
protected:
    // Two tracks, where only track 1 has a name, font, colours and lines. The formula gives line
    // times 0, 12 and 25, since the third gets 1 added to 24.
    void SetUp() override {
        PlayOrder order = PlayOrder::identity(2);
        ASSERT_TRUE(file.open(dir.path(), 2, 0x00001E02, order));
        song = FontRecord::make(-24, 0, 700, 128, 0, "IPAGothic");
        ASSERT_TRUE(file.change([this](platform::profile::Profile& p) {
            (void)p.setString(disc_keys::namesSection(), "1", toCp932("朝の光"));
            (void)p.setString(disc_keys::fontSection(), "1", encodeFontText(song));
            (void)p.setString(disc_keys::textColorSection(), "1", "000000FF");
            (void)p.setString(disc_keys::backgroundColorSection(), "1", "00FFFF00");
            for (int i = 1; i <= 3; ++i) {
                (void)p.setInt(disc_keys::timesSection(1), std::to_string(i), 12 * (i - 1) + (i == 3 ? 1 : 0));
                (void)p.setString(disc_keys::linesSection(1), std::to_string(i), toCp932("行" + std::to_string(i)));
            }
        }));
        // Opened before any track is chosen, the display shows its default caption and the OEM
        // fixed font, as the first checks expect.
        display.open();
    }
    TempDir dir;
    DiscFile file;
    FontRecord song;
    RecordingSurface surface;
    LyricDisplay display{surface};
};

TEST_F(LyricDisplayTest, ASongShowsItsLinesInItsFontAndColours) {
    EXPECT_EQ(surface.caption, "歌詞表示Window");
    EXPECT_EQ(surface.font, oemFixedFont());
    display.selectTrack(file, makePosition(1, 0, 13));
    EXPECT_EQ(surface.caption, "<01> 朝の光");
    EXPECT_EQ(surface.line, "行2");
    EXPECT_EQ(surface.font, song);
    EXPECT_EQ(surface.size.width, 60 * 12);  // laid out for the song's font
    EXPECT_EQ(surface.text, 0x000000FFu);
    EXPECT_EQ(surface.background, 0x00FFFF00u);

    // Staying inside a line reads nothing: a change in the file does not show.
    ASSERT_TRUE(file.change([](platform::profile::Profile& p) {
        (void)p.setString(disc_keys::linesSection(1), "2", "changed");
        (void)p.setString(disc_keys::linesSection(1), "1", "first again");
    }));
    display.update(file, makePosition(1, 0, 20));
    EXPECT_EQ(surface.line, "行2");
    display.update(file, makePosition(1, 0, 25));
    EXPECT_EQ(surface.line, "行3");
    display.update(file, makePosition(1, 0, 3));  // a backward seek across two boundaries
    EXPECT_EQ(surface.line, "first again");
    EXPECT_EQ(display.currentLine(), 1);

    // A song whose font and colour keys do not decode keeps those in use; its first time
    // above 0 keeps the text until it is reached.
    ASSERT_TRUE(file.change([](platform::profile::Profile& p) {
        (void)p.setString(disc_keys::fontSection(), "2", "short");
        (void)p.setString(disc_keys::textColorSection(), "2", "0000FF");
        (void)p.setInt(disc_keys::timesSection(2), "1", 5);
        (void)p.setString(disc_keys::linesSection(2), "1", "two");
    }));
    // The counts are kept because track 2's font text "short" and six-digit colour do not decode.
    // Selecting it must leave both counters as they were.
    const int fontSets = surface.fontSets, colorSets = surface.colorSets;
    // One second is before track 2's first time of 5, so no line is current and the line shown is
    // cleared. The missing name gives the fallback caption.
    display.selectTrack(file, makePosition(2, 0, 1));
    EXPECT_EQ(surface.caption, "<02> 曲名未入力");
    EXPECT_EQ(surface.line, "");
    EXPECT_EQ(surface.fontSets, fontSets);
    EXPECT_EQ(surface.colorSets, colorSets);
    display.update(file, makePosition(2, 0, 5));
    EXPECT_EQ(surface.line, "two");
}

}  // namespace
