/*
 * Implements the Bitmap members that touch pixels, over a row-major vector of 0xFFRRGGBB words
 * that is width x height long. Reads and writes outside the picture are clipped or ignored, never
 * indexed.
 */
#include "platform/ui/bitmap.h"

#include <algorithm>

namespace platform::ui {

Bitmap::Bitmap(int width, int height, Rgb fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    // A zero in either size zeroes both, so a 0 x 5 request gives a 0 x 0 bitmap whose rect() is
    // empty.
    if (width_ == 0 || height_ == 0) width_ = height_ = 0;
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill.pixel());
}

void Bitmap::makeMonochrome() {
    const std::uint32_t white = colors::white.pixel();
    const std::uint32_t black = colors::black.pixel();
    // Alpha is forced before comparing, so a stored 0x00FFFFFF still counts as white.
    for (auto& p : pixels_) p = (p | 0xFF000000u) == white ? white : black;
    monochrome_ = true;
}

Rgb Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return colors::black;
    return Rgb::fromPixel(row(y)[x]);
}

void Bitmap::setPixel(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    row(y)[x] = c.pixel();
}

void Bitmap::fill(Rgb c) { std::fill(pixels_.begin(), pixels_.end(), c.pixel()); }

Bitmap Bitmap::copy(const Rect& r) const {
    // Example: {-2, -2, 3, 3} on a 4 x 4 bitmap clips to {0, 0, 3, 3}, a 3 x 3 result; a rect
    // wholly outside clips to an empty one, giving a 0 x 0 bitmap.
    const Rect c = r.normalized().intersected(rect());
    Bitmap out(c.width(), c.height());
    for (int y = 0; y < c.height(); ++y) std::copy_n(row(c.top + y) + c.left, c.width(), out.row(y));
    out.monochrome_ = monochrome_;
    return out;
}

}  // namespace platform::ui
