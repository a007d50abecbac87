/*
 * Renders the per-line value graph onto a Canvas. DrawAll walks the visible lines from the scroll
 * position. DrawColumn paints each column's background and dotted separator, then either the
 * no-value mark, or a bar plus the curve mark when the effect kind names a non-zero curve-type
 * byte. BarTop, BendBarEnd and ValueAtY convert between values and heights, so drawing and mouse
 * input use one scale. DrawCurrentValue and TrackBar repaint only the current column during a
 * drag, and TrackBar touches just the strip between the old and new bar ends.
 */
#include "composer/editor/line_value_drawing.h"

#include "composer/editor/effect_kind.h"
#include "platform/ui/canvas.h"

#include <cmath>
#include <cstdint>

namespace qor::graph {

namespace ui = platform::ui;

namespace {

// Side of one mark picture; each mark bitmap holds two such squares side by side.
constexpr int kMarkSide = 20;

// A mark: on the left its mask (black where the picture is), on the right the picture on black.
ui::Bitmap makeMark(bool (*inside)(int x, int y)) {
    ui::Bitmap b(2 * kMarkSide, kMarkSide, ui::colors::white);
    for (int y = 0; y < kMarkSide; ++y)
        for (int x = 0; x < kMarkSide; ++x) {
            const bool in = inside(x, y);
            // Left half is the mask and right half the image; DrawMark depends on the image being
            // black wherever the mask is white.
            b.setPixel(x, y, in ? ui::colors::black : ui::colors::white);
            b.setPixel(kMarkSide + x, y, in ? ui::colors::red : ui::colors::black);
        }
    return b;
}

bool forbiddenSign(int x, int y) {
    // The cell's centre is 9.5, so pixels 0 and 19 lie equally far from it. A pixel belongs to the
    // ring when its distance is 6.5..9.5, and to the slash when it is within 1.5 of the diagonal
    // dx == dy inside the circle; (3, 3) has r about 9.19, so it is in both.
    const double dx = x - 9.5;
    const double dy = y - 9.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    const bool ring = r >= 6.5 && r <= 9.5;
    const bool slash = std::abs(dx - dy) <= 1.5 && r <= 9.5;
    return ring || slash;
}

bool wave(int x, int y) {
    const double c = 9.5 - 6.0 * std::sin((x - 1) * 3.14159265 / 9.0);
    return x >= 1 && x <= 18 && std::abs(y - c) <= 1.5;
}

int fieldValue(const LineRecord& line, int kind) {
    // Tempo is drawn from the low byte of its field.
    if (kind == kEffectTempo) return GetLineValue(line, kind) & 0xFF;
    return GetLineValue(line, kind);
}

void separator(ui::Canvas& canvas, const GraphState& g, int x) {
    // The separator is the column's last pixel, x + 27 of its 28.
    canvas.setPen({ui::PenStyle::Dot, 1, ui::colors::black});
    canvas.line({x + 27, 0}, {x + 27, g.height});
}

void bendBar(ui::Canvas& canvas, const GraphState& g, int x, int v) {
    // Bend values grow from the centre line: positive bars go up to BendBarEnd and negative ones
    // down, so the two rectangles list their smaller y first.
    const int m = g.height / 2;
    canvas.setPen({ui::PenStyle::Dot, 1, ui::colors::black});
    canvas.line({x, m}, {x + 27, m});
    if (v >= 0) canvas.fillRect({x + 4, BendBarEnd(v, g.height, g.minimum, g.maximum), x + 23, m}, kBarColour);
    else canvas.fillRect({x + 4, m, x + 23, BendBarEnd(v, g.height, g.minimum, g.maximum)}, kBarColour);
}

}  // namespace

int BarTop(int v, int h, int minimum, int maximum) {
    const int span = maximum - minimum;
    if (span == 0) return h;
    return h + (h * (minimum - v)) / span;
}

// Inverse of BarTop: y = h gives minimum and y = 0 gives maximum. For h 100, range 0..127 and y
// 50, this is 127 * 50 / 100 = 63. A client of no height gives minimum.
int ValueAtY(int y, int h, int minimum, int maximum) {
    if (h <= 0) return minimum;
    return minimum + ((maximum - minimum) * (h - y)) / h;
}

// Positive values scale against maximum and negative ones against minimum, so both halves fill at
// their own bound. For h 100 and range -64..63, v -32 gives 50 + (-1600 / -64) = 75. A zero bound
// keeps the end at the centre.
int BendBarEnd(int v, int h, int minimum, int maximum) {
    const int m = h / 2;
    if (v >= 0) return maximum == 0 ? m : m - (m * v) / maximum;
    return minimum == 0 ? m : m + (m * v) / minimum;
}

bool IsValueLine(const LineRecord& line) { return LineKindOf(line) < kWholeRest; }

bool ShowsBar(const LineRecord& line, int kind) {
    const int code = LineKindOf(line);
    // Codes from kBarLine up never show a bar; codes from kWholeRest up to kBarLine show one only
    // for tempo.
    return code < kBarLine && (code < kWholeRest || kind == kEffectTempo);
}

const ui::Bitmap& NoValueMark() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const ui::Bitmap mark = makeMark(forbiddenSign);
    return mark;
}

