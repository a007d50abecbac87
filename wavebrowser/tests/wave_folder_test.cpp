// Reading a folder's WAVE files, telling an unreadable folder from one without WAVE files, and the
// path and caption of a file.
#include "wavebrowser/wave_folder.h"

#include "wavebrowser/tests/test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace pelnix;
using pelnix::testing::makeTone;
using pelnix::testing::writeFile;
using pelnix::testing::TempDir;

namespace {

TEST(PelnixWaveFolder, ListsWaveFilesOnlySortedByName) {
    TempDir dir;
    const fs::path d = dir.path();
    makeTone(d / "b.wav", 440);
    makeTone(d / "A.WAV", 550);
    fs::copy_file(d / "b.wav", d / "c.Wav");
    fs::copy_file(d / "b.wav", d / ".hidden.wav");
    fs::copy_file(d / "b.wav", d / "x.wave");
    writeFile(d / "notes.txt", "not a sound");
    fs::create_directories(d / "folder.wav");
    fs::create_symlink(d / "b.wav", d / "link.wav");
    fs::create_symlink(d / "nowhere.wav", d / "broken.wav");

    auto names = listWaveFiles(d);
    ASSERT_TRUE(names) << names.error().reason;
    EXPECT_EQ(*names, (std::vector<std::string>{"A.WAV", "b.wav", "c.Wav", "link.wav"}));
}

TEST(PelnixWaveFolder, FolderWithoutWaveFilesIsReadAndEmpty) {
    TempDir dir;
    writeFile(dir.path() / "readme.txt", "x");
    auto names = listWaveFiles(dir.path());
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->empty());
}

// A folder that could not be read used to look like one without WAVE files and was dropped.
TEST(PelnixWaveFolder, UnreadableFolderIsAnErrorNotAnEmptyList) {
    TempDir dir;
    writeFile(dir.path() / "file", "x");
    struct Case { fs::path path; FolderReadError::Kind kind; };
    const Case cases[] = {
        {dir.path() / "disc-that-is-out", FolderReadError::Kind::Missing},
        {dir.path() / "file", FolderReadError::Kind::NotAFolder},
        {"", FolderReadError::Kind::Missing},
    };
    for (const Case& c : cases) {
        auto names = listWaveFiles(c.path);
        ASSERT_FALSE(names) << c.path;
        EXPECT_EQ(names.error().kind, c.kind) << c.path;
        EXPECT_FALSE(names.error().reason.empty());
    }
}

// A link loop or a folder one may not enter, as the chosen folder or inside it, gives the folder's
// usual answer: an error with the system's reason, or the other files; nothing is thrown.
TEST(PelnixWaveFolder, LinkLoopsAndFoldersOneMayNotEnterAreReadWithoutAbort) {
    TempDir dir;
    const fs::path d = dir.path();
    makeTone(d / "a.wav", 440);
    fs::create_symlink("loop2.wav", d / "loop1.wav");
    fs::create_symlink("loop1.wav", d / "loop2.wav");
    fs::create_symlink("self", d / "self");
    fs::create_directory(d / "locked.wav");
    fs::permissions(d / "locked.wav", fs::perms::none);

    auto names = listWaveFiles(d);
    ASSERT_TRUE(names) << names.error().reason;
    EXPECT_EQ(*names, std::vector<std::string>{"a.wav"});

    auto loop = listWaveFiles(d / "self");
    ASSERT_FALSE(loop);
    EXPECT_NE(loop.error().reason.find("symbolic links"), std::string::npos) << loop.error().reason;

    if (::geteuid() == 0) {
        fs::permissions(d / "locked.wav", fs::perms::owner_all);
        GTEST_SKIP() << "root enters every folder: a folder one may not enter needs an ordinary user";
    }
    auto locked = listWaveFiles(d / "locked.wav");
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().kind, FolderReadError::Kind::Denied);
    fs::permissions(d / "locked.wav", fs::perms::owner_all);
}

TEST(PelnixWaveFolder, PathsAndCaptions) {
    struct Join { const char* folder; const char* name; const char* path; };
    const Join joins[] = {
        {"/home/u/snd", "a.wav", "/home/u/snd/a.wav"},
        {"/", "a.wav", "/a.wav"},               // a volume's root already ends in its separator
        {"/media/cd/", "a.wav", "/media/cd/a.wav"},
    };
    for (const Join& j : joins) EXPECT_EQ(joinFolderAndName(j.folder, j.name), j.path);

    struct Caption { const char* name; const char* caption; };
    const Caption captions[] = {
        {"A.wav", "A"}, {"tone.WAV", "tone"}, {"a.b.wav", "a.b"}, {"\xe9\x9f\xb3.wav", "\xe9\x9f\xb3"}, {".wav", ""},
    };
    for (const Caption& c : captions) EXPECT_EQ(buttonCaption(c.name), c.caption);

    struct Name { const char* name; bool wave; };
    const Name names[] = {
        {"a.wav", true}, {"a.WaV", true}, {"a.wave", false}, {"wav", false}, {"a.wav.txt", false},
        {".a.wav", false}, {"awav", false},
    };
    for (const Name& n : names) EXPECT_EQ(isWaveFileName(n.name), n.wave) << n.name;
}

}  // namespace
