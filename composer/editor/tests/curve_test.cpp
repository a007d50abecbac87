// Curves over a selection: the builders' coefficients and the evaluation of every line's block,
// checked against an independent Python reference of the formulas; the block codec's gaps, the
// resolution item and bar lines; the handle geometry; and the preview's pictures.
#include "composer/document/curve_block.h"
#include "composer/document/midi_helpers.h"
#include "composer/editor/curve_builders.h"
#include "composer/editor/curve_preview_drawing.h"
#include "composer/editor/effect_kind.h"
#include "composer/editor/tests/score_test_lines.h"
#include "platform/testing/run_tool.h"
#include "platform/ui/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace qor {
namespace {

using namespace score::test_lines;
namespace ui = platform::ui;

// The curve area of the page: 200 pixels wide.
constexpr CurveArea kArea{20, 60, 220, 160};

// The formulas as written down for the curve blocks, in Python: builder, then evaluation.
constexpr const char* kReference = R"(
import math, sys
def trunc(x): return math.trunc(x)
def i16(v): return ((int(v) + 32768) % 65536) - 32768
for case in sys.stdin.read().split('\n'):
    if not case.strip(): continue
    typ, left, right, X, P, L, R, total, pos, t, lo, hi = [float(f) for f in case.split()]
    typ = int(typ); left = int(left); right = int(right); lo = int(lo); hi = int(hi)
    T = pos + t
    if typ == 1:
        rate = (right - left) / total; term = rate * T; base = left
    elif typ == 2:
        rate = (right - left) / (total * total); term = rate * T * T; base = left
    elif typ == 3:
        e = 8 * (X - R) / (R - L) - 2; p = 10 ** e
        rate = -math.log(p) / total; base = left; span = i16(right - left)
        term = (1 - math.exp(-rate * T)) * span
    else:
        half = trunc((right - left) / 2); centre = right - half
        rate = 3.1415926535 / ((X - L) * total / (R - L))
        phase = rate * (P - L) * total / (R - L)
        term = math.sin(rate * T - phase) * half; base = centre
    print(max(lo, min(hi, trunc(term) + base)))
)";

// `shape` holds type, left and right values, the bottom and top handle x and a resolution item
// index. `position` is the line's start within the curve in ms, and `t` is the time inside that
// line.
struct EvalCase {
    const char* what;
    int kind;
    CurveShape shape;
    std::uint64_t total;
    std::uint32_t position, t;
    int expected;  // the Part's own figure where it gives one, else -99999
};

