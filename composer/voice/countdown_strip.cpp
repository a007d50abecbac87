#include "composer/voice/countdown_strip.h"

#include "platform/ui/canvas.h"

#include <array>

namespace qor {
namespace {

using platform::ui::Brush;
using platform::ui::Canvas;
using platform::ui::Pen;
using platform::ui::PenStyle;
using platform::ui::Rect;
namespace colors = platform::ui::colors;

// Seven segments a..g of a digit 48 x 88 pixels, strokes 10 pixels wide, relative to a
// picture's top left: a top, b upper right, c lower right, d bottom, e lower left, f upper
// left, g middle.
constexpr std::array<Rect, 7> kSegments = {{
    {40, 28, 88, 38},
    {78, 28, 88, 77},
    {78, 67, 88, 116},
    {40, 106, 88, 116},
    {40, 67, 50, 116},
    {40, 28, 50, 77},
    {40, 67, 88, 77},
}};

// Bits a (1) .. g (64) lit for the digits 1 to 3.
constexpr std::array<unsigned, 4> kDigitSegments = {0, 0b0000110, 0b1011011, 0b1001111};

void DrawDial(Canvas& canvas, int left, int digit) {
    canvas.setPen(Pen{PenStyle::Solid, 2, colors::black});
    canvas.setBrush(Brush::solid(colors::white));
    canvas.ellipse({left + 8, 16, left + 120, 128});
    for (std::size_t s = 0; s < kSegments.size(); ++s)
        if (kDigitSegments[static_cast<std::size_t>(digit)] & (1u << s))
            canvas.fillRect(kSegments[s].translated(left, 0), colors::black);
}

void DrawLamp(Canvas& canvas, int left) {
    canvas.setPen(Pen{PenStyle::Solid, 2, colors::black});
    canvas.setBrush(Brush::solid(colors::red));
    canvas.ellipse({left + 16, 24, left + 112, 120});
}

}  // namespace

platform::ui::Bitmap CountdownStrip() {
    platform::ui::Bitmap strip(kCountdownPictureWidth * kCountdownPictures, kCountdownPictureHeight,
                               colors::lightGrey);
    Canvas canvas(strip);
    DrawLamp(canvas, 0);
    for (int digit = 1; digit < kCountdownPictures; ++digit) DrawDial(canvas, digit * kCountdownPictureWidth, digit);
    return strip;
}

std::optional<platform::ui::Bitmap> LoadStripPicture(int resource) {
    if (resource == kCountdownStripResource) return CountdownStrip();
    return std::nullopt;
}

}  // namespace qor
