// The vocal practice trainer's tables: the melody taken from the clipboard, the octave range,
// the transposition to the singer's Do, speed, and the comparison of a take.
#include "composer/voice/tests/rukamo_lines.h"
#include "composer/voice/vocal_practice.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qor;
using rukamo_test::Line;
using rukamo_test::NotesOf;

namespace {

// Loads the lines through the same entry point as a real paste, using default song settings with
// only the key signature changed. The cases below use key 0 for C major and key 1 for G major.
PracticeMelody MelodyOf(std::vector<LineRecord> lines, int key = 0) {
    SongSettings s = DefaultSongSettings();
    s.keySignature = static_cast<std::uint16_t>(key);
    return LoadMelody(lines.data(), static_cast<int>(lines.size()), s);
}

// Lowest notes 48 and 72 (a chord counts by its lowest note), with rests and bars between.
std::vector<LineRecord> Melody48To72() {
    // The note lines' lowest notes are 48, 72 (the chord 72/79 counts as 72) and 60, so the melody
    // spans 48..72. The rest and the bar line add nothing to that span.
    return {Line(kQuarterNote, {48}), Line(kQuarterRest), Line(kBarLine), Line(kHalfNote, {72, 79}), Line(kQuarterNote, {60})};
}

// A 0 in the list stands for a quarter rest, and any other number stands for a quarter note of
// that pitch.
std::vector<LineRecord> Sung(std::initializer_list<int> notes) {
    std::vector<LineRecord> out;
    for (int n : notes) out.push_back(n == 0 ? Line(kQuarterRest) : Line(kQuarterNote, {n}));
    return out;
}

}  // namespace

TEST(VocalPracticeMelody, EightyCopiedLinesGiveSixtyFourWithRowEndsAsBarLines) {
    std::vector<LineRecord> clipboard;
    // Every fifth line (i % 5 == 4) ends a row, and the others cycle 60..63. Since only the first
    // 64 lines are kept, the range is judged over those lines alone.
    for (int i = 0; i < 80; ++i) clipboard.push_back(i % 5 == 4 ? Line(kBarLineEndsRow) : Line(kQuarterNote, {60 + i % 5}));
    clipboard[9].kindDots = kBarLineEndsRow | kDotted;  // bits beside the kind stay
    const PracticeMelody m = MelodyOf(clipboard);
    ASSERT_EQ(m.Count(), 64);
    for (int i = 0; i < 64; ++i) {
        const LineRecord& l = m.lines[static_cast<std::size_t>(i)];
        if (i % 5 == 4) EXPECT_EQ(LineKindOf(l), kBarLine) << "line " << i;
        else EXPECT_EQ(NotesOf(l), std::vector<int>{60 + i % 5}) << "line " << i;
    }
    EXPECT_EQ(m.lines[9].kindDots, kBarLine | kDotted);
    EXPECT_EQ(m.lowest, 60);
    EXPECT_EQ(m.highest, 63);
    EXPECT_EQ(MelodyOf({}).Count(), 0);
    // A null pointer yields an empty melody even when its count is not zero.
    EXPECT_EQ(LoadMelody(nullptr, 5, DefaultSongSettings()).Count(), 0);
}

TEST(VocalPracticeMelody, OctaveRangeFollowsTheLowestNotesOfTheNoteLines) {
    const PracticeMelody m = MelodyOf(Melody48To72());
    EXPECT_EQ(m.lowest, 48);
    EXPECT_EQ(m.highest, 72);
    // For notes 48..72, the range runs two octaves down (48 - 24 = 24) and one octave up (72 + 12
    // = 84). These are the moves that stay inside 24..95.
    EXPECT_EQ(OctaveRangeOf(m), (OctaveRange{-2, 1}));
    const PracticeMelody rests = MelodyOf({Line(kQuarterRest), Line(kBarLine), Line(kHalfRest)});
    // With no note lines, highest and lowest keep their starting values of 0 and 127, and the
    // octave range collapses to {0, 0}.
    EXPECT_EQ(rests.highest, 0);
    EXPECT_EQ(rests.lowest, 127);
    EXPECT_EQ(OctaveRangeOf(rests), (OctaveRange{0, 0}));
    // The widest Do this melody accepts is 60. A one-note melody at 60 accepts up to 84, as the
    // last check in the next test shows.
    EXPECT_EQ(HighestAcceptedDo(m), 60);
}

