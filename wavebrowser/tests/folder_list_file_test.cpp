// The folder list file: its lines, adding and removing them, and what a failure leaves behind.
#include "wavebrowser/folder_list_file.h"

#include "wavebrowser/tests/test_support.h"

#include <gtest/gtest.h>

using namespace pelnix;
using pelnix::testing::readFile;
using pelnix::testing::writeFile;
using pelnix::testing::TempDir;

namespace {

using Lines = std::vector<std::string>;

TEST(PelnixFolderListFile, MissingFileIsAnEmptyListAndTheFirstFolderCreatesIt) {
    TempDir dir;
    FolderListFile file(dir.path());
    auto lines = file.read();
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->empty());
    EXPECT_FALSE(fs::exists(dir.path() / "pelnix.dat"));

    ASSERT_TRUE(file.append("/home/user/sounds"));
    EXPECT_EQ(readFile(dir.path() / "pelnix.dat"), "/home/user/sounds\r\n");
}

TEST(PelnixFolderListFile, RoundTripKeepsCp932BytesAndOrder) {
    TempDir dir;
    FolderListFile file(dir.path());
    // "/音/表" in CP932: the trail byte of 表 (0x95 0x5C) is a backslash.
    const std::string japanese = "/\x89\xb9/\x95\x5c";
    const Lines added = {"/", "/mnt/cdrom/WAVE", japanese, "/home/user/a b"};
    for (const std::string& line : added) ASSERT_TRUE(file.append(line));

    EXPECT_EQ(readFile(file.path()), "/\r\n/mnt/cdrom/WAVE\r\n" + japanese + "\r\n/home/user/a b\r\n");
    auto lines = file.read();
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, added);
}

TEST(PelnixFolderListFile, LineEndsOfEveryKindSplitLines) {
    struct Case { std::string bytes; Lines lines; };
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},            // no end after the last line
        {"a\nb\n", {"a", "b"}},            // edited with a Unix editor
        {"a\rb\r\n", {"a", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},  // an empty line is a line
        {"\r\n", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitListLines(c.bytes), c.lines) << "bytes: " << c.bytes;
}

TEST(PelnixFolderListFile, AppendingAfterALastLineWithoutItsEndKeepsTheLinesApart) {
    TempDir dir;
    writeFile(dir.path() / "pelnix.dat", "/a\r\n/b");
    FolderListFile file(dir.path());
    ASSERT_TRUE(file.append("/c"));
    EXPECT_EQ(readFile(dir.path() / "pelnix.dat"), "/a\r\n/b\r\n/c\r\n");
}

TEST(PelnixFolderListFile, RemoveAllDropsEveryEqualLineThroughTheBackupFile) {
    TempDir dir;
    writeFile(dir.path() / "pelnix.dat", "/a\r\n/gone\r\n/b\r\n/gone\r\n/gone/x\r\n");
    writeFile(dir.path() / "pelnix.bak", "stale backup from an earlier run\r\n");
    FolderListFile file(dir.path());

    ASSERT_TRUE(file.removeAll("/gone"));
    EXPECT_EQ(readFile(dir.path() / "pelnix.dat"), "/a\r\n/b\r\n/gone/x\r\n");
    // The backup is gone once the list holds its lines.
    EXPECT_FALSE(fs::exists(dir.path() / "pelnix.bak"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The rewrite used to rename the backup over a linked list, so the link became a plain file and
// the list it named kept the removed folder.
TEST(PelnixFolderListFile, RemoveAllThroughALinkedListKeepsTheLink) {
    TempDir dir;
    writeFile(dir.path() / "lists" / "folders.dat", "/a\r\n/gone\r\n/b\r\n");
    fs::create_symlink("lists/folders.dat", dir.path() / "pelnix.dat");
    FolderListFile file(dir.path());

    ASSERT_TRUE(file.removeAll("/gone"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "pelnix.dat"));
    EXPECT_EQ(readFile(dir.path() / "lists" / "folders.dat"), "/a\r\n/b\r\n");
    EXPECT_FALSE(fs::exists(dir.path() / "pelnix.bak"));
}

TEST(PelnixFolderListFile, RemoveAllOnAMissingFileWritesNothing) {
    TempDir dir;
    FolderListFile file(dir.path());
    EXPECT_TRUE(file.removeAll("/a"));
    EXPECT_FALSE(fs::exists(dir.path() / "pelnix.dat"));
}

// The list used to be deleted before the backup replaced it: a failure in between lost every folder.
TEST(PelnixFolderListFile, FailedRewriteLeavesTheListWhole) {
    TempDir dir;
    const std::string before = "/a\r\n/gone\r\n/b\r\n";
    writeFile(dir.path() / "pelnix.dat", before);
    fs::create_directories(dir.path() / "pelnix.bak" / "in-the-way");  // the backup cannot be written
    FolderListFile file(dir.path());

    auto removed = file.removeAll("/gone");
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().kind, ListFileError::Kind::Unwritable);
    EXPECT_EQ(readFile(dir.path() / "pelnix.dat"), before);
}

// A list that could not be rewritten left the backup of its kept lines beside it (an empty
// "pelnix.bak" when the last folder was the one removed), for the next removal to find.
TEST(PelnixFolderListFile, AFailedRewriteOfTheListLeavesNoBackup) {
    struct Case {
        const char* what;
        std::string before;
    };
    const Case cases[] = {
        {"its only folder removed", "/gone\r\n"},
        {"a folder kept", "/a\r\n/gone\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path list = dir.path() / "pelnix.dat";
        writeFile(list, c.before);
        // No write bit: the atomic replace refuses it, also to root.
        fs::permissions(list, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        FolderListFile file(dir.path());

        auto removed = file.removeAll("/gone");
        ASSERT_FALSE(removed);
        EXPECT_EQ(removed.error().kind, ListFileError::Kind::Unwritable);
        EXPECT_EQ(readFile(list), c.before);
        EXPECT_FALSE(fs::exists(dir.path() / "pelnix.bak"));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no file of its own left";
    }
}

TEST(PelnixFolderListFile, AnUnreadableListIsAnErrorAndIsNeverOverwritten) {
    TempDir dir;
    fs::create_directories(dir.path() / "pelnix.dat");  // not a file
    FolderListFile file(dir.path());
    auto lines = file.read();
    ASSERT_FALSE(lines);
    EXPECT_EQ(lines.error().kind, ListFileError::Kind::Unreadable);
    EXPECT_FALSE(file.append("/a"));
    EXPECT_FALSE(file.removeAll("/a"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "pelnix.dat"));
}

TEST(PelnixFolderListFile, ALineWithALineEndIsRefused) {
    TempDir dir;
    FolderListFile file(dir.path());
    ASSERT_TRUE(file.append("/a"));
    for (const char* bad : {"/x\ny", "/x\ry"}) {
        auto added = file.append(bad);
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error().kind, ListFileError::Kind::BadLine);
    }
    EXPECT_EQ(readFile(file.path()), "/a\r\n");
}

TEST(PelnixFolderListFile, NameIsFoundIgnoringCase) {
    TempDir dir;
    writeFile(dir.path() / "PELNIX.DAT", "/a\r\n");
    FolderListFile file(dir.path());
    ASSERT_TRUE(file.append("/b"));
    EXPECT_EQ(readFile(dir.path() / "PELNIX.DAT"), "/a\r\n/b\r\n");
    EXPECT_FALSE(fs::exists(dir.path() / "pelnix.dat"));
    ASSERT_TRUE(file.removeAll("/a"));
    EXPECT_EQ(readFile(dir.path() / "PELNIX.DAT"), "/b\r\n");
}

}  // namespace
