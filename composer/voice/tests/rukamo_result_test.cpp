// The humming tool's result lines: editing at the caret, octave shifts, the transposition to the
// singer's own C and the column under a click.
#include "composer/document/midi_helpers.h"
#include "composer/voice/rukamo_result.h"
#include "composer/voice/tests/rukamo_lines.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using namespace qor;
using rukamo_test::Line;
using rukamo_test::NotesOf;

namespace {

// A result holding `lines`, caret at the end.
RukamoResult ResultOf(const std::vector<LineRecord>& lines, SongSettings settings = DefaultSongSettings()) {
    // Lines are appended in order by putting the caret at Count before each insert; the header's
    // note set is empty and the caret ends past the last line.
    RukamoResult r;
    EXPECT_TRUE(r.Allocate());
    r.SetSongHeader(settings, NoteSet{});
    for (const LineRecord& l : lines) {
        r.SetCaret(r.Count());
        EXPECT_TRUE(r.InsertLine(l));
    }
    r.SetCaret(r.Count());
    return r;
}

std::vector<int> Kinds(const RukamoResult& r) {
    std::vector<int> out;
    for (const LineRecord& l : r.Lines()) out.push_back(l.kindDots);
    return out;
}

}  // namespace

TEST(QorRukamoResult, KeyTonicsAndTheLineUnderAClick) {
    // Expected tonic pitch class of each key code 0 to 14, e.g. key 1 gives 7 and key 8 gives 5;
    // codes outside the table give 0.
    const int tonics[] = {0, 7, 2, 9, 4, 11, 6, 1, 5, 10, 3, 8, 1, 6, 11};
    for (int key = 0; key < 15; ++key) EXPECT_EQ(KeyTonic(key), tonics[key]) << key;
    EXPECT_EQ(KeyTonic(15), 0);
    EXPECT_EQ(KeyTonic(-1), 0);
    // 15 pixels into a column is that line, 16 and more the next; columns are 30 wide.
    const struct { int dx, line; } clicks[] = {{0, 0}, {15, 0}, {16, 1}, {20, 1}, {29, 1}, {30, 1}, {45, 1},
                                               {46, 2}, {-5, 0}, {-20, 0}};
    for (auto c : clicks) EXPECT_EQ(LineAtOffset(c.dx), c.line) << c.dx;
}

TEST(QorRukamoResult, InsertDeleteAndReplaceAtTheCaret) {
    RukamoResult r = ResultOf({Line(kQuarterNote, {60}), Line(kHalfNote, {62}), Line(kEighthRest)});
    // Caret 1 puts the bar line between the quarter and the half note.
    r.SetCaret(1);
    ASSERT_TRUE(r.InsertLine(Line(kBarLine)));
    EXPECT_EQ(Kinds(r), (std::vector<int>{kQuarterNote, kBarLine, kHalfNote, kEighthRest}));
    // Overwrites the bar line at the caret; the count stays 4.
    r.ReplaceLine(Line(kWholeNote, {72}));
    EXPECT_EQ(Kinds(r), (std::vector<int>{kQuarterNote, kWholeNote, kHalfNote, kEighthRest}));
    // Removes the caret line and moves the later lines down one.
    r.DeleteLine();
    EXPECT_EQ(Kinds(r), (std::vector<int>{kQuarterNote, kHalfNote, kEighthRest}));
    EXPECT_EQ(r.Buffer()[3].kindDots, 0) << "the line given up is blank again";
    r.SetCaret(3);
    r.DeleteLine();  // at the end: nothing
    EXPECT_EQ(r.Count(), 3);
    EXPECT_EQ(r.CaretLine().kindDots, 0) << "past the end the caret line is a blank line";
    // 7 is past Count 3 and is clamped to it.
    r.SetCaret(7);
    EXPECT_EQ(r.Caret(), 3) << "the caret stays within the lines";
}

