/*
 * Draws the range keyboard's pictures pixel by pixel with Fill and Button: the keyboard with its
 * grey band and two raised buttons, the same buttons pressed, and the marker and Do dot pictures
 * as side-by-side mask and image pairs.
 */
#include "composer/voice/range_keyboard_pictures.h"

#include "composer/editor/drawn_keyboard.h"

#include <array>

namespace qor {

namespace {

namespace colors = platform::ui::colors;
using platform::ui::Bitmap;
using platform::ui::Rgb;

constexpr int kBandHeight = 21;  // rows 0..20 pick no key
// Black keys run from the band down to row 40; white keys continue to the bottom row.
constexpr int kBlackKeyBottom = 41;
// Left edges of the five black keys within an octave; each is 6 pixels wide.
constexpr std::array<int, 5> kBlackKeyLeft{5, 13, 29, 37, 45};

// Right and bottom are exclusive, so Fill(b, 7, 21, 8, ...) paints one column.
void Fill(Bitmap& b, int left, int top, int right, int bottom, Rgb c) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) b.setPixel(x, y, c);
}

// A raised (or pressed) 20 x 12 button at (x, y) with an arrow pointing left or right.
void Button(Bitmap& b, int x, int y, bool pointsLeft, bool pressed) {
    constexpr int w = 20, h = 12;
    Fill(b, x, y, x + w, y + h, colors::classic::buttonFace);
    const Rgb topLeft = pressed ? colors::black : colors::white;
    const Rgb bottomRight = pressed ? colors::white : colors::black;
    for (int i = 0; i < w; ++i) {
        b.setPixel(x + i, y, topLeft);
        b.setPixel(x + i, y + h - 1, bottomRight);
    }
    for (int j = 0; j < h; ++j) {
        b.setPixel(x, y + j, topLeft);
        b.setPixel(x + w - 1, y + j, bottomRight);
    }
    if (!pressed)
        for (int i = 1; i < w - 1; ++i) b.setPixel(x + i, y + h - 2, colors::classic::buttonShadow);
    // The arrow: a triangle 4 wide and 7 high beside a 5-pixel shaft, moved 1 pixel when pressed.
    const int shift = pressed ? 1 : 0;
    // Example: the low button at (6, 3) unpressed has cy 8 and cx 16; its triangle fills columns
    // 12 to 15, growing from 1 pixel at 12 to 7 rows (5 to 11) at 15, and its shaft runs along row
    // 8 over columns 16 to 20. Pressed, both centres move 1 right and 1 down.
    const int cy = y + h / 2 + shift - 1;
    const int cx = x + w / 2 + shift;
    for (int i = 0; i < 4; ++i) {
        // For a right arrow the tip is at cx + 3 and the shaft runs left from cx - 1.
        const int col = pointsLeft ? cx - 4 + i : cx + 3 - i;
        for (int j = -i; j <= i; ++j) b.setPixel(col, cy + j, colors::black);
    }
    for (int i = 0; i < 5; ++i) {
        const int col = pointsLeft ? cx + i : cx - 1 - i;
        b.setPixel(col, cy, colors::black);
    }
}

}  // namespace

Bitmap RangeKeyboardPicture() {
    Bitmap b(score::kKeyboardWidth, score::kKeyboardHeight, colors::white);
    Fill(b, 0, 0, score::kKeyboardWidth, kBandHeight, colors::classic::buttonFace);
    Button(b, 6, 3, true, false);
    Button(b, 32, 3, false, false);
    // White keys: a black line at the right edge of each 8-pixel key and along the bottom.
    for (int x = 7; x < score::kKeyboardWidth; x += 8) Fill(b, x, kBandHeight, x + 1, score::kKeyboardHeight, colors::black);
    // Row 21 closes the band off from the keys, and the last row closes the keys' bottoms.
    Fill(b, 0, kBandHeight, score::kKeyboardWidth, kBandHeight + 1, colors::black);
    Fill(b, 0, score::kKeyboardHeight - 1, score::kKeyboardWidth, score::kKeyboardHeight, colors::black);
    for (int o = 0; o < 6; ++o)
        for (int left : kBlackKeyLeft) {
            // Each octave repeats the black-key pattern kKeyboardOctaveWidth further right.
            const int x = o * score::kKeyboardOctaveWidth + left;
            Fill(b, x, kBandHeight, x + 6, kBlackKeyBottom, colors::black);
        }
    return b;
}

Bitmap RangeSelectorPicture() {
    Bitmap b(40, 12, colors::classic::buttonFace);
    Button(b, 0, 0, true, true);
    Button(b, 20, 0, false, true);
    return b;
}

Bitmap RangeMarkerPicture() {
    // An arrow head pointing up into the key, 5 wide and 7 high: a triangle over a stem.
    static constexpr std::array<const char*, 7> kShape{"..#..", ".###.", "#####", ".###.", ".###.", ".###.", ".###."};
    Bitmap b(20, 7, colors::black);
    for (int q = 0; q < 2; ++q) {
        // Low mask at x 0..4, low image at 5..9, high mask at 10..14, high image at 15..19.
        const int maskX = q * 10, imageX = q * 10 + 5;
        const Rgb colour = q == 0 ? kLowMarkColour : kHighMarkColour;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x) {
                // A '#' is part of the mark: black in the mask, the marker colour in the image.
                const bool on = kShape[static_cast<std::size_t>(y)][x] == '#';
                b.setPixel(maskX + x, y, on ? colors::black : colors::white);
                b.setPixel(imageX + x, y, on ? colour : colors::black);
            }
    }
    return b;
}

Bitmap DoDotPicture() {
    static constexpr std::array<const char*, 5> kShape{".###.", "#####", "#####", "#####", ".###."};
    Bitmap b(10, 5, colors::black);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool on = kShape[static_cast<std::size_t>(y)][x] == '#';
            b.setPixel(x, y, on ? colors::black : colors::white);
            b.setPixel(5 + x, y, on ? kDoDotColour : colors::black);
        }
    return b;
}

}  // namespace qor
