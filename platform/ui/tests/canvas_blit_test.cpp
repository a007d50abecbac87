// Blits with ternary raster operations, monochrome pictures, pattern blits and stretching.
#include "platform/ui/canvas.h"
#include "platform/ui/picture.h"
#include "platform/ui/tests/pixels.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ui;
using platform::ui::testing::art;
using platform::ui::testing::joined;

// The staff renderer's case: a black-on-white picture ANDed onto grey staff lines keeps the
// lines where the picture is white and is black where the picture is black.
TEST(CanvasBlit, AndBlitOfBlackOnWhitePictureKeepsGreyLinesUnderItsWhite) {
    Bitmap b(8, 6);
    Canvas canvas(b);
    canvas.setPen({PenStyle::Solid, 1, colors::grey});
    canvas.line({0, 1}, {8, 1});
    canvas.line({0, 4}, {8, 4});
    const Bitmap note = pictureFromRows({
        "..#.",
        "..#.",
        "..#.",
        "###.",
        "###.",
    });
    // Placed at x 2, the picture covers x 2..5 and y 0..4; ANDing its white keeps what lies below,
    // so row 1 stays grey at x 2, 3 and 5, while its black forces black, as at x 2..4 of row 4.
    canvas.bitBlt(2, 0, note, Rop3::SrcAnd);
    EXPECT_EQ(joined(art(b)), joined({"....#...", "gggg#ggg", "....#...", "..###...", "gg###ggg", "........"}));
}

TEST(CanvasBlit, RasterOperationsTable) {
    struct Case {
        Rop3 rop;
        Rgb src, dst, brush, expected;
    };
    const Rgb g = colors::grey;
    const Rgb inv{127, 127, 127};
    // Each case blits one source pixel onto one grey destination pixel. The expected values imply
    // grey is 0x80 in each channel: 0xFF & grey gives 0x80, 0x01 | grey gives 0x81, and inv (0x7F)
    // is its complement, which SrcInvert, DstInvert and PatInvert with white all produce.
    const Case cases[] = {
        {Rop3::SrcCopy, colors::red, g, colors::white, colors::red},
        {Rop3::SrcAnd, Rgb(0xFF, 0x0F, 0x00), g, colors::white, Rgb(0x80, 0x00, 0x00)},
        {Rop3::SrcPaint, Rgb(0x01, 0x00, 0x7F), g, colors::white, Rgb(0x81, 0x80, 0xFF)},
        {Rop3::SrcInvert, colors::white, g, colors::white, inv},
        {Rop3::DstInvert, colors::red, g, colors::white, inv},
        {Rop3::PatInvert, colors::red, g, colors::white, inv},
        {Rop3::PatCopy, colors::red, g, colors::yellow, colors::yellow},
        {Rop3::NotSrcCopy, colors::white, g, colors::white, colors::black},
        {Rop3::SrcErase, colors::white, g, colors::white, inv},  // src & ~dst
        {Rop3::MergeCopy, Rgb(0x12, 0x34, 0x56), g, colors::white, Rgb(0x12, 0x34, 0x56)},  // pat & src
        {Rop3::MergePaint, colors::black, g, colors::white, colors::white},                 // ~src | dst
        {Rop3::Blackness, colors::white, g, colors::white, colors::black},
        {Rop3::Whiteness, colors::black, g, colors::white, colors::white},
        // A code without a name: 0xB8 = (pattern & ~source) | (destination & source).
        {static_cast<Rop3>(0xB8), colors::black, g, colors::yellow, colors::yellow},
        {static_cast<Rop3>(0xB8), colors::white, g, colors::yellow, g},
    };
    for (const auto& c : cases) {
        // Fresh one-pixel bitmaps for each case, so no case sees what an earlier one left behind.
        Bitmap dst(1, 1, c.dst);
        Bitmap src(1, 1, c.src);
        Canvas canvas(dst);
        canvas.setBrush(Brush::solid(c.brush));
        canvas.bitBlt(0, 0, src, c.rop);
        // The code is printed in hex, so an unnamed code such as 0xB8 shows up in a failure as it
        // is written in the table.
        EXPECT_EQ(dst.pixel(0, 0), c.expected) << "rop 0x" << std::hex << int(static_cast<std::uint8_t>(c.rop));
    }
}

TEST(CanvasBlit, MonochromePicturesTakeTheTextAndBackgroundColours) {
    Bitmap b(4, 1, colors::grey);
    Canvas canvas(b);
    canvas.setTextColor(colors::red);
    canvas.setBackgroundColor(colors::yellow);
    // In a picture made by pictureFromRows, '#' pixels take the text colour (red) and '.' pixels
    // the background colour (yellow), so '#..#' becomes 'ryyr' and the grey beneath is fully
    // replaced under SrcCopy.
    canvas.bitBlt(0, 0, pictureFromRows({"#..#"}), Rop3::SrcCopy);
    EXPECT_EQ(joined(art(b)), joined({"ryyr"}));
    Bitmap colour(2, 1, colors::red);
    // A bitmap filled with a colour is copied as it stands, over x 0..1 of the row only.
    canvas.bitBlt(0, 0, colour, Rop3::SrcCopy);
    EXPECT_EQ(b.pixel(0, 0), colors::red) << "colour pictures keep their colours";
}

