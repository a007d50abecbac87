// The seven-segment geometry, the digit boxes' memories and readouts, and the lamp bar.

#include "lcdcd/readouts.h"
#include "lcdcd/segments.h"
#include "lcd_test_support.h"

namespace {

using namespace lcdtest;
using namespace qxcd;

// Each row gives a box size and the four measures calcSegments must derive from it.
TEST(Segments, SizesOfTheThreeBoxes) {
    const struct {
        DigitSize size;
        int width, height;
        SegmentSizes want;
    } cases[] = {
        {DigitSize::Large, 26, 37, {25, 36, 15, 8}},
        {DigitSize::Medium, 15, 24, {14, 22, 9, 5}},
        {DigitSize::Small, 11, 17, {10, 16, 5, 2}},
    };
    for (const auto& c : cases) {
        const SegmentSizes s = calcSegments(c.size, c.width, c.height);
        EXPECT_EQ(s.W, c.want.W);
        EXPECT_EQ(s.H, c.want.H);
        EXPECT_EQ(s.w, c.want.w);
        EXPECT_EQ(s.h, c.want.h);
    }
}

TEST(Segments, LargeRunsFollowTheBox) {
    const SegmentSizes s = calcSegments(DigitSize::Large, 26, 37);
    // The first and last runs of segment A show the stroke tapering: each run lies one row lower
    // and is one pixel shorter at both ends, from x 1 to 23 on row 0 to x 5 to 19 on row 4.
    const auto a = segmentRuns(DigitSize::Large, s, SegA);
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[0], (SegmentRun{1, 0, 23, 0}));
    EXPECT_EQ(a[4], (SegmentRun{5, 4, 19, 4}));
    // Segment D mirrors A from the bottom edge: its first run is on row 36, the H of the large
    // box, and its fifth is on row 32.
    const auto d = segmentRuns(DigitSize::Large, s, SegD);
    EXPECT_EQ(d[0].y0, 36);
    EXPECT_EQ(d[4].y0, 32);
    const auto g = segmentRuns(DigitSize::Large, s, SegG);
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(g[2], (SegmentRun{2, 18, 22, 18}));
    // Every run stays inside the box, in every size.
    for (const auto& [size, w, h] : {std::tuple{DigitSize::Large, 26, 37}, {DigitSize::Medium, 15, 24}, {DigitSize::Small, 11, 17}}) {
        const SegmentSizes z = calcSegments(size, w, h);
        // Each of the seven segments is one bit, so 1 << bit for bit 0 to 6 covers them all.
        for (int bit = 0; bit < 7; ++bit)
            for (const SegmentRun& r : segmentRuns(size, z, static_cast<Segment>(1 << bit))) {
                EXPECT_GE(r.x0, 0);
                EXPECT_LT(r.x1, w);
                EXPECT_GE(r.y0, 0);
                EXPECT_LT(r.y1, h);
                EXPECT_LE(r.x0, r.x1);
                EXPECT_LE(r.y0, r.y1);
            }
    }
}

TEST(Segments, GlyphPlans) {
    EXPECT_EQ(glyphPlan(1, DigitSize::Large, false)->lit, SegB | SegC);
    EXPECT_TRUE(glyphPlan(1, DigitSize::Large, false)->clear);
    EXPECT_FALSE(glyphPlan(8, DigitSize::Small, false)->clear) << "8 and 100 cover the box anyway";
    EXPECT_FALSE(glyphPlan(100, DigitSize::Small, false)->clear);
    EXPECT_TRUE(glyphPlan(1, DigitSize::Large, true)->drawUnlit);
    EXPECT_FALSE(glyphPlan(1, DigitSize::Large, true)->clear);
    EXPECT_EQ(glyphPlan(kGlyphDark, DigitSize::Medium, false)->lit, 0);
    EXPECT_EQ(glyphPlan(103, DigitSize::Large, false)->lit, SegA | SegD | SegE | SegF);
    // Codes 101 to 106 have a plan only in the large size.
    for (int code = 101; code <= 106; ++code) {
        EXPECT_FALSE(glyphPlan(code, DigitSize::Medium, false)) << code;
        EXPECT_FALSE(glyphPlan(code, DigitSize::Small, true)) << code;
    }
    for (int code : {10, 99, 107, 111, -1, 999}) EXPECT_FALSE(glyphPlan(code, DigitSize::Large, false)) << code;
}

struct ReadoutTest : ::testing::Test {
    RecordingView view;
    Readouts readouts{view};
    CdPlayerState st;
    void SetUp() override {
        // A five-track disc in identity order; only tracks 3 and 5 get lengths, and the disc gets
        // a total length.
        st.List_Count[0] = 5;
        for (int i = 0; i <= kMaxTracks; ++i) st.List_Track[static_cast<std::size_t>(i)][0] = static_cast<std::int16_t>(i);
        st.Track_Len[3] = "04:10:12";
        st.Track_Len[5] = "00:00:40";
        st.Disc_Len = "45:12:30";
    }
};

