// Drawing with wild coordinates (as a damaged file could produce) stays cheap and correct where
// it shows, and clipped drawings equal the unclipped ones inside the clip.
#include "platform/ui/canvas.h"
#include "platform/ui/picture.h"
#include "platform/ui/tests/pixels.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace platform::ui;
using platform::ui::testing::art;
using platform::ui::testing::inked;
using platform::ui::testing::joined;

TEST(CanvasBounds, HugeCoordinatesDrawOnlyWhatShows) {
    Bitmap b(20, 20);
    Canvas canvas(b);
    // The line runs along y = x, so inside the 20x20 bitmap it must mark exactly the 20 diagonal
    // pixels and nothing else.
    canvas.line({-2000000000, -2000000000}, {2000000000, 2000000000});
    for (int i = 0; i < 20; ++i) EXPECT_EQ(b.pixel(i, i), colors::black) << i;
    EXPECT_EQ(inked(b).size(), 20u);

    Bitmap r(20, 20);
    Canvas cr(r);
    cr.setBrush(Brush::solid(colors::grey));
    cr.setPen({PenStyle::Solid, 3, colors::black});
    // The 3-wide pen straddles the last column of the box, so (13,3) is black while (11,3) inside
    // it is brush grey and (17,3) beyond the pen stays white.
    cr.rectangle({-1000000000, -1000000000, 15, 15});  // only its lower right corner shows
    EXPECT_EQ(r.pixel(14, 14), colors::black);
    EXPECT_EQ(r.pixel(13, 3), colors::black) << "3 wide around the right edge";
    EXPECT_EQ(r.pixel(11, 3), colors::grey);
    EXPECT_EQ(r.pixel(17, 3), colors::white);

    Bitmap all(8, 8);
    Canvas ca(all);
    // With the origin and pen width at the int limits, sums such as origin INT_MAX plus coordinate
    // INT_MAX do not fit in int, so every call below must cope with values outside that range;
    // only their returning is checked.
    ca.setOrigin({INT_MAX, INT_MIN});
    ca.setPen({PenStyle::Solid, INT_MAX, colors::black});
    ca.line({INT_MAX, INT_MAX}, {INT_MIN, INT_MIN});
    ca.ellipse({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    ca.arc({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0}, {1, 1});
    ca.pie({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0}, {1, 1});
    ca.fillRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, colors::red);
    ca.frameRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, Brush::solid(colors::red));
    ca.bitBlt(INT_MAX, INT_MIN, {INT_MAX, INT_MAX}, pictureFromRows({"#"}), {INT_MIN, INT_MAX}, Rop3::SrcCopy);
    ca.stretchBlt({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, pictureFromRows({"#"}), {0, 0, INT_MAX, 1}, Rop3::SrcCopy);
    ca.textOut(INT_MAX, INT_MAX, "x");
    SUCCEED() << "no hang, no overflow";
}

TEST(CanvasBounds, HugeBlitsCopyTheOverlapOnly) {
    Bitmap b(6, 4);
    Canvas canvas(b);
    // Rectangles are left, top, right, bottom, so the width is 2000006 and each of the 3 source
    // pixels spans about 666669 device pixels. The middle '.' spans about -333331 to 333337, which
    // holds all of device x 0..5, so every pixel stays white.
    canvas.stretchBlt({-1000000, 0, 1000006, 4}, pictureFromRows({"#.#"}), {0, 0, 3, 1}, Rop3::SrcCopy);
    EXPECT_EQ(joined(art(b)), joined({"......", "......", "......", "......"})) << "the middle of the middle pixel";
    // Offset -5 maps device (x,y) to source (x+5,y+5). Device row 0 takes source row 5,
    // '########', at columns 5..7; source columns from 8 and rows from 6 don't exist, so only
    // '###' lands.
    canvas.bitBlt(-5, -5, {1000000, 1000000}, pictureFromRows({"#.#.#.#.", "#.#.#.#.", "#.#.#.#.", "#.#.#.#.", "#.#.#.#.",
                                                             "########"}),
                  {0, 0}, Rop3::SrcCopy);
    EXPECT_EQ(joined(art(b)), joined({"###...", "......", "......", "......"}));
}

TEST(CanvasBounds, ClippedShapesMatchTheUnclippedOnesInsideTheClip) {
    const Rect clip{7, 5, 19, 13};
    // Renders one shape into a fresh 40x30 bitmap, with or without the clip, so the two runs
    // differ in nothing else.
    auto draw = [&](bool clipped, int shape) {
        Bitmap b(40, 30);
        Canvas canvas(b);
        canvas.setBrush(Brush::solid(colors::grey));
        // Shape 3 repeats the ellipse of shape 0 with a 3-wide pen, so a wide outline must also be
        // cut exactly at the clip.
        canvas.setPen({PenStyle::Solid, shape == 3 ? 3 : 1, colors::black});
        if (clipped) canvas.setClip(clip);
        switch (shape) {
            case 0: canvas.ellipse({2, 2, 38, 28}); break;
            case 1: canvas.pie({2, 2, 38, 28}, {38, 15}, {2, 2}); break;
            case 2: canvas.arc({2, 2, 38, 28}, {38, 28}, {2, 2}); break;
            case 3: canvas.ellipse({2, 2, 38, 28}); break;
            default: canvas.line({0, 29}, {39, 0});
        }
        return b;
    };
    for (int shape = 0; shape < 5; ++shape) {
        const Bitmap whole = draw(false, shape);
        const Bitmap cut = draw(true, shape);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(cut.pixel(x, y), clip.contains({x, y}) ? whole.pixel(x, y) : colors::white)
                    << "shape " << shape << " at " << x << "," << y;
    }
}

}  // namespace