TEST(CurveEvaluation, MatchesThePythonReference) {
    const int none = -99999;
    const EvalCase cases[] = {
        {"line 0..127 over 1000 ms at 500", kEffectVolume, {1, 0, 127, 0, 0, 0}, 1000, 500, 0, 63},
        {"line at the end", kEffectVolume, {1, 0, 127, 0, 0, 0}, 1000, 500, 500, 127},
        {"parabola over 50000 ms", kEffectModulation, {2, 0, 127, 0, 0, 0}, 50000, 25000, 0, 31},
        {"parabola at the end", kEffectModulation, {2, 0, 127, 0, 0, 0}, 50000, 49000, 1000, none},
        {"exp p = 0.01 at the end", kEffectVolume, {3, 0, 127, 220, 0, 0}, 1000, 0, 1000, 125},
        {"exp p = 0.01 halfway", kEffectVolume, {3, 0, 127, 220, 0, 0}, 1000, 400, 100, none},
        {"exp p = 1e-10 early", kEffectVolume, {3, 0, 127, 20, 0, 0}, 1000, 0, 100, none},
        {"exp p = 1e-10 at the end", kEffectVolume, {3, 0, 127, 20, 0, 0}, 1000, 0, 1000, 126},
        {"sine 100..20 starts at 60", kEffectVolume, {4, 100, 20, 220, 20, 0}, 2000, 0, 0, 60},
        {"sine 100..20 goes to 20 first", kEffectVolume, {4, 100, 20, 220, 20, 0}, 2000, 0, 1000, 20},
        {"sine 100..20 later", kEffectVolume, {4, 100, 20, 150, 70, 0}, 2000, 700, 33, none},
        {"bend sine full range", kEffectPitchBend, {4, -8192, 8191, 120, 20, 0}, 4000, 0, 1000, 8191},
        {"bend sine later", kEffectPitchBend, {4, -8192, 8191, 120, 20, 0}, 4000, 1234, 5, none},
        {"beyond the range: limited", kEffectVolume, {1, 0, 127, 0, 0, 0}, 1000, 1500, 500, 127},
        {"below the range: limited", kEffectPitchBend, {2, 8191, -8192, 0, 0, 0}, 1000, 2000, 0, -8192},
    };
    std::ostringstream input;
    std::vector<int> ours;
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.what);
        CurveKind which{};
        // Maps the effect kind to the curve block it uses; an effect without a curve would fail
        // here.
        ASSERT_TRUE(CurveKindOf(c.kind, which));
        CurveBlock b = CurveCoefficients(c.shape, kArea, c.total);
        // The type and the line's position are set on the block by hand before it is written into
        // the line.
        b.type = static_cast<std::uint8_t>(c.shape.type);
        b.position = c.position;
        LineRecord line = Quarter(60);
        WriteCurveBlock(line, which, b);
        // The value is limited to the effect's range, so the line curve's 254 at T = 2000 comes
        // back as 127.
        const int v = CurveValue(line, c.t, which);
        if (c.expected != none) {
            EXPECT_EQ(v, c.expected);
        }
        ours.push_back(v);
        // The same range is sent to the reference as its lo and hi.
        const EffectRange r = SheetRange(c.kind);
        input << c.shape.type << ' ' << c.shape.left << ' ' << c.shape.right << ' ' << c.shape.bottomX << ' '
              << c.shape.topX << ' ' << kArea.left << ' ' << kArea.right << ' ' << c.total << ' ' << c.position << ' '
              << c.t << ' ' << r.minimum << ' ' << r.maximum << '\n';
    }
    // The parabola's rate stays exact: 127 / 2.5e9, no integer square.
    EXPECT_DOUBLE_EQ(CurveCoefficients({2, 0, 127, 0, 0, 0}, kArea, 50000).rate, 127 / 2.5e9);
    // bottomX 20 equals the left edge, so e = 8 × (20 - 220) / 200 - 2 = -10 and p = 1e-10.
    EXPECT_DOUBLE_EQ(CurveCoefficients({3, 0, 127, 20, 0, 0}, kArea, 1000).rate, -std::log(1e-10) / 1000);
    // Base is the centre 60 and span is the signed half, -40, so the sine first swings down to 20.
    const CurveBlock sine = CurveCoefficients({4, 100, 20, 220, 20, 0}, kArea, 2000);
    EXPECT_EQ(sine.base, 60);
    EXPECT_EQ(sine.span, -40);
    // For the bend sine, right - left = 16383, so half = trunc(8191.5) = 8191 and the centre =
    // 8191 - 8191 = 0.
    const CurveBlock bend = CurveCoefficients({4, -8192, 8191, 120, 20, 0}, kArea, 4000);
    EXPECT_EQ(bend.base, 0);
    EXPECT_EQ(bend.span, 8191);

    const std::string text = input.str();
    testsupport::ToolOptions options;
    options.input = text;
    // The script is run with `-c` and the cases on stdin; a nonzero exit shows its stderr.
    const auto r = testsupport::runTool({"/usr/bin/python3", "-c", kReference}, options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream out(r.out);
    // The reference prints one integer per case; a missing one stops the comparison at that case.
    for (std::size_t i = 0; i < ours.size(); ++i) {
        int reference = 0;
        ASSERT_TRUE(out >> reference) << i;
        EXPECT_EQ(ours[i], reference) << cases[i].what;
    }
}

