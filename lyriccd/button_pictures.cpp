/*
 * Draws the transport buttons, the volume plate and the program's disc icon into bitmaps in code.
 * buttonPicture fills a face of buttonSize, draws a bevel whose light and dark sides swap when
 * pressed, then ANDs in the symbol from symbol(), centred and moved one pixel down and right when
 * pressed. discIcon builds an image and mask pair that drawIcon combines, so the icon's clear
 * pixels leave the background showing.
 */
#include "lyriccd/button_pictures.h"

#include "lyriccd/player_view.h"
#include "platform/ui/canvas.h"
#include "platform/ui/picture.h"

#include <cmath>

namespace zelcdn {

namespace {

using platform::ui::Bitmap;
using platform::ui::Canvas;
using platform::ui::Rgb;

constexpr Rgb kFace{192, 192, 192};
constexpr Rgb kShadow{132, 130, 132};

// An id with no symbol gets a 1 x 1 bitmap, which buttonPicture centres like any other.
Bitmap symbol(int id) {
    using platform::ui::pictureFromRows;
    switch (id) {
    case kIdPlay: return pictureFromRows({"#", "##", "###", "####", "###", "##", "#"});
    case kIdStop: return pictureFromRows({"######", "######", "######", "######", "######", "######"});
    case kIdPause: return pictureFromRows({"##..##", "##..##", "##..##", "##..##", "##..##", "##..##", "##..##"});
    case kIdFastForward:
        return pictureFromRows({"#...#", "##..##", "###.###", "########", "###.###", "##..##", "#...#"});
    case kIdRewind:
        return pictureFromRows({"...#...#", "..##..##", ".###.###", "########", ".###.###", "..##..##", "...#...#"});
    case kIdSkipForward:
        return pictureFromRows(
            {"#...#...#", "##..##..#", "###.###.#", "#########", "###.###.#", "##..##..#", "#...#...#"});
    case kIdSkipBack:
        return pictureFromRows(
            {"#...#...#", "#..##..##", "#.###.###", "#########", "#.###.###", "#..##..##", "#...#...#"});
    case kIdEject: return pictureFromRows({"...#...", "..###..", ".#####.", "#######", ".......", "#######"});
    default: return Bitmap(1, 1);
    }
}

}  // namespace

// Any id but PLAY, known or not, gets 28 x 19.
platform::ui::Size buttonSize(int id) { return id == kIdPlay ? platform::ui::Size{56, 19} : platform::ui::Size{28, 19}; }

Bitmap buttonPicture(int id, bool pressed) {
    const auto size = buttonSize(id);
    Bitmap b(size.width, size.height, kFace);
    Canvas c(b);
    const int w = size.width, h = size.height;
    const Rgb light = pressed ? platform::ui::colors::black : platform::ui::colors::white;
    const Rgb dark = pressed ? platform::ui::colors::white : platform::ui::colors::black;
    // Outer bevel, then the inner shadow line.
    c.fillRect({0, 0, w, 1}, light);
    c.fillRect({0, 0, 1, h}, light);
    // Rectangles are left, top, right, bottom with right and bottom exclusive, so {0, h-1, w, h}
    // is the last row. Drawn after the light lines, the dark ones take the bottom-left and
    // top-right corner pixels.
    c.fillRect({0, h - 1, w, h}, dark);
    c.fillRect({w - 1, 0, w, h}, dark);
    // The shadow line lies just inside the outer frame: along the top and left when pressed, along
    // the bottom and right when up.
    if (pressed) {
        c.fillRect({1, 1, w - 1, 2}, kShadow);
        c.fillRect({1, 1, 2, h - 1}, kShadow);
    } else {
        c.fillRect({1, h - 2, w - 1, h - 1}, kShadow);
        c.fillRect({w - 2, 1, w - 1, h - 1}, kShadow);
    }
    const Bitmap s = symbol(id);
    const int shift = pressed ? 1 : 0;
    // Integer centring: a 7-row symbol on 19 rows lands at y = (19 - 7) / 2 = 6, or 7 when
    // pressed. ANDing means white symbol pixels leave the face unchanged.
    c.bitBlt((w - s.width()) / 2 + shift, (h - s.height()) / 2 + shift, s, platform::ui::Rop3::SrcAnd);
    return b;
}

Bitmap volumePicture() {
    // A sunken grey plate with a black well behind each bar (x 3..9 and 11..17, y 3..50 of the
    // plate: where the panel's segments fall when it is placed at 296, 50).
    Bitmap b(21, 53, kFace);
    Canvas c(b);
    // Shadow on the top and left, white on the bottom and right, the reverse of an up button's
    // bevel, so the plate looks sunken.
    c.fillRect({0, 0, 21, 1}, kShadow);
    c.fillRect({0, 0, 1, 53}, kShadow);
    c.fillRect({0, 52, 21, 53}, platform::ui::colors::white);
    c.fillRect({20, 0, 21, 53}, platform::ui::colors::white);
    c.fillRect({3, 3, 10, 51}, platform::ui::colors::black);
    c.fillRect({11, 3, 18, 51}, platform::ui::colors::black);
    return b;
}

Icon discIcon() {
    constexpr int kSide = 32;
    // Every pixel starts clear, with a black image and a white mask, until the loop marks it as
    // part of the disc.
    Icon icon{Bitmap(kSide, kSide, platform::ui::colors::black), Bitmap(kSide, kSide, platform::ui::colors::white)};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // A centre of 15.5 lies between pixels 15 and 16, so the disc is symmetric over 32
            // pixels. Pixel (31, 15) has r ≈ 15.51 and stays clear.
            const double dx = x - 15.5, dy = y - 15.5;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r > 15.5 || r < 3.5) continue;  // outside, and the hole
            Rgb c{224, 224, 232};              // the silver face
            // The rims are one pixel wide: 14.5 to 15.5 outside and 3.5 to 4.5 around the hole.
            // The glint is a band along the upper-right diagonal, where dx is close to -dy.
            if (r > 14.5 || r < 4.5) c = platform::ui::colors::black;  // the edges
            else if (r < 7.5) c = Rgb{160, 160, 168};                    // the clamping ring
            else if (dx > 0 && dy < 0 && std::abs(dx + dy) < 2.5) c = platform::ui::colors::white;  // a glint
            icon.image.setPixel(x, y, c);
            icon.mask.setPixel(x, y, platform::ui::colors::black);
        }
    return icon;
}

void drawIcon(Canvas& c, int x, int y, const Icon& icon) {
    // The AND must come first. It blackens the disc's pixels so the XOR lays the picture on black;
    // in the other order the picture would mix with what lay beneath.
    c.bitBlt(x, y, icon.mask, platform::ui::Rop3::SrcAnd);
    c.bitBlt(x, y, icon.image, platform::ui::Rop3::SrcInvert);
}

}  // namespace zelcdn
