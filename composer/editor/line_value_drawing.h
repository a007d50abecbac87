#pragma once
// The per-line value graph's geometry and drawing: one 28-pixel column per line, the line's value
// as a green bar (pitch bend: up or down from a dotted centre line), the current line's column in
// yellow, and a mark for lines that take no value (a red circle with a slash) or whose value
// follows a curve (a red wave). The marks are 40 x 20 pictures, mask on the left and image on the
// right, blitted by AND and then OR.
//
// Qt-free: drawing goes to a platform::ui::Canvas; the window (line_value_graph.h) only decides
// when.

#include "composer/document/line_record.h"
#include "platform/ui/bitmap.h"

namespace platform::ui { class Canvas; }

namespace qor::graph {

inline constexpr int kColumnWidth = 28;
inline constexpr platform::ui::Rgb kBarColour = platform::ui::colors::green;
inline constexpr platform::ui::Rgb kCurrentColour = platform::ui::colors::yellow;

// What the drawing reads: the sheet's lines, the graph's state and its client size.
struct GraphState {
    const LineRecord* lines = nullptr;
    int count = 0;
    int kind = 0;
    int minimum = 0;
    int maximum = 127;
    int current = 0;
    int scroll = 0;   // first visible line
    int width = 0;    // client area in pixels
    int height = 0;
};

// Top of a bar of value v on a client h pixels high (kinds other than pitch bend).
int BarTop(int v, int h, int minimum, int maximum);
// The value at height y (the caller keeps y within 0..h).
int ValueAtY(int y, int h, int minimum, int maximum);
// Pitch bend: the end of a bar away from the centre m = h / 2.
int BendBarEnd(int v, int h, int minimum, int maximum);

// The line's column takes a value: a note line (kind code below 7).
bool IsValueLine(const LineRecord& line);
// The line's column shows a bar: a note line, or for tempo also a rest.
bool ShowsBar(const LineRecord& line, int kind);

// The mark pictures (40 x 20).
const platform::ui::Bitmap& NoValueMark();
const platform::ui::Bitmap& CurveMark();

void DrawMark(platform::ui::Canvas& canvas, const GraphState& g, int x, const platform::ui::Bitmap& mark);
// The bar of value v in the column at x (pitch bend with its centre line; hold nothing).
void DrawBar(platform::ui::Canvas& canvas, const GraphState& g, int x, int v);
void DrawColumn(platform::ui::Canvas& canvas, const GraphState& g, int x, int index);
// The columns from the scroll position on, as far as the client reaches.
void DrawAll(platform::ui::Canvas& canvas, const GraphState& g);
// The current column redrawn with value v (before the line holds it).
void DrawCurrentValue(platform::ui::Canvas& canvas, const GraphState& g, int v);
// The current column's bar changed from o to v, drawn by difference.
void TrackBar(platform::ui::Canvas& canvas, const GraphState& g, int o, int v);
// Left edge of line `index`'s column.
inline int ColumnX(const GraphState& g, int index) { return (index - g.scroll) * kColumnWidth; }

}  // namespace qor::graph
