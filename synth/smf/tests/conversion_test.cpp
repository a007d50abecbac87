// The converter's streams and its mapping of MIDI events, on files written by python3-mido.

#include "synth/smf/sub_channel.h"
#include "synth/smf/tests/midi_fixtures.h"

#include <gtest/gtest.h>

namespace synth::smf {
namespace {

using namespace synth::smf::testing;

// The last byte of `stream` is the pending event. soundingNote and soundingOutput both take
// `sounding`, so a tie repeats that same byte, and kNone leaves the channel silent so that long
// rests may loop.
SubChannel pending(int index, Bytes stream, int sounding = kNone) {
    SubChannel k;
    k.reset(index);
    for (auto b : stream) k.put(b);
    k.soundingNote = sounding;
    k.soundingOutput = sounding;
    return k;
}

TEST(WriteLength, LengthForms) {
    struct Case {
        const char* what;
        Bytes before;
        int sounding;
        std::vector<std::int64_t> lengths;  // each followed by the same pending byte again
        Bytes after;
    };
    // Traces: 1,000 is 192, a loop of 4 × 192, then 40. 577 leaves q = 385 / 192 = 2 and a
    // remainder of 1. 576 is not above 3 × 192, so it takes three plain pieces. In the default
    // case, 24 matches the initial default and gives 0x75 + 0x80 = 0xF5.
    const Case cases[] = {
        {"a rest of 1,000 in a silent stream", {0x75}, kNone, {1000}, {0x75, 192, 0x60, 4, 0x75, 0xC0, 0x61, 0x75, 40}},
        {"a note of 200", {0x3C}, 0x3C, {200}, {0x3C, 192, 0x74, 0x3C, 8}},
        {"a sounding note of 600 is tied, not looped", {0x3C}, 0x3C, {600}, {0x3C, 192, 0x74, 0x3C, 192, 0x74, 0x3C, 192, 0x74, 0x3C, 24}},
        {"a rest of 577 loops", {0x75}, kNone, {577}, {0x75, 192, 0x60, 2, 0x75, 0xC0, 0x61, 0x75, 1}},
        {"a rest of 576 does not", {0x75}, kNone, {576}, {0x75, 192, 0x75, 192, 0x75, 192}},
        {"a rest over 256 loops", {0x75}, kNone, {192 + 256 * 192 + 5},
         {0x75, 192, 0x60, 0xFF, 0x75, 0xC0, 0x61, 0x60, 1, 0x75, 0xC0, 0x61, 0x75, 5}},
        {"three equal lengths take the default form", {0x3C}, 0x3C, {30, 30, 30, 30},
         {0x3C, 30, 0x3C, 30, 0x6A, 30, 0xBC, 0xBC}},
        {"the default of 24", {0x75}, kNone, {24, 25}, {0xF5, 0x75, 25}},
        {"96 still takes the default form", {0x3C}, 0x3C, {96, 96, 96}, {0x3C, 96, 0x3C, 96, 0x6A, 96, 0xBC}},
        {"0 removes the pending event", {0x3C, 0x75}, kNone, {0}, {0x3C, 0x75}},
    };
    for (const Case& c : cases) {
        SubChannel k = pending(3, c.before, c.sounding);
        const std::uint8_t again = c.before.back();
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            write_length(k, c.lengths[i]);
            // The pending byte is put back between lengths. After a zero it is put back as well,
            // because write_length popped it, so that case should end equal to `before`.
            if (i + 1 < c.lengths.size() || c.lengths[i] == 0) k.put(again);
        }
        EXPECT_EQ(k.stream, c.after) << c.what;
    }
}

TEST(WriteLength, FullStreamGivesItsMessage) {
    // Sub-channel 20 has the smallest capacity. 384,000 ticks while sounding are 2,000 pieces,
    // each followed by a two-byte tie, about 6,000 bytes, so put throws once 3,333 are held.
    SubChannel k = pending(20, {0x3C}, 0x3C);
    try {
        write_length(k, 192 * 2000);
        FAIL() << "a stream of 3,333 bytes took 6,000";
    } catch (const StreamFull& full) {
        EXPECT_STREQ(full.message, "Too long track! Memory over. #5\n");
        EXPECT_EQ(k.stream.size(), 3333u);
    }
    // The message number follows groups of indices: 5 still falls in #3 (3..5), and 19 in #4,
    // which covers 6..19 across two capacity sizes.
    EXPECT_STREQ(SubChannel::overflowMessage(0), "Too long track! Memory over. #0\n");
    EXPECT_STREQ(SubChannel::overflowMessage(5), "Too long track! Memory over. #3\n");
    EXPECT_STREQ(SubChannel::overflowMessage(19), "Too long track! Memory over. #4\n");
}

TEST(SongTicks, StaysWithinHalfATick) {
    SubChannel k = pending(0, {0x75});
    // Time base 96: 3 input ticks are 1.5 song ticks.
    std::int64_t total = 0;
    // The steps give 1 and 2 alternately: at now 3 the remainder 48 is not above 48, and at now 6
    // it is 96, so a tick is added. The 100 steps total 150.
    for (std::int64_t now = 3; now <= 300; now += 3) {
        total += song_ticks(k, 3, now, 96);
        // The error is counted in song ticks × 96, so 48 is half a song tick.
        EXPECT_LE(std::abs(total * 96 - now * 48), 48) << now;
    }
    EXPECT_EQ(total, 150);
}

TEST(MidiConversion, HeaderTitleTempoAndTimeSignature) {
    const auto c = convert(midoFile(R"(
track(X('track_name', name='My song'), X('set_tempo', tempo=500000), X('time_signature', numerator=3, denominator=4),
      X('set_tempo', tempo=250000, time=48))
track(X('track_name', name='Bass line label over 16'), M('control_change', control=7, value=127),
      M('note_on', note=60, velocity=127), M('note_off', note=60, time=48))
track()
)"));
    ASSERT_TRUE(c.song) << c.log.text();
    const Bytes& b = *c.bytes;
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 16), (Bytes{'K', 'V', 'X', 'M', 24, 28, 0, 0x10, 0x01, 1, 0x80, 0x10, 0x07, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(c.song->title, "My song");
    ASSERT_EQ(c.channels.size(), 2u) << "an empty track opens no channel";
    // 120 bpm: 3450 / 120 = 28; 240 bpm: 14.
    EXPECT_EQ(c.events(0), (Bytes{0x71, 28, 0, 0xFB, 0x30, 0x00, 3, 4, 0x75, 48, 0x71, 14, 0, 0x75, 0xFF, 0xFF}));
    // A label of 16 bytes, the volume base of 127 at 127/127/127 (0x6D 124), voice, note.
    EXPECT_EQ(c.events(1), (Bytes{0xFD, 16, 'B', 'a', 's', 's', ' ', 'l', 'i', 'n', 'e', ' ', 'l', 'a', 'b', 'e', 'l', ' ',
                                  0x6D, 124, 0x73, 0, 0x78, 0x10, 60, 48, 0x75, 0xFF, 0xFF}));
    EXPECT_EQ(c.channels[1][0], 0xFE);
    EXPECT_EQ(c.channels[1][1], 0) << "track 2 is row 0";
    for (const Bytes& channel : c.channels) EXPECT_EQ(Bytes(channel.end() - 2, channel.end()), (Bytes{0xFF, 0xFF}));
    ASSERT_EQ(c.song->voices.size(), 1u);
    EXPECT_EQ(c.song->voices[0].name, "sine");
    // Each track logs next_track's "trk %2d [%5ld] ", followed by its quoted name when it has one.
    // The empty third track logs only that prefix.
    EXPECT_EQ(c.log.text(), "trk  1 [   37] \"My song\".\ntrk  2 [   43] \"Bass line label over 16\".\ntrk  3 [    4] \n\n2 Channels in FM File\n");
}

TEST(MidiConversion, EffectPreambleFromTheSettings) {
    const auto c = convert(midoFile("track(M('note_on', note=60, velocity=127), M('note_off', note=60, time=48))"), definitions(),
                           {90, 100, 0, 0});
    ASSERT_TRUE(c.song) << c.log.text();
    const Bytes chorus{0xE6, 0x00, 0x00, 0xFF, 0x7D, 0x00, 0x00, 100, 0x00, 0x0A, 0x00, 0x02, 0x90, 0x01, 0x00};
    // The first setting appears after 0x7C, and the second inside each of the two identical
    // 15-byte blocks. The prefix compared is 6 + 2 × 15 = 36 bytes.
    Bytes preamble{0x7C, 90, 0x8C, 0xFA, 0x00, 0x00};
    preamble.insert(preamble.end(), chorus.begin(), chorus.end());
    preamble.insert(preamble.end(), chorus.begin(), chorus.end());
    EXPECT_EQ(Bytes(c.channels[0].begin(), c.channels[0].begin() + 36), preamble);
}

TEST(MidiConversion, NotesSpreadOverSubChannels) {
    const auto c = convert(midoFile(R"(
track(M('control_change', control=7, value=127),
      M('note_on', note=60, velocity=127), M('note_on', note=64, velocity=127),
      M('note_off', note=60, time=48), M('note_on', note=67, velocity=127),
      M('note_off', note=64, time=48), M('note_off', note=67, time=48))
)"));
    ASSERT_TRUE(c.song) << c.log.text();
    ASSERT_EQ(c.channels.size(), 2u);
    // Notes 60 and 64 start together on sub-channels 0 and 1. Note 60 ends at 48 and frees
    // sub-channel 0, so 67 takes it and sounds 96, while 64 sounds 96 on sub-channel 1. Each
    // sub-channel in use becomes one channel.
    EXPECT_EQ(c.events(0), (Bytes{0x6D, 124, 0x73, 0, 0x78, 0x10, 60, 48, 67, 96, 0x75, 0xFF, 0xFF})) << "the third note reuses 0";
    EXPECT_EQ(c.events(1), (Bytes{0x6D, 124, 0x73, 0, 0x78, 0x10, 64, 96, 0x75, 0xFF, 0xFF}));
}

TEST(MidiConversion, ChangesDuringAHeldNoteTieIt) {
    const auto c = convert(midoFile(R"(
track(M('note_on', note=60, velocity=127), M('control_change', control=7, value=100, time=24),
      M('control_change', control=10, value=0, time=12), M('control_change', control=1, value=60, time=12),
      M('pitchwheel', pitch=8191, time=12), M('pitchwheel', pitch=-8192, time=12), M('note_off', note=60, time=24))
)"));
    ASSERT_TRUE(c.song) << c.log.text();
    // Volume 100/127/127 gives 0x78; pan (0 - 64) / 8 = -8; modulation 60 / 11 = 5; bend 127
    // with sensitivity 2 is +493 and bend 0 is -446.
    const Bytes events = c.events(0);
    // The note sounds on: each change ends the note's length so far (24 in the default form,
    // then 12, twice, and the third 12 as the new default) and the tie repeats the note.
    EXPECT_EQ(events, (Bytes{0x6D, 0x7A, 0x73, 0, 0x78, 0x10, 0xBC, 0x74, 0x6D, 0x78, 60, 12, 0x74, 0x70, 0xF8, 60, 12,
                             0x74, 0xE4, 5, 0x6A, 12, 0xBC, 0x74, 0x7E, 0xED, 0x01, 0xBC, 0x74, 0x7E, 0x42, 0xFE, 60, 24,
                             0x75, 0xFF, 0xFF}))
        << hex(events);
}

TEST(MidiConversion, ProgramsOctavesAndFolding) {
    const auto c = convert(midoFile(R"(
track(M('program_change', program=1), M('note_on', note=100, velocity=127), M('note_off', note=100, time=48),
      M('note_on', note=5, velocity=127), M('note_off', note=5, time=48),
      M('program_change', program=2), M('note_on', note=5, velocity=127), M('note_off', note=5, time=48))
)"));
    ASSERT_TRUE(c.song) << c.log.text();
    const Bytes events = c.events(0);
    // Program 1 (octave 2, envelope 2, vibrato): 100 + 24 is folded to 76 + 24, output 88;
    // 5 + 24 stays, output 17. Program 2 (octave 0): 5 is folded up to 17, output 5.
    EXPECT_TRUE(contains(events, {0x73, 1, 0x78, 0x11, 0x76, 0x0A, 0x00, 0x01, 5, 20, 0x00, 88, 48, 17, 48}));
    // Program 2's note takes the third length of 48 in a row on this stream (after 88 and 17), so
    // write_length sets 48 as the default with 0x6A, and the pending output 5 becomes 0x85.
    EXPECT_TRUE(contains(events, {0x6D, 0x7C, 0x73, 0, 0x78, 0x10, 0x6A, 48, 0x85, 0x75})) << hex(events);
    ASSERT_EQ(c.song->voices.size(), 2u);
    EXPECT_EQ(c.song->voices[1].name, "organ");
}

TEST(MidiConversion, RegisteredBendSensitivity) {
    const auto c = convert(midoFile(R"(
track(M('control_change', control=101, value=0), M('control_change', control=100, value=0),
      M('control_change', control=6, value=12), M('note_on', note=60, velocity=127),
      M('pitchwheel', pitch=8191, time=24), M('note_off', note=60, time=24))
)"));
    ASSERT_TRUE(c.song) << c.log.text();
    // trunc(2^(12 + 63 x 12 / 768) - 4096) = 4007.
    EXPECT_TRUE(contains(c.events(0), {0x74, 0x7E, 0xA7, 0x0F, 0xBC}));
}

TEST(MidiConversion, DrumsOnChannelTenRhythmPartsAndDrumNamedTracks) {
    const std::string hits = "M('note_on', channel=CH, note=36, velocity=127), M('note_off', channel=CH, note=36, time=10),"
                             "M('note_on', channel=CH, note=36, velocity=127, time=190), M('note_off', channel=CH, note=36, time=10),"
                             "M('note_on', channel=CH, note=38, velocity=127, time=30)";
    auto with = [&](const std::string& channel) {
        std::string s = hits;
        // Replaces every CH so that each case puts the same hits on its own channel. mido counts
        // channels from 0, so "9" is MIDI channel 10.
        for (auto at = s.find("CH"); at != std::string::npos; at = s.find("CH")) s.replace(at, 2, channel);
        return s;
    };
    const std::string gsRhythmPart2 = "M('sysex', data=[0x41, 0x10, 0x42, 0x12, 0x40, 0x12, 0x15, 0x01, 0x18]), ";
    // The full-width name is encoded as CP932 and decoded as latin-1 so that the track name
    // carries the CP932 bytes.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"channel 10", "track(" + with("9") + ")"},
        {"a GS rhythm part", "track(" + gsRhythmPart2 + with("1") + ")"},
        {"a drum-named track", "track(X('track_name', name='My DRUMS'), " + with("0") + ")"},
        {"a full-width drum name", "track(X('track_name', name='\\uff24\\uff52\\uff55\\uff4d kit'.encode('cp932').decode('latin-1')), " + with("3") + ")"},
    };
    for (const auto& test : cases) {
        const auto c = convert(midoFile(test.body));
        ASSERT_TRUE(c.song) << test.what << c.log.text();
        ASSERT_EQ(c.channels.size(), 2u) << test.what;
        // Gate, voice 2, shown note 24, no octave shift, effect send on, envelope 1, centre.
        const Bytes setUp{0x72, 0x02, 0x01, 0x73, 2, 0xFC, 24, 0x7F, 0x00, 0x7B, 0x01, 0x78, 0x10, 0x70, 0};
        EXPECT_TRUE(contains(c.events(0), setUp)) << test.what;
        // The second hit 200 ticks on: 96 sounding, 104 resting.
        EXPECT_TRUE(contains(c.events(0), {0x70, 0, 0x6D, 0x7B, 36, 96, 0x75, 104, 36, 0xFF, 0xFF}))
            << test.what << "\n" << hex(c.events(0));
        // Note 38 sounds 40 on voice 3, panned (32 - 64) / 4.
        EXPECT_TRUE(contains(c.events(1), {0x73, 3, 0xFC, 26, 0x7F, 0x00, 0x7B, 0x01, 0x78, 0x10, 0x70, 0xF8, 0x6D, 0x7B, 40}))
            << test.what << "\n" << hex(c.events(1));
    }
}

// A CP932 trail byte can be a capital letter: "\x83\x44rum" holds the bytes of "Drum" but not
// the word.
TEST(MidiConversion, DrumNamesAreMatchedOnCharacters) {
    const auto c = convert(midoFile("track(X('track_name', name='\\x83\\x44rum'), M('note_on', note=36, velocity=127),"
                                    "M('note_off', note=36, time=24))"));
    ASSERT_TRUE(c.song) << c.log.text();
    // Without the drum set-up bytes 0x72 0x02 0x01, the track is converted as an ordinary channel.
    EXPECT_FALSE(contains(c.events(0), {0x72, 0x02, 0x01})) << hex(c.events(0));
}

TEST(MidiConversion, DrumProgramChoosesTheDrumSet) {
    const auto c = convert(midoFile("track(M('program_change', channel=9, program=25), M('note_on', channel=9, note=36, velocity=127),"
                                    "M('note_off', channel=9, note=36, time=24))"));
    ASSERT_TRUE(c.song) << c.log.text();
    // Unlike the set-up for program 0 in the drum test above, this holds voice 3 and ends with 9,
    // so the drum program changes what is written.
    EXPECT_TRUE(contains(c.events(0), {0x73, 3, 0xFC, 24, 0x7F, 0x00, 0x7B, 0x01, 0x78, 0x10, 0x70, 9}));
}

// A voice-definition file may hold any number: "*drumsetno -2147483648" once overflowed an int
// while it was read, and an envelope set of 2147483647 when the converter wrote it. Each number
// is held in range first, and the conversion goes on.
TEST(MidiConversion, DefinitionNumbersBeyondTheIntRangeConvert) {
    for (const char* extreme : {"-2147483648", "2147483647", "-99999999999999999999", "+99999999999999999999"}) {
        const std::string x = extreme;
        std::string text = "*pcmfile\n0 sine\n*program\n";
        // Each of three program lines and 128 drum lines holds only the extreme number, so every
        // field read goes through the range check.
        for (int p = 0; p < 3; ++p) text += "0 " + x + " " + x + " " + x + " " + x + " " + x + "\n";
        text += "*drumset 1\n*drumsetno " + x + " 1\n*drum\n";
        for (int n = 0; n < 128; ++n) text += "0 " + x + " " + x + " " + x + " " + x + "\n";
        MessageBuffer log;
        const auto defs = read_voice_defs({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, log);
        ASSERT_TRUE(defs) << x << log.text();
        const auto c = convert(midoFile("track(M('program_change', program=1), M('note_on', note=60, velocity=127),"
                                        "M('note_off', note=60, time=48), M('note_on', channel=9, note=36, velocity=127),"
                                        "M('note_off', channel=9, note=36, time=48))"),
                               *defs);
        // Only the success of the conversion is checked, not the values the numbers were held to.
        EXPECT_TRUE(c.song) << x << c.log.text();
    }
}

}  // namespace
}  // namespace synth::smf
