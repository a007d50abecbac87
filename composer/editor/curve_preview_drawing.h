#pragma once
// The function page's preview: before a curve is chosen, the values the lines hold now as one
// green bar per pixel column (each line as wide as its share of the total length); after, the
// curve the handles describe. For pitch bend a dotted grey centre line is drawn over it by AND.
//
// Qt-free; draws on a platform::ui::Canvas.

#include "composer/document/line_record.h"

namespace platform::ui { class Canvas; }

namespace qor::preview {

struct PreviewState {
    const LineRecord* lines = nullptr;
    int count = 0;
    int kind = 0;           // effect kind 3, 5 or 9
    int minimum = 0;
    int maximum = 127;
    int type = 0;           // 0 none, 1..4
    int left = 0;           // values at the ends
    int right = 0;
    int bottomOffset = 0;   // handles, from the curve area's left edge
    int topOffset = 0;
    int width = 0;
    int height = 0;
};

int ValueToY(int v, const PreviewState& p);
// The line's value of the kind `t` ms after its start (its curve, or its plain value).
int EvaluateLine(const PreviewState& p, int index, std::uint32_t t);
// The line shown at every pixel column before a curve is chosen, and the time into that line.
struct ColumnSample {
    int line;
    std::uint32_t t;
};
ColumnSample SampleColumn(const PreviewState& p, int x, int& current, std::uint64_t& lineStart, std::uint64_t total);

void Draw(platform::ui::Canvas& canvas, const PreviewState& p);

}  // namespace qor::preview
