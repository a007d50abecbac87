// MIDI file input: variable-length numbers, the header checks, the track walk and its log, and
// format-0 files split into one track per channel, checked against python3-mido and midicsv.

#include "synth/smf/smf_input.h"

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace synth::smf {
namespace {

using testsupport::runTool;
using testsupport::TempDir;

// Copies each character of the view into the vector as one byte, so the ASCII tags and junk
// strings below can be joined with the binary chunks.
Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Each case is read from its bytes; when a value comes back, put_vlq must write exactly those
// bytes again, which also checks that the writer uses the shortest form. With seven bits a byte,
// 0xC0 0x80 0x00 gives 0x40 << 14 = 0x100000. The case 0xFF 0xFF 0xFF 0x7F is the four-byte
// maximum. The case 0x81 0x80 ends on a byte that still has its continuation bit set, so it reads
// as nothing, and so does an empty input.
TEST(SmfInput, VariableLengthNumbers) {
    struct Case {
        Bytes in;
        std::optional<std::uint32_t> value;
    };
    const Case cases[] = {{{0x00}, 0},
                          {{0x7F}, 0x7F},
                          {{0x81, 0x00}, 0x80},
                          {{0xC0, 0x80, 0x00}, 0x100000},
                          {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF},
                          {{0x81, 0x80}, std::nullopt},
                          {{}, std::nullopt}};
    for (const Case& c : cases) {
        SmfInput in(c.in);
        EXPECT_EQ(in.read_vlq(), c.value);
        if (c.value) {
            Bytes out;
            put_vlq(out, *c.value);
            EXPECT_EQ(out, c.in);
        }
    }
}

// Builds the 14-byte MThd chunk: length 6, the two format bytes as given, the track count's high
// byte as given with its low byte fixed at 1, then the time base in big-endian order.
Bytes header(std::uint8_t format0, std::uint8_t format1, std::uint8_t tracksHigh = 0, std::uint16_t timeBase = 96) {
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, format0, format1, tracksHigh, 1,
            static_cast<std::uint8_t>(timeBase >> 8), static_cast<std::uint8_t>(timeBase)};
}

// An MTrk chunk whose four-byte big-endian length has only its low two bytes filled in, so at most
// 65535 event bytes.
Bytes track(const Bytes& events) {
    Bytes out{'M', 'T', 'r', 'k', 0, 0, static_cast<std::uint8_t>(events.size() >> 8), static_cast<std::uint8_t>(events.size())};
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

// Takes the left side by value, so it can extend that copy and return it.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every case must fail and log exactly its text. The returned error holds only the last line:
// rfind starts at size() - 2 to skip the final newline, so "...OK.\nThere's no track_end event.\n"
// gives "There's no track_end event.\n". With one line, npos + 1 wraps to 0 and the whole text is
// used.
TEST(SmfInput, HeaderErrors) {
    struct Case {
        Bytes file;
        std::string message;
    };
    // A track holding only the end-of-track meta event at delta 0.
    const Bytes end = track({0x00, 0xFF, 0x2F, 0x00});
    // A high track-count byte of 1 means 257 tracks, and a time base of 0 is refused. The format-0
    // cases get past the header and fail inside the split, after its two opening log lines.
    const Case cases[] = {
        {bytes("MTh MThx RIFF"), "Gee... It's not SMF!\n"},
        {bytes("MThd\0\0\0\x07"), "ERROR! abnormal block length\n"},
        {header(0, 2) + end, "ERROR! This format is not supported. (2)\n"},
        {header(1, 0) + end, "ERROR! This format is not supported. (10)\n"},
        {header(0, 1, 1) + end, "ERROR! too many tracks.\n"},
        {header(0, 1, 0, 0) + end, "ERROR! abnormal time base\n"},
        {header(0, 0) + track({0x00, 0x90, 0x3C}), "This is FORMAT 0 file.\nNow converting to FORMAT 1.\nThere's no track_end event.\n"},
        {header(0, 0) + track({0x00, 0xF4}), "This is FORMAT 0 file.\nNow converting to FORMAT 1.\nabnormal code 'f4'\n"},
        {header(0, 0) + track({0x00, 0xFF, 0x2F, 0x01, 0x00}),
         "This is FORMAT 0 file.\nNow converting to FORMAT 1.\nabnormal code 'FF 2F 1'\n"},
        {header(0, 0), "This is FORMAT 0 file.\nNow converting to FORMAT 1.\nThere's no track header.\n"},
    };
    for (const Case& c : cases) {
        SmfInput in(c.file);
        MessageBuffer log;
        int refreshes = 0;
        const auto result = in.open_smf(log, [&] { ++refreshes; });
        ASSERT_FALSE(result) << c.message;
        EXPECT_EQ(log.text(), c.message);
        EXPECT_EQ(result.error().message, c.message.substr(c.message.rfind('\n', c.message.size() - 2) + 1));
    }
    // A format-0 file with a track count other than 1 is refused by the split.
    MessageBuffer log;
    // Byte 11 is the low byte of the track count; this makes the format-0 file claim two tracks,
    // which split_format0 refuses when called on its own.
    Bytes two = header(0, 0) + end;
    two[11] = 2;
    EXPECT_FALSE(split_format0(two, log));
    EXPECT_EQ(log.text(), "Too many tracks. 2 \n");
}

// Four junk bytes before the header and three padding bytes between the tracks are passed over, so
// the chunks are found by their tags rather than at fixed offsets.
TEST(SmfInput, WalksTracksAndLogsThem) {
    Bytes file = bytes("junk") + header(0, 1, 0, 480) + track({0x05, 0xFF, 0x2F, 0x00}) + bytes("pad") +
                 track({0x81, 0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    // The reader still walks only the two tracks present, and the third next_track returns false.
    file[4 + 11] = 7;  // the low byte of the track count is not used
    SmfInput in(file);
    MessageBuffer log;
    // The time base comes back as the result. A format-1 file needs no refresh callback, so an
    // empty one is passed.
    ASSERT_EQ(in.open_smf(log, {}), 480);
    ASSERT_TRUE(in.next_track(log));
    // The first delta is already read when a track is entered: 5 here, and 0x81 0x00 = 128 in the
    // second track, after which get() yields the status byte 0x90.
    EXPECT_EQ(in.firstDelta(), 5u);
    EXPECT_EQ(in.trackNumber(), 1);
    ASSERT_TRUE(in.next_track(log));
    EXPECT_EQ(in.firstDelta(), 128u);
    EXPECT_EQ(in.get(), 0x90);
    EXPECT_FALSE(in.next_track(log));
    // Each track is logged with its number and its length in bytes in a five-wide field: 4 and 9
    // event bytes.
    EXPECT_EQ(log.text(), "trk  1 [    4] trk  2 [    9] ");
    EXPECT_FALSE(in.format0Converted());
}

// A format-0 song written by mido: running status (mido writes it wherever the status repeats),
// channels 1 and 10, tempo, time signature, two names, a 300-byte system-exclusive message and a
// 200-byte text (both longer than one length byte's 127).
constexpr const char* kWriteFormat0 = R"PY(
import sys, mido
f = mido.MidiFile(type=0, ticks_per_beat=96)
t = mido.MidiTrack(); f.tracks.append(t)
t.append(mido.MetaMessage('track_name', name='First name', time=0))
t.append(mido.MetaMessage('set_tempo', tempo=600000, time=0))
t.append(mido.MetaMessage('time_signature', numerator=3, denominator=4, time=0))
t.append(mido.Message('program_change', channel=0, program=5, time=0))
t.append(mido.Message('sysex', data=[i % 128 for i in range(298)], time=10))
for i in range(6):
    t.append(mido.Message('note_on', channel=0, note=60 + i, velocity=100, time=0 if i else 5))
    t.append(mido.Message('note_on', channel=9, note=36, velocity=90, time=0))
    t.append(mido.Message('note_on', channel=9, note=36, velocity=0, time=20))
    t.append(mido.Message('note_on', channel=0, note=60 + i, velocity=0, time=30))
t.append(mido.MetaMessage('track_name', name='Second name', time=7))
t.append(mido.MetaMessage('text', text='x' * 200, time=3))
t.append(mido.Message('control_change', channel=0, control=7, value=90, time=1))
t.append(mido.Message('pitchwheel', channel=9, pitch=1000, time=200000))
t.append(mido.MetaMessage('end_of_track', time=4))
f.save(sys.argv[1])
)PY";

// Every message but the track ends, merged in time, as "stream tick bytes": stable-sorted by
// stream (the channel, or "meta" for meta and system-exclusive), so simultaneous messages of
// different tracks may come in either order but each stream keeps its own.
constexpr const char* kListMessages = R"PY(
import sys, mido
f = mido.MidiFile(sys.argv[1])
drop = sys.argv[2] if len(sys.argv) > 2 else None
rows, tick = [], 0
for m in mido.merge_tracks(f.tracks):
    tick += m.time
    if m.is_meta and m.type == 'end_of_track': continue
    if m.is_meta and m.type == 'track_name' and m.name == drop: continue
    key = 'ch%d' % m.channel if hasattr(m, 'channel') else 'meta'
    rows.append((key, tick, m.bytes() if not m.is_meta else [m.type, str({k: v for k, v in m.dict().items() if k != 'time'})]))
rows.sort(key=lambda r: r[0])
for r in rows: print(r[0], r[1], r[2])
print('tracks', len(f.tracks), 'type', f.type)
for i, tr in enumerate(f.tracks):
    print('track', i, sorted({('ch%d' % m.channel) if hasattr(m, 'channel') else m.type for m in tr}))
)PY";

// Cuts the output at the "tracks " summary, keeping only the merged message rows; the track layout
// differs between a format-0 file and its split.
std::string lines(const std::string& text, bool withTracks) {
    if (withTracks) return text;
    return text.substr(0, text.find("tracks "));
}

TEST(SmfInput, Format0IsSplitIntoTracksThatMidoAndMidicsvRead) {
    TempDir dir;
    const auto original = dir / "format0.mid";
    auto written = runTool({"/usr/bin/python3", "-c", kWriteFormat0, original.string()});
    ASSERT_EQ(written.exitCode, 0) << written.err;

    SmfInput in(testsupport::readBytes(original));
    MessageBuffer log;
    int refreshes = 0;
    // Opening a format-0 file splits it in memory. The refresh callback runs twice here, and
    // reading then resumes at byte 14, straight after the new image's header.
    ASSERT_EQ(in.open_smf(log, [&] { ++refreshes; }), 96) << log.text();
    EXPECT_EQ(log.text(), "This is FORMAT 0 file.\nNow converting to FORMAT 1.\nFORMAT 0 -> 1 convert OK.\n");
    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(in.format0Converted());
    EXPECT_EQ(in.position(), 14u) << "reading goes on after the header";
    const auto image = dir / "split.mid";
    testsupport::writeBytes(image, in.bytes());

    // The second track name is not carried into the split (midicsv shows no "Second name" below),
    // so it is dropped from the original's list before comparing.
    auto before = runTool({"/usr/bin/python3", "-c", kListMessages, original.string(), "Second name"});
    auto after = runTool({"/usr/bin/python3", "-c", kListMessages, image.string()});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(lines(after.out, false), lines(before.out, false));
    // Meta events for tempo, time signature and the first name go to track 0, system-exclusive and
    // text to track 1, then one track per channel in channel order.
    EXPECT_NE(after.out.find("tracks 4 type 1\n"
                             "track 0 ['end_of_track', 'set_tempo', 'time_signature', 'track_name']\n"
                             "track 1 ['end_of_track', 'sysex', 'text']\n"
                             "track 2 ['ch0', 'end_of_track']\n"
                             "track 3 ['ch9', 'end_of_track']\n"),
              std::string::npos)
        << after.out;

    auto csv = runTool({"midicsv", image.string()});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_NE(csv.out.find("0, 0, Header, 1, 4, 96"), std::string::npos) << csv.out;
    // Tick 200326 = 10 + 5 + 6 x (20 + 30) + 7 + 3 + 1 + 200000. The 200000 delta needs a
    // three-byte variable-length number. mido's signed pitch 1000 is 8192 + 1000 = 9192 in
    // midicsv's unsigned form.
    EXPECT_NE(csv.out.find("4, 200326, Pitch_bend_c, 9, 9192"), std::string::npos) << csv.out;
    // 298 data bytes plus the closing 0xF7.
    EXPECT_NE(csv.out.find("2, 10, System_exclusive, 299"), std::string::npos) << csv.out;
    EXPECT_EQ(csv.out.find("Second name"), std::string::npos);
}

// The split once created and deleted a scratch file "0123" in the current folder (truncating a
// user's file of that name, and failing in a read-only folder); it touches no file now.
TEST(SmfInput, SplitCreatesNoFileInTheCurrentFolder) {
    TempDir dir;
    const auto folder = dir / "readonly";
    std::filesystem::create_directory(folder);
    testsupport::writeFile(folder / "0123", "the user's own file");
    // Owner read and execute only, so no file can be created in the folder while it is the current
    // one.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    MessageBuffer log;
    const auto image = split_format0(header(0, 0) + track({0x00, 0x91, 0x3C, 0x40, 0x10, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}), log);
    // The old current folder is restored before any ASSERT, which could otherwise return early and
    // leave the process inside the read-only folder.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(image) << log.text();
    EXPECT_EQ(testsupport::readFile(folder / "0123"), "the user's own file");
    // The folder must still hold just the user's file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    // One channel track: running status kept, the end event added.
    EXPECT_EQ(*image, header(0, 1) + track({0x00, 0x91, 0x3C, 0x40, 0x10, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}));
}

}  // namespace
}  // namespace synth::smf
