#pragma once
// Drawing into a Bitmap the way a Windows device context draws (no Qt in this header).
//
// Conventions kept from Windows, because the programs' drawing code counts pixels by them:
// - Rectangles exclude their right and bottom edges (fillRect, invertRect, patBlt, rectangle,
//   ellipse and arc boxes).
// - A line from a to b leaves out b; lineTo moves the current position to b. 1-pixel pens use
//   Bresenham steps; where the ideal line passes exactly between two pixels the one with the
//   smaller minor coordinate is taken, so a line drawn backwards covers the same pixels (apart
//   from the left-out end). Pens wider than 1 pixel have round ends and cover both end points.
// - Pens and the brush inside rectangle/ellipse/pie go through the binary raster operation
//   (Rop2); fills (fillRect, frameRect) ignore it; blits use ternary raster operations (Rop3).
// - Arcs and pies run counter-clockwise (as seen on the screen) from where the radial line
//   from the box's centre through `start` meets the ellipse to where the radial through `end`
//   meets it; start == end draws the whole ellipse.
// - Blitting a monochrome Bitmap turns its black pixels into the text colour and its white
//   pixels into the background colour. With the defaults (black on white) SrcAnd leaves the
//   destination visible where the picture is white.
// - Text is placed by the top-left corner of its cell by default (see setTextAlign); with an
//   opaque background mode the cell is filled with the background colour first.
// - Nothing is drawn outside the bitmap, nor outside the clip rectangle when one is set.
// - Wild values cost no more than sane ones: device coordinates are clamped to
//   +-kMaxCoordinate (Windows 95 kept 16 bits), pen widths to kMaxPenWidth, and ellipses,
//   arcs and pies whose box is wider or higher than kMaxShapeSide are not drawn.
//
// Thread rules: a Canvas and its Bitmap belong to one thread at a time. Pixel operations are
// plain code; text (textOut, drawText, textExtent, textMetrics) needs a QGuiApplication.

#include "platform/ui/bitmap.h"
#include "platform/ui/font.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform::ui {

inline constexpr int kMaxCoordinate = 1 << 27;
inline int clampCoordinate(long long v) {
    return static_cast<int>(std::clamp<long long>(v, -kMaxCoordinate, kMaxCoordinate));
}
inline constexpr int kMaxPenWidth = 64;
inline constexpr int kMaxShapeSide = 1 << 15;

// SetROP2 modes, with their Windows numbers.
enum class Rop2 : int {
    Black = 1,
    NotMergePen,
    MaskNotPen,
    NotCopyPen,
    MaskPenNot,
    Not,
    XorPen,
    NotMaskPen,
    MaskPen,
    NotXorPen,
    Nop,
    MergeNotPen,
    CopyPen,
    MergePenNot,
    MergePen,
    White,
};

// Ternary raster operations by their Windows operation index (the truth table over pattern,
// source and destination: pattern 0xF0, source 0xCC, destination 0xAA). Any of the 256 codes
// may be used through static_cast<Rop3>(code).
enum class Rop3 : std::uint8_t {
    Blackness = 0x00,
    NotSrcErase = 0x11,
    NotSrcCopy = 0x33,
    SrcErase = 0x44,
    DstInvert = 0x55,
    PatInvert = 0x5A,
    SrcInvert = 0x66,
    SrcAnd = 0x88,
    MergePaint = 0xBB,
    MergeCopy = 0xC0,
    SrcCopy = 0xCC,
    SrcPaint = 0xEE,
    PatCopy = 0xF0,
    PatPaint = 0xFB,
    Whiteness = 0xFF,
};

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;  // pixels; 0 means 1
    Rgb color = colors::black;
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
    enum class Style { Solid, Null };
    Style style = Style::Solid;
    Rgb color = colors::white;
    static constexpr Brush solid(Rgb c) { return {Style::Solid, c}; }
    static constexpr Brush null() { return {Style::Null, colors::white}; }
    friend bool operator==(const Brush&, const Brush&) = default;
};

enum class BackgroundMode { Opaque, Transparent };

// SetTextAlign: which point of the text textOut's (x, y) names.
enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Baseline, Bottom };

// DrawText format bits (Windows DT_ values).
namespace draw_text {
inline constexpr unsigned kLeft = 0x0;
inline constexpr unsigned kCenter = 0x1;
inline constexpr unsigned kRight = 0x2;
inline constexpr unsigned kTop = 0x0;
inline constexpr unsigned kVCenter = 0x4;   // with kSingleLine
inline constexpr unsigned kBottom = 0x8;    // with kSingleLine
inline constexpr unsigned kWordBreak = 0x10;
inline constexpr unsigned kSingleLine = 0x20;
inline constexpr unsigned kNoPrefix = 0x800;  // otherwise "&x" underlines x and "&&" shows "&"
}  // namespace draw_text

// SetStretchBltMode: how stretchBlt combines source pixels when it shrinks.
enum class StretchMode {
    BlackOnWhite = 1,  // AND of the dropped pixels (keeps black lines of black-on-white art)
    WhiteOnBlack = 2,  // OR of the dropped pixels
    ColorOnColor = 3,  // nearest pixel
};

