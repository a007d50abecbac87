#include "synth/file2.h"

#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "synth/tests/logged_path.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

using namespace synth;
namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;
using synth::testing::loggedPath;
using testsupport::writeFile;

TEST(SynthFile2, ReadsWholeFileByteByByteAndStopsAtTheEnd) {
    TempDir dir;
    writeFile(dir.path() / "in.bin", std::string("\x01\xFF", 2));
    MessageBuffer msg;
    FILE2 f;
    ASSERT_EQ(fopen2(dir.path() / "in.bin", "rb", f, msg), 1);
    EXPECT_EQ(fgetc2(f), 0x01);
    EXPECT_EQ(fgetc2(f), 0xFF);
    EXPECT_EQ(fgetc2(f), -1);
    fseek2(f, 10, 0);  // beyond the end: the end of the data does not move
    EXPECT_EQ(fgetc2(f), -1);
    fseek2(f, -1, 1);
    EXPECT_EQ(fgetc2(f), -1);
    fseek2(f, 1, 0);
    std::int64_t pos = 0;
    fgetpos2(f, pos);
    EXPECT_EQ(pos, 1);
    fseek2(f, 5, 7);  // unknown origin: no move
    EXPECT_EQ(fgetc2(f), 0xFF);
    EXPECT_EQ(fclose2(f), 1);
    EXPECT_TRUE(msg.empty());
}

TEST(SynthFile2, EmptyFileGivesEndAtOnce) {
    TempDir dir;
    writeFile(dir.path() / "empty", "");
    MessageBuffer msg;
    FILE2 f;
    ASSERT_EQ(fopen2(dir.path() / "empty", "r", f, msg), 1);
    EXPECT_EQ(fgetc2(f), -1);
    fclose2(f);
}

// A FIFO held the read until a writer came; it is refused as a missing file is, and so is a
// link loop. The buffer is CP932 text, which the viewer reads as such: a path went in by its
// bytes, so one named in UTF-8 (音楽) read as "髻ｳ讌ｽ". It goes in as the user reads it.
TEST(SynthFile2, MissingFileReportsIntoMessageBuffer) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.mid").c_str(), 0644), 0);
    fs::create_directory(dir.path() / "folder.mid");
    fs::create_symlink("loop.mid.b", dir.path() / "loop.mid");
    fs::create_symlink("loop.mid", dir.path() / "loop.mid.b");
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"nope.mid", "nope.mid"},       {"fifo.mid", "fifo.mid"},
        {"folder.mid", "folder.mid"},   {"loop.mid", "loop.mid"},
        {"\x89\xcc/nope.mid", "歌/nope.mid"},  // CP932
        {"音楽/nope.mid", "音楽/nope.mid"},      // UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        MessageBuffer msg;
        FILE2 f;
        EXPECT_EQ(fopen2(dir.path() / c.name, "rb", f, msg), 0);
        EXPECT_EQ(platform::text::toUtf8(msg.text()), "ERROR! Unable to open " + loggedPath(dir.path()) + "/" + c.shown + "\n");
    }
    MessageBuffer msg;
    FILE2 f;
    EXPECT_EQ(fopen2(dir.path() / "no-folder" / "out.fm", "wb", f, msg), 0);
}

TEST(SynthFile2, SeekingBackAndWritingLessKeepsTheFurthestPoint) {
    TempDir dir;
    const fs::path out = dir.path() / "out.fm";
    MessageBuffer msg;
    FILE2 f;
    ASSERT_EQ(fopen2(out, "wb", f, msg), 1);
    EXPECT_EQ(fwrite2("abcdef", 6, f), 6u);
    fseek2(f, 1, 0);
    EXPECT_EQ(fwrite2("XY", 2, f), 2u);
    fsetpos2(f, 4);
    std::int64_t pos = 0;
    fgetpos2(f, pos);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(fclose2(f), 1);
    EXPECT_EQ(readFile(out), "aXYdef");
}

TEST(SynthFile2, SeekPastTheDataInWriteModeExtendsTheFileWithZeros) {
    TempDir dir;
    const fs::path out = dir.path() / "out.bin";
    MessageBuffer msg;
    FILE2 f;
    ASSERT_EQ(fopen2(out, "w", f, msg), 1);
    fwrite2("a", 1, f);
    fseek2(f, 2, 1);
    EXPECT_EQ(fclose2(f), 1);
    EXPECT_EQ(readFile(out), std::string("a\0\0", 3));
}