// Inserting into a full result refuses and keeps the lines.
TEST(QorRukamoResult, AHundredLinesTakeNoMore) {
    RukamoResult r = ResultOf(std::vector<LineRecord>(kRukamoLines, Line(kQuarterNote, {60})));
    ASSERT_EQ(r.Count(), kRukamoLines);
    r.SetCaret(0);
    EXPECT_FALSE(r.InsertLine(Line(kBarLine)));
    EXPECT_EQ(r.Count(), kRukamoLines);
    EXPECT_EQ(r.Lines()[0].kindDots, kQuarterNote);
}

TEST(QorRukamoResult, OctaveShiftsAreOfferedOnlyWhileEveryNoteStaysInRange) {
    // The cases put the limits at 95 above and 24 below: 83 may go up to 95 but 84 may not, 36 may
    // go down to 24 but 35 may not, and lines without notes offer neither shift.
    const struct {
        const char* name;
        std::vector<LineRecord> lines;
        bool up, down;
    } cases[] = {
        {"no lines", {}, false, false},
        {"rests and bars only", {Line(kQuarterRest), Line(kBarLine)}, false, false},
        {"83 and 36", {Line(kQuarterNote, {83}), Line(kQuarterRest), Line(kHalfNote, {36})}, true, true},
        {"84 in a chord", {Line(kQuarterNote, {60, 64, 84})}, false, true},
        {"35", {Line(kQuarterNote, {35}), Line(kQuarterNote, {60})}, true, false},
    };
    for (const auto& c : cases) {
        const RukamoResult r = ResultOf(c.lines);
        EXPECT_EQ(r.CanOctaveUp(), c.up) << c.name;
        EXPECT_EQ(r.CanOctaveDown(), c.down) << c.name;
    }
    RukamoResult r = ResultOf({Line(kQuarterNote, {60, 64, 67}), Line(kQuarterRest), Line(kHalfNote, {83})});
    r.ShiftOctave(+1);
    EXPECT_EQ(NotesOf(r.Lines()[0]), (std::vector<int>{72, 76, 79}));
    EXPECT_EQ(NotesOf(r.Lines()[2]), (std::vector<int>{95}));
    EXPECT_EQ(r.Lines()[1].notes.count, 0);
    r.ShiftOctave(+1);  // 95 cannot go up: nothing moves
    EXPECT_EQ(NotesOf(r.Lines()[2]), (std::vector<int>{95}));
    // Two octaves down from 72, 76, 79 gives 48, 52, 55; the lone 95 drops to 71 and then 59.
    r.ShiftOctave(-1);
    r.ShiftOctave(-1);
    EXPECT_EQ(NotesOf(r.Lines()[0]), (std::vector<int>{48, 52, 55}));
}

