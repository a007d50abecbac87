/*
 * Tests the voice recognition dialog's pure helpers and its session. The helpers map a scroll code
 * to a bar's new position, read and write one bar's field in a VoiceParams with clamping, and
 * check that the note range is valid. VoiceRecogSession keeps the edited parameters and passes
 * each change to a callback. It also marks the dialog as changed so that Cancel asks a question,
 * and it tracks whether it is idle, recording or playing.
 */
#include "composer/voice/voice_recog_logic.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor::voice_recog {
namespace {

// Holds the bar id, the scroll code, the current position, the thumb position (read only by the
// thumb codes) and the expected result.
struct ScrollCase {
    int bar;
    int code;
    int position;
    int thumb;
    int expected;
};

// The steps seen here: noise moves 100 per line and 1000 per page. The melody fall and swing bars
// move 10 per page, and the rhythm fall bar moves 1 per line. Every result is clamped to the bar's
// range, so 7950 plus 100 gives 8000. kThumbTrack and kEndScroll keep the position, and an unknown
// bar such as 999 returns it unchanged.
constexpr ScrollCase kScrollCases[] = {
    {kNoiseBar, kLineRight, 7950, 0, 8000},
    {kNoiseBar, kLineLeft, 350, 0, 300},
    {kNoiseBar, kLineRight, 3000, 0, 3100},
    {kNoiseBar, kPageRight, 7500, 0, 8000},
    {kNoiseBar, kPageRight, 3000, 0, 4000},
    {kNoiseBar, kPageLeft, 1000, 0, 300},
    {kNoiseBar, kThumbPosition, 3000, 4321, 4321},
    {kNoiseBar, kThumbTrack, 3000, 4321, 3000},
    {kNoiseBar, kEndScroll, 3000, 0, 3000},
    {kApproximationBar, kLineLeft, 1, 0, 1},
    {kApproximationBar, kLineLeft, 5, 0, 4},
    {kApproximationBar, kLineRight, 9, 0, 9},
    {kApproximationBar, kPageRight, 5, 0, 9},
    {kMelodyRiseBar, kPageLeft, 12, 0, 5},
    {kMelodyFallBar, kPageLeft, 40, 0, 30},
    {kRhythmRiseBar, kPageRight, 75, 0, 80},
    {kRhythmFallBar, kLineRight, 10, 0, 11},
    {kSwingBar, kPageRight, 63, 0, 73},
    {kSwingBar, kLineLeft, 10, 0, 10},
    {kSwingBar, kThumbPosition, 63, 100, 100},
    {999, kLineRight, 5, 0, 5},
};

TEST(VoiceRecogLogic, ScrollCodesMoveEachBarByItsSteps) {
    for (const ScrollCase& c : kScrollCases) {
        EXPECT_EQ(ScrolledPosition(c.bar, c.code, c.position, c.thumb), c.expected)
            << "bar " << c.bar << " code " << c.code << " at " << c.position;
    }
}

TEST(VoiceRecogLogic, EachBarEditsItsOwnValueWithinRange) {
    const VoiceParams defaults = DefaultVoiceParams();
    constexpr int kBars[] = {kApproximationBar, kNoiseBar,      kMelodyRiseBar, kMelodyFallBar,
                             kRhythmRiseBar,    kRhythmFallBar, kSwingBar};
    for (int bar : kBars) {
        const auto range = BarRange(bar);
        ASSERT_TRUE(range.has_value()) << bar;
        // Setting the low bound must differ from the defaults, so no bar's default sits at its low
        // end.
        const VoiceParams edited = WithBarValue(defaults, bar, range->low);
        EXPECT_EQ(BarValue(edited, bar), range->low) << bar;
        EXPECT_NE(edited, defaults) << bar;
        // Every other bar still shows its default.
        for (int other : kBars) {
            if (other != bar) {
                EXPECT_EQ(BarValue(edited, other), BarValue(defaults, other));
            }
        }
        // One past the high bound is clamped back to the high bound.
        EXPECT_EQ(BarValue(WithBarValue(defaults, bar, range->high + 1), bar), range->high) << bar;
    }
    // An unknown bar id leaves the parameters untouched.
    EXPECT_EQ(WithBarValue(defaults, 999, 1), defaults);
    EXPECT_EQ(BarValue(defaults, kNoiseBar), 3000);
}

TEST(VoiceRecogLogic, OkNeedsTheHighestNoteNotBelowTheLowest) {
    VoiceParams params = DefaultVoiceParams();
    params.lowestNote = 60;
    params.highestNote = 59;
    EXPECT_FALSE(IsRangeAcceptable(params));
    // Equal notes are accepted.
    params.highestNote = 60;
    EXPECT_TRUE(IsRangeAcceptable(params));
}

}  // namespace
}  // namespace qor::voice_recog

namespace qor::voice_recog {
namespace {

struct VoiceRecogSessionTest : ::testing::Test {
    std::vector<VoiceParams> applied;
    // Records every parameter set the session pushes to the analysis, in order.
    VoiceRecogSession session{DefaultVoiceParams(), [this](const VoiceParams& p) { applied.push_back(p); }};
};

TEST_F(VoiceRecogSessionTest, EveryEditReachesTheAnalysisAndMarksTheDialogChanged) {
    EXPECT_FALSE(session.CancelNeedsQuestion());
    EXPECT_EQ(session.Scroll(kNoiseBar, kLineRight, 7950, 0), 8000);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied.back().noiseLevel, 8000);
    EXPECT_TRUE(session.CancelNeedsQuestion());

    // Index 1 takes the high note from the second packed value, and index 0 takes the low note
    // from the first. An inverted range such as 60/59 is still stored and applied. Only
    // IsRangeAcceptable flags it.
    EXPECT_EQ(session.KeyRangeChanged(1, PackKeyRange(24, 59)), 59);
    EXPECT_EQ(session.KeyRangeChanged(0, PackKeyRange(60, 59)), 60);
    EXPECT_FALSE(IsRangeAcceptable(session.Params()));
    EXPECT_EQ(applied.back().lowestNote, 60);
    EXPECT_EQ(applied.back().highestNote, 59);
    EXPECT_EQ(session.KeyRangeChanged(1, PackKeyRange(60, 60)), 60);
    EXPECT_TRUE(IsRangeAcceptable(session.Params()));
    // A damaged report is held to the keyboard's notes.
    EXPECT_EQ(session.KeyRangeChanged(1, 0xFFFF0000u), 95);

    session.SetDefaults();
    EXPECT_EQ(session.Params(), DefaultVoiceParams());
    EXPECT_EQ(applied.back(), DefaultVoiceParams());
    EXPECT_TRUE(session.CancelNeedsQuestion()) << "defaults count as a change";
}

TEST_F(VoiceRecogSessionTest, OnlyTheIdleStateMayEnd) {
    EXPECT_TRUE(session.IsIdle());
    // Recording and Playing both count as busy.
    for (RecogState busy : {RecogState::Recording, RecogState::Playing}) {
        session.SetState(busy);
        EXPECT_FALSE(session.IsIdle());
    }
    session.SetState(RecogState::Idle);
    EXPECT_TRUE(session.IsIdle());
}

}  // namespace
}  // namespace qor::voice_recog
