#pragma once
// The function page's curves over a selection: the handle geometry of the curve area and the
// four builders that write a curve block into every note and rest line, each line with its
// starting position on the curve.
//
// Qt-free. The blocks are written through WriteCurveBlock, so a test play that evaluates them
// meanwhile never sees half of one.

#include "composer/document/curve_block.h"
#include "composer/document/line_record.h"

namespace qor {

// Curve types as the page's tool bar chooses them.
enum CurveShapeType : int { kNoCurve = 0, kLinearCurve = 1, kParabolaCurve = 2, kExponentialCurve = 3, kSineCurve = 4 };

// The curve area (static 487 shrunk by one pixel), right and bottom exclusive.
struct CurveArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// What the handles and value boxes describe.
struct CurveShape {
    int type = kNoCurve;
    int left = 0;          // value at the start
    int right = 0;         // value at the end
    int bottomX = 0;       // bottom handle (exp: how fast, sine: half period), page x
    int topX = 0;          // top handle (sine: where it crosses the centre), page x
    int resolutionIndex = 0;  // 0..4: 10..50 ms
};

// The curve kind of an effect kind (3 volume, 5 modulation, 9 pitch bend); false for others.
bool CurveKindOf(int effectKind, CurveKind& which);

// Handle heights and values; divisions truncate towards zero.
int HandleY(int v, const CurveArea& a, int minimum, int maximum);
int YToValue(int y, const CurveArea& a, int minimum, int maximum);
// The sine's bottom handle stays at least one pixel right of the area's left edge, so that its
// half period is never 0.
int LimitBottomHandle(int x, int type, const CurveArea& a);

// The coefficients of the shape over `total` ms (type, resolution and position left to the
// caller).
CurveBlock CurveCoefficients(const CurveShape& s, const CurveArea& a, std::uint64_t total);

// Writes the shape's block into every note and rest line of the kind's curve; nothing for type
// 0, a kind without a curve or a total length of 0. False when nothing was written.
bool BuildCurve(LineRecord* lines, int count, int effectKind, const CurveShape& s, const CurveArea& a);

}  // namespace qor
