// Standard MIDI File export: the golden bytes of the header, conductor and empty tracks, the
// time arithmetic checked in mido against a short Python reference, curves on their grid, over-
// long deltas, both runs agreeing, and failed writes that keep the old file.
#include "composer/document/smf_export.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/tests/curve_fixture.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <sstream>
#include <vector>

using namespace qor;
using namespace qor::testing;
namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// Collects written bytes in memory. Once a write would push the total past failAfter, it refuses
// the whole chunk and stores none of it, so a test can make a write fail at a chosen size.
class VectorSink final : public ByteSink {
public:
    std::vector<std::uint8_t> bytes;
    std::size_t failAfter = SIZE_MAX;  // bytes accepted before writes fail
    bool Write(const std::uint8_t* data, std::size_t size) override {
        if (bytes.size() + size > failAfter) return false;
        bytes.insert(bytes.end(), data, data + size);
        return true;
    }
};

// Builds a line with gate 100 and exactly the given notes, so notes last their whole length unless
// a test changes the gate; kind fills the raw kindDots byte.
LineRecord smfLine(int kind, int tempo = 120, std::initializer_list<int> notes = {60}) {
    LineRecord l;
    InitLine(l, DefaultSongSettings());
    l.tempo = static_cast<std::uint16_t>(tempo);
    l.kindDots = static_cast<std::uint8_t>(kind);
    l.gateTime = 100;
    NoteSetClear(l.notes);
    for (int n : notes) NoteSetAdd(n, l.notes);
    return l;
}

SongSettings smfSettings(int tempo = 120, int time = 5) {
    SongSettings s = DefaultSongSettings();
    s.tempo = static_cast<std::uint16_t>(tempo);
    s.timeSignature = static_cast<std::uint16_t>(time);
    s.kind = kMelodySong;
    return s;
}

// Both runs of one track: the count and the bytes.
std::vector<std::uint8_t> trackBytes(int timeBase, const SongSettings& s, const std::vector<LineRecord>& lines, int channel = 0) {
    // The writer runs twice, first with a null sink, which only counts, then with a sink, which
    // writes. The two results must agree with each other and with the bytes stored.
    TrackEventWriter writer(timeBase);
    const std::int64_t counted = writer.WriteTrackEvents(nullptr, &s, lines.data(), static_cast<int>(lines.size()), channel);
    VectorSink sink;
    const std::int64_t written = writer.WriteTrackEvents(&sink, &s, lines.data(), static_cast<int>(lines.size()), channel);
    EXPECT_EQ(counted, written);
    EXPECT_EQ(static_cast<std::size_t>(written), sink.bytes.size());
    return sink.bytes;
}

struct Project {
    std::vector<std::pair<SongSettings, std::vector<LineRecord>>> members;  // members 0..n-1
    SmfExportOptions options;
    Project() {
        // The callback captures this, so a Project must stay where it was built: a copy or a move
        // would still read the original's members.
        options.member = [this](int i) -> std::optional<SmfMember> {
            // An index past the list ends the members with nullopt.
            if (i >= static_cast<int>(members.size())) return std::nullopt;
            auto& m = members[static_cast<std::size_t>(i)];
            return SmfMember{m.first, m.second.data(), static_cast<int>(m.second.size())};
        };
    }
};

std::vector<std::uint8_t> fileBytesOf(Project& p, SmfExportResult* result = nullptr) {
    VectorSink sink;
    const SmfExportResult r = WriteStandardMidiFile(sink, p.options);
    EXPECT_TRUE(r.written);
    if (result) *result = r;
    return sink.bytes;
}