TEST(VocalPracticeMelody, TranspositionByOctavesOrToTheDo) {
    const std::vector<LineRecord> lines = Melody48To72();  // Do accepted from 24 to 60
    struct Case {
        const char* what;
        int key;
        TransposeMode mode;
        int octaves;
        const char* doText;
        int shift;
    } cases[] = {
        {"octave bar", 0, TransposeMode::Octaves, -2, "62", -24},
        {"C major, Do 62", 0, TransposeMode::UserDo, 0, "62", 0},  // 62 is above 60: refused
        {"C major, Do 50", 0, TransposeMode::UserDo, 0, "50", -10},
        {"G major, Do 60", 1, TransposeMode::UserDo, 0, "60", -7},
        {"Do not a number", 0, TransposeMode::UserDo, 0, "6a", 0},
        {"Do empty", 0, TransposeMode::UserDo, 0, "", 0},
        {"Do below 24", 0, TransposeMode::UserDo, 0, "23", 0},
        {"Do 24", 0, TransposeMode::UserDo, 0, " 24 ", -36},
    };
    for (const Case& c : cases) {
        // The melody is loaded again for each case because the key comes from the settings at load
        // time.
        const PracticeMelody m = MelodyOf(lines, c.key);
        // In Octaves mode the Do text is ignored, so -2 octaves gives -24. In UserDo mode C major
        // shifts by Do - 60, and G major gives 60 - 67 = -7. A Do that is refused or cannot be
        // parsed gives 0, and surrounding spaces are accepted.
        EXPECT_EQ(GetTransposition(m, {c.mode, c.octaves, c.doText, 100}), c.shift) << c.what;
    }
    // A melody of one note accepts any Do up to 84: C major with the Do at 62 raises by 2.
    EXPECT_EQ(GetTransposition(MelodyOf({Line(kQuarterNote, {60})}), {TransposeMode::UserDo, 0, "62", 100}), 2);
}

TEST(VocalPracticeMelody, SpeedScalesTempoButNeverToZeroAndBarLinesKeepTheirs) {
    std::vector<LineRecord> lines = {Line(kQuarterNote, {60}), Line(kBarLine), Line(kQuarterRest), Line(kEighthNote, {62})};
    lines[0].tempo = 120;
    lines[1].tempo = 77;
    lines[2].tempo = 1;
    lines[3].tempo = 101;
    // Tempos are taken in at load time and rescaled by PrepareMelody.
    const PracticeMelody m = MelodyOf(lines);
    struct Case {
        int speed;
        std::vector<int> tempos;
    } cases[] = {
        {50, {60, 77, 1, 50}},
        {100, {120, 77, 1, 101}},
        {200, {240, 77, 2, 202}},
    };
    for (const Case& c : cases) {
        // PrepareMelody writes into a target that already has one slot per line.
        std::vector<LineRecord> target(4);
        // Note and rest tempos are scaled by speed/100, and fractions are dropped: 101 at 50 gives
        // 50. A tempo of 1 at 50 stays 1 instead of 0. The bar line keeps 77 at every speed.
        PrepareMelody(m, 0, c.speed, target);
        std::vector<int> tempos;
        for (const LineRecord& l : target) tempos.push_back(l.tempo);
        EXPECT_EQ(tempos, c.tempos) << "speed " << c.speed;
        EXPECT_EQ(NotesOf(target[3]), std::vector<int>{62});
    }
}

TEST(VocalPracticeMelody, NoteLinesPlayTheirLowestNoteMovedAndHeldWithinTheRange) {
    // Do 24 is accepted for notes 48..72 and moves by -36: 48 would become 12.
    const PracticeMelody m = MelodyOf(Melody48To72());
    const int shift = GetTransposition(m, {TransposeMode::UserDo, 0, "24", 100});
    ASSERT_EQ(shift, -36);
    std::vector<LineRecord> target(5);
    // With the -36 shift, 48 becomes 12 and is raised an octave to 24. The chord plays only 72,
    // which becomes 36, and 60 becomes 24.
    PrepareMelody(m, shift, 100, target);
    EXPECT_EQ(NotesOf(target[0]), std::vector<int>{24});
    EXPECT_EQ(NotesOf(target[3]), std::vector<int>{36}) << "a chord plays its lowest note";
    EXPECT_EQ(NotesOf(target[4]), std::vector<int>{24});
    for (const LineRecord& l : target)
        for (int n : NotesOf(l)) EXPECT_TRUE(n >= 24 && n <= 95) << n;
    // Notes outside 24..95 move by whole octaves: 12 rises to 24, and 103 falls to 91.
    EXPECT_EQ(FoldIntoPracticeRange(12), 24);
    EXPECT_EQ(FoldIntoPracticeRange(103), 91);
    EXPECT_EQ(FoldIntoPracticeRange(95), 95);
}