TEST(CanvasBlit, BlitsAreCutToSourceTargetAndClip) {
    const Bitmap pic = pictureFromRows({"##", "##"});
    Bitmap b(4, 3);
    Canvas canvas(b);
    canvas.bitBlt(-1, -1, pic, Rop3::SrcCopy);          // only the lower right pixel lands
    // Asked for 5x5 from a 2x2 picture at (3,2): the copy is limited to the picture's size and
    // then to the 4x3 bitmap, which leaves only device (3,2).
    canvas.bitBlt(3, 2, {5, 5}, pic, {0, 0}, Rop3::SrcCopy);  // source smaller than asked
    // Source origin (1,1) with size 2x2 reaches past the picture's right and bottom, so just its
    // pixel (1,1) lands on device (1,1).
    canvas.bitBlt(1, 1, {2, 2}, pic, {1, 1}, Rop3::SrcCopy);  // only source pixel (1,1) exists
    EXPECT_EQ(joined(art(b)), joined({"#...", ".#..", "...#"}));
    // The clip holds only device (0,0), which is already black, so a Blackness fill over the whole
    // bitmap must leave the picture as it was.
    canvas.setClip({0, 0, 1, 1});
    canvas.patBlt({0, 0, 4, 3}, Rop3::Blackness);
    EXPECT_EQ(joined(art(b)), joined({"#...", ".#..", "...#"}));
}

TEST(CanvasBlit, BlitWithinOneBitmapMovesOverlappingAreasWhole) {
    Bitmap b = pictureFromRows({"#.#..."});
    Canvas canvas(b);
    // A plain left-to-right pixel copy would read pixels it had already written and spread the
    // first '#' along the row ('######'). The expected '##.#..' needs the source as it was before
    // the blit: x 0 keeps '#' and x 1..5 receive the old x 0..4, '#.#..'.
    canvas.bitBlt(1, 0, {5, 1}, b, {0, 0}, Rop3::SrcCopy);  // scroll right by one
    EXPECT_EQ(joined(art(b)), joined({"##.#.."}));
}

TEST(CanvasBlit, PatternBlitsUseTheBrushAndTwiceInvertRestores) {
    Bitmap b(6, 2, colors::grey);
    Canvas canvas(b);
    // Rectangles are left, top, right, bottom with right and bottom left out: {1,0,3,2} paints
    // columns 1..2 of both rows, and {3,0,5,1} paints columns 3..4 of row 0 only.
    canvas.patBlt({1, 0, 3, 2}, Rop3::PatCopy);  // default brush: white
    canvas.setBrush(Brush::solid(colors::yellow));
    canvas.patBlt({3, 0, 5, 1}, Rop3::PatCopy);
    EXPECT_EQ(joined(art(b)), joined({"g..yyg", "g..ggg"}));
    const Bitmap before = b;
    canvas.setBrush(Brush::solid(colors::white));
    // PatInvert XORs white into each pixel, so grey 0x80 becomes 0x7F (127); a second pass XORs it
    // back to the copy saved in before.
    canvas.patBlt({0, 0, 6, 2}, Rop3::PatInvert);
    EXPECT_EQ(b.pixel(0, 0), Rgb(127, 127, 127));
    canvas.patBlt({0, 0, 6, 2}, Rop3::PatInvert);
    EXPECT_EQ(b, before);
    canvas.setBrush(Brush::null());
    canvas.patBlt({0, 0, 6, 2}, Rop3::PatCopy);
    EXPECT_EQ(b, before) << "a null brush paints no pattern";
}

TEST(CanvasBlit, StretchEnlargesShrinksAndMirrors) {
    const Bitmap pic = pictureFromRows({"#.", ".."});
    Bitmap big(4, 4);
    // The destination is twice as wide and high as the source, so each source pixel becomes a 2x2
    // block.
    Canvas(big).stretchBlt({0, 0, 4, 4}, pic, {0, 0, 2, 2}, Rop3::SrcCopy);
    EXPECT_EQ(joined(art(big)), joined({"##..", "##..", "....", "...."}));

    Bitmap mirrored(4, 4);
    // The destination runs from left 4 to right 0, which reverses x, so the black block lands on
    // columns 2..3.
    Canvas(mirrored).stretchBlt({4, 0, 0, 4}, pic, {0, 0, 2, 2}, Rop3::SrcCopy);
    EXPECT_EQ(joined(art(mirrored)), joined({"..##", "..##", "....", "...."}));

    // A one-pixel line in a 4x larger picture survives black-on-white shrinking only.
    const Bitmap line = pictureFromRows({"....", "....", "####", "....", "....", "....", "....", "...."});
    Bitmap keep(1, 2), drop(1, 2);
    // Each destination pixel stands for a 4x4 block of the source, and the line in row 2 falls in
    // the upper block. In the default stretch mode its black survives in the upper pixel; in
    // ColorOnColor mode it does not.
    Canvas(keep).stretchBlt({0, 0, 1, 2}, line, {0, 0, 4, 8}, Rop3::SrcCopy);
    Canvas colourOnColour(drop);
    colourOnColour.setStretchMode(StretchMode::ColorOnColor);
    colourOnColour.stretchBlt({0, 0, 1, 2}, line, {0, 0, 4, 8}, Rop3::SrcCopy);
    EXPECT_EQ(joined(art(keep)), joined({"#", "."}));
    EXPECT_EQ(joined(art(drop)), joined({".", "."}));
}

}  // namespace
