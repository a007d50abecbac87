// compile_mml on files: names found ignoring case, the song written beside the text, the voice
// definitions read only when needed, and failed runs that leave an older song alone.

#include "synth/mml/mml_compiler.h"

#include "platform/files/files.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "synth/tests/logged_path.h"

#include <gtest/gtest.h>

#include <fstream>

namespace synth::mml {
namespace {

using testsupport::TempDir;
using synth::testing::loggedPath;

// Writes the text in binary mode so the CR LF line ends in the test texts reach the compiler byte
// for byte, with no translation of line ends on any platform.
void writeText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readText(const std::filesystem::path& path) {
    auto bytes = platform::files::readWholeFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(missing)");
}

// Only the last extension of the file name is swapped. A dot in a folder name such as "a.b" is not
// taken as an extension, "song.x.mml" keeps ".x", and a name without a dot gets the new extension
// appended.
TEST(MmlCompileFile, ReplaceExtension) {
    EXPECT_EQ(replace_extension("song.mml", ".FM"), "song.FM");
    EXPECT_EQ(replace_extension("/home/u/a.b/song", ".MML"), "/home/u/a.b/song.MML");
    EXPECT_EQ(replace_extension("/home/u/a.b/song.x.mml", ".FM"), "/home/u/a.b/song.x.FM");
    EXPECT_EQ(replace_extension("song", ".CFG"), "song.CFG");
}

// The text defines voice 0 itself, so the named kvx.cfg, which is never created here, does not
// need to exist for the run to succeed.
TEST(MmlCompileFile, WritesTheSongBesideTheText) {
    TempDir dir;
    writeText(dir.path() / "tune.mml", "V0,piano\r\nA c4\r\n");
    MessageBuffer msgbuf;
    const std::string mmlPath = (dir.path() / "tune.mml").string();
    EXPECT_EQ(compile_mml(mmlPath, (dir.path() / "kvx.cfg").string(), msgbuf), 0) << msgbuf.text();
    // The log is CP932 text, so it is converted with toUtf8 before its start is compared with the
    // UTF-8 path from loggedPath.
    EXPECT_TRUE(platform::text::toUtf8(msgbuf.text())
                    .starts_with("KVX Music Macro Language Compiler .. " + loggedPath(mmlPath) + "\n\nSet $ Part"));
    EXPECT_TRUE(msgbuf.text().ends_with("Compile Completed. Object data is 669 bytes.\n"));
    const std::string song = readText(dir.path() / "tune.FM");
    // The file size matches the byte count in the log's last line, so the whole song was written.
    EXPECT_EQ(song.size(), 669u);
    EXPECT_EQ(song.substr(0, 4), "KVXM");
    EXPECT_EQ(songPathFor(mmlPath), dir.path() / "tune.FM");
}

// Voice 0 is used without a V line, so the voice-definition file is read. Each file on disk
// differs in case from the name passed (Tune.Mml for Tune.mml, KVX.CFG for kvx.cfg), and the run
// still succeeds.
TEST(MmlCompileFile, NamesAreFoundIgnoringCase) {
    TempDir dir;
    writeText(dir.path() / "Tune.Mml", "A c4\r\n");
    writeText(dir.path() / "KVX.CFG", "*pcmfile\r\n0 piano\r\n");
    writeText(dir.path() / "Tune.fm", "old");
    MessageBuffer msgbuf;
    EXPECT_EQ(compile_mml((dir.path() / "Tune.mml").string(), (dir.path() / "kvx.cfg").string(), msgbuf), 0)
        << msgbuf.text();
    // The existing song of another case is the one replaced.
    EXPECT_EQ(readText(dir.path() / "Tune.fm").substr(0, 4), "KVXM");
    // No second song with the default upper-case extension appears beside the existing one.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Tune.FM"));
    EXPECT_NE(msgbuf.text().find("Analyze config-file ... \n"), std::string::npos);
}

TEST(MmlCompileFile, MissingFilesAndFailedRunsKeepTheOldSong) {
    TempDir dir;
    MessageBuffer msgbuf;
    // The log is CP932 text, as the viewer reads it: a folder named in UTF-8 (音楽) was put in by
    // its bytes and read as "髻ｳ讌ｽ".
    struct Folder {
        const char* onDisk;
        const char* shown;
    };
    // Each folder in the loop is missing, so the compile stops at the text file. The whole log is
    // then just the header with the path, a blank line and the error.
    for (const Folder& f : {Folder{"", ""}, Folder{"音楽", "音楽"}, Folder{"\x89\xcc", "歌"}}) {
        SCOPED_TRACE(f.shown);
        msgbuf.clear();
        EXPECT_EQ(compile_mml((dir.path() / f.onDisk / "none.mml").string(), "kvx.cfg", msgbuf), 1);
        EXPECT_EQ(platform::text::toUtf8(msgbuf.text()), "KVX Music Macro Language Compiler .. " +
                                                             (std::filesystem::path(loggedPath(dir.path())) / f.shown / "none.mml").string() +
                                                             "\n\nERROR! File not found.\n");
    }

    // The 'x' makes this a syntax error, so the run fails before anything is written, and the
    // older bad.FM keeps its content.
    writeText(dir.path() / "bad.mml", "A c4 x\r\n");
    writeText(dir.path() / "bad.FM", "old");
    msgbuf.clear();
    EXPECT_EQ(compile_mml((dir.path() / "bad.mml").string(), "kvx.cfg", msgbuf), 1);
    EXPECT_EQ(readText(dir.path() / "bad.FM"), "old");

    // Voice 0 is needed and the voice-definition file is missing.
    writeText(dir.path() / "bad.mml", "A c4\r\n");
    msgbuf.clear();
    EXPECT_EQ(compile_mml((dir.path() / "bad.mml").string(), (dir.path() / "none.cfg").string(), msgbuf), 1);
    EXPECT_TRUE(msgbuf.text().ends_with("Analyze config-file ... \nERROR! File not found.\n")) << msgbuf.text();
    EXPECT_EQ(readText(dir.path() / "bad.FM"), "old");
}

TEST(MmlCompileFile, UnwritableSongIsFileNotFound) {
    TempDir dir;
    writeText(dir.path() / "tune.mml", "V0,p\r\nA c4\r\n");
    // The song is compiled completely ("bytes." ends the completion line) and only the write
    // fails. That failure is logged as File not found, and the folder is left in place.
    std::filesystem::create_directory(dir.path() / "tune.FM");  // a folder where the song should go
    MessageBuffer msgbuf;
    EXPECT_EQ(compile_mml((dir.path() / "tune.mml").string(), "kvx.cfg", msgbuf), 1);
    EXPECT_TRUE(msgbuf.text().ends_with("bytes.\nERROR! File not found.\n")) << msgbuf.text();
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "tune.FM"));
}

}  // namespace
}  // namespace synth::mml
