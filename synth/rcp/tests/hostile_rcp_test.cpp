// Hostile RCP files: replay cycles, loops without end, tempos that do not fit, bad channels,
// missing ends, references outside the file and unknown commands all end within the budget
// with a line in the log, and whatever is written is a sound MIDI file for python3-mido.

#include "synth/rcp/tests/rcp_test_support.h"

#include <gtest/gtest.h>

namespace synth::rcp::testing {
namespace {

using namespace std::string_literals;

// Gives `depth` loop starts, then `body`, then `depth` loop ends each with `count`, so the body
// plays count to the power depth times: depth 2 and count 3 give F9 F9 body F8 F8 and 9 passes.
std::vector<RcpEvent> nestedLoops(std::size_t depth, int count, RcpEvent body) {
    std::vector<RcpEvent> events(depth, loopStart());
    events.push_back(body);
    events.insert(events.end(), depth, loopEnd(count));
    return events;
}

TEST(HostileRcp, EndWithAMessage) {
    struct Case {
        const char* what;
        RcpSong song;
        bool converts;
        std::string logPart;
    };
    const RcpEvent note = noteEvent(60, 48, 24, 100);
    RcpSong noEnd = oneTrack({note});
    noEnd.tracks[0].endEvent = false;
    // The two trailing bytes are fewer than the 4 an event needs, so that FE is never read as an
    // end and the track ends with the data.
    RcpSong cutEvent = noEnd;
    cutEvent.trailing = "\xFE\x00"s;
    // 0x40 is not the zero pair that ends the song, but the 27 bytes from there fall short of a
    // 44-byte track header, so track 2 is warned about and only track 1 is written.
    RcpSong cutHeader = oneTrack({note});
    cutHeader.trailing = "\x40\x00 a track header cut short"s;
    RcpSong badChannel = oneTrack({note, noteEvent(62, 48, 24, 100)});
    // Both notes are skipped but one channel line is logged, since each kind of warning is logged
    // once per track.
    badChannel.tracks[0].channel = 255;
    RcpSong replayPastEnd = oneTrack({note, replayOf(0)});
    replayPastEnd.tracks[0].endEvent = false;
    RcpSong tempo0 = oneTrack({note});
    tempo0.tempo = 0;

    // With the signature at byte 0, track 1 starts at 1414 (0x586) and its events at 0x5B2, 4
    // bytes apart, so 0x5B6 is the second event; FC with 0xFF targets 0x586 + 0xFF * 256 =
    // 0x10486, and the 257th loop start is at 0x5B2 + 256 * 4 = 0x9B2. Rests alone use up the
    // event budget, while a note writes bytes on every pass and reaches the output capacity first.
    const Case cases[] = {
        {"replay of itself", oneTrack({note, replayOf(1), note}), true,
         "Warning ... track 1 at 0x5B6: measure replay that refers on and on ignored.\n"},
        {"replays of each other", oneTrack({note, replayOf(2), replayOf(1), note}), true, "refers on and on ignored"},
        {"replay inside a replay", oneTrack({note, replayOf(0), noteEvent(62, 200, 24, 100)}), true,
         "at 0x5B6: measure replay inside a measure replay ignored"},
        {"replay outside the file", oneTrack({note, {0xFC, 0, 0, 0xFF}}), true,
         "measure replay of 0x10486 outside the file ignored"},
        {"replay past the end of the data", replayPastEnd, true,
         "at 0x5BA: measure replay runs past the end of the data.\n"},
        {"256 loops of 255 without notes", oneTrack(nestedLoops(256, 255, restEvent(1))), false,
         "ERROR! More than 1000000 events at"},
        {"256 loops of 255 with a note", oneTrack(nestedLoops(256, 255, noteEvent(60, 2, 1, 100))), false,
         "ERROR! The MIDI file would exceed 420000 bytes.\n"},
        {"257 loops", oneTrack(nestedLoops(257, 2, note)), false,
         "ERROR! Loops nested deeper than 256 at 0x9B2 (track 1).\n"},
        {"stray loop end", oneTrack({note, loopEnd(3), note}), true,
         "at 0x5B6: loop end without a loop start ignored.\n"},
        {"tempo byte 0", tempo0, true, "Warning ... header at 0x1C1: tempo 0 out of range, 16777215 us per beat used.\n"},
        {"tempo change to 0", oneTrack({{0xE7, 0, 0, 0}, note}), true, "tempo 0 out of range"},
        {"channel 255", badChannel, true, "at 0x5B2: channel 255 is not 0..15, its messages are skipped.\n"},
        {"channel change to -1", oneTrack({{0xE6, 0, 0, 0}, note, {0xEC, 0, 1, 0}}), true,
         "channel -1 is not 0..15"},
        {"velocity 200", oneTrack({noteEvent(60, 48, 24, 200)}), true, "data byte 0xC8 above 0x7F"},
        {"no end event", noEnd, true, "at 0x5B6: no end event, the track ends with the data.\n"},
        {"an event cut short", cutEvent, true, "no end event, the track ends with the data"},
        {"a track header cut short", cutHeader, true, "Warning ... track 2 at 0x5BA: its header is cut short"},
        {"unknown command F0", oneTrack({{0xF0, 1, 2, 3}}), false, "ERROR! Unknown command 0xF0 at 0x5B2 (track 1).\n"},
        {"F7 without 98 or F6", oneTrack({note, {0xF7, 1, 2, 3}}), false, "Unknown command 0xF7 at 0x5B6"},
    };
    std::vector<Bytes> written;
    std::vector<int> tracks;
    for (const Case& c : cases) {
        const auto converted = convert(c.song);
        // A song that does not convert returns no bytes, only the error line in its log.
        EXPECT_EQ(converted.midi.has_value(), c.converts) << c.what;
        EXPECT_NE(converted.log.find(c.logPart), std::string::npos) << c.what << ":\n" << converted.log;
        if (converted.midi) {
            EXPECT_NE(midicsv(*converted.midi).find("End_of_file"), std::string::npos) << c.what;
            written.push_back(*converted.midi);
            tracks.push_back(static_cast<int>(c.song.tracks.size()));
        }
    }
    // One mido run checks every written file; its reports pair with `tracks` by index, and the
    // loop stops at the shorter of the two.
    const auto reports = midoReports(written);
    for (std::size_t i = 0; i < reports.size() && i < tracks.size(); ++i) {
        EXPECT_TRUE(reports[i].starts_with(wellFormed(tracks[i]))) << reports[i];
        EXPECT_EQ(reports[i].find("hanging"), std::string::npos) << reports[i];
        EXPECT_EQ(reports[i].find("struck-twice"), std::string::npos) << reports[i];
    }
}

TEST(HostileRcp, NotAnRcpFile) {
    MessageBuffer log;
    // Two bytes hold no "RCM-", so the signature search fails before anything else is read.
    EXPECT_FALSE(convertRcp(Bytes{'R', 'C'}, log));
    EXPECT_EQ(log.text(), "Gee... It's not RCP file!\n");
    auto cut = assembleRcp(oneTrack({}));
    // 1000 bytes keep the signature but fall short of the 1414-byte header.
    cut.resize(1000);
    log.clear();
    EXPECT_FALSE(convertRcp(cut, log));
    EXPECT_EQ(log.text(), "ERROR! The RCP header is cut short.\n");
}

TEST(HostileRcp, TemposClampedToTheField) {
    // 60000000 / bpm in 3 bytes: 4 bpm fits (15000000), 3 does not; E7 gives 156 x g / 64 bpm.
    RcpSong song = oneTrack({{0xE7, 10, 1, 0}, {0xE7, 10, 2, 0}, {0xE7, 10, 255, 0}});
    // 3 bpm asks 60000000 / 3 = 20000000 us per beat, above 16777215, so the header tempo is
    // clamped with a warning at 0x1C1 (byte 449); 4 bpm gives 15000000, which fits.
    song.tempo = 3;
    const auto slow = convert(song);
    song.tempo = 4;
    const auto fits = convert(song);
    ASSERT_TRUE(slow.midi && fits.midi);
    EXPECT_NE(slow.log.find("header at 0x1C1: tempo 3 out of range"), std::string::npos) << slow.log;
    // A fitting header tempo logs no "header" line; the clamped E7 change is logged against track
    // 1 instead.
    EXPECT_EQ(fits.log.find("header"), std::string::npos) << fits.log;
    EXPECT_NE(fits.log.find("track 1 at 0x5B2: tempo 2 out of range"), std::string::npos) << fits.log;
    // The E7 gates give 156 x 1 / 64 = 2 bpm (clamped to 16777215), 156 x 2 / 64 = 4 bpm
    // (15000000) and 156 x 255 / 64 = 621 bpm (60000000 / 621 = 96618), each 10 ticks after the
    // one before; the two reports differ only in their first tempo line.
    const auto reports = midoReports({*slow.midi, *fits.midi});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], wellFormed(1) + "\ntempo 0 0 16777215\ntempo 0 0 16777215\ntempo 0 10 15000000\n"
                                          "tempo 0 20 96618");
    EXPECT_EQ(reports[1], wellFormed(1) + "\ntempo 0 0 15000000\ntempo 0 0 16777215\ntempo 0 10 15000000\n"
                                          "tempo 0 20 96618");
}

}  // namespace
}  // namespace synth::rcp::testing