// "track tick event" lines of every event that mido reads from the file; note_on with velocity
// 0 is not used by the export.
std::vector<std::string> midoEvents(const std::vector<std::uint8_t>& smf, const TempDir& dir) {
    // Writes the file into the temp directory. Python then prints one line per event: the track
    // index, the running tick total, and the message in hex or a meta event's type name.
    const fs::path path = dir / "check.mid";
    testsupport::writeBytes(path, smf);
    const char* script =
        "import mido, sys\n"
        "f = mido.MidiFile(sys.argv[1])\n"
        "for i, t in enumerate(f.tracks):\n"
        "    tick = 0\n"
        "    for m in t:\n"
        "        tick += m.time\n"
        "        d = m.type if m.is_meta else m.hex()\n"
        "        print(i, tick, d)\n";
    // The interpreter path is fixed, so the test needs python3 with mido at /usr/bin/python3.
    const auto r = testsupport::runTool({"/usr/bin/python3", "-c", script, path.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // midicsv reads it too.
    const auto csv = testsupport::runTool({"midicsv", path.string()});
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(csv.err, "");
    return lines;
}

// Keeps the event lines that contain the text anywhere, so "1 19 B0 0A" matches on track, tick and
// the first bytes together.
std::vector<std::string> matching(const std::vector<std::string>& events, const std::string& part) {
    std::vector<std::string> r;
    for (const std::string& e : events)
        if (e.find(part) != std::string::npos) r.push_back(e);
    return r;
}

}  // namespace

TEST(QorSmfExport, HeaderConductorAndEmptyTracks) {
    Project p;
    p.options.title = "ABC";
    p.members.push_back({smfSettings(), {smfLine(kQuarterNote)}});
    for (SmfReset reset : {SmfReset::GmSystemOn, SmfReset::GsReset, SmfReset::None}) {
        p.options.reset = reset;
        const auto bytes = fileBytesOf(p);
        const std::vector<std::uint8_t> header = {0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 0x11, 0, 0x60};
        ASSERT_GT(bytes.size(), 22u);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 14), header);
        const std::uint32_t length = (bytes[18] << 24) | (bytes[19] << 16) | (bytes[20] << 8) | bytes[21];
        // Only the conductor track's length, read big-endian from bytes 18 to 21, changes with the
        // reset choice; the header and the empty tracks stay the same.
        EXPECT_EQ(length, reset == SmfReset::GmSystemOn ? 34u : reset == SmfReset::GsReset ? 39u : 11u);
        // Members 2..16 are empty tracks at the end.
        const std::vector<std::uint8_t> empty = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 12 * (i + 1), bytes.end() - 12 * i), empty);
    }
    p.options.title.clear();
    p.options.reset = SmfReset::None;
    // With no title and no reset, the conductor holds only the 16 bytes compared here.
    const auto bytes = fileBytesOf(p);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 14, bytes.begin() + 30),
              (std::vector<std::uint8_t>{'M', 'T', 'r', 'k', 0, 0, 0, 8, 0, 0xFF, 0x03, 0x00, 0, 0xFF, 0x2F, 0}));
    // A member without musical lines is only the end of track.
    EXPECT_EQ(trackBytes(96, smfSettings(), {smfLine(kBarLine)}), (std::vector<std::uint8_t>{0, 0xFF, 0x2F, 0}));
    // A member whose only line is a bar line, or which has no lines, gets its end-of-track event
    // alone.
    EXPECT_EQ(trackBytes(96, smfSettings(), {}), (std::vector<std::uint8_t>{0, 0xFF, 0x2F, 0}));
    // Only the last extension of the file name is replaced, and .MID is added when there is none;
    // a dot in a directory name is left alone.
    EXPECT_EQ(MidiFilePathFor("/p/ABC.PRJ"), fs::path("/p/ABC.MID"));
    EXPECT_EQ(MidiFilePathFor("/p/ABC"), fs::path("/p/ABC.MID"));
    EXPECT_EQ(MidiFilePathFor("/p.d/ABC"), fs::path("/p.d/ABC.MID"));
    EXPECT_EQ(MidiFilePathFor("/p/a.b.prj"), fs::path("/p/a.b.MID"));
}

