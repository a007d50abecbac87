// The list editor's operations on real list files: what each key writes, read back through
// iconv as CP932, the automatic add over a folder made here, and failed writes that keep the
// old file.
#include "jukebox/file_names.h"
#include "jukebox/list_editor.h"
#include "jukebox/list_line.h"
#include "jukebox/text_util.h"

#include "platform/files/files.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace jukebox;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

std::string cp932(std::string_view utf8) { return platform::text::toCp932(utf8); }

// The file decoded by iconv, a peer that knows CP932. The jukebox's name for `folder` (bytes of
// a temporary folder that no code may read) is set aside as "<folder>" first.
std::string decoded(const fs::path& file, const fs::path& folder = {}) {
    std::string bytes = readFile(file);
    if (!folder.empty()) {
        const std::string named = programPath(folder.native());
        for (auto at = bytes.find(named); at != std::string::npos; at = bytes.find(named, at))
            bytes.replace(at, named.size(), "<folder>");
    }
    testsupport::ToolOptions fed;
    fed.input = bytes;
    const auto r = testsupport::runTool({"iconv", "-f", "CP932", "-t", "UTF-8"}, fed);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

class ListEditor : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir / "songs"); }
    // List n holds `lines` (CP932), loaded into `songs`.
    void listOf(std::vector<std::string> lines) {
        ASSERT_TRUE(writeListFile(list0, lines));
        ASSERT_FALSE(songs.load(0, list0, dir / badLineFileName(0)).listError);
    }
    std::vector<std::string> namesNow() { return songs.names(); }

    TempDir temp;
    fs::path dir = temp.path();
    fs::path list0 = dir / listFileName(0);
    fs::path list1 = dir / listFileName(1);
    SongList songs;
};

// Writes made to fail as they would on a full disk (root ignores a read-only folder).
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old); }
    rlimit old{};
};

}  // namespace

TEST(ListEditorText, VolOffsetsAndClickedFields) {
    const std::pair<int, const char*> offsets[] = {{0, "+0"}, {3, "+3"}, {5, "+5"}, {-1, "-1"}, {-5, "-5"}};
    for (auto [k, text] : offsets) EXPECT_EQ(FormatVolOffset(k), text);

    auto f = songFields("!1 Song\t/m/a.mid\t+2\t0");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name, "!1 Song");
    EXPECT_EQ(f->path, "/m/a.mid");
    EXPECT_EQ(f->vol, 2);
    EXPECT_EQ(f->volText, "+2");
    EXPECT_EQ(f->feel, 0);
    EXPECT_EQ(songFields("Song\t/m/a.mid\t-3\t-1")->feel, -1) << "a song modified with no feel";
    EXPECT_EQ(songFields("Song\t/m/a.mid\t-3\t")->feel, 1) << "an empty feel reads as M";
    // Fields that are not numbers load nothing (Modify could not write them back).
    for (const char* line : {"Song\t/m/a.mid\tloud\t1", "Song\t/m/a.mid\t+1\tM", "Song\t/m/a.mid\t+1\t1x"})
        EXPECT_FALSE(songFields(line)) << line;
    EXPECT_EQ(modifiedLine("N", "/p.mid", -2, 3), "N\t/p.mid\t-2\t3");
    EXPECT_EQ(modifiedLine("N", "/p.mid", 0, -1), "N\t/p.mid\t+0\t-1");
}

TEST_F(ListEditor, DeleteRemovesExactlyTheChosenRowsAndWritesCp932) {
    // Names with a 0x5C trail byte (ソ, 表) and half-width katakana survive every write.
    listOf({"A\t/m/a.mid\t+0\t1", cp932("Bソ表\t/m/ソ.mid\t+1\t0"), "C\t/m/c.mid\t+0\t1", cp932("Dｱｲｳ\t/m/d.mid\t-2\t2"),
            "E\t/m/e.mid\t+0\t1", "F\t/m/f.mid\t+0\t3"});
    ASSERT_TRUE(deleteSongs(songs, {4, 0, 2, 2}, list0));
    EXPECT_EQ(decoded(list0), "Bソ表\t/m/ソ.mid\t+1\t0\r\nDｱｲｳ\t/m/d.mid\t-2\t2\r\nF\t/m/f.mid\t+0\t3\r\n");
    EXPECT_EQ(songs.size(), 3u);

    // Modify puts the line at its sorted place.
    auto row = modifySong(songs, 2, "0 first\t/m/f.mid\t+4\t1", list0);
    ASSERT_TRUE(row);
    EXPECT_EQ(*row, 0u);
    EXPECT_EQ(decoded(list0), "0 first\t/m/f.mid\t+4\t1\r\nBソ表\t/m/ソ.mid\t+1\t0\r\nDｱｲｳ\t/m/d.mid\t-2\t2\r\n");
}

