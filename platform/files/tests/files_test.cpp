#include "platform/files/files.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform::files;

using testsupport::readFile;
using testsupport::TempDir;

TEST(Files, AtomicWriteThenReadBack) {
    TempDir dir;
    fs::path f = dir.path() / "a.bin";
    std::string data("x\0y\xFF", 4);
    ASSERT_TRUE(writeFileAtomic(f, data));
    auto back = readWholeFile(f);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), data);
    ASSERT_TRUE(writeFileAtomic(f, std::string_view("second")));
    EXPECT_EQ(readFile(f), "second");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Files, FailedWriteKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    TempDir dir;
    fs::path f = dir.path() / "keep.txt";
    ASSERT_TRUE(writeFileAtomic(f, std::string_view("old")));
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto r = writeFileAtomic(f, std::string_view("new"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, FileError::Kind::AccessDenied);
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(readFile(f), "old");
}

TEST(Files, WriteIntoAMissingFolderIsReported) {
    auto r = writeFileAtomic("/nonexistent-folder/x.txt", std::string_view("data"));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("x.txt"), std::string::npos);
}

TEST(Files, ReadRefusesMissingFoldersAndHugeFiles) {
    TempDir dir;
    EXPECT_EQ(readWholeFile(dir.path() / "none").error().kind, FileError::Kind::NotFound);
    EXPECT_EQ(readWholeFile(dir.path()).error().kind, FileError::Kind::NotAFile);
    fs::path big = dir.path() / "big";
    ASSERT_TRUE(writeFileAtomic(big, std::string(100, 'a')));
    EXPECT_EQ(readWholeFile(big, 99).error().kind, FileError::Kind::TooLarge);
    EXPECT_TRUE(readWholeFile(big, 100));
}

TEST(Files, ReadOnlyFileCanBeRead) {
    TempDir dir;
    fs::path f = dir.path() / "ro";
    ASSERT_TRUE(writeFileAtomic(f, std::string_view("r")));
    fs::permissions(f, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_TRUE(readWholeFile(f));
}

TEST(Files, CaseInsensitiveLookup) {
    TempDir dir;
    dir.write("Song.QOR", "x");
    EXPECT_EQ(findCaseInsensitive(dir.path(), "song.qor"), dir.path() / "Song.QOR");
    EXPECT_EQ(findCaseInsensitive(dir.path(), "SONG.QOR"), dir.path() / "Song.QOR");
    EXPECT_FALSE(findCaseInsensitive(dir.path(), "song.qo"));
    EXPECT_FALSE(findCaseInsensitive(dir.path() / "missing", "x"));
}

TEST(Files, SettingsDirFollowsTheEnvironment) {
    TempDir dir;
    ::setenv("SUITE_CONFIG_HOME", dir.path().c_str(), 1);
    fs::path s = settingsDir("qor");
    ::unsetenv("SUITE_CONFIG_HOME");
    EXPECT_EQ(s, dir.path() / "qor");
    EXPECT_TRUE(fs::is_directory(s));
}