TEST(QorSmfExport, TimeArithmetic) {
    TrackEventWriter w(96);
    w.SetBaseQuarter(500000);  // 120
    // At 500000 µs per quarter and 96 ticks per quarter, 1 ms is 0.192 ticks, rounded half up. 100
    // ms gives 19.2, so 19; 75 ms gives 14.4, so 14.
    EXPECT_EQ(w.MsToTicks(100), 19u);
    // A quarter is eight units of (60000 / tempo) / 8 ms. At 120 the unit is 62 ms, which is 11.9
    // ticks rounded to 12, times 8 = 96; at 100 it is 75 ms, 14 ticks, times 8 = 112.
    EXPECT_EQ(w.LineTicks(smfLine(kQuarterNote)), 96u);
    EXPECT_EQ(w.MsToTicks(75), 14u);
    EXPECT_EQ(w.LineTicks(smfLine(kQuarterNote, 100)), 112u);
    // A triplet of eighths at T = 14: 39, 37, 37.
    std::vector<LineRecord> triplet(3, smfLine(kEighthNote, 100));
    triplet[0].tupletTie = 3 | kTupletFirst;
    triplet[1].tupletTie = 3 | kTupletInner;
    triplet[2].tupletTie = 3 | kTupletLast;
    // An eighth at tempo 100 is 56 ticks, and each tuplet line gets 2 × 56 / 3 = 37; the first
    // line also takes the remainder, 56 mod 3 = 2, which gives 39.
    EXPECT_EQ(w.LineTicks(triplet[0]), 39u);
    EXPECT_EQ(w.LineTicks(triplet[1]), 37u);
    EXPECT_EQ(w.LineTicks(triplet[2]), 37u);
    LineRecord over = smfLine(kQuarterNote);
    over.gateTime = 150;
    // Gate 150 is capped at 100 %, so the note lasts all 96 ticks.
    EXPECT_EQ(w.GateTicks(over), 96u);
    std::uint8_t v[4];
    // 0 needs one byte. 0x0FFFFFFF, the largest variable-length value, needs four, with the
    // continuation bit set in the first byte and clear in the last.
    EXPECT_EQ(PutVarLen(v, 0), 1);
    EXPECT_EQ(PutVarLen(v, 0x0FFFFFFF), 4);
    EXPECT_EQ(v[0], 0xFF);
    EXPECT_EQ(v[3], 0x7F);
    // The curve grid never has 0 ticks: base tempo 31 at time base 96.
    w.SetBaseQuarter(60000000 / 31);
    EXPECT_EQ(w.MsToTicks(10), 0u);
    EXPECT_EQ(w.CurveUnitTicks(), 1u);
}

