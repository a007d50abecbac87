// Storing lyric lines, fonts and colours and copying a song's lyric data, read back by
// Python's configparser in CP932.

#include "lyriccd/lyric_store.h"
#include "lyric_test_support.h"
#include "platform/text/cp932.h"

namespace {

using namespace zeltest;
using platform::text::toCp932;
using platform::text::toUtf8;

class LyricStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayOrder order = PlayOrder::identity(5);
        ASSERT_TRUE(file.open(dir.path(), 5, 0x00002A10, order));
    }
    std::string lines(int t) { return sectionAsRead(file.path(), "歌詞_" + std::to_string(t)); }
    std::string times(int t) { return sectionAsRead(file.path(), "時刻_" + std::to_string(t)); }
    TempDir dir;
    DiscFile file;
};

TEST_F(LyricStoreTest, TextsBecomeLinesByTheRules) {
    std::string many;
    for (int i = 1; i <= 250; ++i) many += "l" + std::to_string(i) + "\r\n";
    const LyricLines stored = lyricLinesOf(many);
    ASSERT_EQ(stored.lines.size(), 200u);
    EXPECT_EQ(stored.lines.back(), "l200");

    EXPECT_EQ(lyricLinesOf("a\nb\n").lines, (std::vector<std::string>{"a", "b"}));  // a last empty line
    EXPECT_EQ(lyricLinesOf("a\n\nb").lines, (std::vector<std::string>{"a", "", "b"}));
    // Bytes 80 and 81 are one double-byte character: 79 bytes are kept.
    const LyricLines cut = lyricLinesOf(std::string(79, 'x') + "歌");
    EXPECT_EQ(cut.lines, (std::vector<std::string>{std::string(79, 'x')}));
    // A character CP932 cannot hold is named by its line.
    const LyricLines bad = lyricLinesOf("一\n二\n😀\n");
    EXPECT_TRUE(bad.lines.empty());
    EXPECT_EQ(bad.badLine, 3);
}

// A stored line in bytes that are no CP932 text shows in the editor with stand-ins CP932 cannot
// hold, so storing refused the whole text though that line was not touched. A line that reads
// as a stored line keeps its bytes (the line at its own place first); an edited one is checked.
TEST_F(LyricStoreTest, LinesLeftAsLoadedKeepTheirBytes) {
    const std::vector<std::string> loaded{"\xFF" "one", toCp932("二"), "\xFE" "one"};
    const std::string ff = toUtf8(loaded[0]);  // reads as "\uFFFDone", as the third line does
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
        int badLine;
    };
    const Case cases[] = {
        {"untouched", ff + "\n二\n" + ff + "\n", loaded, 0},
        {"one edited", ff + "\n二!\n" + ff + "\n", {loaded[0], toCp932("二!"), loaded[2]}, 0},
        {"a line put in above", "new\n" + ff + "\n二\n" + ff + "\n", {"new", loaded[0], toCp932("二"), loaded[2]}, 0},
        {"typed beside a kept stand-in", "x\n" + ff + "x\n", {"x", loaded[0] + "x"}, 0},
        {"a stand-in typed", ff + "\n二\n" + ff + "\n\uFFFD\n", {}, 4},
        {"a stand-in typed beside a kept one", ff + "\uFFFD\n二\n" + ff + "\n", {}, 1},
    };
    for (const Case& c : cases) {
        const LyricLines got = lyricLinesOf(c.text, loaded);
        EXPECT_EQ(got.lines, c.lines) << c.what;
        EXPECT_EQ(got.badLine, c.badLine) << c.what;
    }
}

// An edited line was converted as a whole unless it read as a stored line: text typed at the end
// of a line with a stand-in was refused, and text typed before NEC's 纊 (ed 40) stored IBM's code
// for it. Each edited line goes through the one step against the stored line it came from.
TEST_F(LyricStoreTest, EditedLinesKeepTheBytesOfTheLinesTheyCameFrom) {
    const std::vector<std::string> loaded{"\x89\xCC\xFF\x89\xCC", "\xED\x40\x89\xCC"};  // 歌, ff, 歌 / 纊歌
    const std::string song = toUtf8(loaded[0]), nec = toUtf8(loaded[1]);
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"typed at the end of a line with a stand-in", song + "版\n" + nec + "\n", {loaded[0] + "\x94\xC5", loaded[1]}},
        {"typed before NEC's 纊", song + "\nの" + nec + "\n", {loaded[0], "\x82\xCC" + loaded[1]}},
        {"a line put in and one deleted", "new\nの" + nec + "\n", {"new", "\x82\xCC" + loaded[1]}},
        {"cut to 80 bytes after the step", song + std::string(80, 'x') + "\n", {(loaded[0] + std::string(80, 'x')).substr(0, 80)}},
    };
    for (const Case& c : cases) {
        const LyricLines got = lyricLinesOf(c.text, loaded);
        EXPECT_EQ(got.lines, c.lines) << c.what;
        EXPECT_EQ(got.badLine, 0) << c.what;
    }
}

TEST_F(LyricStoreTest, StoringReplacesTheLinesAndDeletesTheRest) {
    std::string many;
    for (int i = 1; i <= 250; ++i) many += "l" + std::to_string(i) + "\n";
    ASSERT_TRUE(storeLyrics(file, 2, lyricLinesOf(many).lines));
    const std::string all = lines(2);
    EXPECT_NE(all.find(",200=l200"), std::string::npos);
    EXPECT_EQ(all.find("201="), std::string::npos);

    ASSERT_TRUE(storeLyrics(file, 1, lyricLinesOf("1\n2\n3\n4\n5\n6").lines));
    ASSERT_TRUE(storeLyrics(file, 1, lyricLinesOf("一\n二\n三\n").lines));
    EXPECT_EQ(lines(1), "1=一,2=二,3=三");

    bool cut = true;
    EXPECT_EQ(storedLyrics(file, 1, cut), toCp932("一\r\n二\r\n三\r\n"));
    EXPECT_FALSE(cut);
}

