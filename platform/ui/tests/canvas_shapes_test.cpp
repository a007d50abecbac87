// Rectangles, ellipses, arcs and pies with Windows box conventions and raster operations.
#include "platform/ui/canvas.h"
#include "platform/ui/tests/pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>

namespace {

using namespace platform::ui;
using platform::ui::testing::art;
using platform::ui::testing::inked;
using platform::ui::testing::joined;

// A picture with something different in every pixel, so that inversions show.
Bitmap noisePicture(int w, int h) {
    // Each channel is cast to 8 bits and wraps modulo 256; for example x 7, y 0 gives red 259,
    // which becomes 3. Since 255 - v never equals v, inverting changes every pixel.
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, Rgb(static_cast<std::uint8_t>(x * 37 + y * 11), static_cast<std::uint8_t>(x * y),
                                 static_cast<std::uint8_t>(200 - x * 3)));
    return b;
}

TEST(CanvasShapes, RectangleOutlinesExcludeRightAndBottomAndFillTheInside) {
    Bitmap b(7, 6);
    Canvas canvas(b);
    canvas.setBrush(Brush::solid(colors::grey));
    // {1,1,6,5} covers x 1..5 and y 1..4. The outline takes the box's last column and row, and the
    // brush fills only what lies inside it.
    canvas.rectangle({1, 1, 6, 5});
    EXPECT_EQ(joined(art(b)), joined({".......", ".#####.", ".#ggg#.", ".#ggg#.", ".#####.", "......."}));
}

TEST(CanvasShapes, RectangleWithoutPenFillsOnePixelLess) {
    Bitmap b(7, 6);
    Canvas canvas(b);
    canvas.setPen({PenStyle::Null});
    canvas.setBrush(Brush::solid(colors::grey));
    // Without a pen the fill covers x 1..4 and y 1..3, one pixel short on the right and bottom
    // compared with the outlined case.
    canvas.rectangle({1, 1, 6, 5});
    EXPECT_EQ(joined(art(b)), joined({".......", ".gggg..", ".gggg..", ".gggg..", ".......", "......."}));
}

TEST(CanvasShapes, FillsIgnoreTheRasterOperationAndFramesAreOnePixelInside) {
    Bitmap b(7, 6, colors::grey);
    Canvas canvas(b);
    canvas.setRop2(Rop2::XorPen);
    // fillRect paints plain yellow despite XorPen, and frameRect then paints black over the box's
    // border (x 1..5, y 1..4), likewise untouched by the rop2.
    canvas.fillRect({1, 1, 6, 5}, colors::yellow);
    canvas.frameRect({1, 1, 6, 5}, Brush::solid(colors::black));
    // Left 3 equals right 3, so the width is zero.
    canvas.fillRect({3, 3, 3, 9}, colors::red);  // empty: nothing
    EXPECT_EQ(joined(art(b)), joined({"ggggggg", "g#####g", "g#yyy#g", "g#yyy#g", "g#####g", "ggggggg"}));
}

// The score view's selection: a rectangle in a white pen with exclusive-or drawing and the
// default white brush inverts exactly the covered pixels; drawing it again restores them.
TEST(CanvasShapes, XorRectangleInvertsExactlyItsAreaAndTwiceRestores) {
    const Bitmap original = noisePicture(40, 30);
    Bitmap b = original;
    Canvas canvas(b);
    canvas.setPen({PenStyle::Solid, 1, colors::white});
    canvas.setRop2(Rop2::XorPen);
    const Rect r{5, 3, 35, 28};
    // The white pen under XorPen inverts the outline. The inside, filled by the default white
    // brush, comes out inverted too, so here the brush fill follows the rop2, unlike fillRect.
    canvas.rectangle(r);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const Rgb o = original.pixel(x, y);
            const Rgb want = r.contains({x, y}) ? Rgb(255 - o.r, 255 - o.g, 255 - o.b) : o;
            ASSERT_EQ(b.pixel(x, y), want) << x << "," << y;
        }
    canvas.rectangle(r);
    EXPECT_EQ(b, original);
    // invertRect covers the same area and likewise restores it when applied twice.
    canvas.invertRect(r);
    canvas.invertRect(r);
    EXPECT_EQ(b, original);
}

