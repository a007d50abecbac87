// From sounds to music: octave normalisation, note values by tempo, line records, a sung
// melody over existing lines and re-detection at the user's boundaries.
#include "composer/document/midi_helpers.h"
#include "composer/voice/tests/voice_test_support.h"
#include "composer/voice/voice_analyzer.h"

#include <gtest/gtest.h>

#include <array>

using namespace qor;
using voice_test::Build;
using voice_test::Engine;
using voice_test::Piece;
using voice_test::Written;

namespace {

// Sounds of 0.2 s with square periods, 0.1 s apart.
std::vector<std::int16_t> Sounds(const std::vector<std::uint32_t>& periods) {
    std::vector<std::int16_t> out(2205, 0);
    for (std::uint32_t d : periods) {
        const auto s = Build({{4410, d}, {2205}});
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

std::vector<int> NotesOf(const CVoiceAnalyzer& a) {
    std::vector<int> out;
    for (const DetectedNote& n : a.GetDetectedNotes()) out.push_back(n.note);
    return out;
}

std::vector<Written> WrittenLines(std::span<const LineRecord> lines, int count) {
    std::vector<Written> out;
    for (int i = 0; i < count; ++i) {
        const NoteSet& s = lines[static_cast<std::size_t>(i)].notes;
        EXPECT_LE(s.count, 1) << i;
        out.push_back({lines[static_cast<std::size_t>(i)].kindDots, s.count == 0 ? 0 : NoteSetNext(s, 0)});
    }
    return out;
}

std::vector<LineRecord> Template(int tempo, std::size_t size = 100) {
    SongSettings s = DefaultSongSettings();
    s.tempo = static_cast<std::uint16_t>(tempo);
    s.velocity = 99;
    std::vector<LineRecord> lines(size);
    for (LineRecord& l : lines) InitLine(l, s);
    return lines;
}

LineRecord MusicLine(int kindByte, int tempo = 120) {
    LineRecord l = Template(tempo, 1)[0];
    l.kindDots = static_cast<std::uint8_t>(kindByte);
    if (IsNoteKind(kindByte & kKindMask)) NoteSetAdd(72, l.notes);
    return l;
}

}  // namespace

TEST(QorVoiceOctaves, TheMostFrequentOctaveBecomesOctaveFive) {
    const struct { const char* name; std::vector<std::uint32_t> periods; bool normalise; std::vector<int> notes; } cases[] = {
        {"no normalising", {200, 168, 42}, false, {45, 48, 72}},
        {"octave 3 moves up 24", {200, 225, 250, 180}, true, {69, 67, 65, 71}},
        {"octave 4 wins two to one", {168, 100, 42}, true, {60, 69, 84}},
        {"held at 24", {42, 42, 42, 401}, true, {60, 60, 60, 24}},
        {"held at 95", {168, 168, 16}, true, {60, 60, 95}},
        {"a tie goes to the first octave seen", {168, 84}, true, {60, 72}},
        {"a tie, the other order", {84, 168}, true, {60, 48}},
    };
    for (const auto& c : cases) {
        auto a = Engine(Sounds(c.periods));
        a.AnalyseRecording(120, c.normalise);
        EXPECT_EQ(NotesOf(a), c.notes) << c.name;
    }
}

TEST(QorVoiceOctaves, NothingDetectedNothingToNormalise) {
    auto a = Engine(std::vector<std::int16_t>(5000, 0));
    a.AnalyseRecording(120, true);
    EXPECT_EQ(a.GetNoteCount(), 0);
}

TEST(QorVoiceQuantise, DurationsBecomeNoteValuesAtTheTempo) {
    const struct { std::uint32_t ms; std::uint16_t tempo; int kindByte; } cases[] = {
        // Tempo 120, beat 500 ms.
        {1880, 120, 0x01}, {1876, 120, 0x01}, {1875, 120, 0x82}, {1700, 120, 0x82}, {1376, 120, 0x42},
        {1375, 120, 0x02}, {1000, 120, 0x02}, {938, 120, 0x02}, {937, 120, 0x83}, {688, 120, 0x43},
        {500, 120, 0x03}, {469, 120, 0x03}, {407, 120, 0x84}, {344, 120, 0x44}, {219, 120, 0x04},
        {157, 120, 0x45}, {100, 120, 0x05}, {94, 120, 0x05}, {60, 120, 0x06}, {32, 120, 0x06},
        // At most beat / 16 (31 ms) matched no length; it is a thirty-second note.
        {31, 120, 0x06}, {1, 120, 0x06}, {0, 120, 0x06},
        // Tempo 60, beat 1000 ms; tempo 250, beat 240 ms.
        {1000, 60, 0x03}, {2600, 60, 0x02}, {600, 60, 0x04}, {226, 250, 0x03}, {16, 250, 0x06}, {15, 250, 0x06},
        // Tempo 0 counts as 1 (beat 60000 ms).
        {225001, 0, 0x01}, {225000, 0, 0x82},
    };
    for (auto c : cases) EXPECT_EQ(QuantiseLength(c.ms, c.tempo), c.kindByte) << c.ms << " ms at " << c.tempo;
}

TEST(QorVoiceQuantise, AnalysedSoundsGetLengthCodes) {
    auto a = Engine(Build({{1000}, {6615, 50}, {4410}, {6615, 84}, {2205}}));
    a.AnalyseRecording(120, true);
    ASSERT_EQ(a.GetNoteCount(), 2);
    EXPECT_EQ(a.GetDetectedNotes()[0].lengthCode, 0x03);  // 500 ms
    EXPECT_EQ(a.GetDetectedNotes()[1].lengthCode, 0x44);  // 399 ms
    a.QuantiseNotes(60);
    EXPECT_EQ(a.GetDetectedNotes()[0].lengthCode, 0x04);
}

// 1 s of silence, 2.6 s of C, 0.6 s of silence, 0.5 s of G.
TEST(QorVoiceLines, LeadingRestsNotesAsWholesPlusARemainderAndGapsAsRests) {
    const auto recording = Build({{22050}, {57330, 84}, {13230}, {11025, 56}});
    const struct { int tempo; std::vector<Written> lines; } cases[] = {
        // Whole note 2 s: half rest, whole + quarter C, quarter rest, quarter G.
        {120, {{0x08, 0}, {0x01, 60}, {0x03, 60}, {0x09, 0}, {0x03, 67}}},
        // Whole note 4 s: quarter rest, half C, eighth rest, eighth G.
        {60, {{0x09, 0}, {0x02, 60}, {0x0A, 0}, {0x04, 67}}},
    };
    for (const auto& c : cases) {
        auto a = Engine(recording);
        auto lines = Template(c.tempo);
        const int n = a.AnalyseToLines(lines);
        EXPECT_EQ(WrittenLines(lines, n), c.lines) << "tempo " << c.tempo;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(lines[static_cast<std::size_t>(i)].tempo, c.tempo);     // only kind and notes are written
            EXPECT_EQ(lines[static_cast<std::size_t>(i)].velocity, 99);
        }
        EXPECT_EQ(lines[static_cast<std::size_t>(n)].kindDots, 0);
    }
}

// A gap under 50 ms (1102 samples) belongs to the note before it; one over 50 ms is a rest;
// exactly 1102 is neither.
TEST(QorVoiceLines, ShortGapsJoinTheNoteBeforeThem) {
    const struct { std::uint32_t gap; std::vector<Written> lines; } cases[] = {
        {1101, {{0x0B, 0}, {0x03, 60}, {0x04, 67}}},               // 503 ms: a quarter
        {1102, {{0x0B, 0}, {0x84, 60}, {0x04, 67}}},               // 453 ms, no rest
        {1103, {{0x0B, 0}, {0x84, 60}, {0x0C, 0}, {0x04, 67}}},    // 453 ms and a 32nd rest
    };
    for (const auto& c : cases) {
        auto a = Engine(Build({{2205}, {10000, 84}, {c.gap}, {5000, 56}}));
        auto lines = Template(120);
        a.AnalyseRecording(120, true);
        EXPECT_EQ(WrittenLines(lines, a.NotesToLines(lines)), c.lines) << "gap " << c.gap;
    }
}

TEST(QorVoiceLines, SilenceGivesOnlyRests) {
    auto a = Engine(std::vector<std::int16_t>(110250, 0));  // 5 s
    auto lines = Template(120);
    EXPECT_EQ(WrittenLines(lines, a.AnalyseToLines(lines)), (std::vector<Written>{{0x07, 0}, {0x07, 0}, {0x08, 0}}));
}

// The humming tool's buffer holds 100 lines: a longer transcription stops there and says so,
// so that the tool can tell the user the result was cut short.
TEST(QorVoiceLines, WritingStopsWhenTheBufferIsFull) {
    auto a = Engine(std::vector<std::int16_t>(330750, 0));  // 15 s: fifteen whole rests at tempo 250
    auto lines = Template(250, 16);
    EXPECT_EQ(a.NotesToLines(std::span(lines).first(4)), 4);
    EXPECT_EQ(lines[4].kindDots, 0);
    EXPECT_TRUE(a.WereLinesCut());
    EXPECT_EQ(a.NotesToLines(std::span(lines).first(16)), 16);  // and a 600 ms rest
    EXPECT_FALSE(a.WereLinesCut()) << "exactly full is not cut";
    EXPECT_EQ(a.NotesToLines(std::span(lines).first(0)), 0);
}

TEST(QorVoiceLines, ATemplateOfTempoZeroMeasuresNothing) {
    auto a = Engine(std::vector<std::int16_t>(22050, 0));
    auto lines = Template(0, 3);
    EXPECT_EQ(a.NotesToLines(lines), 0);
    EXPECT_EQ(lines[0].kindDots, 0);
}

TEST(QorVoiceMelody, EachNoteLineTakesThePitchOfItsShareAcrossBarLines) {
    // 2 s: C for 0.5 s, 0.5 s of silence, G for 1 s.
    auto a = Engine(Build({{11025, 84}, {11025}, {22050, 56}}));
    std::vector<LineRecord> lines = {MusicLine(kQuarterNote), MusicLine(kBarLine), MusicLine(kQuarterRest),
                                     MusicLine(kHalfNote)};
    a.MelodyToLines(lines);
    EXPECT_EQ(WrittenLines(lines, 4), (std::vector<Written>{{0x03, 60}, {0x0D, 0}, {0x09, 0}, {0x02, 67}}));
    EXPECT_EQ(a.GetNoteCount(), 4);
    EXPECT_EQ(std::vector<std::uint32_t>(a.GetBoundaries().begin(), a.GetBoundaries().end()),
              (std::vector<std::uint32_t>{11025, 11025, 22050, 44100}));
    EXPECT_EQ(a.GetDetectedNotes()[2].nextStart, 22050u);
}

TEST(QorVoiceMelody, ANoteLineWithoutPitchBecomesTheRestOfItsValue) {
    auto a = Engine(Build({{11025, 84}, {11025}}));
    std::vector<LineRecord> lines = {MusicLine(kQuarterNote | kDotted), MusicLine(kQuarterNote | kDotted)};
    a.MelodyToLines(lines);
    EXPECT_EQ(WrittenLines(lines, 2), (std::vector<Written>{{0x43, 60}, {0x49, 0}}));
}

// 15 s over two whole notes at tempo 10 (24 s each): samples x ms passes 32 bits.
TEST(QorVoiceMelody, LongLinesShareTheRecordingWithoutOverflow) {
    auto a = Engine(Build({{330750, 84}}), 16);
    std::vector<LineRecord> lines = {MusicLine(kWholeNote, 10), MusicLine(kWholeNote, 10)};
    a.MelodyToLines(lines);
    EXPECT_EQ(std::vector<std::uint32_t>(a.GetBoundaries().begin(), a.GetBoundaries().end()),
              (std::vector<std::uint32_t>{165375, 330750}));
    EXPECT_EQ(WrittenLines(lines, 2), (std::vector<Written>{{0x01, 60}, {0x01, 60}}));
}

// The vocal practice trainer sings melodies of up to 64 lines; the tables held only 50.
TEST(QorVoiceMelody, SixtyFourLinesFitTheTablesAndMoreAreStillPitched) {
    auto a = Engine(Build({{16 * 22050, 84}}), 17);
    std::vector<LineRecord> lines(70, MusicLine(kEighthNote));
    a.MelodyToLines(lines);
    EXPECT_EQ(a.GetNoteCount(), kVoiceTableEntries);
    ASSERT_EQ(a.GetBoundaries().size(), 64u);
    EXPECT_EQ(a.GetBoundaries()[63], 64u * (16 * 22050 / 70));
    for (const LineRecord& l : lines) EXPECT_TRUE(NoteSetHas(l.notes, 60));
}

TEST(QorVoiceMelody, LinesWithoutLengthShareNothing) {
    auto a = Engine(Build({{22050, 84}}));
    std::vector<LineRecord> lines = {MusicLine(kBarLine), MusicLine(kQuarterNote, 0)};
    a.MelodyToLines(lines);
    EXPECT_EQ(WrittenLines(lines, 2), (std::vector<Written>{{0x0D, 0}, {0x09, 0}}));
}

namespace {

// C for 1 s straight into G for 1 s, then silence: one sound until the user marks the change.
std::vector<std::int16_t> ChangingPitch() { return Build({{22050, 84}, {22050, 56}, {1000}}); }

}  // namespace

TEST(QorVoiceBoundaries, AUserMarkSplitsASound) {
    auto a = Engine(ChangingPitch());
    a.AnalyseRecording(120, true);
    ASSERT_EQ(a.GetNoteCount(), 1);
    const std::uint32_t marks[] = {22050};
    a.AddBoundaries(120, marks);
    EXPECT_EQ(NotesOf(a), (std::vector<int>{60, 67}));
    const auto notes = a.GetDetectedNotes();
    EXPECT_EQ(notes[1].start, 22050u);
    EXPECT_EQ(notes[1].end, 44100u);
    EXPECT_EQ(notes[0].lengthCode, 0x02);
    EXPECT_EQ(notes[1].lengthCode, 0x02);
    // The detected boundaries are kept, so marking again starts from them.
    EXPECT_EQ(std::vector<std::uint32_t>(a.GetBoundaries().begin(), a.GetBoundaries().end()),
              (std::vector<std::uint32_t>{45100}));
    a.AddBoundaries(120, {});
    EXPECT_EQ(a.GetNoteCount(), 1);
}

TEST(QorVoiceBoundaries, UserMarksToLines) {
    auto a = Engine(ChangingPitch());
    a.AnalyseRecording(120, true);
    auto lines = Template(120);
    const std::uint32_t marks[] = {22050};
    EXPECT_EQ(WrittenLines(lines, a.AddBoundariesToLines(marks, lines)),
              (std::vector<Written>{{0x02, 60}, {0x02, 67}}));

    auto silent = Engine(std::vector<std::int16_t>(22050, 0));
    silent.AnalyseRecording(120, true);
    EXPECT_EQ(silent.AddBoundariesToLines(marks, lines), 0);
}

TEST(QorVoiceBoundaries, MarksPastTheRecordingReadNothingBeyondIt) {
    auto a = Engine(ChangingPitch(), 3);
    a.AnalyseRecording(120, true);
    const std::uint32_t marks[] = {4000000000u, 5, 66150};
    a.AddBoundaries(120, marks);
    EXPECT_EQ(a.GetNoteCount(), 1);
}

TEST(QorVoiceBoundaries, FiftyDetectedSoundsAreLeftAsTheyAre) {
    std::vector<std::int16_t> s;
    for (int i = 0; i < 55; ++i) {
        const auto burst = Build({{1323, 50}, {1200}});
        s.insert(s.end(), burst.begin(), burst.end());
    }
    auto a = Engine(s);
    a.AnalyseRecording(120, true);
    ASSERT_EQ(a.GetNoteCount(), 50);
    const auto before = a.GetDetectedNotes()[10];
    const std::uint32_t marks[] = {25000};
    a.AddBoundaries(120, marks);
    EXPECT_EQ(a.GetNoteCount(), 50);
    EXPECT_EQ(a.GetDetectedNotes()[10].start, before.start);
    auto lines = Template(120);
    EXPECT_EQ(a.AddBoundariesToLines(marks, lines), 0);
}