TEST(QorSmfExport, TrackEventsReadBackInMido) {
    TempDir dir;
    Project p;
    // Member 0: a quarter, a tempo-100 quarter, a triplet at T = 14, a tie chain at gate 50 %,
    // an empty note line, two lines of hold 127.
    std::vector<LineRecord> m0 = {smfLine(kQuarterNote, 120, {60}), smfLine(kQuarterNote, 100, {62})};
    for (int i = 0; i < 3; ++i) {
        LineRecord l = smfLine(kEighthNote, 100, {64});
        l.tupletTie = static_cast<std::uint8_t>(3 | (i == 0 ? kTupletFirst : i == 1 ? kTupletInner : kTupletLast));
        m0.push_back(l);
    }
    for (int i = 0; i < 3; ++i) {
        LineRecord l = smfLine(kQuarterNote, 120, {65});
        l.gateTime = 50;
        l.tupletTie = i == 0 ? kTieStart : kTieContinue;
        m0.push_back(l);
        // The bar line inside the tie chain adds no ticks and does not break the chain.
        if (i == 0) m0.push_back(smfLine(kBarLine));
    }
    // A quarter with no notes sends nothing but keeps its 96 ticks.
    m0.push_back(smfLine(kQuarterNote, 120, {}));
    for (int i = 0; i < 2; ++i) {
        LineRecord l = smfLine(kQuarterNote, 120, {67});
        l.hold = 127;
        m0.push_back(l);
    }
    p.members.push_back({smfSettings(), m0});
    // Member 1 is a rhythm part.
    SongSettings rhythm = smfSettings();
    rhythm.kind = kRhythmSong;
    p.members.push_back({rhythm, {smfLine(kQuarterNote, 120, {36})}});
    const auto events = midoEvents(fileBytesOf(p), dir);

    // Notes of member 0 (track 1) with their times from a reference of the arithmetic.
    const std::vector<std::string> expectedNotes = {
        "1 384 90 3C 40", "1 480 80 3C 00",            // quarter: bar of 384, 96 ticks
        "1 480 90 3E 40", "1 592 80 3E 00",            // tempo 100: 112
        "1 592 90 40 40", "1 631 80 40 00",            // triplet: 39
        "1 631 90 40 40", "1 668 80 40 00",            // 37
        "1 668 90 40 40", "1 705 80 40 00",            // 37
        "1 705 90 41 40", "1 945 80 41 00",            // tie chain at 50 %: 96 + 96 + 48
        "1 1089 90 43 40", "1 1185 80 43 00",          // the empty line's 96 kept
        "1 1185 90 43 40", "1 1281 80 43 00"};
    // Only note-on and note-off lines of track 1 are kept, all on the first channel.
    std::vector<std::string> notes;
    for (const std::string& e : events)
        if (e.starts_with("1 ") && (e.find(" 90 ") != std::string::npos || e.find(" 80 ") != std::string::npos)) notes.push_back(e);
    // Track 1 starts after a lead-in bar of four quarters at the song tempo, 384 ticks. The tie
    // chain from 705 sounds 240 ticks up to 945; the rest of its last quarter then runs to 993,
    // and the empty line runs from 993 to 1089.
    EXPECT_EQ(notes, expectedNotes);
    EXPECT_EQ(matching(events, "1 19 B0 0A"), std::vector<std::string>{"1 19 B0 0A 40"});  // the first block at 100 ms
    // One hold-on before the first held line; a hold-off after each.
    EXPECT_EQ(matching(events, "B0 40 7F"), std::vector<std::string>{"1 945 B0 40 7F"});
    EXPECT_EQ(matching(events, "B0 40 00"), (std::vector<std::string>{"1 19 B0 40 00", "1 1185 B0 40 00", "1 1281 B0 40 00"}));
    // Exactly one tempo event, at tick 0 on track 1.
    EXPECT_EQ(matching(events, "1 0 set_tempo").size(), 1u);
    // The rhythm part: channel 10, no bank select.
    EXPECT_EQ(matching(events, "2 384 99 24"), std::vector<std::string>{"2 384 99 24 40"});
    EXPECT_TRUE(matching(events, "B9 00").empty());
    EXPECT_FALSE(matching(events, "C9 ").empty());
}

TEST(QorSmfExport, AVolumeCurveOnItsGridAndTheNoteOffAtTheGate) {
    TempDir dir;
    LineRecord curved = smfLine(kHalfNote, 120, {60});
    curved.gateTime = 90;
    setCurve(curved, kVolumeCurve, 1, 20, 0, 0.1, 20, 0, 0);  // 20 + 0.1 * ms
    Project p;
    p.options.timeBase = 96;
    p.members.push_back({smfSettings(), {curved}});
    const auto events = midoEvents(fileBytesOf(p), dir);
    // u = 2 ticks (10 ms), grid 4 ticks; gate 172 of 192 ticks.
    TrackEventWriter w(96);
    w.SetBaseQuarter(500000);
    std::vector<std::string> expected;
    // The expected volume at each grid tick is CurveValue at that tick's time in ms, from the line
    // start at 384 up to and including tick 172 of the line.
    for (std::uint64_t t = 0; t <= 172; t += 4)
        expected.push_back("1 " + std::to_string(384 + t) + " B0 07 " + [&] {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", CurveValue(curved, static_cast<std::uint32_t>(w.TicksToMs(t)), kVolumeCurve));
            return std::string(hex);
        }());
    std::vector<std::string> volume;
    for (const std::string& e : matching(events, "B0 07"))
        if (!e.starts_with("1 19 ")) volume.push_back(e);
    // The line's own controller block sounds with the first block at 100 ms; then the grid.
    EXPECT_EQ(volume, expected);
    // The note-off comes at 384 + 172 = 556.
    EXPECT_EQ(matching(events, "80 3C"), std::vector<std::string>{"1 556 80 3C 00"});

    // A slow song at a small time base: the grid is one tick, and it ends.
    Project slow;
    slow.options.timeBase = 48;
    // At tempo 20 a quarter is 3000 ms, so at 48 ticks per quarter 10 ms is 0.16 ticks and rounds
    // to 0; the whole note must still write more than 100 pitch-bend steps and finish.
    LineRecord s = smfLine(kWholeNote, 20, {60});
    setCurve(s, kPitchBendCurve, 4, 10, 0, 0.01, 0, 4000, 0);
    slow.members.push_back({smfSettings(20), {s}});
    const auto slowEvents = midoEvents(fileBytesOf(slow), dir);
    EXPECT_GT(matching(slowEvents, " E0 ").size(), 100u);
}

