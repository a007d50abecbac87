// Pitch: note and frequency conversions, the period histogram and how it picks a period.
#include "composer/voice/tests/voice_test_support.h"
#include "composer/voice/voice_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qor;
using voice_test::Build;
using voice_test::Cycles;
using voice_test::Engine;

TEST(QorVoicePitchConversion, NoteToFrequencyUsesTheComposersSemitone) {
    const struct { int note; std::uint32_t hz; } cases[] = {
        {69, 440}, {24, 33}, {95, 1976}, {60, 262}, {72, 523}, {33, 55}, {0, 8}, {103, 3136},
    };
    for (auto c : cases) EXPECT_EQ(NoteToFrequency(c.note), c.hz) << c.note;
}

TEST(QorVoicePitchConversion, FrequencyToNoteCountsTheUpperNoteFromTheApproximationPoint) {
    const struct { std::uint32_t hz; int point; int note; } cases[] = {
        // Threshold above 69 at point 5: trunc(1.05946309 ^ 0.5 x 440) = 452.
        {451, 5, 69}, {452, 5, 70}, {261, 5, 60}, {440, 5, 69}, {262, 5, 60},
        {441, 1, 69}, {442, 1, 70},   // point 1: a tenth of a semitone
        {462, 9, 69}, {463, 9, 70},   // point 9
        {33, 5, 25}, {1976, 5, 95}, {55, 5, 33}, {8, 5, 1}, {65535, 5, 156},
        {0, 5, 0},                    // no pitch, no conversion of -infinity
    };
    for (auto c : cases) EXPECT_EQ(FrequencyToNote(c.hz, c.point), c.note) << c.hz << " Hz, point " << c.point;

    VoiceParams p = DefaultVoiceParams();
    p.approximationPoint = 1;
    CVoiceAnalyzer a(p);
    EXPECT_EQ(a.FrequencyToNote(442), 70);
}

namespace {

// The frequency AnalyseSound finds for a recording, 0 when none.
std::uint16_t FrequencyOf(const std::vector<std::int16_t>& s, const VoiceParams& params = DefaultVoiceParams(),
                          int mode = kMelodyMode) {
    CVoiceAnalyzer a(params);
    a.SetDetectMode(mode);
    PitchResult r{};
    a.AnalyseSound(s, r);
    return r.frequency;
}

std::uint32_t PeriodOf(const std::vector<std::int16_t>& s) {
    CVoiceAnalyzer a;
    PitchResult r{};
    a.AnalyseSound(s, r);
    return r.frequency == 0 ? 0 : a.Period();
}

}  // namespace