// Filling the volume blocks with 0xA5 makes every byte the builder leaves alone detectable. The
// bar line must stay byte-for-byte the same. The rest's position is the note's length, and
// resolution item 2 gives 30. The listed offsets are gap bytes that keep their old values, and
// bytes 64..127 do not change.
TEST(CurveBlockCodec, NotesAndRestsGetBlocksBarLinesAndGapsStay) {
    std::vector<LineRecord> lines = {Quarter(60), Bar(), Rest()};
    for (LineRecord& l : lines) std::memset(&l.volumeCurve, 0xA5, sizeof l.volumeCurve);
    const std::vector<LineRecord> before = lines;
    const CurveShape shape{1, 0, 127, 0, 0, 2};
    ASSERT_TRUE(BuildCurve(lines.data(), 3, kEffectVolume, shape, kArea));
    EXPECT_EQ(std::memcmp(&lines[1], &before[1], sizeof(LineRecord)), 0) << "the bar line is untouched";
    const CurveBlock note = ReadCurveBlock(lines[0], kVolumeCurve);
    const CurveBlock rest = ReadCurveBlock(lines[2], kVolumeCurve);
    EXPECT_EQ(note.type, 1);
    EXPECT_EQ(note.position, 0u);
    EXPECT_EQ(rest.position, LineLengthMs(lines[0]));
    EXPECT_EQ(note.resolution, 30) << "the third resolution item";
    EXPECT_EQ(rest.resolution, 30);
    const auto* a = reinterpret_cast<const std::uint8_t*>(&lines[0]);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&before[0]);
    for (int gap : {31, 36, 37, 38, 39, 52, 53, 54, 55}) EXPECT_EQ(a[gap], b[gap]) << gap;
    // Only the volume block was written.
    EXPECT_EQ(std::memcmp(a + 64, b + 64, 64), 0);

    std::vector<LineRecord> bars = {Bar(), RowEnd()};
    const std::vector<LineRecord> barsBefore = bars;
    // Bar lines alone add up to a length of 0, so the build fails and leaves the lines as they
    // were.
    EXPECT_FALSE(BuildCurve(bars.data(), 2, kEffectVolume, shape, kArea)) << "total length 0";
    EXPECT_EQ(std::memcmp(bars.data(), barsBefore.data(), 2 * sizeof(LineRecord)), 0);
    EXPECT_FALSE(BuildCurve(lines.data(), 3, kEffectPan, shape, kArea)) << "pan has no curve";
}

// `HandleY` maps the range onto the area, with the minimum at the bottom (160) and the maximum at
// the top (60). `YToValue` inverts it: 110 is halfway, giving -8192 + 8191 = -1 for the bend
// range. The sine's bottom handle is held one pixel right of the left edge, while the
// exponential's is not.
TEST(CurveHandles, GeometryAndTheSinesLeftEdge) {
    EXPECT_EQ(HandleY(0, kArea, 0, 127), 160);
    EXPECT_EQ(HandleY(127, kArea, 0, 127), 60);
    EXPECT_EQ(YToValue(160, kArea, 0, 127), 0);
    EXPECT_EQ(YToValue(60, kArea, 0, 127), 127);
    EXPECT_EQ(YToValue(110, kArea, -8192, 8191), -8192 + 16383 * 50 / 100);
    EXPECT_EQ(LimitBottomHandle(20, kSineCurve, kArea), 21);
    EXPECT_EQ(LimitBottomHandle(20, kExponentialCurve, kArea), 20);
    // The sine built with the handle pushed to the edge still has a finite rate.
    CurveShape s{4, 0, 127, 20, 20, 0};
    // The sine's rate divides by bottomX minus the left edge, which is 0 here, yet the result must
    // be finite.
    EXPECT_TRUE(std::isfinite(CurveCoefficients(s, kArea, 1000).rate));
}

// --- The preview --------------------------------------------------------------------------------

struct PreviewFixture : ::testing::Test {
    ui::Bitmap image{200, 100};
    ui::Canvas canvas{image};
    std::vector<LineRecord> lines;
    preview::PreviewState p;

    // `p = {}` clears the curve fields of an earlier use before the lines, range and size are set.
    // The image is cleared to white so that green and grey pixels come only from `Draw`.
    void use(int kind, std::vector<LineRecord> l) {
        lines = std::move(l);
        p = {};
        p.lines = lines.data();
        p.count = static_cast<int>(lines.size());
        p.kind = kind;
        const EffectRange r = SheetRange(kind);
        p.minimum = r.minimum;
        p.maximum = r.maximum;
        p.width = image.width();
        p.height = image.height();
        canvas.fillRect(image.rect(), ui::colors::white);
    }
    // Returns the first green row from the top in column `x`, or -1 when the column has no green.
    int topGreen(int x) const {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == ui::colors::green) return y;
        return -1;
    }
};