struct TextMetrics {
    int height = 0;            // ascent + descent
    int ascent = 0;
    int descent = 0;
    int externalLeading = 0;
    int averageCharWidth = 0;  // width of 'x'
    int maxCharWidth = 0;
};

class Canvas {
public:
    // The state of a fresh Windows device context: black 1-pixel solid pen, white brush,
    // CopyPen, black text on a white opaque background, top-left text alignment, BlackOnWhite
    // stretching, origin (0, 0), no clip. `target` must outlive the canvas.
    explicit Canvas(Bitmap& target);

    Bitmap& target() { return *target_; }
    const Bitmap& target() const { return *target_; }

    // Everything a device context remembers; save() / restore() stand for SaveDC / RestoreDC.
    struct State {
        Pen pen;
        Brush brush;
        Rop2 rop2 = Rop2::CopyPen;
        Rgb textColor = colors::black;
        Rgb backgroundColor = colors::white;
        BackgroundMode backgroundMode = BackgroundMode::Opaque;
        TextHAlign textHAlign = TextHAlign::Left;
        TextVAlign textVAlign = TextVAlign::Top;
        StretchMode stretchMode = StretchMode::BlackOnWhite;
        Font font;
        Point origin;                // added to every coordinate (viewport origin)
        std::optional<Rect> clip;    // in device (bitmap) coordinates
        Point position;              // current position for moveTo / lineTo
    };
    State save() const { return state_; }
    void restore(const State& s) { state_ = s; }

    void setPen(const Pen& p) { state_.pen = p; }
    const Pen& pen() const { return state_.pen; }
    void setBrush(const Brush& b) { state_.brush = b; }
    const Brush& brush() const { return state_.brush; }
    void setRop2(Rop2 r) { state_.rop2 = r; }
    Rop2 rop2() const { return state_.rop2; }
    void setTextColor(Rgb c) { state_.textColor = c; }
    void setBackgroundColor(Rgb c) { state_.backgroundColor = c; }
    void setBackgroundMode(BackgroundMode m) { state_.backgroundMode = m; }
    void setTextAlign(TextHAlign h, TextVAlign v) {
        state_.textHAlign = h;
        state_.textVAlign = v;
    }
    void setStretchMode(StretchMode m) { state_.stretchMode = m; }
    void setFont(const Font& f) { state_.font = f; }
    const Font& font() const { return state_.font; }
    // Logical (0, 0) lands on device pixel `origin`.
    void setOrigin(Point origin) { state_.origin = origin; }
    Point origin() const { return state_.origin; }
    // Clip rectangle in logical coordinates (turned into device coordinates now).
    void setClip(const Rect& logical);
    void clearClip() { state_.clip.reset(); }

    // Pixels (logical coordinates; setPixel ignores the raster operation, as SetPixel does).
    void setPixel(int x, int y, Rgb c);
    Rgb pixel(int x, int y) const;

    // Lines with the pen through Rop2.
    void moveTo(int x, int y) { state_.position = {x, y}; }
    Point currentPosition() const { return state_.position; }
    void lineTo(int x, int y);
    void line(Point from, Point to) {
        moveTo(from.x, from.y);
        lineTo(to.x, to.y);
    }
    // Lines through the points; the last point is left out. The current position is unchanged.
    void polyline(std::span<const Point> points);

    // Shapes: the outline with the pen, the inside with the brush, both through Rop2. Every
    // pixel is touched once, so XorPen drawn twice restores the picture.
    void rectangle(const Rect& r);
    void ellipse(const Rect& box);
    void arc(const Rect& box, Point start, Point end);
    void pie(const Rect& box, Point start, Point end);

    // Fills that ignore Rop2.
    void fillRect(const Rect& r, const Brush& brush);
    void fillRect(const Rect& r, Rgb c) { fillRect(r, Brush::solid(c)); }
    void frameRect(const Rect& r, const Brush& brush);  // 1-pixel border inside r
    void invertRect(const Rect& r) { patBlt(r, Rop3::DstInvert); }
    // A blit without a source: operations on the brush ("pattern") and the destination.
    void patBlt(const Rect& r, Rop3 rop);

    // Copies `size` pixels from `source` at `from` to (x, y). Parts outside the source are
    // left out. The pattern of the operation is the current brush.
    void bitBlt(int x, int y, Size size, const Bitmap& source, Point from, Rop3 rop);
    void bitBlt(int x, int y, const Bitmap& source, Rop3 rop = Rop3::SrcCopy) {
        bitBlt(x, y, source.size(), source, {0, 0}, rop);
    }
    // Scales source rectangle `from` onto destination rectangle `to`; a negative width or
    // height in one of them (but not both) mirrors the picture on that axis.
    void stretchBlt(const Rect& to, const Bitmap& source, const Rect& from, Rop3 rop);

    // Text (UTF-8) in the current font and text colour, placed by the text alignment.
    void textOut(int x, int y, std::string_view text);
    // Text laid out in `r` by draw_text bits; gives the height of the text drawn.
    int drawText(const Rect& r, std::string_view text, unsigned format);
    Size textExtent(std::string_view text) const;
    TextMetrics textMetrics() const;

private:
    Rect deviceClip() const;
    Bitmap* target_;
    State state_;
};

}  // namespace platform::ui