// With the default limits 24..95 the period must lie strictly between 11 and 668 samples.
TEST(QorVoicePeriods, ThePeriodMustLieStrictlyWithinTheNoteLimits) {
    const struct { std::uint32_t period; std::uint16_t hz; } cases[] = {
        {11, 0}, {12, 1837}, {50, 441}, {84, 262}, {667, 33}, {668, 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(FrequencyOf(Cycles({1000, c.period, c.period, c.period, 80})), c.hz) << c.period;
        EXPECT_EQ(FrequencyOf(Build({{500}, {8000, c.period}, {1000}})), c.hz) << c.period;
    }
}

TEST(QorVoicePeriods, MelodyModeUsesTheParametersRhythmModeTheFullRange) {
    VoiceParams p = DefaultVoiceParams();
    p.lowestNote = 60;   // periods below 22050 / 262 = 84
    p.highestNote = 72;  // periods above 22050 / 523 = 42
    const auto a220 = Build({{500}, {8000, 100}, {1000}});
    EXPECT_EQ(FrequencyOf(a220, p, kMelodyMode), 0);
    EXPECT_EQ(FrequencyOf(a220, p, kRhythmMode), 220);
    EXPECT_EQ(FrequencyOf(Build({{500}, {8000, 50}, {1000}}), p, kMelodyMode), 441);
}

TEST(QorVoicePeriods, ASwingMustPassThePercentOfThePreviousPeak) {
    const auto s = Build({{500}, {8000, 84}, {1000}});
    VoiceParams p = DefaultVoiceParams();
    EXPECT_EQ(FrequencyOf(s, p), 262);
    p.swingPercent = 120;  // an even wave never swings 20% past its last peak
    EXPECT_EQ(FrequencyOf(s, p), 0);
}

// Every period seen once: the closest two are averaged; a period seen twice or more wins.
TEST(QorVoicePeriods, TheHistogramPicksThePeriod) {
    const struct { const char* name; std::vector<std::uint32_t> cycles; std::uint32_t period; } cases[] = {
        {"once each, closest pair averaged", {1000, 100, 160, 101, 220, 80}, 100},
        {"once each, first of equal differences", {1000, 300, 200, 100, 80}, 250},
        {"seen twice wins", {1000, 90, 150, 90, 80}, 90},
        {"only one period", {1000, 150, 80}, 150},
        {"no complete period", {1000, 80}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PeriodOf(Cycles(c.cycles)), c.period) << c.name;
}

TEST(QorVoicePeriods, AFullHistogramEndsThePass) {
    std::vector<std::uint32_t> cycles{1000};
    for (std::uint32_t d = 20; d <= 121; ++d) cycles.push_back(d);  // 102 different periods
    cycles.push_back(80);
    const auto s = Cycles(cycles);
    CVoiceAnalyzer a;
    ASSERT_TRUE(a.FindSoundSegment(s));
    a.FindPeaks(s);
    PeriodHistogram h{};
    EXPECT_EQ(a.CollectPeriods(s, a.SoundStart(), a.SoundEnd(), h), 0u);
    for (std::size_t i = 0; i < h.size(); ++i) {
        EXPECT_EQ(h[i].period, 20 + i);
        EXPECT_EQ(h[i].count, 1u);
    }
    // Every period once and all one sample apart: the first pair in descending order.
    EXPECT_EQ(PeriodOf(s), (119u + 118u) / 2);
}

TEST(QorVoicePeriods, CollectingReturnsTheLastRecordedCrossing) {
    const auto s = Cycles({1000, 100, 100, 100, 80});
    CVoiceAnalyzer a;
    ASSERT_TRUE(a.FindSoundSegment(s));
    a.FindPeaks(s);
    PeriodHistogram h{};
    EXPECT_EQ(a.CollectPeriods(s, a.SoundStart(), a.SoundEnd(), h), 1300u);
    EXPECT_EQ(h[0].period, 100u);
    EXPECT_EQ(h[0].count, 3u);
    EXPECT_EQ(h[1].count, 0u);
    // Nothing below the sound's low peak from `from` on: nothing scanned.
    PeriodHistogram empty{};
    EXPECT_EQ(a.CollectPeriods(s, 1381, a.SoundEnd(), empty), 0u);
}

TEST(QorVoicePeriods, SkippingToTheNextCycleCrossesBothNoiseLevels) {
    const std::vector<std::int16_t> s = {-100, 50, 3001, 100, -3001, 5, 3001, 0};
    CVoiceAnalyzer a;
    const struct { std::uint32_t from, to, want; } cases[] = {
        {0, 8, 4},  // negative: above +N, then below -N
        {1, 8, 6},  // not negative: below -N, then above +N
        {5, 8, 8},  // runs out
        {0, 3, 3},  // stops at `to`
        {9, 8, 8},
    };
    for (auto c : cases) EXPECT_EQ(a.SkipToNextCycle(s, c.from, c.to), c.want) << c.from;
}

TEST(QorVoicePeriods, AnalyseSoundReturnsThePositionAfterTheSound) {
    CVoiceAnalyzer a;
    PitchResult r{};
    const auto silence = Build({{3000}});
    EXPECT_EQ(a.AnalyseSound(silence, r), 3000u);
    EXPECT_EQ(r.frequency, 0);
    const auto two = Build({{100}, {4000, 84}, {1000}, {3000, 50}});
    EXPECT_EQ(a.AnalyseSound(two, r), 5101u);
    EXPECT_EQ(r.frequency, 262);
    EXPECT_EQ(r.start, 100u);
    EXPECT_EQ(r.duration, 5000u * 1000 / 22050);
    // A sound without a pitch still moves the scan past it.
    const auto low = Build({{100}, {4000, 700}, {1000}, {3000, 50}});
    EXPECT_EQ(a.AnalyseSound(low, r), 5101u);
    EXPECT_EQ(r.frequency, 0);
    EXPECT_EQ(r.duration, 0u);
}
