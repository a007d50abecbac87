/*
 * Turns the function page's handles into curve blocks. It maps an effect kind to its curve,
 * converts between values and handle heights, and derives rate, base, span and phase from the
 * shape scaled to the selection's total length. BuildCurve fills in type, resolution and position
 * itself, then writes one block into each line before the first bar-line kind. Each block carries
 * the running start time of its line.
 */
#include "composer/editor/curve_builders.h"

#include "composer/document/midi_helpers.h"
#include "composer/document/player.h"
#include "composer/editor/effect_kind.h"

#include <algorithm>
#include <cmath>

namespace qor {

namespace {

constexpr double kPi = 3.1415926535;  // as the curves were always built

}  // namespace

bool CurveKindOf(int effectKind, CurveKind& which) {
    switch (effectKind) {
    case kEffectVolume: which = kVolumeCurve; return true;
    case kEffectModulation: which = kModulationCurve; return true;
    case kEffectPitchBend: which = kPitchBendCurve; return true;
    default: return false;
    }
}

int HandleY(int v, const CurveArea& a, int minimum, int maximum) {
    // When the range is empty, every value sits on the bottom edge.
    if (maximum == minimum) return a.bottom;
    // For top 0, bottom 100 and range 0..127, the value 127 gives 0. The value 64 gives 100 +
    // (-6400)/127 = 100 - 50 = 50.
    return a.bottom + ((minimum - v) * (a.bottom - a.top)) / (maximum - minimum);
}

int YToValue(int y, const CurveArea& a, int minimum, int maximum) {
    if (a.bottom == a.top) return minimum;
    // This inverts HandleY: y 50 gives 0 + (127*50)/100 = 63.
    return minimum + ((maximum - minimum) * (a.bottom - y)) / (a.bottom - a.top);
}

int LimitBottomHandle(int x, int type, const CurveArea& a) {
    if (type == kSineCurve) return std::max(x, a.left + 1);
    return x;
}

CurveBlock CurveCoefficients(const CurveShape& s, const CurveArea& a, std::uint64_t total) {
    CurveBlock b;
    const double t = static_cast<double>(total);
    // The width is at least 1, so handle positions can always be divided by it.
    const double width = std::max(a.right - a.left, 1);
    const double diff = static_cast<double>(s.right) - s.left;
    switch (s.type) {
    case kLinearCurve:
        b.rate = diff / t;
        b.base = static_cast<std::int16_t>(s.left);
        break;
    case kParabolaCurve:
        b.rate = diff / (t * t);
        b.base = static_cast<std::int16_t>(s.left);
        break;
    case kExponentialCurve: {
        // The bottom handle at the right edge gives e = -2. At the left edge it gives e = -10.
        // rate = -e·ln10 / total, so it is positive, from 2·ln10/total up to 10·ln10/total.
        const double e = 8.0 * (s.bottomX - a.right) / width - 2.0;
        b.rate = -std::log(std::pow(10.0, e)) / t;
        b.base = static_cast<std::int16_t>(s.left);
        b.span = static_cast<std::int16_t>(s.right - s.left);
        break;
    }
    case kSineCurve: {
        const int half = (s.right - s.left) / 2;
        const int x = LimitBottomHandle(s.bottomX, kSineCurve, a);
        // The handle's distance from the left edge is scaled to milliseconds: width 200, total
        // 4000 and an offset of 50 give 1000 ms.
        const double halfPeriod = (x - a.left) * t / width;
        b.rate = kPi / halfPeriod;
        b.phase = b.rate * (s.topX - a.left) * t / width;
        // The sine swings by half of the value range around its midpoint. For 0..127, half is 63
        // and base is 64.
        b.base = static_cast<std::int16_t>(s.right - half);
        b.span = static_cast<std::int16_t>(half);
        break;
    }
    // Other types leave the block's defaults.
    default: break;
    }
    return b;
}

bool BuildCurve(LineRecord* lines, int count, int effectKind, const CurveShape& s, const CurveArea& a) {
    CurveKind which{};
    // Type 0 and any value outside 1..4 write nothing.
    if (s.type < kLinearCurve || s.type > kSineCurve || !CurveKindOf(effectKind, which)) return false;
    const std::uint64_t total = SumLineLengths(lines, count);
    if (total == 0) return false;
    CurveBlock b = CurveCoefficients(s, a, total);
    b.type = static_cast<std::uint8_t>(s.type);
    // The index is clamped to 0..4 and becomes (i*5+5)*2: index 0 gives 10, index 2 gives 30,
    // index 4 gives 50.
    b.resolution = static_cast<std::uint8_t>((std::clamp(s.resolutionIndex, 0, 4) * 5 + 5) * 2);
    std::uint64_t position = 0;
    for (int i = 0; i < count; ++i) {
        // Bar lines and later kinds get no block and do not advance the position.
        if (LineKindOf(lines[i]) >= kBarLine) continue;
        b.position = static_cast<std::uint32_t>(position);
        WriteCurveBlock(lines[i], which, b);
        position += LineLengthMs(lines[i]);
    }
    return true;
}

}  // namespace qor