TEST_F(ReadoutTest, PositionDrawsOnlyWhatChanged) {
    // Track 3 at 01:25 fills the track and time boxes, and the two s boxes checked take 4 and 1
    // from track 3's length 04:10; the frame field 10 shows nowhere.
    readouts.printPosition(st, "03:01:25:10");
    EXPECT_EQ(view.digits[S_I_10], 0);
    EXPECT_EQ(view.digits[S_I_01], 3);
    EXPECT_EQ(view.digits[S_T_M_01], 1);
    EXPECT_EQ(view.digits[S_T_S_10], 2);
    EXPECT_EQ(view.digits[S_T_S_01], 5);
    EXPECT_EQ(view.digits[S_T_M_s_01], 4);
    EXPECT_EQ(view.digits[S_T_S_s_10], 1);
    view.draws.clear();
    // Only the seconds digit changes from 5 to 6; the frames changing from 10 to 00 draw nothing.
    readouts.printPosition(st, "03:01:26:00");
    EXPECT_EQ(view.draws, (std::vector<std::pair<int, int>>{{S_T_S_01, 6}})) << "a second 03 draws nothing";
    // forget() drops the remembered digits, so the same position redraws all ten boxes.
    readouts.forget();
    view.draws.clear();
    readouts.printPosition(st, "03:01:26:00");
    EXPECT_EQ(view.draws.size(), 10u);
}

TEST_F(ReadoutTest, AnswersNamingNoTrackOfTheDiscChangeNothing) {
    readouts.printPosition(st, "03:01:25:10");
    view.draws.clear();
    // Track 0, track 6 of a five-track disc, 99, a non-number and an empty answer are all ignored.
    for (const char* p : {"00:00:01:00", "06:00:01:00", "99:00:00:00", "xx:00:01:00", ""}) readouts.printPosition(st, p);
    EXPECT_TRUE(view.draws.empty());
}

TEST_F(ReadoutTest, TimeTotalClockAndStartLook) {
    st.Cur_Pos = 3;
    readouts.printTime(st);
    EXPECT_EQ(view.digits[S_I_01], 3);
    EXPECT_EQ(view.digits[S_T_S_01], 0);
    // The total shows the track count 05 and the disc length 45:12 in the t boxes.
    readouts.printTotal(st);
    EXPECT_EQ(view.digits[S_I_t_10], 0);
    EXPECT_EQ(view.digits[S_I_t_01], 5);
    EXPECT_EQ(view.digits[S_T_M_t_10], 4);
    EXPECT_EQ(view.digits[S_T_S_t_01], 2);
    view.draws.clear();
    // The clock's two values land in the minute and second boxes, and the track tens box goes
    // dark.
    readouts.printClock(9, 5);
    EXPECT_EQ(view.draws.size(), 6u) << "the clock draws every time";
    EXPECT_EQ(view.digits[S_I_10], kGlyphDark);
    EXPECT_EQ(view.digits[S_T_M_01], 9);
    EXPECT_EQ(view.digits[S_T_S_01], 5);
    // At start the first six boxes hold codes 101 to 106, which draw only in the large size, and
    // the rest hold dashes.
    readouts.initDigits();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(view.digits[static_cast<std::size_t>(i)], 101 + i);
    for (int box = S_T_M_s_10; box < kDigitBoxes; ++box) EXPECT_EQ(view.digits[static_cast<std::size_t>(box)], kGlyphDash);
}

TEST_F(ReadoutTest, LampIndexFromThePosition) {
    st.Track_Len[2] = "02:00:00";
    st.Track_Len[4] = "00:00:00";
    const struct {
        const char* position;
        std::optional<int> lamp;
    } cases[] = {
        {"02:01:59:00", 64}, {"02:02:00:00", 65}, {"02:00:00:00", 0}, {"02:01:00:00", 32},
        {"04:00:01:00", std::nullopt},  // a track of length 0
        {"00:00:01:00", std::nullopt},  // track 0
        {"06:00:01:00", std::nullopt},  // past the disc
    };
    // Track 2 lasts two minutes: at 1:00 the lamp is 32, at 1:59 it is 64, and at the full length
    // it is 65, beyond 64, which the bar clamps. A zero-length track, track 0 and a track past the
    // disc give no lamp.
    for (const auto& c : cases) EXPECT_EQ(timeIndi(st, c.position), c.lamp) << c.position;
}

TEST_F(ReadoutTest, LampBarSweepsAndKeepsLampZeroLit) {
    LampBar bar(view);
    bar.printIndi(st, 0);
    EXPECT_TRUE(view.lamps[0]);
    // 65 is clamped to lamp 64, and every lamp up to it lights.
    bar.printIndi(st, 65);
    EXPECT_EQ(st.Lamp_Pos, 64) << "clamped";
    for (int k = 0; k < kLamps; ++k) EXPECT_TRUE(view.lamps[static_cast<std::size_t>(k)]) << k;
    // Going back to 10 turns off every lamp above 10.
    bar.printIndi(st, 10);
    for (int k = 0; k < kLamps; ++k) EXPECT_EQ(view.lamps[static_cast<std::size_t>(k)], k <= 10) << k;
    // The sweep back to 0 darkens every lamp but lamp 0.
    bar.sweep(st, false);
    EXPECT_EQ(st.Lamp_Pos, 0);
    EXPECT_TRUE(view.lamps[0]) << "lamp 0 stays lit";
    for (int k = 1; k < kLamps; ++k) EXPECT_FALSE(view.lamps[static_cast<std::size_t>(k)]) << k;
}

}  // namespace
