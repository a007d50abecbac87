#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <system_error>

using testsupport::TempDir;
namespace fs = std::filesystem;

TEST(TempDir, IsAnEmptyFolderOfItsOwnUnderTheTemporaryFolder) {
    TempDir a, b;
    // The same folder, also where TMPDIR ends in a '/'.
    EXPECT_TRUE(fs::equivalent(a.path().parent_path(), testsupport::keepableTempFolder()));
    EXPECT_NE(a.path(), b.path());
    ASSERT_TRUE(fs::is_directory(a.path()));
    EXPECT_TRUE(fs::is_empty(a.path()));
    EXPECT_EQ(a / "x.wav", a.path() / "x.wav");
    EXPECT_EQ(a.str("x.wav"), (a.path() / "x.wav").string());
}

// A test that took the rights away from its folders, or named them in bytes that are not UTF-8,
// must not leave them behind.
TEST(TempDir, IsRemovedWithEverythingInItEvenFoldersWithoutRights) {
    fs::path kept;
    {
        TempDir dir;
        kept = dir.path();
        dir.write("a/b/c.txt", "deep");
        dir.write("\x89\xcc/\xff.txt", "named in CP932, then in no encoding");
        fs::create_directory_symlink("/", dir / "root");  // removal must not follow it
        fs::permissions(dir / "a/b", fs::perms::none);
        fs::permissions(dir / "a", fs::perms::owner_read);
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(fs::exists("/"));
}

TEST(TempDir, FilesRoundTripByteForByte) {
    TempDir dir;
    const std::string bytes("a\0\r\n\xFF", 5);
    const fs::path file = dir.write("sub/folder/f.bin", bytes);  // missing folders are made
    EXPECT_EQ(file, dir / "sub/folder/f.bin");
    EXPECT_EQ(testsupport::readFile(file), bytes);
    EXPECT_EQ(testsupport::readBytes(file), (std::vector<std::uint8_t>{'a', 0, '\r', '\n', 0xFF}));

    testsupport::writeBytes(file, {1, 2});  // a rewrite replaces the whole file
    EXPECT_EQ(testsupport::readFile(file), std::string("\x01\x02"));
    testsupport::writeFile(file, "");
    EXPECT_EQ(fs::file_size(file), 0u);

    EXPECT_EQ(testsupport::readFile(dir / "missing"), "");
    EXPECT_TRUE(testsupport::readBytes(dir / "missing").empty());
}

TEST(TempDir, AWriteThatCannotHappenThrows) {
    TempDir dir;
    dir.write("plain", "x");
    EXPECT_THROW(testsupport::writeFile(dir / "plain/under", "y"), std::system_error);  // a file as folder
    EXPECT_THROW(dir.write("", "y"), std::system_error);                               // the folder itself
}
