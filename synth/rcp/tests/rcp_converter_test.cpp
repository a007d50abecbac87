// The RCP converter on assembled songs: the bytes of its events, notes and their note-offs,
// loops, measure replays, the header and track names, read back by midicsv and python3-mido.

#include "synth/rcp/tests/rcp_test_support.h"

#include <gtest/gtest.h>

namespace synth::rcp::testing {
namespace {

// The chunk data of a one-track song after its name "test" and its tempo event.
std::string eventsHex(const std::vector<RcpEvent>& events, int channel = 0) {
    RcpSong song = oneTrack(events);
    song.tracks[0].channel = channel;
    const auto converted = convert(song);
    if (!converted.midi) return "failed: " + converted.log;
    const Bytes data = chunkData(*converted.midi, 0);
    return hexOf(Bytes(data.begin() + 15, data.end()));
}

TEST(RcpConverter, FirstNoteCarriesTheRestOfItsStep) {
    const auto converted = convert(oneTrack({noteEvent(60, 48, 40, 100)}));
    ASSERT_TRUE(converted.midi) << converted.log;
    // Name "test", tempo 120, the note and its note-off 40 ticks on, the end 8 ticks later.
    EXPECT_EQ(hexOf(chunkData(*converted.midi, 0)),
              "00 FF 03 04 74 65 73 74 00 FF 51 03 07 A1 20 00 90 3C 64 28 90 3C 00 08 FF 2F 00");
    EXPECT_EQ(converted.log, ".\n");
}

TEST(RcpConverter, EventBytes) {
    struct Case {
        const char* what;
        std::vector<RcpEvent> events;
        const char* hex;  // after the tempo event, channel 2
    };
    const Case cases[] = {
        {"bank and program", {{0xE2, 0, 5, 1}}, "00 B2 00 01 00 20 00 00 C2 05 00 FF 2F 00"},
        {"channel pressure", {{0xEA, 0, 40, 0}}, "00 D2 28 00 FF 2F 00"},
        {"control change", {{0xEB, 0, 7, 100}}, "00 B2 07 64 00 FF 2F 00"},
        {"program change", {{0xEC, 0, 5, 0}}, "00 C2 05 00 FF 2F 00"},
        {"key pressure", {{0xED, 0, 60, 30}}, "00 A2 3C 1E 00 FF 2F 00"},
        {"pitch bend", {{0xEE, 0, 0, 64}}, "00 E2 00 40 00 FF 2F 00"},
        {"tempo change 156 x 64 / 64", {{0xE7, 0, 64, 0}}, "00 FF 51 03 05 DE 67 00 FF 2F 00"},
        {"channel change to 4", {{0xE6, 0, 4, 0}, noteEvent(60, 0, 1, 100)}, "00 93 3C 64 01 93 3C 00 00 FF 2F 00"},
        {"98 and its F7 events take time",
         {{0x98, 10, 0, 0}, {0xF7, 1, 2, 3}, {0xF7, 4, 5, 6}, noteEvent(60, 0, 1, 100)},
         "0A 92 3C 64 01 92 3C 00 00 FF 2F 00"},
        {"F6 and its F7 events take none", {{0xF6, 10, 0, 0}, {0xF7, 1, 2, 3}, noteEvent(60, 0, 1, 100)},
         "00 92 3C 64 01 92 3C 00 00 FF 2F 00"},
        {"silent events with and without time",
         {{0x90, 10, 0, 0}, {0xC5, 10, 0, 0}, {0xDC, 10, 0, 0}, {0xE5, 10, 0, 0}, {0xF5, 10, 0, 0}, {0xFD, 10, 0, 0},
          noteEvent(60, 0, 1, 100)},
         "28 92 3C 64 01 92 3C 00 00 FF 2F 00"},
        {"four zero bytes end the track", {{0, 0, 0, 0}, noteEvent(60, 0, 1, 100)}, "00 FF 2F 00"},
    };
    for (const Case& c : cases) EXPECT_EQ(eventsHex(c.events, 2), c.hex) << c.what;
}

TEST(RcpConverter, NotesAndTheirNoteOffs) {
    // A repeated key whose previous note has not been released is lengthened, not struck again;
    // a note still sounding at the track's end gets its note-off at its own time.
    const auto repeated = convert(oneTrack({noteEvent(60, 48, 48, 100), noteEvent(60, 48, 48, 90)}));
    ASSERT_TRUE(repeated.midi);
    EXPECT_EQ(midicsvTrack(*repeated.midi, 1),
              (std::vector<std::string>{"0, Title_t, \"test\"", "0, Tempo, 500000", "0, Note_on_c, 0, 60, 100",
                                        "96, Note_on_c, 0, 60, 0", "96, End_track"}));

    // Note-offs in the order of their times; a gate ending on the next event's time comes after it.
    const auto overlapping =
        convert(oneTrack({noteEvent(60, 10, 30, 100), noteEvent(62, 10, 10, 100), noteEvent(64, 0, 100, 100)}));
    ASSERT_TRUE(overlapping.midi);
    EXPECT_EQ(midicsvTrack(*overlapping.midi, 1),
              (std::vector<std::string>{"0, Title_t, \"test\"", "0, Tempo, 500000", "0, Note_on_c, 0, 60, 100",
                                        "10, Note_on_c, 0, 62, 100", "20, Note_on_c, 0, 64, 100",
                                        "20, Note_on_c, 0, 62, 0", "30, Note_on_c, 0, 60, 0",
                                        "120, Note_on_c, 0, 64, 0", "120, End_track"}));
}

// The ticks of the note-ons of a one-track song, as "key@tick".
std::vector<std::string> noteOns(const std::vector<RcpEvent>& events) {
    const auto converted = convert(oneTrack(events));
    EXPECT_TRUE(converted.midi) << converted.log;
    std::vector<std::string> out;
    if (!converted.midi) return out;
    for (const std::string& line : midicsvTrack(*converted.midi, 1)) {
        int tick = 0, channel = 0, key = 0, velocity = 0;
        if (std::sscanf(line.c_str(), "%d, Note_on_c, %d, %d, %d", &tick, &channel, &key, &velocity) == 4 && velocity)
            out.push_back(std::to_string(key) + "@" + std::to_string(tick));
    }
    return out;
}

TEST(RcpConverter, Loops) {
    using Ons = std::vector<std::string>;
    const auto loopOf = [](int count) {
        return std::vector<RcpEvent>{loopStart(), noteEvent(60, 10, 5, 100), loopEnd(count), noteEvent(62, 10, 5, 100)};
    };
    EXPECT_EQ(noteOns(loopOf(3)), (Ons{"60@0", "60@10", "60@20", "62@30"}));
    EXPECT_EQ(noteOns(loopOf(2)), (Ons{"60@0", "60@10", "62@20"}));
    EXPECT_EQ(noteOns(loopOf(1)), (Ons{"60@0", "62@10"}));
    EXPECT_EQ(noteOns(loopOf(0)), (Ons{"60@0", "62@10"}));
    // [ [60]2 62 ]3
    EXPECT_EQ(noteOns({loopStart(), loopStart(), noteEvent(60, 10, 5, 100), loopEnd(2), noteEvent(62, 10, 5, 100),
                       loopEnd(3)}),
              (Ons{"60@0", "60@10", "62@20", "60@30", "60@40", "62@50", "60@60", "60@70", "62@80"}));
}

TEST(RcpConverter, MeasureReplays) {
    using Ons = std::vector<std::string>;
    const std::vector<RcpEvent> measure = {noteEvent(60, 48, 24, 100), noteEvent(62, 48, 24, 100),
                                           noteEvent(64, 48, 24, 100), noteEvent(65, 48, 24, 100)};
    const Ons once = {"60@0", "62@48", "64@96", "65@144"};
    // The replay ends once 192 ticks have passed, and the track goes on after the replay event.
    auto events = measure;
    events.insert(events.end(), {replayOf(0), noteEvent(67, 48, 24, 100)});
    EXPECT_EQ(noteOns(events), (Ons{"60@0", "62@48", "64@96", "65@144", "60@192", "62@240", "64@288", "65@336",
                                    "67@384"}));
    // A replay of a replay event replays what that one refers to.
    events = measure;
    events.insert(events.end(), {replayOf(0), replayOf(4), noteEvent(67, 48, 24, 100)});
    Ons thrice;
    for (int pass = 0; pass < 3; ++pass)
        for (std::size_t i = 0; i < once.size(); ++i)
            thrice.push_back(once[i].substr(0, 3) + std::to_string(pass * 192 + 48 * static_cast<int>(i)));
    thrice.push_back("67@576");
    EXPECT_EQ(noteOns(events), thrice);
    // A loop pass running when the measure is full keeps the replay going to the loop's end.
    EXPECT_EQ(noteOns({loopStart(), noteEvent(60, 96, 24, 100), loopEnd(3), replayOf(0), noteEvent(67, 48, 24, 100)}),
              (Ons{"60@0", "60@96", "60@192", "60@288", "60@384", "60@480", "67@576"}));
}

TEST(RcpConverter, HeaderAndTrackNames) {
    RcpSong song;
    song.title = "My song";
    song.timebase = 480;
    song.tempo = 120;
    song.tracks = {{.channel = 0, .comment = "piano", .events = {noteEvent(60, 48, 24, 100)}},
                   {.channel = 1, .comment = "bass", .events = {}},
                   {.channel = 9, .comment = std::string(40, 'x'), .events = {}}};
    const auto converted = convert(song);
    ASSERT_TRUE(converted.midi) << converted.log;
    EXPECT_EQ(hexOf(Bytes(converted.midi->begin(), converted.midi->begin() + 14)),
              "4D 54 68 64 00 00 00 06 00 01 00 03 01 E0");
    // The song title names the first track, the comments the others; all start with the tempo.
    const std::string csv = midicsv(*converted.midi);
    EXPECT_NE(csv.find("0, 0, Header, 1, 3, 480\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("1, 0, Title_t, \"My song\"\n1, 0, Tempo, 500000\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("2, 0, Title_t, \"bass\"\n2, 0, Tempo, 500000\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("3, 0, Title_t, \"" + std::string(35, 'x') + "\"\n3, 0, Tempo, 500000\n"), std::string::npos)
        << csv;
    EXPECT_EQ(converted.log, "...\n");

    // The signature is searched for: leading bytes change nothing.
    song.leading = "RCM junk before the signature RC";
    const auto led = convert(song);
    ASSERT_TRUE(led.midi) << led.log;
    EXPECT_EQ(*led.midi, *converted.midi);

    // The header counts the chunks written, 18 for 18 tracks.
    song.tracks.resize(18);
    const auto full = convert(song);
    ASSERT_TRUE(full.midi);
    EXPECT_EQ((*full.midi)[10] << 8 | (*full.midi)[11], 18);
    // A zero track length ends the song.
    song.tracks.resize(2);
    song.trailing = std::string(2, '\0') + std::string(100, 'x');
    const auto ended = convert(song);
    ASSERT_TRUE(ended.midi);
    EXPECT_EQ((*ended.midi)[10] << 8 | (*ended.midi)[11], 2);
}

TEST(RcpConverter, WholeSongReadByMido) {
    // 18 tracks: programs, tempo changes, loops, replays, a channel change while a note sounds
    // and notes sounding at the end; mido must find every note-on ended and the tempos and
    // programs at their ticks.
    RcpSong song;
    song.title = "whole";
    song.tempo = 100;
    std::string expected = wellFormed(18) + "\ntempo 0 0 600000\nprogram 0 0 0 5\ntempo 0 48 192307";
    song.tracks.push_back({.channel = 0,
                           .events = {programEvent(0, 5), noteEvent(60, 48, 96, 100), tempoEvent(48, 128),
                                      noteEvent(64, 48, 200, 100), {0xE6, 10, 3, 0}, noteEvent(60, 10, 100, 90)}});
    for (int t = 1; t < 18; ++t) {
        song.tracks.push_back({.channel = t % 16,
                               .comment = "part " + std::to_string(t),
                               .events = {restEvent(t), programEvent(0, t), loopStart(), noteEvent(40 + t, 12, 30, 80),
                                          noteEvent(52 + t, 12, 6, 80), loopEnd(8), replayOf(2),
                                          noteEvent(40 + t, 24, 24, 70)}});
        expected += "\ntempo " + std::to_string(t) + " 0 600000\nprogram " + std::to_string(t) + " " +
                    std::to_string(t) + " " + std::to_string(t % 16) + " " + std::to_string(t);
    }
    const auto converted = convert(song);
    ASSERT_TRUE(converted.midi) << converted.log;
    EXPECT_EQ(converted.log, "..................\n");
    const auto reports = midoReports({*converted.midi});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], expected);
    EXPECT_NE(midicsv(*converted.midi).find("0, 0, Header, 1, 18, 48\n"), std::string::npos);
}

}  // namespace
}  // namespace synth::rcp::testing