// The bar line takes no width, so the half note gets 100 columns and each quarter 50. Volume 100
// tops out at 100 - 78 + 1 = 23, and volume 50 at 100 - 39 + 1 = 62.
TEST_F(PreviewFixture, PlainValuesAreBandsAsWideAsTheLinesShares) {
    std::vector<LineRecord> l = {Note(kHalfNote, 60), Bar(), Quarter(62), Quarter(64)};
    l[0].volume = 100;
    l[2].volume = 50;
    l[3].volume = 0;
    use(kEffectVolume, l);
    preview::Draw(canvas, p);
    // Half, quarter, quarter: 100, 50 and 50 columns; each bar from the bottom up to its height,
    // which the line leaves out as LineTo leaves out its end.
    EXPECT_EQ(topGreen(0), 100 - 100 * 100 / 127 + 1);
    EXPECT_EQ(topGreen(98), 100 - 100 * 100 / 127 + 1);
    EXPECT_EQ(topGreen(101), 100 - 50 * 100 / 127 + 1);
    EXPECT_EQ(topGreen(148), 100 - 50 * 100 / 127 + 1);
    EXPECT_EQ(topGreen(151), -1) << "volume 0: no bar";
}

// A selection of more lines than columns is drawn from the lines that fall on each column.
TEST_F(PreviewFixture, ManyLinesPerColumnAdvancePastEveryLineThatEnded) {
    // 1000 thirty-seconds over 200 columns makes 5 lines per column. The first 500 lines, at 127,
    // fill columns 0..99 up to row 1; the rest, at 0, leave no green.
    std::vector<LineRecord> l(1000, Note(kThirtySecondNote, 60));
    for (std::size_t i = 0; i < l.size(); ++i) l[i].volume = i < 500 ? 127 : 0;
    use(kEffectVolume, l);
    preview::Draw(canvas, p);
    EXPECT_EQ(topGreen(10), 1);
    EXPECT_EQ(topGreen(95), 1);
    EXPECT_EQ(topGreen(105), -1);
    EXPECT_EQ(topGreen(199), -1);
}

// With the full bend range and the bottom handle at 200, types 1 to 3 rise from the bottom to the
// top. The sine starts at the centre row 50 and reaches the top near column 100. The dotted centre
// line is counted in row 50.
TEST_F(PreviewFixture, CurvesByTypeAndTheBendCentreLineByAnd) {
    for (int type = 1; type <= 4; ++type) {
        SCOPED_TRACE(type);
        use(kEffectPitchBend, {Quarter(60), Quarter(62)});
        p.type = type;
        p.left = -8192;
        p.right = 8191;
        p.bottomOffset = 200;
        p.topOffset = 0;
        preview::Draw(canvas, p);
        const int first = topGreen(1);
        const int last = topGreen(198);
        if (type == 4) {
            EXPECT_NEAR(first, 50, 2) << "the sine starts at the centre";
            EXPECT_NEAR(topGreen(100), 0, 2);
        } else {
            EXPECT_GT(first, 90) << "starts at the bottom";
            EXPECT_LT(last, 10) << "ends at the top";
        }
        // The centre line: grey where the picture was white, black where green met it (AND).
        int grey = 0;
        for (int x = 0; x < 200; ++x) grey += image.pixel(x, 50) == ui::colors::grey;
        EXPECT_GT(grey, 40);
        EXPECT_LT(grey, 200) << "dotted";
    }
    // The bars of plain bend values grow from the centre; the line stays visible over them.
    std::vector<LineRecord> l = {Quarter(60), Quarter(62)};
    l[0].pitchBend = 8191;
    l[1].pitchBend = -8192;
    use(kEffectPitchBend, l);
    preview::Draw(canvas, p);
    EXPECT_EQ(topGreen(10), 1);
    EXPECT_EQ(image.pixel(150, 98), ui::colors::green);
    EXPECT_EQ(image.pixel(150, 20), ui::colors::white);
    int masked = 0;
    for (int x = 0; x < 100; ++x) masked += image.pixel(x, 50) == ui::Rgb(0, 128, 0);
    EXPECT_GT(masked, 20) << "grey AND green";
}

}  // namespace
}  // namespace qor
