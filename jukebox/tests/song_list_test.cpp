#include "jukebox/song_list.h"
#include "jukebox/text_util.h"

#include "platform/files/files.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>

using namespace jukebox;
namespace files = platform::files;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

void put(const fs::path& p, std::string_view bytes) { ASSERT_TRUE(files::writeFileAtomic(p, bytes)); }

std::vector<std::string> linesOf(const SongList& songs) {
    std::vector<std::string> out;
    for (std::size_t row = 0; row < songs.size(); ++row) out.emplace_back(songs.line(row));
    return out;
}

const std::string kListWithThreeBadLines =
    "Zebra\t/m/z.mid\t+0\t1\r\n"
    "bad: two tabs\t/m/b.mid\t+0\r\n"
    "\r\n"
    "apple\t/m/a.mid\t-1\t0\r\n"
    "Mango\t/m/m.mid\t+2\t2\tfive fields\r\n"
    "!1 Banana\t/m/n.mid\t+0\t1\r\n";

}  // namespace

TEST(SongList, LoadSortsKeepsGoodLinesAndRecordsBadOnes) {
    TempDir dir;
    fs::path list = dir.path() / listFileName(0), bad = dir.path() / badLineFileName(0);
    put(list, kListWithThreeBadLines);
    SongList songs;
    auto report = songs.load(0, list, bad);
    EXPECT_FALSE(report.listError);
    EXPECT_FALSE(report.badLineError);
    EXPECT_EQ(report.rejected, 3u);
    EXPECT_TRUE(songs.editable());
    EXPECT_EQ(linesOf(songs), (std::vector<std::string>{"!1 Banana\t/m/n.mid\t+0\t1",
                                                       "apple\t/m/a.mid\t-1\t0",
                                                       "Zebra\t/m/z.mid\t+0\t1"}));
    EXPECT_EQ(songs.names(), (std::vector<std::string>{"!1 Banana", "apple", "Zebra"}));
    EXPECT_EQ(readFile(bad), "\r\nbad: two tabs\t/m/b.mid\t+0\r\nMango\t/m/m.mid\t+2\t2\tfive fields\r\n");
    // The list file itself is untouched by a load.
    EXPECT_EQ(readFile(list), kListWithThreeBadLines);
}

TEST(SongList, ALoadThatRejectsLinesWritesTheBadLineFileWithExactlyThem) {
    // The bad-line file was only ever added to: a line the user had mended or removed since stayed
    // in it beside the new ones. A load that rejects lines now writes the file anew with just its
    // own; one that rejects none leaves it as the last such load wrote it.
    struct Case {
        const char* what;
        std::optional<std::string> before;  // the bad-line file before the load; nullopt: none
        std::string list;
        std::size_t rejected, kept;
        std::optional<std::string> after;
    };
    const std::string good = "Old\t/m/old.mid\t+0\t1\r\n";
    const Case cases[] = {
        {"first load", std::nullopt, kListWithThreeBadLines, 3, 3,
         "\r\nbad: two tabs\t/m/b.mid\t+0\r\nMango\t/m/m.mid\t+2\t2\tfive fields\r\n"},
        {"a bad line replaced by another", "Old\r\n", "New\r\n", 1, 0, "New\r\n"},
        {"one of two bad lines mended", "Old\r\nalso bad\r\n", good + "also bad\r\n", 1, 1, "also bad\r\n"},
        {"one of two bad lines removed", "Old\r\nalso bad\r\n", "also bad\r\n", 1, 0, "also bad\r\n"},
        {"every bad line mended", "Old\r\n", good, 0, 1, "Old\r\n"},
        {"an empty list", "Old\r\n", "", 0, 0, "Old\r\n"},
        {"no bad line, no file", std::nullopt, good, 0, 1, std::nullopt},
        {"an old file with other line ends", "x\ny\rz", "New\r\n" + good, 1, 1, "New\r\n"},
        // A repeated bad line was written once: each is written as often as it was read.
        {"a repeated line, each time, in list order", "Old\r\n", "b\r\nA\r\nb\r\n" + good + "b\r\n", 4, 1,
         "A\r\nb\r\nb\r\nb\r\n"},
        {"the same bad line twice in a row", std::nullopt, good + "same\r\nsame\r\n", 2, 1, "same\r\nsame\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path list = dir.path() / listFileName(1), bad = dir.path() / badLineFileName(1);
        put(list, c.list);
        if (c.before) put(bad, *c.before);
        SongList songs;
        const auto report = songs.load(1, list, bad);
        EXPECT_FALSE(report.badLineError) << c.what;
        EXPECT_EQ(report.rejected, c.rejected) << c.what;
        EXPECT_EQ(songs.size(), c.kept) << c.what;
        if (c.after) EXPECT_EQ(readFile(bad), *c.after) << c.what;
        else EXPECT_FALSE(fs::exists(bad)) << c.what;
        EXPECT_EQ(readFile(list), c.list) << c.what;
    }
}

TEST(SongList, RepeatedBadLinesAreCountedAndRecordedAsRead) {
    // A list of bare line ends is all bad lines: each goes to the file as it stood.
    TempDir dir;
    fs::path list = dir.path() / listFileName(0), bad = dir.path() / badLineFileName(0);
    put(list, std::string(1000, '\n') + "x\r\n" + std::string(10, '\n') + "x\r\ngood\t/g.mid\t+0\t1\r\n");
    SongList songs;
    auto report = songs.load(0, list, bad);
    EXPECT_EQ(report.rejected, 1012u);
    EXPECT_EQ(linesOf(songs), std::vector<std::string>{"good\t/g.mid\t+0\t1"});
    std::string expected;
    for (int i = 0; i < 1010; ++i) expected += "\r\n";
    EXPECT_EQ(readFile(bad), expected + "x\r\nx\r\n");
}

TEST(SongList, TheReportNamesTheFileThatWasWritten) {
    for (int n : {0, 1}) {
        EXPECT_NE(badLinesRecordedMessage(n).find(badLineFileName(n)), std::string::npos);
        EXPECT_NE(badLinesNotRecordedMessage(n).find(badLineFileName(n)), std::string::npos);
        EXPECT_NE(listUnreadableMessage(n).find(listFileName(n)), std::string::npos);
    }
    EXPECT_EQ(badLineFileName(1), "TONEK.NG1");
    EXPECT_EQ(listFileName(1), "TONEK.DT1");
}

TEST(SongList, BadLineFileThatCannotBeWrittenIsReported) {
    TempDir dir;
    fs::path list = dir.path() / listFileName(1);
    put(list, kListWithThreeBadLines);
    put(dir.path() / "file", "x");
    SongList songs;
    auto report = songs.load(1, list, dir.path() / "file" / badLineFileName(1));
    ASSERT_TRUE(report.badLineError);
    EXPECT_EQ(report.rejected, 3u);
    EXPECT_EQ(songs.size(), 3u);  // the bad lines are still left out
}

TEST(SongList, AListThatCannotBeReadCannotBeEditedOrOverwritten) {
    // Regression: a failed load left an empty buffer, and the next edit wrote it over the list.
    TempDir dir;
    fs::path list = dir.path() / listFileName(0);
    fs::create_directory(list);  // exists, but is no file we can read
    SongList songs;
    auto report = songs.load(0, list, dir.path() / badLineFileName(0));
    ASSERT_TRUE(report.listError);
    EXPECT_FALSE(songs.editable());
    EXPECT_EQ(songs.insert("a\t/a.mid\t+0\t1").error(), SongList::EditError::NotLoaded);
    EXPECT_EQ(songs.remove(0).error(), SongList::EditError::NotLoaded);
    EXPECT_FALSE(songs.save(list));
    EXPECT_TRUE(fs::is_directory(list));
    EXPECT_TRUE(songs.names().empty());
    // The reason named a list in a folder named in CP932 bytes (歌) by its bytes.
    const auto refused = songs.save(dir.path() / "\x89\xcc" / listFileName(0));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "list was not loaded, not writing " + dir.shown("歌") + "/" + listFileName(0));
}