// A breadth-first walk from one point. Points outside the bitmap are dropped before seen is
// indexed, and a point is marked only when taken from the queue, so duplicates pushed earlier are
// skipped there.
struct Flood {
    // Pixels reachable from (x, y) through pixels that are not black (4-connected).
    static std::size_t reach(const Bitmap& b, int x, int y) {
        // One flag per pixel, indexed y * width + x.
        std::vector<char> seen(static_cast<std::size_t>(b.width() * b.height()), 0);
        std::deque<Point> todo{{x, y}};
        std::size_t n = 0;
        while (!todo.empty()) {
            const Point p = todo.front();
            todo.pop_front();
            if (!b.rect().contains(p)) continue;
            auto& s = seen[static_cast<std::size_t>(p.y * b.width() + p.x)];
            // Black pixels act as walls: they are neither counted nor expanded.
            if (s || b.pixel(p.x, p.y) == colors::black) continue;
            s = 1;
            ++n;
            todo.push_back({p.x + 1, p.y});
            todo.push_back({p.x - 1, p.y});
            todo.push_back({p.x, p.y + 1});
            todo.push_back({p.x, p.y - 1});
        }
        return n;
    }
};

TEST(CanvasShapes, EllipsesAreClosedSymmetricAndTouchEverySideOfTheirBox) {
    const Rect boxes[] = {{2, 2, 6, 6}, {2, 2, 7, 7}, {2, 2, 32, 14}, {2, 2, 14, 32}, {2, 2, 23, 23}, {3, 2, 40, 9}};
    for (const Rect& box : boxes) {
        Bitmap b(44, 36);
        Canvas canvas(b);
        canvas.setBrush(Brush::solid(colors::grey));
        canvas.ellipse(box);
        std::set<std::pair<int, int>> black;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                const Rgb c = b.pixel(x, y);
                if (c == colors::black) black.insert({x, y});
                // Every drawn pixel, outline or fill, must lie inside the box, whose right column
                // and bottom row are left out.
                if (c != colors::white) {
                    ASSERT_TRUE(box.contains({x, y})) << "outside the box at " << x << "," << y;
                }
            }
        int minX = 99, maxX = -1, minY = 99, maxY = -1;
        for (auto [x, y] : black) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            // The mirror of x across the box is left + right - 1 - x; for {2,2,6,6}, column 2
            // pairs with 5 and 3 with 4.
            EXPECT_TRUE(black.contains({box.left + box.right - 1 - x, y})) << "mirror in x";
            EXPECT_TRUE(black.contains({x, box.top + box.bottom - 1 - y})) << "mirror in y";
        }
        // The outline's bounding box must equal the box itself, so the ellipse touches each of its
        // sides.
        EXPECT_EQ((Rect{minX, minY, maxX + 1, maxY + 1}), box);
        // Closed: the inside (grey) cannot be reached from the corner without crossing black.
        const std::size_t outside = Flood::reach(b, 0, 0);
        std::size_t grey = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) grey += b.pixel(x, y) == colors::grey;
        // (0,0) lies outside every box, so the flood counts the outside. If the outline had a gap,
        // the flood would also reach grey pixels, which would then be counted twice, and the sum
        // would exceed the number of pixels.
        EXPECT_EQ(outside + grey + black.size(), static_cast<std::size_t>(b.width() * b.height()))
            << "every pixel is outside, inside or outline" << joined(art(b));
    }
}

double angleFrom(double cx, double cy, double x, double y) {
    // y is negated because device y grows downward, so angles increase counter-clockwise on
    // screen, with 0 pointing right.
    double t = std::atan2(cy - y, x - cx);
    return t < 0 ? t + 2 * std::numbers::pi : t;
}

// Counter-clockwise distance from a to b in [0, 2pi).
double ccw(double a, double b) {
    // With both angles from angleFrom, d starts in (-2pi, 2pi), so at most one addition is made;
    // from 3pi/2 to pi/2 gives pi.
    double d = b - a;
    while (d < 0) d += 2 * std::numbers::pi;
    return d;
}