TEST(VocalPracticeJudging, NoteLinesCompareTheirLowestNotesAndRestsAlwaysPass) {
    const std::vector<LineRecord> target = {Line(kQuarterNote, {60}), Line(kQuarterRest), Line(kBarLine),
                                            Line(kQuarterNote, {64}), Line(kHalfNote, {67})};
    struct Case {
        const char* what;
        std::vector<LineRecord> result;
        bool right;
        std::vector<std::uint8_t> marks;
    } cases[] = {
        {"all sung", {Line(kQuarterNote, {60}), Line(kQuarterRest), Line(kBarLine), Line(kQuarterNote, {64}), Line(kHalfNote, {67, 72})}, true, {1, 1, 0, 1, 1}},
        {"one off", {Line(kQuarterNote, {60}), Line(kQuarterRest), Line(kBarLine), Line(kQuarterNote, {65}), Line(kHalfNote, {67})}, false, {1, 1, 0, 0, 1}},
        {"an octave off", {Line(kQuarterNote, {72}), Line(kQuarterRest), Line(kBarLine), Line(kQuarterNote, {76}), Line(kHalfNote, {79})}, false, {0, 1, 0, 0, 0}},
        {"nothing sung", {Line(kQuarterRest), Line(kQuarterRest), Line(kBarLine), Line(kQuarterRest), Line(kHalfRest)}, false, {0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The marks are pre-filled with 9 to prove that CompareTake overwrites every slot.
        std::vector<std::uint8_t> marks(5, 9);
        // Note lines pass only when their lowest notes are equal, so a sung chord 67/72 matches 67
        // but an octave off fails. Rests always pass and bar lines are always marked 0. The take
        // is right only when every note line passes.
        EXPECT_EQ(CompareTake(target, c.result, marks), c.right) << c.what;
        EXPECT_EQ(marks, c.marks) << c.what;
    }
    // A melody of rests only is right whatever was sung.
    const std::vector<LineRecord> rests = {Line(kQuarterRest), Line(kBarLine), Line(kHalfRest)};
    for (const auto& take : {Sung({0, 0, 0}), Sung({60, 62, 64}), Sung({90, 0, 30})}) {
        std::vector<std::uint8_t> marks(3);
        EXPECT_TRUE(CompareTake(rests, take, marks));
        // The bar line is still marked 0 even though the whole take counts as right.
        EXPECT_EQ(marks, (std::vector<std::uint8_t>{1, 0, 1}));
    }
}

TEST(VocalPracticeJudging, TheTakeShowsInTheWrittenKey) {
    std::vector<LineRecord> result = {Line(kQuarterNote, {62, 66}), Line(kQuarterRest), Line(kQuarterNote, {30})};
    // The shift of 2 lowers each note line's lowest note and drops the rest of the chord, so 62/66
    // becomes just 60. The rest stays empty.
    ShowInWrittenKey(result, 2);
    EXPECT_EQ(NotesOf(result[0]), std::vector<int>{60});
    EXPECT_TRUE(NotesOf(result[1]).empty());
    // This second call shifts the result that was already shifted by the first call.
    ShowInWrittenKey(result, 12);
    EXPECT_EQ(NotesOf(result[2]), std::vector<int>{24}) << "held within 24..95";
}

TEST(VocalPracticeJudging, DoTextParsesWholeNumbersOnly) {
    EXPECT_EQ(ParseDoText("60"), 60);
    EXPECT_EQ(ParseDoText(" 7 "), 7);
    EXPECT_EQ(ParseDoText("-3"), -3);
    EXPECT_EQ(ParseDoText(""), std::nullopt);
    // Spaces around the digits are trimmed, but a space inside the number makes the text
    // unparsable.
    EXPECT_EQ(ParseDoText("6 0"), std::nullopt);
    // An eleven-digit number gives no value either. A negative value such as -3 still parses, and
    // GetTransposition later refuses any Do below 24.
    EXPECT_EQ(ParseDoText("99999999999"), std::nullopt);
}
