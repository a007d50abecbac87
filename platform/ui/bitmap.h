#pragma once
// Pixel types and an RGB pixel store for drawing with Windows conventions (no Qt in this header).
//
// Coordinates are pixels, x to the right and y down. A Rect holds its left and top edges and
// excludes its right and bottom edges, as a Windows RECT does: {0, 0, 2, 2} covers four pixels.
//
// Thread rules: a Bitmap is a plain value; one thread at a time may change it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::ui {

// A colour as the Windows RGB macro makes it (no alpha).
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    constexpr Rgb() = default;
    constexpr Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) : r(red), g(green), b(blue) {}

    // 0xFFRRGGBB, the layout of a Bitmap pixel.
    constexpr std::uint32_t pixel() const {
        return 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | std::uint32_t{b};
    }
    static constexpr Rgb fromPixel(std::uint32_t p) {
        return Rgb(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                   static_cast<std::uint8_t>(p));
    }
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

namespace colors {
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb grey{128, 128, 128};       // the dark grey of the 16-colour palette
inline constexpr Rgb lightGrey{192, 192, 192};  // button face of the 16-colour palette
inline constexpr Rgb red{255, 0, 0};
inline constexpr Rgb green{0, 255, 0};
inline constexpr Rgb blue{0, 0, 255};
inline constexpr Rgb yellow{255, 255, 0};

// The classic system colours (Windows 95 standard scheme), fixed so that drawings and pixel tests
// do not depend on the desktop's theme.
namespace classic {
inline constexpr Rgb menu{192, 192, 192};
inline constexpr Rgb buttonFace{192, 192, 192};
inline constexpr Rgb buttonShadow{128, 128, 128};
inline constexpr Rgb buttonHighlight{255, 255, 255};
inline constexpr Rgb activeCaption{0, 0, 128};
inline constexpr Rgb inactiveCaption{128, 128, 128};
}  // namespace classic
}  // namespace colors

struct Point {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;   // excluded
    int bottom = 0;  // excluded

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool empty() const { return right <= left || bottom <= top; }
    constexpr bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // The same rectangle with left <= right and top <= bottom.
    constexpr Rect normalized() const {
        return {left < right ? left : right, top < bottom ? top : bottom, left < right ? right : left,
                top < bottom ? bottom : top};
    }
    constexpr Rect intersected(const Rect& o) const {
        Rect r{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
               bottom < o.bottom ? bottom : o.bottom};
        if (r.empty()) return {};
        return r;
    }
    constexpr Rect translated(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    static constexpr Rect fromSize(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A picture or drawing surface: width x height pixels of 0xFFRRGGBB, rows top to bottom.
// `monochrome` marks a black-and-white picture: blitting it onto a canvas turns its black
// pixels into the canvas's text colour and its white pixels into the background colour, as a
// monochrome bitmap does on Windows (pixels are still stored as black or white RGB).
class Bitmap {
public:
    Bitmap() = default;
    // Sizes below 0 are taken as 0. Filled with `fill`.
    Bitmap(int width, int height, Rgb fill = colors::white);

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {width_, height_}; }
    Rect rect() const { return {0, 0, width_, height_}; }
    bool isNull() const { return width_ == 0 || height_ == 0; }

    bool monochrome() const { return monochrome_; }
    // Marks the picture monochrome; every pixel that is not white becomes black.
    void makeMonochrome();

    // Out-of-range reads give black, out-of-range writes do nothing.
    Rgb pixel(int x, int y) const;
    void setPixel(int x, int y, Rgb c);

    std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    const std::uint32_t* row(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    }
    std::uint32_t* data() { return pixels_.data(); }
    const std::uint32_t* data() const { return pixels_.data(); }
    std::size_t bytesPerLine() const { return static_cast<std::size_t>(width_) * 4; }

    void fill(Rgb c);
    // The sub-picture `r` (clipped to this bitmap); keeps the monochrome mark.
    Bitmap copy(const Rect& r) const;

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    int width_ = 0;
    int height_ = 0;
    bool monochrome_ = false;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace platform::ui