TEST(QorRukamoResult, TranspositionTakesTheSingersCAsTheTonicAndOctaveFive) {
    // Worked cases: D (62) as the singer's C in C major moves 62 to 60; song in G (tonic 7) with C
    // at 50 moves by 7 - 2 = +5, so 62 gives 67; with no stored C, notes 45, 47, 50 lie mostly in
    // octave 3 (note/12) and move up 24 to octave 5.
    const struct {
        const char* name;
        int userDo, key;
        std::vector<LineRecord> lines;
        std::vector<int> want;  // the one note of each line, 0 for a line without notes
    } cases[] = {
        {"singer's C is D, song in C: a sung D is C", 62, 0, {Line(kQuarterNote, {62})}, {60}},
        {"no stored C, C major: only the octave moves", 0, 0,
         {Line(kQuarterNote, {45}), Line(kQuarterNote, {47}), Line(kQuarterNote, {50})}, {69, 71, 74}},
        {"a chord keeps its lowest note", 60, 0, {Line(kQuarterNote, {64, 67, 72}), Line(kQuarterRest)}, {64, 0}},
        {"song in G: the singer's D becomes G", 50, 1, {Line(kQuarterNote, {62}), Line(kQuarterNote, {64})}, {67, 69}},
        {"a negative stored C counts by its pitch class", -3, 0, {Line(kQuarterNote, {69})}, {60}},
        {"a key code past the table counts as C", 62, 40, {Line(kQuarterNote, {62})}, {60}},
        // In C flat (tonic B) with the C at C the notes move up 11; the most frequent octave
        // is 6, so all come back down one: 100 + 11 - 12 = 99 is held at 95, never written as
        // a note outside the set's range.
        {"a high note stays in range", 0, 14,
         {Line(kQuarterNote, {60}), Line(kQuarterNote, {62}), Line(kQuarterNote, {64}), Line(kQuarterNote, {100})},
         {59, 61, 63, 95}},
        {"a low note stays in range", 0, 0,
         {Line(kQuarterNote, {84}), Line(kQuarterNote, {86}), Line(kQuarterNote, {30})}, {60, 62, 24}},
    };
    for (const auto& c : cases) {
        std::vector<LineRecord> lines = c.lines;
        // Rewrites `lines` in place; a want of 0 expects the line to hold no notes.
        TransposeToUserDo(lines, c.userDo, c.key);
        ASSERT_EQ(lines.size(), c.want.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto notes = NotesOf(lines[i]);
            if (c.want[i] == 0) {
                EXPECT_TRUE(notes.empty()) << c.name << " line " << i;
            } else {
                EXPECT_EQ(notes, std::vector<int>{c.want[i]}) << c.name << " line " << i;
            }
        }
    }
}

TEST(QorRukamoResult, MostFrequentOctaveTakesTheFirstOfEqualBins) {
    // Octave bins are note/12: 60 and 61 fall in 5, 48 and 49 in 4, a tie of two each, and the
    // lower bin 4 wins.
    const int a[] = {60, 61, 48, 49, 72};
    EXPECT_EQ(MostFrequentOctave(a), 4);
    const int b[] = {-5, 130, 130};
    // -5 and 130 fall into the end bins; 130/12 = 10 is held at 9, and two of them beat the one
    // below.
    EXPECT_EQ(MostFrequentOctave(b), 9) << "out-of-range octaves fall into the end bins";
}

TEST(QorRukamoResult, SongValuesOfAFreshTranscription) {
    SongSettings s = DefaultSongSettings();
    s.tempo = 96;
    s.program = 53;
    s.volume = 90;
    s.kind = kRhythmSong;
    NoteSet drums{};
    NoteSetClear(drums);
    NoteSetAdd(36, drums);
    RukamoResult r;
    ASSERT_TRUE(r.Allocate());
    r.SetSongHeader(s, drums);
    // Lines written straight into the buffer count only after SetCount makes them part of Lines.
    auto buffer = r.Buffer();
    buffer[0] = Line(kQuarterNote, {60});
    buffer[0].pitchBend = 300;
    buffer[0].volumeCurve[0] = 2;
    buffer[1] = Line(kEighthRest);
    r.SetCount(2);
    r.ApplySongValues(0, 2);
    for (const LineRecord& l : r.Lines()) {
        EXPECT_EQ(l.tempo, 96);
        EXPECT_EQ(l.program, 53);
        EXPECT_EQ(l.volume, 127) << "a transcription plays at full volume";
        EXPECT_EQ(l.pitchBend, 0);
        EXPECT_EQ(l.volumeCurve[0], 0);
        EXPECT_EQ(NotesOf(l), std::vector<int>{36}) << "a rhythm part takes its note set, rests too";
    }
    EXPECT_EQ(r.Lines()[0].kindDots, kQuarterNote);
    // Reset empties the result and blanks the buffer, yet the blank lines still carry the header's
    // tempo 96.
    r.Reset();
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(r.Buffer()[0].kindDots, 0);
    EXPECT_EQ(r.Buffer()[0].tempo, 96);
}