TEST(SynthFile2, ClosingAnUntouchedWriteBufferCreatesAnEmptyFile) {
    TempDir dir;
    const fs::path out = dir.path() / "empty.fm";
    writeFile(out, "old contents");
    MessageBuffer msg;
    FILE2 f;
    ASSERT_EQ(fopen2(out, "wb", f, msg), 1);
    EXPECT_EQ(fclose2(f), 1);
    EXPECT_TRUE(fs::exists(out));
    EXPECT_EQ(fs::file_size(out), 0u);
}

// Writes past the 420,000-byte block once went unchecked and overran memory; now they fail
// with the out-of-memory message and the old file is kept.
TEST(SynthFile2, WritePastTheBlockFailsAndKeepsTheOldFile) {
    TempDir dir;
    const fs::path out = dir.path() / "big.fm";
    writeFile(out, "old");
    MessageBuffer msg;
    FILE2 f;
    ASSERT_EQ(fopen2(out, "wb", f, msg), 1);
    const std::string chunk(100000, 'z');
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fwrite2(chunk.data(), chunk.size(), f), chunk.size());
    EXPECT_EQ(fwrite2(chunk.data(), chunk.size(), f), 0u);
    EXPECT_EQ(fwrite2("x", 1, f), 0u);
    EXPECT_EQ(msg.text(), "Out of Memory #fopen2\n");  // reported once
    EXPECT_EQ(fclose2(f), 0);
    EXPECT_EQ(readFile(out), "old");
}

TEST(SynthFile2, SeekPastTheBlockInWriteModeFails) {
    TempDir dir;
    MessageBuffer msg;
    FILE2 f;
    ASSERT_EQ(fopen2(dir.path() / "x", "wb", f, msg), 1);
    fseek2(f, FILE2::kWriteCapacity + 1, 0);
    EXPECT_EQ(fwrite2("x", 1, f), 0u);
    EXPECT_EQ(fclose2(f), 0);
    EXPECT_EQ(msg.text(), "Out of Memory #fopen2\n");
}

TEST(SynthFile2, WritingExactlyTheBlockSucceeds) {
    TempDir dir;
    const fs::path out = dir.path() / "full";
    MessageBuffer msg;
    FILE2 f;
    ASSERT_EQ(fopen2(out, "wb", f, msg), 1);
    const std::string all(static_cast<std::size_t>(FILE2::kWriteCapacity), 'q');
    EXPECT_EQ(fwrite2(all.data(), all.size(), f), all.size());
    EXPECT_EQ(fclose2(f), 1);
    EXPECT_EQ(fs::file_size(out), static_cast<std::uintmax_t>(FILE2::kWriteCapacity));
}

// Opening for writing used to create the file a dangling link names and accept a 0444 file (tests
// run as root, who may open it), so the save ended up elsewhere or failed only at the close. Both
// are refused at the open now, and nothing is created or changed; so is a FIFO, which is not
// waited on, and a link loop.
TEST(SynthFile2, WriteModeRefusesADanglingLinkAReadOnlyFileAndAFifo) {
    TempDir dir;
    fs::create_symlink("missing.fm", dir.path() / "dangling.fm");
    writeFile(dir.path() / "locked.fm", "old");
    fs::permissions(dir.path() / "locked.fm", fs::perms::owner_read, fs::perm_options::replace);
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.fm").c_str(), 0644), 0);
    fs::create_symlink("loop.fm.b", dir.path() / "loop.fm");
    fs::create_symlink("loop.fm", dir.path() / "loop.fm.b");
    for (const char* name : {"dangling.fm", "locked.fm", "fifo.fm", "loop.fm"}) {
        SCOPED_TRACE(name);
        const fs::path out = dir.path() / name;
        MessageBuffer msg;
        FILE2 f;
        EXPECT_EQ(fopen2(out, "wb", f, msg), 0);
        EXPECT_EQ(platform::text::toUtf8(msg.text()), "ERROR! Unable to open " + loggedPath(out) + "\n");
    }
    EXPECT_FALSE(fs::exists(dir.path() / "missing.fm"));
    EXPECT_EQ(readFile(dir.path() / "locked.fm"), "old");
    EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo.fm"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "loop.fm"));
}
