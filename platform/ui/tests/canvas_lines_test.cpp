// Lines and polylines: end points left out, Bresenham steps, raster operations, pen styles.
#include "platform/ui/canvas.h"
#include "platform/ui/tests/pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace platform::ui;
using platform::ui::testing::art;
using platform::ui::testing::inked;
using platform::ui::testing::joined;

// The expected picture uses '#' for black and '.' for white, one string per row.
struct LineCase {
    Point from, to;
    std::vector<std::string> expected;  // 8 x 6 picture
};

TEST(CanvasLines, OnePixelLinesLeaveOutTheirEndPoint) {
    // In each case the end point (to) is absent whichever way the line runs. For (0,1)-(6,2) the
    // ideal y at x 3 is exactly 1.5, and both directions put x 3 in row 1. A zero-length line
    // draws nothing.
    const LineCase cases[] = {
        {{1, 2}, {6, 2}, {"........", "........", ".#####..", "........", "........", "........"}},
        {{6, 2}, {1, 2}, {"........", "........", "..#####.", "........", "........", "........"}},
        {{3, 0}, {3, 5}, {"...#....", "...#....", "...#....", "...#....", "...#....", "........"}},
        {{0, 0}, {5, 5}, {"#.......", ".#......", "..#.....", "...#....", "....#...", "........"}},
        {{7, 0}, {2, 5}, {".......#", "......#.", ".....#..", "....#...", "...#....", "........"}},
        // Shallow slope: ties between two rows go to the upper row (smaller y).
        {{0, 1}, {6, 2}, {"........", "####....", "....##..", "........", "........", "........"}},
        {{6, 2}, {0, 1}, {"........", ".###....", "....###.", "........", "........", "........"}},
        {{2, 3}, {2, 3}, {"........", "........", "........", "........", "........", "........"}},
    };
    for (const auto& c : cases) {
        Bitmap b(8, 6);
        Canvas canvas(b);
        canvas.line(c.from, c.to);
        EXPECT_EQ(joined(art(b)), joined(c.expected)) << "line (" << c.from.x << "," << c.from.y << ") to (" << c.to.x
                                                      << "," << c.to.y << ")";
        // The current position moves onto the end point even though that pixel is not drawn.
        EXPECT_EQ(canvas.currentPosition(), c.to);
    }
}

// A line and its reverse cover the same pixels apart from the end each leaves out, every pixel
// lies within half a pixel of the ideal line on the minor axis, and there is one pixel per
// step of the major axis.
TEST(CanvasLines, RandomLinesAreSymmetricCloseAndOnePixelPerStep) {
    // A fixed seed, so the 400 random lines are the same on every run and a failure can be
    // reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(0, 39);
    for (int n = 0; n < 400; ++n) {
        const Point a{coord(rng), coord(rng)};
        const Point z{coord(rng), coord(rng)};
        // Equal points would give a zero-length line and a division by zero in the ideal-line
        // checks below.
        if (a == z) continue;
        Bitmap forward(40, 40), backward(40, 40);
        Canvas(forward).line(a, z);
        Canvas(backward).line(z, a);
        auto f = inked(forward);
        auto r = inked(backward);
        // The major axis is the longer of the two spans. One pixel per step of it, with the end
        // point left out, gives exactly major pixels; for example (0,0)-(5,3) gives 5.
        const int major = std::max(std::abs(z.x - a.x), std::abs(z.y - a.y));
        ASSERT_EQ(static_cast<int>(f.size()), major);
        ASSERT_FALSE(f.contains({z.x, z.y}));
        ASSERT_TRUE(f.contains({a.x, a.y}));
        // Adding the end that each direction leaves out makes the sets comparable: with both ends
        // included, the forward and backward lines must cover the same pixels.
        f.insert({z.x, z.y});
        r.insert({a.x, a.y});
        ASSERT_EQ(f, r) << "line (" << a.x << "," << a.y << ")-(" << z.x << "," << z.y << ")";
        // On a 45-degree line both spans are equal and x counts as major. The divisor z.x - a.x is
        // then nonzero, because a zero x span with a != z makes y the major axis.
        const bool xMajor = std::abs(z.x - a.x) >= std::abs(z.y - a.y);
        for (auto [x, y] : f) {
            if (xMajor) {
                const double ideal = a.y + double(z.y - a.y) * (x - a.x) / (z.x - a.x);
                // The 1e-9 absorbs floating-point rounding on exact half-pixel ties, such as y 1.5
                // in the shallow case above.
                ASSERT_LE(std::abs(y - ideal), 0.5 + 1e-9);
            } else {
                const double ideal = a.x + double(z.x - a.x) * (y - a.y) / (z.y - a.y);
                ASSERT_LE(std::abs(x - ideal), 0.5 + 1e-9);
            }
        }
    }
}

TEST(CanvasLines, PolylineJoinsSegmentsWithoutDrawingAVertexTwice) {
    Bitmap b(6, 5, colors::white);
    Canvas canvas(b);
    // A white pen XORed onto white gives black, and a second XOR gives white again, so any pixel
    // drawn twice would show white. The corners (4,1), (4,3) and (1,3) being black shows that each
    // vertex was drawn once.
    canvas.setRop2(Rop2::XorPen);
    canvas.setPen({PenStyle::Solid, 1, colors::white});
    // The last point repeats the first. Because each segment leaves out its end, the closing
    // segment stops short of (1,1), and the start is drawn only once.
    const Point square[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}, {1, 1}};
    canvas.polyline(square);
    EXPECT_EQ(joined(art(b)), joined({"......", ".####.", ".#..#.", ".####.", "......"}));
    EXPECT_EQ(canvas.currentPosition(), (Point{0, 0})) << "polyline leaves the current position alone";
    // Drawing the same polyline again XORs each of its pixels a second time.
    canvas.polyline(square);
    EXPECT_EQ(inked(b).size(), 0u) << "xor drawn twice restores the picture";
}

