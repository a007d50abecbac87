// rcp_to_mid on files: the MIDI file beside the RCP file, the log and the viewer repaints, and
// failed conversions that leave the user's older MIDI file as it was.

#include "platform/text/cp932.h"
#include "synth/rcp/tests/rcp_test_support.h"
#include "synth/tests/logged_path.h"

#include <gtest/gtest.h>


namespace synth::rcp::testing {
namespace {

using testsupport::TempDir;

struct Outcome {
    int result = -1;
    std::string log;
    std::string repaints;  // E erase, K keep
    std::filesystem::path midiPath;
};

Outcome convertFile(const std::filesystem::path& rcp) {
    MessageBuffer msgbuf;
    Outcome r;
    r.result = rcp_to_mid(rcp.string(), msgbuf,
                          [&r](ViewerErase erase) { r.repaints += erase == ViewerErase::Erase ? 'E' : 'K'; }, &r.midiPath);
    r.log = platform::text::toUtf8(msgbuf.text());  // as the viewer reads it
    return r;
}

std::string banner(const std::filesystem::path& rcp) {
    return ".rcp->.mid Converter Ver0.31  kvxwin for Linux '" + synth::testing::loggedPath(rcp) + "'\n\n";
}

TEST(RcpToMid, MidiPathBesideTheInput) {
    EXPECT_EQ(midiPathFor("/music/song.rcp"), "/music/song.mid");
    EXPECT_EQ(midiPathFor("/music/SONG.RCP"), "/music/SONG.mid");
    EXPECT_EQ(midiPathFor("/music/a.b/song"), "/music/a.b/song.mid");
}

TEST(RcpToMid, WritesTheMidiFileBesideTheRcpFile) {
    TempDir dir;
    RcpSong song = oneTrack({noteEvent(60, 48, 40, 100)});
    song.tracks.push_back({.channel = 1, .comment = "two", .events = {noteEvent(64, 24, 24, 90)}});
    const Bytes rcp = assembleRcp(song);
    testsupport::writeBytes(dir / "song.rcp", rcp);
    const Outcome r = convertFile(dir / "song.rcp");
    EXPECT_EQ(r.result, 0) << r.log;
    EXPECT_EQ(r.log, banner(dir / "song.rcp") + "..\n");
    EXPECT_EQ(r.repaints, "EKKE");  // the banner, one per track, the end
    EXPECT_EQ(r.midiPath, dir / "song.mid");
    MessageBuffer log;
    EXPECT_EQ(testsupport::readBytes(dir / "song.mid"), *convertRcp(rcp, log));
    EXPECT_EQ(midoReports({testsupport::readBytes(dir / "song.mid")}).at(0),
              wellFormed(2) + "\ntempo 0 0 500000\ntempo 1 0 500000");
}

TEST(RcpToMid, OnlyAFinishedConversionReplacesTheMidiFile) {
    TempDir dir;
    const std::string old = "MThd the user's own song";
    testsupport::writeFile(dir / "song.mid", old);
    testsupport::writeBytes(dir / "song.rcp", assembleRcp(oneTrack({noteEvent(60, 48, 40, 100), {0xF0, 0, 0, 0}})));
    Outcome r = convertFile(dir / "song.rcp");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.log, banner(dir / "song.rcp") + ".\nERROR! Unknown command 0xF0 at 0x5B6 (track 1).\n");
    EXPECT_EQ(r.repaints, "EKK");
    EXPECT_EQ(testsupport::readFile(dir / "song.mid"), old);

    testsupport::writeFile(dir / "song.rcp", "not an RCP file");
    r = convertFile(dir / "song.rcp");
    EXPECT_EQ(r.log, banner(dir / "song.rcp") + "Gee... It's not RCP file!\n");
    EXPECT_EQ(testsupport::readFile(dir / "song.mid"), old);

    // Without an older file, a failed conversion leaves none.
    testsupport::writeFile(dir / "other.rcp", "RCM-");
    r = convertFile(dir / "other.rcp");
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "other.mid"));

    testsupport::writeBytes(dir / "song.rcp", assembleRcp(oneTrack({noteEvent(60, 48, 40, 100)})));
    r = convertFile(dir / "song.rcp");
    EXPECT_EQ(r.result, 0) << r.log;
    EXPECT_EQ(testsupport::readFile(dir / "song.mid").substr(0, 14), std::string("MThd\0\0\0\6\0\1\0\1\0\x30", 14));
}

// The log named a file by its bytes, and the viewer reads the log as CP932: a folder named in
// UTF-8 (音楽) read as "髻ｳ讌ｽ". It names the file as the user reads it, CP932 folders (歌) too.
TEST(RcpToMid, FilesThatCannotBeOpened) {
    TempDir dir;
    struct Folder {
        const char* onDisk;
        const char* shown;
    };
    for (const Folder& f : {Folder{"", ""}, Folder{"\x89\xcc", "歌"}, Folder{"音楽", "音楽"}}) {
        SCOPED_TRACE(f.shown);
        const auto missing = dir / f.onDisk / "none.rcp";
        const std::string shown = synth::testing::loggedPath(dir / f.shown / "none.rcp");
        Outcome r = convertFile(missing);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.log, banner(dir / f.shown / "none.rcp") + "ERROR! Unable to open " + shown + "\nERROR! File open error '" +
                             shown + "'\n");
        EXPECT_EQ(r.repaints, "EK");
    }

    testsupport::writeBytes(dir / "song.rcp", assembleRcp(oneTrack({})));
    std::filesystem::create_directory(dir / "song.mid");  // a folder where the MIDI file should go
    const Outcome r = convertFile(dir / "song.rcp");
    EXPECT_EQ(r.result, 1);
    const std::string out = synth::testing::loggedPath(dir / "song.mid");
    EXPECT_EQ(r.log, banner(dir / "song.rcp") + "ERROR! Unable to open " + out + "\nERROR! File open error '" + out + "'\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "song.mid"));
}

}  // namespace
}  // namespace synth::rcp::testing
