// Paths between the CP932 the composer's files hold and the names on disk: a name in CP932 bytes
// on disk is reached by its bytes, any other by its UTF-8 form, and the CP932 form of a path
// leads back to the same entries.
#include "composer/document/file_names.h"

#include "platform/files/files.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qor {
namespace {

namespace fs = std::filesystem;

const std::string kSongCp932 = "\x83\x65\x83\x58\x83\x67.QOR";  // テスト.QOR
const std::string kSongUtf8 = "テスト.QOR";
const std::string kFolderCp932 = "\x89\xCC";  // 歌
const std::string kFolderUtf8 = "歌";

class QorFileNames : public ::testing::Test {
protected:
    void make(const std::string& relative) {
        const fs::path p = dir.path() / relative;
        fs::create_directories(p.parent_path());
        ASSERT_TRUE(platform::files::writeFileAtomic(p, std::string_view("x")));
    }
    std::string root() const { return dir.path().native() + "/"; }
    // The temp folder as a CP932 path names it.
    std::string storedRoot() const { return dir.stored() + "/"; }
    testsupport::TempDir dir;
};

TEST_F(QorFileNames, ACp932PathReachesTheEntryOfItsBytesElseItsUtf8Form) {
    make(kFolderCp932 + "/" + kSongCp932);
    make(kFolderCp932 + "/only utf8 " + kSongUtf8);
    make(kFolderUtf8 + "/" + kSongUtf8);
    struct Case {
        const char* what;
        std::string stored;    // below the temp folder, CP932
        std::string expected;  // below the temp folder, on disk
    } cases[] = {
        {"CP932 names on disk", kFolderCp932 + "/" + kSongCp932, kFolderCp932 + "/" + kSongCp932},
        {"a UTF-8 name on disk in a CP932 folder", kFolderCp932 + "/only utf8 \x83\x65\x83\x58\x83\x67.QOR",
         kFolderCp932 + "/only utf8 " + kSongUtf8},
        {"nothing there: UTF-8", "\x89\xCD/" + kSongCp932, "河/" + kSongUtf8},
        {"ASCII as it is", "a/b.qor", "a/b.qor"},
        {"bytes that are no CP932 text keep them", "a/\x83", "a/\x83"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NativePath(root() + c.stored).native(), root() + c.expected);
    }
}

TEST_F(QorFileNames, APathOnDiskTakesItsCp932FormAndLeadsBackToItself) {
    make(kFolderCp932 + "/" + kSongCp932);
    make("utf8 " + kFolderUtf8 + "/" + kSongUtf8);
    make("mixed " + kFolderUtf8 + "/" + kSongCp932);
    for (const std::string& onDisk : {kFolderCp932 + "/" + kSongCp932, "utf8 " + kFolderUtf8 + "/" + kSongUtf8,
                                      "mixed " + kFolderUtf8 + "/" + kSongCp932}) {
        SCOPED_TRACE(PathShown(onDisk));
        auto stored = StoredPath(root() + onDisk);
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, storedRoot() + StoredPath(fs::path(onDisk)).value_or("?"));
        EXPECT_EQ(NativePath(*stored).native(), root() + onDisk);
    }
    EXPECT_EQ(StoredPath(fs::path(kFolderUtf8 + "/" + kSongUtf8)), kFolderCp932 + "/" + kSongCp932);
    EXPECT_EQ(StoredPath(fs::path("mixed " + kFolderUtf8 + "/" + kSongCp932)), "mixed " + kFolderCp932 + "/" + kSongCp932);
    // A UTF-8 name whose CP932 form names another entry beside it has none it could be found by.
    make(kFolderUtf8 + "/" + kSongUtf8);
    EXPECT_EQ(StoredPath(root() + kFolderUtf8 + "/" + kSongUtf8), std::nullopt);
    // Hangul has no CP932 form.
    EXPECT_EQ(StoredPath(fs::path("/songs/한.qor")), std::nullopt);
    EXPECT_EQ(PathShown(fs::path(kFolderCp932 + "/" + kSongCp932)), kFolderUtf8 + "/" + kSongUtf8);
}

}  // namespace
}  // namespace qor
