#include "synth/engine_tables.h"

#include <gtest/gtest.h>

#include <cmath>

using synth::EngineTables;

TEST(SynthEngineTables, VolumeTableGoldenValues) {
    const auto& v = EngineTables::get().volume;
    for (int k = 0; k < 127; ++k) EXPECT_EQ(v[static_cast<std::size_t>(k)], 0) << k;
    EXPECT_EQ(v[127], 1);
    EXPECT_EQ(v[240], 133);
    EXPECT_EQ(v[255], 255);
    for (int k = 127; k < 255; ++k) EXPECT_LE(v[static_cast<std::size_t>(k)], v[static_cast<std::size_t>(k) + 1]);
    // About 0.9576 per step near the top, where rounding matters little.
    EXPECT_NEAR(static_cast<double>(v[250]) / v[251], 0.9576, 0.005);
}

TEST(SynthEngineTables, PitchTableGoldenValues) {
    const auto& t = EngineTables::get();
    EXPECT_EQ(t.pitch[156], 0x800000u);
    EXPECT_EQ(t.pitch[72], 0x10000u);  // one sample per frame
    EXPECT_EQ(t.pitch[84], 0x20000u);
    for (int k = 0; k < 12; ++k) {
        const auto exact = static_cast<std::uint32_t>(std::floor(std::pow(2.0L, 23.0L + k / 12.0L)));
        EXPECT_EQ(t.pitch[156 + static_cast<std::size_t>(k)], exact) << k;
    }
    EXPECT_EQ(t.pitch[73], 8887420u >> 7);
    EXPECT_EQ(t.pitch[0], 0x800000u >> 13);
    EXPECT_EQ(t.pitch43[72], 0x10000u * 4 / 3);
    EXPECT_EQ(t.pitch34[12 + 60], 0x10000u * 3 / 4);  // three quarters of pitch[72]
}

TEST(SynthEngineTables, RateRowsPlayNote36AtTheRecordingsPitchOnTheSameRung) {
    const auto& t = EngineTables::get();
    for (int r = 0; r < synth::kRateIndices; ++r) EXPECT_EQ(t.step(r, r, 36), 0x10000u) << "rung " << r;
}

TEST(SynthEngineTables, RateRowsFollowTheLadder) {
    const auto& t = EngineTables::get();
    struct Case {
        int rateCode, rateIndex, note;
        std::uint32_t step;
    };
    const Case cases[] = {
        {0, 0, 36, t.pitch[72]},
        {0, 1, 36, t.pitch43[72]},   // 44100 Hz voice at 33075 Hz: 4/3 as fast
        {1, 0, 36, t.pitch34[12 + 60]},  // 33075 Hz voice at 44100 Hz: 3/4
        {0, 2, 36, t.pitch[84]},     // an octave up at half the output rate
        {2, 0, 36, t.pitch[60]},     // a 22050 Hz voice at 44100 Hz: an octave down
        {7, 0, 95, t.pitch34[12 + 24 - 36 + 95]},
        {6, 4, 0, t.pitch[36 + 24 - 36]},
        {1, 3, 95, t.pitch[36 + 12 + 95]},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.step(c.rateCode, c.rateIndex, c.note), c.step) << c.rateCode << "," << c.rateIndex << "," << c.note;
}

// The lowest rate code's first octave at 44100 Hz once read twelve entries before the start of
// the three-quarter table; the table now extends down to cover it.
TEST(SynthEngineTables, LowestRateCodeFirstOctaveHasItsOwnSteps) {
    const auto& t = EngineTables::get();
    for (int note = 0; note < 12; ++note) {
        const std::uint32_t expected = t.pitch[static_cast<std::size_t>(note)] * 3 / 4;
        EXPECT_EQ(t.step(7, 0, note), expected) << note;
    }
    EXPECT_EQ(t.step(7, 0, 12), t.pitch[12] * 3 / 4);
    EXPECT_GT(t.step(7, 0, 1), t.step(7, 0, 0));
    EXPECT_GT(t.step(7, 0, 12), t.step(7, 0, 11));
}

TEST(SynthEngineTables, EveryPlayableRowStaysInsideTheTables) {
    const auto& t = EngineTables::get();
    for (int v = 0; v < 8; ++v)
        for (int r = 0; r < synth::kRateIndices; ++r) {
            std::uint32_t previous = 0;
            for (int n = 0; n < 96; ++n) {
                const std::uint32_t s = t.step(v, r, n);
                EXPECT_GT(s, previous) << v << "," << r << "," << n;
                previous = s;
            }
        }
}
