// The trainers' questions drawn from seeded random sources, the ear trainer's names and its
// judgement by pitch class, and the line a question plays.
#include "composer/voice/trainer_questions.h"

#include "composer/document/midi_helpers.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

using namespace qor;

namespace {

// The engine sits behind a shared_ptr, so every copy of the returned TrainerRandom draws from one
// sequence, and a fixed seed repeats the same questions on every run.
TrainerRandom Seeded(unsigned seed) {
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return static_cast<unsigned>((*engine)()); };
}

// The set keeps only distinct notes, so with 500 draws from a range of at most four notes it is
// expected to hold the whole range.
std::set<int> AskedRangeNotes(SingerRange range, unsigned seed, int questions = 500) {
    std::set<int> asked;
    const TrainerRandom random = Seeded(seed);
    for (int i = 0; i < questions; ++i) asked.insert(AskRangeNote(range, random));
    return asked;
}

TEST(QorTrainerQuestions, RangeQuestionsStayInTheRangeAndReachBothEnds) {
    struct Case {
        SingerRange range;
        std::set<int> expected;
    };
    const Case cases[] = {
        {{60, 60}, {60}},
        {{59, 62}, {59, 60, 61, 62}},
        {{24, 26}, {24, 25, 26}},
    };
    // Each case runs under three seeds, so a pass does not depend on one lucky sequence.
    for (const Case& c : cases)
        for (unsigned seed : {1u, 7u, 2026u})
            EXPECT_EQ(AskedRangeNotes(c.range, seed), c.expected) << c.range.low << ".." << c.range.high;
}

TEST(QorTrainerQuestions, ARangeUpsideDownIsSwappedAtTheNextQuestion) {
    SingerRange range{72, 59};
    bool swapped = false;
    // The range is passed by reference and put in order in place, and the third argument reports
    // whether that happened.
    const int note = AskRangeNote(range, [] { return 5u; }, &swapped);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(range.low, 59);
    EXPECT_EQ(range.high, 72);
    EXPECT_EQ(note, 64);  // 59 + 5 mod 14
    // The range is now in order, so the flag comes back false, which shows it is written on every
    // call and not only when a swap happens.
    AskRangeNote(range, [] { return 0u; }, &swapped);
    EXPECT_FALSE(swapped);
}

TEST(QorTrainerQuestions, EarQuestionsComeFromTheTickedOctavesOnly) {
    struct Case {
        EarOctaves octaves;
        bool blackKeys;
        std::set<int> expected;
    };
    // middleAll holds all twelve notes from 60 to 71, and threeWhite holds the seven white keys of
    // each octave starting at 48, 60 and 72.
    std::set<int> middleAll, threeWhite;
    for (int n = 60; n < 72; ++n) middleAll.insert(n);
    for (int base : {48, 60, 72})
        for (int p : {0, 2, 4, 5, 7, 9, 11}) threeWhite.insert(base + p);
    // The expected sets put the lower box at 48..59, the middle at 60..71 and the upper at 72..83.
    const Case cases[] = {
        {{.upper = false, .middle = false, .lower = true}, false, {48, 50, 52, 53, 55, 57, 59}},
        {{.upper = true, .middle = false, .lower = false}, false, {72, 74, 76, 77, 79, 81, 83}},
        {{.upper = false, .middle = true, .lower = false}, true, middleAll},
        {{.upper = true, .middle = true, .lower = true}, false, threeWhite},
    };
    for (const Case& c : cases) {
        for (unsigned seed : {3u, 11u}) {
            std::set<int> asked;
            const TrainerRandom random = Seeded(seed);
            for (int i = 0; i < 2000; ++i) {
                const auto note = AskEarNote(c.octaves, c.blackKeys, random);
                ASSERT_TRUE(note);
                asked.insert(*note);
            }
            EXPECT_EQ(asked, c.expected);
        }
    }
    // With no box ticked there is nothing to ask, so the optional comes back empty.
    EXPECT_FALSE(AskEarNote({.upper = false, .middle = false, .lower = false}, true, Seeded(1)));
}

TEST(QorTrainerQuestions, PitchClassIsDrawnBeforeTheOctave) {
    // Scripted: 3 picks the white key F; 1 picks the second ticked box, "1ｵｸﾀｰﾌﾞ下".
    std::vector<unsigned> script{3, 1};
    std::size_t next = 0;
    // The draws are used in order, pitch class first: 3 picks F (5), and the chosen box's octave
    // starts at 48, giving 48 + 5 = 53.
    const auto note = AskEarNote({.upper = false, .middle = true, .lower = true}, false, [&] { return script[next++]; });
    EXPECT_EQ(note, 53);
}

TEST(QorTrainerQuestions, HintIsTheCAtTheBottomOfTheOctave) {
    // The hint rounds down to a multiple of 12: 67 gives 60, and 59, just below that C, drops to
    // 48.
    EXPECT_EQ(HintNote(67), 60);
    EXPECT_EQ(HintNote(60), 60);
    EXPECT_EQ(HintNote(59), 48);
    EXPECT_EQ(HintNote(83), 72);
}

TEST(QorTrainerQuestions, NamesAndJudgementByPitchClass) {
    const struct {
        int n;
        const char* name;
    } names[] = {{0, "C"}, {1, "C#"}, {2, "D"}, {3, "D#"}, {4, "E"}, {5, "F"}, {6, "F#"}, {7, "G"},
                 {8, "G#"}, {9, "A"}, {10, "A#"}, {11, "B"}, {12, "C"}, {61, "C#"}, {83, "B"}};
    // Names depend only on n mod 12, so 12, 61 and 83 repeat C, C# and B.
    for (const auto& c : names) EXPECT_EQ(NoteName(c.n), c.name) << c.n;

    // Answers are compared by pitch class, so B + 1 = 12 wraps round to C and matches 60.
    EXPECT_TRUE(IsAnswerRight(LetterPitchClass('B') + 1, 60));  // "B#" for a C
    EXPECT_TRUE(IsAnswerRight(LetterPitchClass('E') + 1, 65));  // "E#" for an F
    EXPECT_TRUE(IsAnswerRight(LetterPitchClass('C'), 72));      // an octave higher still counts
    EXPECT_FALSE(IsAnswerRight(LetterPitchClass('D'), 60));
    EXPECT_FALSE(IsAnswerRight(LetterPitchClass('C') + 1, 60));
}

TEST(QorTrainerQuestions, TheQuestionLinePlaysAHalfNoteWithFullGate) {
    const LineRecord line = TrainerNoteLine(67);
    EXPECT_EQ(line.tempo, 120);
    EXPECT_EQ(line.kindDots, kHalfNote);
    EXPECT_EQ(line.tupletTie, 0);
    // Searching from 0 finds 67 and searching from 68 finds nothing (-1), so 67 is the lowest note
    // in the set and none lies above it.
    EXPECT_EQ(NoteSetNext(line.notes, 0), 67);
    EXPECT_EQ(NoteSetNext(line.notes, 68), -1);
    EXPECT_EQ(line.program, 0);
    EXPECT_EQ(line.velocity, 64);
    EXPECT_EQ(line.pan, 64);
    EXPECT_EQ(line.reverb, 40);
    EXPECT_EQ(line.chorus, 0);
    EXPECT_EQ(line.gateTime, 100);
    EXPECT_EQ(line.volume, 127);
    EXPECT_EQ(line.pitchBend, 0);
    EXPECT_EQ(line.volumeCurve[0], 0);
    // The blank line has no note kind at all, unlike the half note of a question line.
    EXPECT_EQ(TrainerBlankLine().kindDots, 0);
}

}  // namespace