TEST(QorSmfExport, OverLongDeltasAreSplit) {
    TempDir dir;
    // At tempo 1 the unit is 7500 ms. Against the 240 ms quarter of tempo 250 at time base 980,
    // that is 30625 ticks, and a whole rest is 32 × 30625 = 980000. Three hundred rests give
    // 294000000, more than one variable-length delta can hold.
    std::vector<LineRecord> lines(300, smfLine(kWholeRest, 1, {}));
    lines.push_back(smfLine(kQuarterNote, 250, {60}));
    Project p;
    p.options.timeBase = 980;
    p.members.push_back({smfSettings(250), lines});
    const auto bytes = fileBytesOf(p);
    const auto events = midoEvents(bytes, dir);
    TrackEventWriter w(980);
    w.SetBaseQuarter(60000000 / 250);
    const std::uint64_t bar = w.LineTicks(smfLine(kQuarterRest, 250)) * 4;
    const std::uint64_t start = bar + 300 * w.LineTicks(lines[0]);
    ASSERT_GT(start - bar, 0x0FFFFFFFu);
    // The note must still start on its exact tick, so splitting the long gap loses no ticks; the
    // test also expects text meta events in the track.
    EXPECT_EQ(matching(events, " 90 3C"), std::vector<std::string>{"1 " + std::to_string(start) + " 90 3C 40"});
    EXPECT_FALSE(matching(events, " text").empty());
}

TEST(QorSmfExport, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    Project p;
    // 400 sixteenths make the file larger than both the 3000-byte sink limit and the 2000-byte
    // size limit below.
    std::vector<LineRecord> lines(400, smfLine(kSixteenthNote));
    p.members.push_back({smfSettings(), lines});
    const fs::path out = dir / "ABC.MID";
    testsupport::writeFile(out, "old file");

    // Every failing write stops and says so, in the sink.
    VectorSink failing;
    failing.failAfter = 3000;
    // One refused sink write must make the whole export report that nothing was written.
    EXPECT_FALSE(WriteStandardMidiFile(failing, p.options).written);

    // On disk: a size limit makes a real write fail.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes a write past the size limit fail instead of ending the process. The
    // old limit and handler are restored before any check can stop the test.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 2000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const SmfFileError error = ExportStandardMidiFile(out, p.options);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(error, SmfFileError::WriteFailed);
    // The old content is intact and the directory holds only that file, so the failed export left
    // nothing else behind.
    EXPECT_EQ(testsupport::readFile(out), "old file");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // A path inside a folder that does not exist cannot be created, and a normal export then
    // replaces the old file.
    EXPECT_EQ(ExportStandardMidiFile(dir / "missing folder" / "X.MID", p.options), SmfFileError::CannotCreate);
    EXPECT_EQ(ExportStandardMidiFile(out, p.options), SmfFileError::None);
    EXPECT_NE(testsupport::readFile(out), "old file");
}