TEST(SongList, MissingListStartsEmptyAndEditsStaySorted) {
    TempDir dir;
    fs::path list = dir.path() / listFileName(0);
    SongList songs;
    auto report = songs.load(0, list, dir.path() / badLineFileName(0));
    EXPECT_FALSE(report.listError);
    ASSERT_TRUE(songs.editable());
    EXPECT_EQ(*songs.insert("m\t/m.mid\t+0\t1"), 0u);
    EXPECT_EQ(*songs.insert("A\t/a.mid\t+0\t1"), 0u);
    EXPECT_EQ(*songs.insert("z\t/z.mid\t+0\t1"), 2u);
    EXPECT_EQ(songs.insert("no tabs").error(), SongList::EditError::BadLine);
    EXPECT_EQ(*songs.replace(0, "y\t/a.mid\t+0\t1"), 1u);
    EXPECT_EQ(songs.replace(9, "y\t/a.mid\t+0\t1").error(), SongList::EditError::BadIndex);
    ASSERT_TRUE(songs.remove(2));
    ASSERT_TRUE(songs.save(list));
    EXPECT_EQ(readFile(list), "m\t/m.mid\t+0\t1\r\ny\t/a.mid\t+0\t1\r\n");
    EXPECT_FALSE(fs::exists(dir.path() / badLineFileName(0)));  // nothing rejected, no file
}

TEST(SongList, WritesAreWholeAndFailuresKeepTheOldFile) {
    TempDir dir;
    fs::path list = dir.path() / "TONEK.DT1";
    ASSERT_TRUE(appendLinesToFile(list, {"a\t/a\t+0\t1"}));
    put(list, readFile(list) + "b\t/b\t+0\t1");  // last line without an ending
    ASSERT_TRUE(appendLinesToFile(list, {"c\t/c\t+0\t1"}));
    EXPECT_EQ(readFile(list), "a\t/a\t+0\t1\r\nb\t/b\t+0\t1\r\nc\t/c\t+0\t1\r\n");
    EXPECT_EQ(splitTextLines(readListFile(list)->bytes()).size(), 3u);

    fs::path folderAsFile = dir.path() / "plain";
    put(folderAsFile, "x");
    EXPECT_FALSE(writeListFile(folderAsFile / "TONEK.DT0", {"a"}));
    // An existing file that cannot be read is not replaced by an append.
    fs::create_directory(dir.path() / "TONEK.DT0");
    EXPECT_FALSE(appendLinesToFile(dir.path() / "TONEK.DT0", {"a"}));
    EXPECT_TRUE(fs::is_directory(dir.path() / "TONEK.DT0"));
    EXPECT_EQ(readListFile(dir.path() / "none").error().kind, files::FileError::Kind::NotFound);
}
