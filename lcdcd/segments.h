#pragma once
// The seven-segment digits of the mode panel: segment geometry in three sizes, the glyph codes
// and what drawing a glyph does to a digit box. Runs are pixel ranges with both ends included.

#include <cstdint>
#include <optional>
#include <vector>

namespace qxcd {

enum class DigitSize { Large, Medium, Small };

// Calc_Segments of one box measured in pixels (scale width and height).
struct SegmentSizes {
    int W = 0, H = 0;  // W = width - 1; H = height - 1, made even
    int w = 0, h = 0;  // the inner lengths of the horizontal and vertical segments
};
SegmentSizes calcSegments(DigitSize size, int scaleWidth, int scaleHeight);

// Segment bits: a top, b upper right, c lower right, d bottom, e lower left, f upper left,
// g middle.
enum Segment : std::uint8_t { SegA = 1, SegB = 2, SegC = 4, SegD = 8, SegE = 16, SegF = 32, SegG = 64 };
inline constexpr std::uint8_t kAllSegments = 127;

struct SegmentRun {
    int x0, y0, x1, y1;  // inclusive
    friend bool operator==(const SegmentRun&, const SegmentRun&) = default;
};
std::vector<SegmentRun> segmentRuns(DigitSize size, const SegmentSizes& s, Segment segment);

// What drawing `code` into a box does: nothing (nullopt) for codes the size has no glyph for;
// otherwise clear the box first (with unlit segments off, except codes 8 and 100), then the lit
// segments, then, with unlit segments on, the others in the unlit colour.
struct GlyphPlan {
    bool clear = false;
    std::uint8_t lit = 0;
    bool drawUnlit = false;
};
std::optional<GlyphPlan> glyphPlan(int code, DigitSize size, bool unlitSegmentsShown);

// Glyph codes besides the digits 0..9.
inline constexpr int kGlyphAll = 100;
inline constexpr int kGlyphDash = 110;
inline constexpr int kGlyphDark = 1000;
inline constexpr int kGlyphNameFirst = 101;  // 101..106 spell "QXCD32" on the large digits

}  // namespace qxcd