// Note times of a mixed member (tempos, values, dots, tuplets, rests, bar lines, gates up to
// 120 %) as mido reads them, against a short Python reference of the arithmetic.
TEST(QorSmfExport, NoteTimesMatchAPythonReference) {
    TempDir dir;
    std::vector<LineRecord> lines;
    std::vector<std::string> args;
    constexpr int kTempos[] = {60, 97, 120, 133, 250};
    for (int i = 0; i < 60; ++i) {
        // Kinds 1 to 12 come from (i × 7) mod 12 + 1, with a bar line on every eleventh line, five
        // tempos in turn and gates 0 to 120 from (i × 17) mod 121.
        LineRecord l = smfLine(i % 11 == 10 ? kBarLine : 1 + (i * 7) % 12, kTempos[i % 5], {48 + i % 40});
        l.gateTime = static_cast<std::uint8_t>((i * 17) % 121);
        int tuplet = 0;
        bool first = false;
        if (i >= 20 && i <= 22) {  // a triplet of eighths
            l.kindDots = kEighthNote;
            tuplet = 3;
            first = i == 20;
            l.tupletTie = static_cast<std::uint8_t>(3 | (first ? kTupletFirst : i == 22 ? kTupletLast : kTupletInner));
        } else if (i >= 40 && i <= 44) {  // a quintuplet of sixteenths
            l.kindDots = kSixteenthNote;
            tuplet = 5;
            first = i == 40;
            l.tupletTie = static_cast<std::uint8_t>(5 | (first ? kTupletFirst : i == 44 ? kTupletLast : kTupletInner));
        } else if (!IsBarLine(l)) {
            // Lines outside the tuplets that are not bar lines get 0, 1 or 2 dots in the top two
            // bits of kindDots.
            l.kindDots = static_cast<std::uint8_t>(l.kindDots | ((i % 3) << 6));
        }
        lines.push_back(l);
        // Each line reaches the script as tempo,kind,dots,tuplet,first,gate.
        args.push_back(std::to_string(l.tempo) + "," + std::to_string(LineKindOf(l)) + "," + std::to_string(LineDots(l)) + "," +
                       std::to_string(tuplet) + "," + (first ? "1" : "0") + "," + std::to_string(l.gateTime));
    }
    // The script rebuilds every note time. ms2t rounds half up against the song's ms per quarter,
    // and a kind's length is a power-of-two count of units. Dots multiply by 3/2 or 7/4, and a
    // tuplet line keeps (k − 1)/k of its length, with the remainder on the first line. Note-offs
    // come at min(gate, 100) % of the length. Kinds 13 and up are skipped as bar lines, and 7 to
    // 12 are rests. The script exits 1 and prints the first differences when mido's times
    // disagree.
    const char* script =
        "import mido, sys\n"
        "path, tb, stempo = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])\n"
        "D = (60000000 // stempo) // 1000\n"
        "def ms2t(ms):\n"
        "    q, r = divmod(tb * ms, D)\n"
        "    return q + (1 if r >= D // 2 else 0)\n"
        "def ticks(tempo, kind, dots, tup, first):\n"
        "    v = kind - 6 if kind >= 7 else kind\n"
        "    L = (32 >> (v - 1)) * ms2t((60000 // tempo) // 8)\n"
        "    if dots == 1: L = 3 * L // 2\n"
        "    if dots == 2: L = 7 * L // 4\n"
        "    if tup:\n"
        "        L = (tup - 1) * L // tup + (L % tup if first else 0)\n"
        "    return L\n"
        "t = 4 * ticks(stempo, 9, 0, 0, 0)\n"
        "ref = []\n"
        "for a in sys.argv[4:]:\n"
        "    tempo, kind, dots, tup, first, gate = map(int, a.split(','))\n"
        "    if kind >= 13: continue\n"
        "    L = ticks(tempo, kind, dots, tup, first)\n"
        "    if kind <= 6:\n"
        "        ref += [(t, 'note_on'), (t + min(gate, 100) * L // 100, 'note_off')]\n"
        "    t += L\n"
        "got, t = [], 0\n"
        "for m in mido.MidiFile(path).tracks[1]:\n"
        "    t += m.time\n"
        "    if m.type in ('note_on', 'note_off'): got.append((t, m.type))\n"
        "if got != ref:\n"
        "    print([(g, r) for g, r in zip(got, ref) if g != r][:5], len(got), len(ref))\n"
        "    sys.exit(1)\n";
    for (int timeBase : {96, 480, 980}) {
        SCOPED_TRACE(timeBase);
        Project p;
        p.options.timeBase = timeBase;
        p.members.push_back({smfSettings(), lines});
        const fs::path file = dir / "reference.mid";
        testsupport::writeBytes(file, fileBytesOf(p));
        std::vector<std::string> argv = {"/usr/bin/python3", "-c", script, file.string(), std::to_string(timeBase), "120"};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = testsupport::runTool(argv);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    }
}