TEST(CanvasShapes, ArcPixelsLieOnTheEllipseBetweenTheRadialPoints) {
    struct Case {
        Rect box;
        Point start, end;
    };
    // The first two are the ties of a staff row: over a head (counter-clockwise from the right
    // end to the left end) and under it.
    const int h = 20, xs = 10, xe = 40;
    const Case cases[] = {
        {{xs, h - 8, xe, h + 4}, {xe, h - 3}, {xs, h - 2}},
        {{xs, h - 1, xe, h + 11}, {xs, h + 6}, {xe, h + 5}},
        {{5, 5, 45, 35}, {45, 20}, {25, 0}},   // first quarter
        {{5, 5, 45, 35}, {25, 0}, {45, 20}},   // the other three quarters
        {{5, 5, 45, 35}, {0, 0}, {50, 40}},    // from upper left round the left side to lower right
    };
    for (const auto& c : cases) {
        Bitmap whole(50, 40), part(50, 40);
        // A start equal to the end means the whole ellipse, which must match, pixel for pixel, an
        // ellipse drawn with a null brush.
        Canvas(whole).arc(c.box, c.start, c.start);  // start == end: the whole ellipse
        Canvas(part).arc(c.box, c.start, c.end);
        Bitmap ellipse(50, 40);
        Canvas e(ellipse);
        e.setBrush(Brush::null());
        e.ellipse(c.box);
        ASSERT_EQ(whole, ellipse);
        // Centre of the pixel box: for {5,5,45,35} it is (5 + 44)/2 = 24.5 and (5 + 34)/2 = 19.5.
        const double cx = (c.box.left + c.box.right - 1) / 2.0;
        const double cy = (c.box.top + c.box.bottom - 1) / 2.0;
        // Start and end only give directions from the centre. They may lie off the ellipse, as
        // (0,0) and (50,40) do.
        const double from = angleFrom(cx, cy, c.start.x, c.start.y);
        const double span = ccw(from, angleFrom(cx, cy, c.end.x, c.end.y));
        const auto onEllipse = inked(whole);
        const auto onArc = inked(part);
        ASSERT_FALSE(onArc.empty());
        for (auto [x, y] : onArc) {
            EXPECT_TRUE(onEllipse.contains({x, y}));
            // Each arc pixel must lie on the full ellipse and within the sweep from the start
            // angle.
            EXPECT_LE(ccw(from, angleFrom(cx, cy, x, y)), span + 1e-9) << x << "," << y;
        }
        for (auto [x, y] : onEllipse) {
            const double d = ccw(from, angleFrom(cx, cy, x, y));
            // Only ellipse pixels strictly inside the sweep must be on the arc; pixels at exactly
            // the end angles are not required either way.
            if (d < span - 1e-9) {
                EXPECT_TRUE(onArc.contains({x, y})) << "ellipse pixel inside the sweep missing";
            }
        }
    }
}

TEST(CanvasShapes, TieArcOverAHeadIsItsUpperHalf) {
    // Box 30 x 12 pixels; from (xe, h-3) counter-clockwise to (xs, h-2).
    Bitmap b(34, 14);
    Canvas canvas(b);
    const int h = 9, xs = 2, xe = 32;
    // The box is {2,1,32,13}, with its middle at row (1 + 13 - 1)/2 = 6.5. Going counter-clockwise
    // from the right point (32,6) over the top to the left point (2,7) sweeps the upper half.
    canvas.arc({xs, h - 8, xe, h + 4}, {xe, h - 3}, {xs, h - 2});
    const auto px = inked(b);
    int lowest = 0;
    for (auto [x, y] : px) lowest = std::max(lowest, y);
    EXPECT_EQ(lowest, h - 2) << "nothing below the middle of the box but the left end" << joined(art(b));
    EXPECT_TRUE(px.contains({xs, h - 2}));
    EXPECT_FALSE(px.contains({xe - 1, h - 2})) << "the right end starts above the middle";
    // (2 + 32)/2 = 17 is the middle column, and row 1, which is h - 8, is the top row of the box.
    EXPECT_TRUE(px.contains({(xs + xe) / 2, h - 8})) << "top of the box reached";
}

TEST(CanvasShapes, PieFillsOnlyItsSector) {
    Bitmap b(42, 42);
    Canvas canvas(b);
    canvas.setBrush(Brush::solid(colors::grey));
    // The centre is (20.5, 20.5). Counter-clockwise from the right point to the top point sweeps
    // the upper right quarter, so (28,14) is inside, and the sample points of the other three
    // quarters are not.
    canvas.pie({1, 1, 41, 41}, {41, 21}, {21, 0});  // upper right quarter
    EXPECT_EQ(b.pixel(28, 14), colors::grey);
    EXPECT_EQ(b.pixel(14, 14), colors::white);
    EXPECT_EQ(b.pixel(14, 28), colors::white);
    EXPECT_EQ(b.pixel(28, 28), colors::white);
    // (21,5) lies on the edge from the centre straight up, and (30,20) on the edge from the centre
    // to the right, just above the centre row.
    EXPECT_EQ(b.pixel(21, 5), colors::black) << "radial edge to the top";
    EXPECT_EQ(b.pixel(30, 20), colors::black) << "radial edge to the right";
}

}  // namespace