TEST(CanvasLines, RasterOperationsCombinePenAndDestination) {
    struct Case {
        Rop2 rop;
        Rgb pen, dst, expected;
    };
    const Rgb grey = colors::grey;
    // Grey is 0x80 in each channel, so MaskPen gives F0&80=80, 0F&80=00 and FF&80=80, MergePen ORs
    // in 0x80, and NotXorPen gives ~(00^80)=7F.
    const Case cases[] = {
        {Rop2::CopyPen, colors::red, grey, colors::red},
        {Rop2::XorPen, colors::white, grey, Rgb(127, 127, 127)},
        {Rop2::Not, colors::red, colors::white, colors::black},
        {Rop2::MaskPen, Rgb(0xF0, 0x0F, 0xFF), grey, Rgb(0x80, 0x00, 0x80)},
        {Rop2::MergePen, Rgb(0x01, 0x02, 0x04), grey, Rgb(0x81, 0x82, 0x84)},
        {Rop2::NotXorPen, colors::black, grey, Rgb(127, 127, 127)},
        {Rop2::Black, colors::white, grey, colors::black},
        {Rop2::White, colors::black, grey, colors::white},
        {Rop2::Nop, colors::black, grey, grey},
        {Rop2::NotCopyPen, colors::white, grey, colors::black},
        {Rop2::MaskPenNot, colors::white, grey, Rgb(127, 127, 127)},
    };
    for (const auto& c : cases) {
        Bitmap b(3, 1, c.dst);
        Canvas canvas(b);
        canvas.setRop2(c.rop);
        canvas.setPen({PenStyle::Solid, 1, c.pen});
        // The line covers pixels 0 and 1. Pixel 1 is checked, and pixel 2, the omitted end point,
        // must keep the destination colour.
        canvas.line({0, 0}, {2, 0});
        EXPECT_EQ(b.pixel(1, 0), c.expected) << "rop2 " << static_cast<int>(c.rop);
        EXPECT_EQ(b.pixel(2, 0), c.dst) << "end point untouched";
    }
}

TEST(CanvasLines, DottedPensFillGapsOnlyWithAnOpaqueBackground) {
    Bitmap b(12, 2, colors::grey);
    Canvas canvas(b);
    canvas.setPen({PenStyle::Dot, 1, colors::black});
    // In the default opaque background mode the dot pen's gaps are painted in the background
    // colour, which by default is white, giving '###...' over the grey.
    canvas.line({0, 0}, {12, 0});
    canvas.setBackgroundMode(BackgroundMode::Transparent);
    // With a transparent background the gaps keep the grey below.
    canvas.line({0, 1}, {12, 1});
    EXPECT_EQ(joined(art(b)), joined({"###...###...", "###ggg###ggg"}));
}

TEST(CanvasLines, WidePensCoverBothEndsWithTheirWidth) {
    Bitmap b(10, 6);
    Canvas canvas(b);
    canvas.setPen({PenStyle::Solid, 2, colors::black});
    // Width 2 makes the horizontal line reach one pixel before its start and onto its end point: x
    // 1..7 instead of 2..6, in rows 2 and 3.
    canvas.line({2, 3}, {7, 3});
    EXPECT_EQ(joined(art(b)), joined({"..........", "..........", ".#######..", ".#######..", "..........", ".........."}));
    Bitmap v(6, 10);
    Canvas cv(v);
    cv.setPen({PenStyle::Solid, 3, colors::black});
    // Width 3 around column 2 covers columns 1..3, and each end grows by one row, to rows 1..7, so
    // 21 pixels in all.
    cv.line({2, 2}, {2, 6});
    EXPECT_EQ(inked(v).size(), 3u * 7u) << "3 wide, from row 1 to row 7";
}

TEST(CanvasLines, OriginShiftsAndClipAndBitmapEdgesCut) {
    Bitmap b(6, 4);
    Canvas canvas(b);
    // The origin is added to logical coordinates, so logical (x,y) lands on device (x+2, y+1).
    canvas.setOrigin({2, 1});
    canvas.line({-10, 0}, {10, 0});  // device row 1, from far left to far right
    canvas.setClip({0, 1, 2, 2});    // logical; device x 2..3, row 2
    canvas.line({-10, 1}, {10, 1});
    canvas.clearClip();
    canvas.line({0, -100}, {0, 100});  // device column 2, cut by the bitmap
    EXPECT_EQ(joined(art(b)), joined({"..#...", "######", "..##..", "..#..."}));
    // Logical (1,2) is device (3,3), and canvas.pixel reads back through the same origin.
    canvas.setPixel(1, 2, colors::red);
    EXPECT_EQ(b.pixel(3, 3), colors::red);
    EXPECT_EQ(canvas.pixel(1, 2), colors::red);
}

TEST(CanvasLines, NullPenDrawsNothing) {
    Bitmap b(5, 5);
    Canvas canvas(b);
    canvas.setPen({PenStyle::Null, 1, colors::black});
    canvas.line({0, 0}, {4, 4});
    canvas.rectangle({0, 0, 5, 5});
    EXPECT_EQ(inked(b).size(), 0u) << "white brush on white, no pen";
}

}  // namespace