// Stored lyrics beyond the editor's room were cut mid-line (even mid-character); now only at a
// line end, and the caller is told.
TEST_F(LyricStoreTest, LongStoredLyricsAreCutAtALineEnd) {
    std::vector<std::string> long80;
    for (int i = 0; i < 100; ++i) long80.push_back(toCp932(std::string(39, 'a') + "あ" + std::to_string(i % 10)));
    ASSERT_TRUE(storeLyrics(file, 3, long80));
    bool cut = false;
    const std::string text = storedLyrics(file, 3, cut);
    EXPECT_TRUE(cut);
    EXPECT_LE(text.size(), kEditorBytes);
    EXPECT_EQ(text.size(), 93u * 44u);  // whole lines of 42 bytes and CR LF
    EXPECT_TRUE(text.ends_with("\r\n"));
}

TEST_F(LyricStoreTest, CopyingLeavesNothingStaleAndFontAndColoursFollow) {
    ASSERT_TRUE(storeLyrics(file, 2, {"a", "b"}));
    ASSERT_TRUE(storeLyrics(file, 5, {"v", "w", "x", "y"}));
    const FontRecord font = FontRecord::make(-20, 0, 700, 128, 0, "IPAGothic");
    const int two[] = {2};
    ASSERT_TRUE(storeLyricFont(file, two, font));
    ASSERT_TRUE(storeLyricColors(file, two, 0x000000FF, 0x00112233));
    ASSERT_TRUE(file.change([](platform::profile::Profile& p) {
        (void)p.setInt(disc_keys::timesSection(2), "2", 7);
        for (int i = 1; i <= 4; ++i) (void)p.setInt(disc_keys::timesSection(5), std::to_string(i), i);
    }));
    ASSERT_TRUE(copyLyricInfo(file, 2, 5));
    EXPECT_EQ(lines(5), "1=a,2=b");
    EXPECT_EQ(times(5), "1=0,2=7");
    EXPECT_EQ(sectionAsRead(file.path(), "文字色"), "1=00000000,2=000000FF,3=00000000,4=00000000,5=000000FF");
    EXPECT_EQ(sectionAsRead(file.path(), "背景色").substr(sectionAsRead(file.path(), "背景色").size() - 10), "5=00112233");
    EXPECT_NE(sectionAsRead(file.path(), "ﾌｫﾝﾄNT").find("5=" + encodeFontText(font)), std::string::npos);
}

TEST_F(LyricStoreTest, AllSongsGetTheFontAndColoursInOneWrite) {
    const int all[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(storeLyricColors(file, all, 0x00ABCDEF, 0x00000001));
    EXPECT_EQ(sectionAsRead(file.path(), "文字色"), "1=00ABCDEF,2=00ABCDEF,3=00ABCDEF,4=00ABCDEF,5=00ABCDEF");
    const FontRecord font = FontRecord::make(-12, 0, 400, 128, 0, "IPAMincho");
    ASSERT_TRUE(storeLyricFont(file, all, font));
    const std::string fonts = sectionAsRead(file.path(), "ﾌｫﾝﾄNT");
    for (int t = 1; t <= 5; ++t) EXPECT_NE(fonts.find(std::to_string(t) + "=" + encodeFontText(font)), std::string::npos);
}

// A user's own text file for the editor: CP932 first, then UTF-8, else CP932 with the bytes that
// do not convert replaced; CR LF becomes LF, and a file beyond the editor's room is refused. Read
// as CP932, its lines' own bytes come with it, for storing them again as they were.
TEST_F(LyricStoreTest, UserTextFilesAreReadInTheirCoding) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> utf8;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"cp932", toCp932("一行目\r\n二行目\r\n"), "一行目\n二行目\n", {toCp932("一行目"), toCp932("二行目"), ""}},
        // "歌" in UTF-8 ends in a lead byte that LF cannot follow in CP932.
        {"utf8", "\xE6\xAD\x8C\r\n", "歌\n", {}},
        {"neither", "a\r\n\xFF\xFE", platform::text::toUtf8("a\n\xFF\xFE"), {"a", "\xFF\xFE"}},
        {"NEC's code", "\xED\x40\r\n\x89\xCC", "纊\n歌", {"\xED\x40", "\x89\xCC"}},
        {"a lead byte cut by the line end", "\x89\r\n\x89", toUtf8("\x89") + "\n" + toUtf8("\x89"), {"\x89", "\x89"}},
        {"lone CR kept", "a\rb\r", "a\rb\r", {"a\rb\r"}},
        {"full", std::string(kEditorBytes, 'x'), std::string(kEditorBytes, 'x'), {std::string(kEditorBytes, 'x')}},
        {"too large", std::string(kEditorBytes + 1, 'x'), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const fs::path path = dir.path() / "lyrics.txt";
        writeFile(path, c.bytes);
        const auto text = readLyricTextFile(path);
        EXPECT_EQ(text ? std::optional(text->utf8) : std::nullopt, c.utf8) << c.name;
        EXPECT_EQ(text ? text->lines : std::vector<std::string>{}, c.lines) << c.name;
        // Left as read, the lines are saved again as the file has them.
        if (text && !c.lines.empty()) {
            EXPECT_EQ(lyricFileBytes(text->utf8, text->lines).bytes, c.bytes) << c.name;
        }
    }
    EXPECT_EQ(readLyricTextFile(dir.path() / "missing.txt"), std::nullopt);
}

}  // namespace
