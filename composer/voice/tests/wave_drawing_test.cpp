// The wave picture: frame, scaled columns and boundary lines, recorded through a painter.
#include "composer/voice/tests/voice_test_support.h"
#include "composer/voice/voice_analyzer.h"

#include <gtest/gtest.h>

using namespace qor;
using voice_test::Build;
using voice_test::Engine;
using voice_test::PaintCall;
using voice_test::RecordingPainter;

namespace {

constexpr WaveRect kRect{10, 20, 20, 120};  // 10 wide, 100 high, centre line at y 70

std::vector<PaintCall> Frame(WaveRect r) {
    return {
        {true, r.left, r.top, r.right, r.bottom, kWaveBlack},
        {false, r.left - 1, r.bottom + 1, r.right + 1, r.bottom + 1, kWaveWhite},
        {false, r.right + 1, r.top - 1, r.right + 1, r.bottom + 1, kWaveWhite},
        {false, r.left - 1, r.top - 1, r.left - 1, r.bottom + 1, kWaveGrey},
        {false, r.left - 1, r.top - 1, r.right + 1, r.top - 1, kWaveGrey},
        {false, r.left, r.top + (r.bottom - r.top) / 2, r.right + 1, r.top + (r.bottom - r.top) / 2, kWaveGrey},
    };
}

}  // namespace

TEST(QorVoiceWaveDrawing, AnEmptyRecordingDrawsTheFrameOnly) {
    CVoiceAnalyzer unallocated;
    RecordingPainter p1;
    unallocated.DrawWave(p1, kRect);
    EXPECT_EQ(p1.calls, Frame(kRect));

    auto empty = Engine({});
    RecordingPainter p2;
    empty.DrawWave(p2, kRect);
    EXPECT_EQ(p2.calls, Frame(kRect));
    EXPECT_EQ(empty.GetSamplesPerPixel(), 0u);
}

// Samples per pixel were left unset (or stale) after an empty recording or a zero-width area,
// and the boundaries were divided by them.
TEST(QorVoiceWaveDrawing, NoWaveNoScaleAndNoBoundaries) {
    auto a = Engine(Build({{1000}, {6615, 50}, {4410}, {6615, 84}, {2205}}));
    a.DetectNotes();
    RecordingPainter drawn;
    a.DrawWave(drawn, kRect);
    EXPECT_NE(a.GetSamplesPerPixel(), 0u);

    RecordingPainter narrow;
    a.DrawWave(narrow, WaveRect{10, 20, 10, 120});
    EXPECT_EQ(a.GetSamplesPerPixel(), 0u);
    EXPECT_TRUE(narrow.LinesOf(kWaveGreen).empty());
    RecordingPainter boundaries;
    a.DrawBoundaries(boundaries, kRect);
    EXPECT_TRUE(boundaries.calls.empty());

    a.SetRecording({});
    a.DrawWave(drawn, kRect);
    EXPECT_EQ(a.GetSamplesPerPixel(), 0u);
    a.DrawBoundaries(boundaries, kRect);
    EXPECT_TRUE(boundaries.calls.empty());
}

TEST(QorVoiceWaveDrawing, SamplesPerPixelAndColumns) {
    const struct { std::uint32_t samples; int width; std::uint32_t perPixel; std::size_t columns; } cases[] = {
        {100, 10, 10, 10},  // a multiple of the width: every sample drawn
        {105, 10, 11, 9},   // otherwise one more per pixel, and the last part left out
        {5, 10, 1, 4},
        {1, 10, 1, 0},
    };
    for (auto c : cases) {
        auto a = Engine(std::vector<std::int16_t>(c.samples, 0));
        RecordingPainter p;
        a.DrawWave(p, WaveRect{0, 0, c.width, 100});
        EXPECT_EQ(a.GetSamplesPerPixel(), c.perPixel) << c.samples;
        EXPECT_EQ(p.LinesOf(kWaveGreen).size(), c.columns) << c.samples;
    }
}

TEST(QorVoiceWaveDrawing, ColumnsReachFromTheLargestToTheSmallestSample) {
    std::vector<std::int16_t> s(30, 0);
    s[0] = 32767;
    s[1] = -32768;   // column 0: full swing
    s[10] = 16384;   // column 1: half up, nothing down; column 2 silent
    auto a = Engine(s);
    RecordingPainter p;
    a.DrawWave(p, kRect);
    ASSERT_EQ(a.GetSamplesPerPixel(), 3u);
    const auto green = p.LinesOf(kWaveGreen);
    ASSERT_EQ(green.size(), 10u);
    // y1 = h x largest / 2 / 32767 - 1, y2 = h x smallest / 2 / 32767; drawn from centre - y1 to centre - y2.
    EXPECT_EQ(green[0], (PaintCall{false, 10, 21, 10, 120, kWaveGreen}));
    EXPECT_EQ(green[3], (PaintCall{false, 13, 46, 13, 70, kWaveGreen}));
    EXPECT_EQ(green[4], (PaintCall{false, 14, 71, 14, 70, kWaveGreen}));
    EXPECT_EQ(std::vector<PaintCall>(p.calls.begin(), p.calls.begin() + 6), Frame(kRect));
}

TEST(QorVoiceWaveDrawing, BoundariesAreRedLinesAtTheirColumn) {
    auto a = Engine(Build({{1000}, {6615, 50}, {4410}, {6615, 84}, {2205}}));
    a.DetectNotes();  // boundaries 12026 and 20845
    RecordingPainter wave;
    const WaveRect r{5, 10, 105, 60};
    a.DrawWave(wave, r);
    ASSERT_EQ(a.GetSamplesPerPixel(), 209u);
    RecordingPainter p;
    a.DrawBoundaries(p, r);
    EXPECT_EQ(p.calls, (std::vector<PaintCall>{{false, 5 + 12026 / 209, 10, 5 + 12026 / 209, 60, kWaveRed},
                                               {false, 5 + 20845 / 209, 10, 5 + 20845 / 209, 60, kWaveRed}}));
}