const ui::Bitmap& CurveMark() {
    static const ui::Bitmap mark = makeMark(wave);
    return mark;
}

void DrawMark(ui::Canvas& canvas, const GraphState& g, int x, const ui::Bitmap& mark) {
    const int w = mark.width();
    const int h = mark.height();
    // The 20-pixel picture is centred in the 28-pixel column, (28 - 20) / 2 = 4 pixels in, and
    // centred vertically.
    const int mx = x + (kColumnWidth - w / 2) / 2;
    const int my = (g.height - h) / 2;
    // AND with the mask blackens the picture's pixels and keeps the background elsewhere; OR then
    // adds the image, whose black outside leaves that background unchanged.
    canvas.bitBlt(mx, my, {w / 2, h}, mark, {0, 0}, ui::Rop3::SrcAnd);
    canvas.bitBlt(mx, my, {w / 2, h}, mark, {w / 2, 0}, ui::Rop3::SrcPaint);
}

void DrawBar(ui::Canvas& canvas, const GraphState& g, int x, int v) {
    // Hold has no bar; the column keeps its background only.
    if (g.kind == kEffectHold) return;
    if (g.kind == kEffectPitchBend) {
        bendBar(canvas, g, x, v);
        return;
    }
    // Bars span x + 4 to x + 23, clear of the separator at x + 27.
    canvas.fillRect({x + 4, BarTop(v, g.height, g.minimum, g.maximum), x + 23, g.height}, kBarColour);
}

void DrawColumn(ui::Canvas& canvas, const GraphState& g, int x, int index) {
    // The full-column fill wipes any earlier drawing, so one column can be redrawn on its own.
    canvas.fillRect({x, 0, x + kColumnWidth, g.height}, index == g.current ? kCurrentColour : ui::colors::white);
    separator(canvas, g, x);
    const LineRecord& line = g.lines[index];
    if (!ShowsBar(line, g.kind)) {
        DrawMark(canvas, g, x, NoValueMark());
        return;
    }
    DrawBar(canvas, g, x, fieldValue(line, g.kind));
    const EffectKindInfo* info = EffectKindOf(g.kind);
    // A non-negative offset names a byte in the raw line record; a non-zero byte there draws the
    // curve mark over the bar.
    if (info && info->curveTypeOffset >= 0) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&line);
        if (bytes[info->curveTypeOffset] != 0) DrawMark(canvas, g, x, CurveMark());
    }
}

void DrawAll(ui::Canvas& canvas, const GraphState& g) {
    // Columns step 28 pixels; the test after drawing lets a partly visible last column be drawn.
    // With width 100, columns go at 0, 28, 56 and 84, then the loop stops.
    for (int i = g.scroll, x = 0; i >= 0 && i < g.count; ++i, x += kColumnWidth) {
        DrawColumn(canvas, g, x, i);
        if (x + kColumnWidth > g.width) break;
    }
}

void DrawCurrentValue(ui::Canvas& canvas, const GraphState& g, int v) {
    // Draws v rather than the line's value, and draws no marks.
    const int x = ColumnX(g, g.current);
    canvas.fillRect({x, 0, x + kColumnWidth, g.height}, kCurrentColour);
    separator(canvas, g, x);
    DrawBar(canvas, g, x, v);
}

void TrackBar(ui::Canvas& canvas, const GraphState& g, int o, int v) {
    const int x0 = ColumnX(g, g.current);
    const int h = g.height;
    // A bar that shrinks (o >= v) is erased above its new top; a bar that grows is filled from the
    // new top down.
    if (g.kind != kEffectPitchBend) {
        const int y = BarTop(v, h, g.minimum, g.maximum);
        if (o >= v) canvas.fillRect({x0 + 4, 0, x0 + 23, y + 1}, kCurrentColour);
        else canvas.fillRect({x0 + 4, y, x0 + 23, h}, kBarColour);
        return;
    }
    const int m = h / 2;
    const int end = BendBarEnd(v, h, g.minimum, g.maximum);
    // A negative value clears the upper half of any earlier positive bar, then shortens or extends
    // the lower bar; the else branch mirrors this for the lower half.
    if (v < 0) {
        canvas.fillRect({x0, 0, x0 + 27, m}, kCurrentColour);
        if (o <= v) canvas.fillRect({x0 + 4, end, x0 + 23, h}, kCurrentColour);
        else canvas.fillRect({x0 + 4, m + 1, x0 + 23, end}, kBarColour);
    } else {
        canvas.fillRect({x0, m + 1, x0 + 27, h}, kCurrentColour);
        if (o >= v) canvas.fillRect({x0 + 4, 0, x0 + 23, end + 1}, kCurrentColour);
        else canvas.fillRect({x0 + 4, end, x0 + 23, m}, kBarColour);
    }
}

}  // namespace qor::graph