TEST_F(ListEditor, CopyAppendsNeverTruncatesAndMoveDeletesOnlyAfterACopy) {
    listOf({"A\t/m/a.mid\t+0\t1", "B\t/m/b.mid\t+0\t1", "C\t/m/c.mid\t+0\t1"});
    // The other list ends without a line end: the copy must not glue two songs together.
    testsupport::writeFile(list1, "X\t/m/x.mid\t+0\t1");
    ASSERT_TRUE(copySongs(songs, {1}, list1));
    ASSERT_TRUE(copySongs(songs, {1}, list1));
    EXPECT_EQ(decoded(list1), "X\t/m/x.mid\t+0\t1\r\nB\t/m/b.mid\t+0\t1\r\nB\t/m/b.mid\t+0\t1\r\n");
    SongList other;
    ASSERT_FALSE(other.load(1, list1, dir / badLineFileName(1)).listError);
    EXPECT_EQ(other.size(), 3u);

    ASSERT_TRUE(moveSongs(songs, {2, 0}, list0, list1));
    EXPECT_EQ(readFile(list0), "B\t/m/b.mid\t+0\t1\r\n");
    EXPECT_TRUE(readFile(list1).ends_with("A\t/m/a.mid\t+0\t1\r\nC\t/m/c.mid\t+0\t1\r\n"));

    // An other list that cannot be read is left alone, and the move deletes nothing.
    const fs::path blocked = dir / "blocked" / listFileName(1);
    fs::create_directories(blocked);  // a folder where the file should be
    const std::string before = readFile(list0);
    auto moved = moveSongs(songs, {0}, list0, blocked);
    ASSERT_FALSE(moved);
    EXPECT_NE(moved.error().message.find(platform::text::pathForDisplay(blocked)), std::string::npos) << moved.error().message;
    EXPECT_EQ(songs.size(), 1u);
    EXPECT_EQ(readFile(list0), before);
}

TEST_F(ListEditor, AgeingRemovesAMarkAfterThreePresses) {
    const std::string longName = "!1 " + std::string(300, 'n');
    listOf({"!1 New\t/m/a.mid\t+0\t1", "!3 Old\t/m/b.mid\t+0\t1", "Plain\t/m/c.mid\t+0\t1", longName + "\t/m/d.mid\t+0\t1"});
    std::vector<std::vector<std::string>> seen;
    for (int press = 0; press < 3; ++press) {
        ASSERT_TRUE(ageNewSongMarks(songs, list0));
        ASSERT_FALSE(songs.load(0, list0, dir / badLineFileName(0)).listError);
        seen.push_back(songs.names());
    }
    EXPECT_EQ(seen[0], (std::vector<std::string>{"!2 New", "!2 " + std::string(300, 'n'), "Old", "Plain"}));
    EXPECT_EQ(seen[2], (std::vector<std::string>{"New", std::string(300, 'n'), "Old", "Plain"}));
    EXPECT_FALSE(isNewSongMarked(seen[2][0]));
    // A long name keeps its path and fields.
    EXPECT_NE(readFile(list0).find(std::string(300, 'n') + "\t/m/d.mid\t+0\t1\r\n"), std::string::npos);
}

