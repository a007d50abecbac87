/*
 * Draws the curve preview in window pixels. When a curve type is chosen, it plots that type's
 * formula straight from the handle offsets and the value range. With no type, it samples the curve
 * blocks already in the lines, one column at a time. ValueToY maps values to heights; pitch bend
 * is centred on the middle row. SampleColumn keeps a cursor (current line and its start time)
 * across calls, so the columns must be sampled left to right for the walk to stay a single pass.
 */
#include "composer/editor/curve_preview_drawing.h"

#include "composer/document/curve_block.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/player.h"
#include "composer/editor/curve_builders.h"
#include "composer/editor/effect_kind.h"
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qor::preview {

namespace ui = platform::ui;

namespace {

constexpr double kPi = 3.1415926535;

bool musical(const LineRecord& l) { return LineKindOf(l) < kBarLine; }

// Gives -1 when no line from `from` onwards is before the bar-line kinds.
int nextMusical(const PreviewState& p, int from) {
    for (int i = from; i < p.count; ++i)
        if (musical(p.lines[i])) return i;
    return -1;
}

void greenPen(ui::Canvas& c) { c.setPen({ui::PenStyle::Solid, 1, ui::colors::green}); }

// At least 1, so the formulas never divide by an empty range.
double span(const PreviewState& p) { return std::max(p.maximum - p.minimum, 1); }

// The points of a curve drawn in double precision, joined by segments.
template <typename F>
void plotCurve(ui::Canvas& c, const PreviewState& p, F yAt) {
    greenPen(c);
    for (int x = 0; x < p.width; ++x) {
        const double y = std::trunc(yAt(static_cast<double>(x)));
        // Values that are not finite become 0, and every value is kept inside the window's rows.
        const int yi = static_cast<int>(std::clamp(std::isfinite(y) ? y : 0.0, 0.0, static_cast<double>(p.height - 1)));
        if (x == 0) c.moveTo(0, yi);
        else c.lineTo(x, yi);
    }
}

void drawCurrentValues(ui::Canvas& c, const PreviewState& p) {
    const std::uint64_t total = SumLineLengths(p.lines, p.count);
    int current = nextMusical(p, 0);
    if (current < 0) current = 0;
    std::uint64_t lineStart = 0;
    greenPen(c);
    const int m = p.height / 2;
    for (int x = 0; x < p.width; ++x) {
        const ColumnSample s = SampleColumn(p, x, current, lineStart, total);
        const int y = ValueToY(EvaluateLine(p, s.line, s.t), p);
        // Pitch bend draws each column's bar from the middle row; the other kinds draw it up from
        // the bottom.
        if (p.kind == kEffectPitchBend) c.line({x, m}, {x, y});
        else c.line({x, p.height}, {x, y});
    }
}

}  // namespace

int ValueToY(int v, const PreviewState& p) {
    const int h = p.height;
    if (p.kind == kEffectPitchBend) {
        const int m = h / 2;
        // With height 100 (m 50) and maximum 8191, the value 8191 gives row 0. A minimum of -8192
        // maps -8192 to row 100.
        if (v >= 0) return p.maximum == 0 ? m : m - (m * v) / p.maximum;
        return p.minimum == 0 ? m : m + (m * v) / p.minimum;
    }
    if (p.maximum == p.minimum) return h;
    // The same mapping as HandleY, over an area from 0 to h.
    return h + ((p.minimum - v) * h) / (p.maximum - p.minimum);
}

int EvaluateLine(const PreviewState& p, int index, std::uint32_t t) {
    CurveKind which{};
    if (index < 0 || index >= p.count || !CurveKindOf(p.kind, which)) return 0;
    // The value is clamped into the range, so a stored block cannot draw outside it.
    return std::clamp(CurveValue(p.lines[index], t, which), p.minimum, p.maximum);
}

ColumnSample SampleColumn(const PreviewState& p, int x, int& current, std::uint64_t& lineStart, std::uint64_t total) {
    // 64 bits: a long selection times the width overflows 32.
    const std::uint64_t t = (static_cast<std::uint64_t>(x) + 1) * total / static_cast<std::uint64_t>(std::max(p.width, 1));
    // Past every line that ends before t, however many fall into one column.
    for (;;) {
        const std::uint64_t end = lineStart + LineLengthMs(p.lines[current]);
        // A time equal to a line's end stays on that line.
        if (t <= end) break;
        const int next = nextMusical(p, current + 1);
        // Past the last musical line the cursor stays on it, and `into` can then exceed that
        // line's length.
        if (next < 0) break;
        lineStart = end;
        current = next;
    }
    const std::uint64_t into = t > lineStart ? t - lineStart : 0;
    return {current, static_cast<std::uint32_t>(std::min<std::uint64_t>(into, UINT32_MAX))};
}

void Draw(ui::Canvas& c, const PreviewState& p) {
    if (p.width <= 0 || p.height <= 0 || !p.lines || p.count <= 0) return;
    const double h = p.height;
    const double s = span(p);
    switch (p.type) {
    case kLinearCurve:
        greenPen(c);
        c.line({0, ValueToY(p.left, p)}, {p.width, ValueToY(p.right, p)});
        break;
    case kParabolaCurve: {
        // a is chosen so that the curve reaches the right value at x = width.
        const double a = h * (p.right - p.left) / (s * p.width * p.width);
        plotCurve(c, p, [&](double x) { return h - std::trunc(a * x * x + h * (p.left - p.minimum) / s); });
        break;
    }
    case kExponentialCurve: {
        // The exponent is the one in CurveCoefficients, measured in pixels here rather than
        // milliseconds.
        const double k = -std::log(std::pow(10.0, 8.0 * (p.bottomOffset - p.width) / p.width - 2.0)) / p.width;
        plotCurve(c, p, [&](double x) {
            return h - std::trunc(h * (p.left - p.minimum) / s + h * (p.right - p.left) / s * (1.0 - std::exp(-k * x)));
        });
        break;
    }
    case kSineCurve: {
        const double amplitude = (p.right - p.left) / s * h * 0.5;
        const double offset = h * (p.maximum - p.right) / s + amplitude;
        // The bottom offset counts as at least 1, so w stays finite.
        const double w = kPi / std::max(p.bottomOffset, 1);  // the handle never reaches the edge
        plotCurve(c, p, [&](double x) { return offset - amplitude * std::sin((x - p.topOffset) * w); });
        break;
    }
    default: drawCurrentValues(c, p); break;
    }
    if (p.kind == kEffectPitchBend) {
        c.setPen({ui::PenStyle::Dot, 1, ui::colors::grey});
        c.setRop2(ui::Rop2::MaskPen);
        c.line({0, p.height / 2}, {p.width, p.height / 2});
        // The copy pen is restored so later drawing is not masked.
        c.setRop2(ui::Rop2::CopyPen);
    }
}

}  // namespace qor::preview