TEST_F(ListEditor, AutomaticAddTakesExactlyTheMissingMidiFiles) {
    const fs::path folder = dir / "songs";
    for (const char* name : {"one.mid", "Two.MID", "three.Mid", "notes.txt", "four.midi", "listed.mid", "ALSO.mid"})
        testsupport::writeFile(folder / name, "");
    testsupport::writeFile(folder / "曲😀.mid", "");  // no CP932 form
    const std::string f = folder.string();
    // Listed already, with the letters in another case.
    listOf({"Listed\t" + f + "/LISTED.MID\t+0\t1", "Also\t" + f + "/also.MID\t+2\t0"});

    auto entries = listFolderCounting(f);
    ASSERT_TRUE(entries);
    AutoAddResult r = addMissingSongs(songs, f, *entries);
    EXPECT_EQ(r.found, 6u);
    EXPECT_EQ(r.added, 3u);
    EXPECT_EQ(r.leftOut, 1u);
    EXPECT_EQ(namesNow(), (std::vector<std::string>{"!1 one.mid", "!1 three.Mid", "!1 Two.MID", "Also", "Listed"}));
    EXPECT_EQ(std::string(songs.line(0)), "!1 one.mid\t" + f + "/one.mid\t+0\t1");
    EXPECT_EQ(autoAddMessage(r), "ＭＩＤＩデータの自動追加を完了し 3 曲を追加しました\n"
                                 "（パスをリストに書けないファイル 1 個は追加しませんでした）");

    // Again: all there.
    r = addMissingSongs(songs, f + "/", *entries);
    EXPECT_EQ(r.added, 0u);
    EXPECT_EQ(autoAddMessage({6, 0, 0}), "ＭＩＤＩデータの自動追加を完了し 0 曲を追加しました");
}

TEST_F(ListEditor, ManualAddRefusesPathsNoLineCanHold) {
    listOf({});
    const fs::path song = dir / "songs" / "ｱｲｳ 表.mid";
    testsupport::writeFile(song, "");
    ASSERT_TRUE(addSong(songs, song.string(), list0));
    ASSERT_TRUE(addSong(songs, song.string(), list0)) << "no duplicate test";
    const std::string line = "!1 ｱｲｳ 表.mid\t<folder>/songs/ｱｲｳ 表.mid\t+0\t1\r\n";
    EXPECT_EQ(decoded(list0, dir), line + line);
    for (std::string bad : {(dir / "songs" / "tab\there.mid").string(), (dir / "songs" / "cr\rhere.mid").string(),
                            (dir / "songs" / "曲😀.mid").string()}) {
        auto added = addSong(songs, bad, list0);
        ASSERT_FALSE(added) << bad;
        EXPECT_EQ(added.error().message, kUnlistablePathMessage);
    }
    EXPECT_EQ(decoded(list0, dir), line + line);
}

TEST_F(ListEditor, FailedWritesAreReportedAndKeepTheOldFile) {
    listOf({"A\t/m/a.mid\t+0\t1", "B\t/m/b.mid\t+0\t1"});
    testsupport::writeFile(list1, "X\t/m/x.mid\t+0\t1\r\n");
    const std::string before0 = readFile(list0), before1 = readFile(list1);
    {
        FileSizeLimit limit(8);
        auto deleted = deleteSongs(songs, {0}, list0);
        ASSERT_FALSE(deleted);
        EXPECT_NE(deleted.error().message.find(platform::text::pathForDisplay(list0)), std::string::npos) << deleted.error().message;
        auto copied = copySongs(songs, {0}, list1);
        ASSERT_FALSE(copied);
        EXPECT_NE(copied.error().message.find(platform::text::pathForDisplay(list1)), std::string::npos) << copied.error().message;
        EXPECT_FALSE(ageNewSongMarks(songs, list0));
    }
    EXPECT_EQ(readFile(list0), before0);
    EXPECT_EQ(readFile(list1), before1);

    // A list that could not be read takes no edit.
    SongList unread;
    const fs::path folderList = dir / "dir" / listFileName(0);
    fs::create_directories(folderList);
    ASSERT_TRUE(unread.load(0, folderList, dir / badLineFileName(0)).listError);
    EXPECT_FALSE(saveList(unread, folderList));
    EXPECT_FALSE(addSong(unread, (dir / "x.mid").string(), folderList));
    EXPECT_FALSE(ageNewSongMarks(unread, folderList));
    EXPECT_TRUE(fs::is_directory(folderList));
}
