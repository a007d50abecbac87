// Pixel drawing of the canvas: lines, shapes, fills and blits. Text is in canvas_text.cpp.
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace platform::ui {
namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Binary raster operation: bit (2p + d) of (rop - 1) is the result for pen bit p and
// destination bit d, applied to every colour bit at once.
std::uint32_t applyRop2(Rop2 rop, std::uint32_t pen, std::uint32_t dst) {
    switch (rop) {
        case Rop2::CopyPen: return pen | kOpaque;
        case Rop2::XorPen: return ((pen ^ dst) & kRgbMask) | kOpaque;
        case Rop2::Not: return (~dst & kRgbMask) | kOpaque;
        case Rop2::MaskPen: return (pen & dst) | kOpaque;
        case Rop2::MergePen: return (pen | dst) | kOpaque;
        case Rop2::Nop: return dst;
        default: break;
    }
    const unsigned t = static_cast<unsigned>(rop) - 1;
    std::uint32_t r = 0;
    if (t & 1u) r |= ~pen & ~dst;
    if (t & 2u) r |= ~pen & dst;
    if (t & 4u) r |= pen & ~dst;
    if (t & 8u) r |= pen & dst;
    return (r & kRgbMask) | kOpaque;
}

// Ternary raster operation: bit (4p + 2s + d) of the code is the result for pattern bit p,
// source bit s and destination bit d.
std::uint32_t applyRop3(std::uint8_t code, std::uint32_t pat, std::uint32_t src, std::uint32_t dst) {
    switch (code) {
        case 0xCC: return src | kOpaque;
        case 0x88: return (src & dst) | kOpaque;
        case 0xEE: return (src | dst) | kOpaque;
        case 0x66: return ((src ^ dst) & kRgbMask) | kOpaque;
        case 0x55: return (~dst & kRgbMask) | kOpaque;
        case 0x5A: return ((pat ^ dst) & kRgbMask) | kOpaque;
        case 0xF0: return pat | kOpaque;
        case 0x00: return kOpaque;
        case 0xFF: return 0xFFFFFFFFu;
        default: break;
    }
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!((code >> i) & 1u)) continue;
        const std::uint32_t p = (i & 4u) ? pat : ~pat;
        const std::uint32_t s = (i & 2u) ? src : ~src;
        const std::uint32_t d = (i & 1u) ? dst : ~dst;
        r |= p & s & d;
    }
    return (r & kRgbMask) | kOpaque;
}

bool usesPattern(std::uint8_t code) { return ((code >> 4) & 0x0Fu) != (code & 0x0Fu); }
bool usesSource(std::uint8_t code) { return ((code >> 2) & 0x33u) != (code & 0x33u); }

// floor(n / d) and ceil(n / d) for d > 0.
long long floorDiv(long long n, long long d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
long long ceilDiv(long long n, long long d) { return -floorDiv(-n, d); }

// The pixels of a line from a to b, end point left out unless `withEnd`. Ties between two
// pixels go to the smaller minor coordinate whatever the direction.
template <typename F>
void bresenham(Point a, Point b, bool withEnd, F&& plot) {
    const long long dx = std::llabs(static_cast<long long>(b.x) - a.x);
    const long long dy = std::llabs(static_cast<long long>(b.y) - a.y);
    const int sx = b.x >= a.x ? 1 : -1;
    const int sy = b.y >= a.y ? 1 : -1;
    if (dx == 0 && dy == 0) {
        if (withEnd) plot(a.x, a.y);
        return;
    }
    const bool xMajor = dx >= dy;
    const long long major = xMajor ? dx : dy;
    const long long minor = xMajor ? dy : dx;
    const int sMinor = xMajor ? sy : sx;
    const long long steps = withEnd ? major + 1 : major;
    for (long long i = 0; i < steps; ++i) {
        // Offset along the minor axis = sMinor * i * minor / major, ties to the smaller value:
        // ceil(v - 1/2) = ceil((2n - d) / 2d).
        const long long n = sMinor * i * minor;
        const long long off = ceilDiv(2 * n - major, 2 * major);
        const int x = xMajor ? a.x + static_cast<int>(sx * i) : a.x + static_cast<int>(off);
        const int y = xMajor ? a.y + static_cast<int>(off) : a.y + static_cast<int>(sy * i);
        plot(x, y);
    }
}

// A set of device pixels, so that a shape touches each pixel once (XorPen stays reversible).
class PixelMask {
public:
    explicit PixelMask(Rect bounds) : bounds_(bounds.normalized()) {
        bits_.assign(static_cast<std::size_t>(std::max(bounds_.width(), 0)) *
                         static_cast<std::size_t>(std::max(bounds_.height(), 0)),
                     0);
    }
    void set(int x, int y) {
        if (!bounds_.contains({x, y})) return;
        bits_[index(x, y)] = 1;
    }
    bool test(int x, int y) const { return bounds_.contains({x, y}) && bits_[index(x, y)]; }
    const Rect& bounds() const { return bounds_; }

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y - bounds_.top) * static_cast<std::size_t>(bounds_.width()) +
               static_cast<std::size_t>(x - bounds_.left);
    }
    Rect bounds_;
    std::vector<std::uint8_t> bits_;
};

// Round pen tip of `width` pixels around (x, y).
template <typename F>
void stampPen(int x, int y, int width, F&& plot) {
    if (width <= 1) {
        plot(x, y);
        return;
    }
    const int lo = -(width / 2);
    const int hi = (width - 1) / 2;
    const double c = (width % 2) ? 0.0 : -0.5;
    const double r2 = (width / 2.0) * (width / 2.0) + 1e-9;
    for (int dy = lo; dy <= hi; ++dy)
        for (int dx = lo; dx <= hi; ++dx)
            if ((dx - c) * (dx - c) + (dy - c) * (dy - c) <= r2) plot(x + dx, y + dy);
}

// Dash patterns of cosmetic styled pens, in pixels: on, off, on, off...
std::span<const int> dashPattern(PenStyle style) {
    static constexpr int dash[] = {18, 6};
    static constexpr int dot[] = {3, 3};
    static constexpr int dashDot[] = {9, 6, 3, 6};
    static constexpr int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
        case PenStyle::Dash: return dash;
        case PenStyle::Dot: return dot;
        case PenStyle::DashDot: return dashDot;
        case PenStyle::DashDotDot: return dashDotDot;
        default: return {};
    }
}

// Round half toward `centre`.
int roundTowardCentre(double v, double centre) {
    return v >= centre ? static_cast<int>(std::ceil(v - 0.5 - 1e-9)) : static_cast<int>(std::floor(v + 0.5 + 1e-9));
}

// Geometry of an ellipse inscribed in a box whose right and bottom edges are left out.
struct Ellipse {
    int left, top, right, bottom;  // inclusive pixel bounds
    double cx, cy, a, b;

    static std::optional<Ellipse> fromBox(const Rect& box) {
        const Rect n = box.normalized();
        if (n.empty()) return std::nullopt;
        Ellipse e{n.left, n.top, n.right - 1, n.bottom - 1, 0, 0, 0, 0};
        e.cx = (e.left + e.right) / 2.0;
        e.cy = (e.top + e.bottom) / 2.0;
        e.a = (e.right - e.left) / 2.0;
        e.b = (e.bottom - e.top) / 2.0;
        return e;
    }
    Rect bounds() const { return {left, top, right + 1, bottom + 1}; }

    // Angle of a point seen from the centre, counter-clockwise on the screen, in [0, 2pi).
    double angleOf(double x, double y) const {
        double t = std::atan2(cy - y, x - cx);
        if (t < 0) t += 2 * std::numbers::pi;
        return t;
    }

    // The outline: sampled by columns where the curve is flatter than 45 degrees and by rows
    // where it is steeper, mirrored so that the outline is symmetric in its box.
    template <typename F>
    void outline(F&& plot) const {
        if (a == 0 || b == 0) {
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x) plot(x, y);
            return;
        }
        for (int x = left; x <= right; ++x) {
            const double u = (x - cx) / a;
            const double h = b * std::sqrt(std::max(0.0, 1.0 - u * u));
            if (b * b * std::abs(x - cx) <= a * a * h + 1e-9) {
                const int y = roundTowardCentre(cy + h, cy);
                plot(x, y);
                plot(x, top + bottom - y);
            }
        }
        for (int y = top; y <= bottom; ++y) {
            const double v = (y - cy) / b;
            const double w = a * std::sqrt(std::max(0.0, 1.0 - v * v));
            if (a * a * std::abs(y - cy) <= b * b * w + 1e-9) {
                const int x = roundTowardCentre(cx + w, cx);
                plot(x, y);
                plot(left + right - x, y);
            }
        }
    }

    bool inside(int x, int y) const {
        if (a == 0 || b == 0) return false;
        const double u = (x - cx) / a;
        const double v = (y - cy) / b;
        return u * u + v * v <= 1.0 + 1e-9;
    }

    // Where the radial line from the centre through p meets the ellipse, as a pixel.
    Point radialPoint(Point p) const {
        double dx = p.x - cx;
        double dy = p.y - cy;
        if (dx == 0 && dy == 0) dx = 1;
        if (a == 0 || b == 0) return {roundTowardCentre(cx + (dx > 0 ? a : -a), cx), roundTowardCentre(cy + (dy > 0 ? b : -b), cy)};
        const double t = 1.0 / std::sqrt(dx * dx / (a * a) + dy * dy / (b * b));
        return {roundTowardCentre(cx + t * dx, cx), roundTowardCentre(cy + t * dy, cy)};
    }
};

// Counter-clockwise sweep from the angle of `start` to the angle of `end`.
struct Sweep {
    double from = 0;
    double span = 2 * std::numbers::pi;  // full turn when start and end give one angle

    Sweep(const Ellipse& e, Point start, Point end) {
        from = e.angleOf(start.x, start.y);
        double to = e.angleOf(end.x, end.y);
        span = to - from;
        if (span < 0) span += 2 * std::numbers::pi;
        if (span < 1e-12) span = 2 * std::numbers::pi;
    }
    bool contains(double angle) const {
        double d = angle - from;
        if (d < 0) d += 2 * std::numbers::pi;
        return d <= span + 1e-9 || d >= 2 * std::numbers::pi - 1e-9;
    }
};

}  // namespace

Canvas::Canvas(Bitmap& target) : target_(&target) {}

Rect Canvas::deviceClip() const {
    Rect r = target_->rect();
    if (state_.clip) r = r.intersected(*state_.clip);
    return r;
}

void Canvas::setClip(const Rect& logical) {
    state_.clip = logical.normalized().translated(state_.origin.x, state_.origin.y);
}

void Canvas::setPixel(int x, int y, Rgb c) {
    const Point d{x + state_.origin.x, y + state_.origin.y};
    if (deviceClip().contains(d)) target_->row(d.y)[d.x] = c.pixel();
}

Rgb Canvas::pixel(int x, int y) const { return target_->pixel(x + state_.origin.x, y + state_.origin.y); }

// -- lines ------------------------------------------------------------------------------------

namespace {

// Draws with a pen through Rop2 on a clipped target; device coordinates.
struct PenPlotter {
    Bitmap& target;
    Rect clip;
    Rop2 rop;
    std::uint32_t color;

    void operator()(int x, int y) const {
        if (!clip.contains({x, y})) return;
        std::uint32_t& p = target.row(y)[x];
        p = applyRop2(rop, color, p);
    }
    void apply(const PixelMask& mask) const {
        const Rect r = mask.bounds().intersected(clip);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (mask.test(x, y)) (*this)(x, y);
    }
};

Rect boundsOf(std::span<const Point> pts, int margin) {
    Rect r{pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1};
    for (const Point& p : pts) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x + 1);
        r.bottom = std::max(r.bottom, p.y + 1);
    }
    return {r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
}

}  // namespace

void Canvas::lineTo(int x, int y) {
    const Point from = state_.position;
    state_.position = {x, y};
    const Point pts[] = {from, {x, y}};
    polyline(pts);
}

void Canvas::polyline(std::span<const Point> points) {
    if (points.size() < 2 || state_.pen.style == PenStyle::Null) return;
    const Point o = state_.origin;
    const int width = std::max(state_.pen.width, 1);
    const PenPlotter pen{*target_, deviceClip(), state_.rop2, state_.pen.color.pixel()};
    if (width == 1) {
        const auto pattern = dashPattern(state_.pen.style);
        const PenPlotter gap{*target_, deviceClip(), state_.rop2, state_.backgroundColor.pixel()};
        const bool opaqueGaps = state_.backgroundMode == BackgroundMode::Opaque;
        int total = 0;
        for (int v : pattern) total += v;
        long long step = 0;  // the dash pattern runs on across the segments
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const Point a{points[i].x + o.x, points[i].y + o.y};
            const Point b{points[i + 1].x + o.x, points[i + 1].y + o.y};
            bresenham(a, b, false, [&](int px, int py) {
                if (pattern.empty()) {
                    pen(px, py);
                    return;
                }
                int pos = static_cast<int>(step++ % total);
                std::size_t k = 0;
                while (pos >= pattern[k]) pos -= pattern[k++];
                if (k % 2 == 0)
                    pen(px, py);
                else if (opaqueGaps)
                    gap(px, py);
            });
        }
        return;
    }
    // Wide pens: the whole path as one set of pixels with round ends and joins.
    std::vector<Point> dev(points.begin(), points.end());
    for (Point& p : dev) p = {p.x + o.x, p.y + o.y};
    PixelMask mask(boundsOf(dev, width));
    for (std::size_t i = 0; i + 1 < dev.size(); ++i)
        bresenham(dev[i], dev[i + 1], true,
                  [&](int px, int py) { stampPen(px, py, width, [&](int qx, int qy) { mask.set(qx, qy); }); });
    pen.apply(mask);
}

// -- shapes -----------------------------------------------------------------------------------

void Canvas::rectangle(const Rect& r) {
    const Rect d = r.normalized().translated(state_.origin.x, state_.origin.y);
    if (d.empty()) return;
    const Rect clip = deviceClip();
    const bool hasPen = state_.pen.style != PenStyle::Null;
    const bool hasBrush = state_.brush.style != Brush::Style::Null;
    const PenPlotter brush{*target_, clip, state_.rop2, state_.brush.color.pixel()};
    if (!hasPen) {
        // Without a pen the filled area is one pixel smaller, as on Windows.
        if (!hasBrush) return;
        const Rect in = Rect{d.left, d.top, d.right - 1, d.bottom - 1}.intersected(clip);
        for (int y = in.top; y < in.bottom; ++y)
            for (int x = in.left; x < in.right; ++x) brush(x, y);
        return;
    }
    const int width = std::max(state_.pen.width, 1);
    PixelMask outline(Rect{d.left - width, d.top - width, d.right + width, d.bottom + width});
    const Point corners[] = {{d.left, d.top}, {d.right - 1, d.top}, {d.right - 1, d.bottom - 1}, {d.left, d.bottom - 1}};
    for (int i = 0; i < 4; ++i)
        bresenham(corners[i], corners[(i + 1) % 4], true, [&](int px, int py) {
            stampPen(px, py, width, [&](int qx, int qy) { outline.set(qx, qy); });
        });
    const PenPlotter pen{*target_, clip, state_.rop2, state_.pen.color.pixel()};
    pen.apply(outline);
    if (!hasBrush) return;
    const Rect in = d.intersected(clip);
    for (int y = in.top; y < in.bottom; ++y)
        for (int x = in.left; x < in.right; ++x)
            if (!outline.test(x, y)) brush(x, y);
}

namespace {

// Shared by ellipse and pie: pen over `outline`, brush over the inside pixels that pass
// `inSector` and lie between the outline's ends on their row.
template <typename InSector>
void paintShape(const Ellipse& e, const PixelMask& outline, bool hasPen, bool hasBrush, const PenPlotter& pen,
                const PenPlotter& brush, InSector&& inSector) {
    if (hasPen) pen.apply(outline);
    if (!hasBrush) return;
    for (int y = e.top; y <= e.bottom; ++y) {
        int lo = e.right + 1;
        int hi = e.left - 1;
        for (int x = e.left; x <= e.right; ++x)
            if (outline.test(x, y)) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        for (int x = lo + 1; x < hi; ++x)
            if (!outline.test(x, y) && e.inside(x, y) && inSector(x, y)) brush(x, y);
    }
}

}  // namespace

void Canvas::ellipse(const Rect& box) {
    const bool hasPen = state_.pen.style != PenStyle::Null;
    Rect d = box.normalized().translated(state_.origin.x, state_.origin.y);
    if (!hasPen) d = {d.left, d.top, d.right - 1, d.bottom - 1};
    const auto e = Ellipse::fromBox(d);
    if (!e) return;
    const bool hasBrush = state_.brush.style != Brush::Style::Null;
    const int width = hasPen ? std::max(state_.pen.width, 1) : 1;
    PixelMask outline(e->bounds());
    PixelMask wide(Rect{e->left - width, e->top - width, e->right + 1 + width, e->bottom + 1 + width});
    e->outline([&](int x, int y) {
        outline.set(x, y);
        stampPen(x, y, width, [&](int qx, int qy) { wide.set(qx, qy); });
    });
    const PenPlotter pen{*target_, deviceClip(), state_.rop2, state_.pen.color.pixel()};
    const PenPlotter brush{*target_, deviceClip(), state_.rop2, state_.brush.color.pixel()};
    if (!hasPen) {
        // Without a pen the outline pixels are part of the filled area.
        if (hasBrush) brush.apply(outline);
        paintShape(*e, outline, false, hasBrush, pen, brush, [](int, int) { return true; });
        return;
    }
    if (width == 1) {
        paintShape(*e, outline, true, hasBrush, pen, brush, [](int, int) { return true; });
        return;
    }
    pen.apply(wide);
    paintShape(*e, outline, false, hasBrush, pen, brush, [&](int x, int y) { return !wide.test(x, y); });
}

void Canvas::arc(const Rect& box, Point start, Point end) {
    if (state_.pen.style == PenStyle::Null) return;
    const Point o = state_.origin;
    const auto e = Ellipse::fromBox(box.normalized().translated(o.x, o.y));
    if (!e) return;
    const Sweep sweep(*e, {start.x + o.x, start.y + o.y}, {end.x + o.x, end.y + o.y});
    const int width = std::max(state_.pen.width, 1);
    PixelMask mask(Rect{e->left - width, e->top - width, e->right + 1 + width, e->bottom + 1 + width});
    e->outline([&](int x, int y) {
        if (sweep.contains(e->angleOf(x, y)))
            stampPen(x, y, width, [&](int qx, int qy) { mask.set(qx, qy); });
    });
    PenPlotter{*target_, deviceClip(), state_.rop2, state_.pen.color.pixel()}.apply(mask);
}

void Canvas::pie(const Rect& box, Point start, Point end) {
    const Point o = state_.origin;
    const auto e = Ellipse::fromBox(box.normalized().translated(o.x, o.y));
    if (!e) return;
    const Point ds{start.x + o.x, start.y + o.y};
    const Point de{end.x + o.x, end.y + o.y};
    const Sweep sweep(*e, ds, de);
    const bool hasPen = state_.pen.style != PenStyle::Null;
    const bool hasBrush = state_.brush.style != Brush::Style::Null;
    const int width = hasPen ? std::max(state_.pen.width, 1) : 1;
    PixelMask outline(Rect{e->left - width, e->top - width, e->right + 1 + width, e->bottom + 1 + width});
    auto mark = [&](int x, int y) { stampPen(x, y, width, [&](int qx, int qy) { outline.set(qx, qy); }); };
    e->outline([&](int x, int y) {
        if (sweep.contains(e->angleOf(x, y))) mark(x, y);
    });
    const Point centre{static_cast<int>(std::floor(e->cx)), static_cast<int>(std::floor(e->cy))};
    bresenham(centre, e->radialPoint(ds), true, mark);
    bresenham(centre, e->radialPoint(de), true, mark);
    const PenPlotter pen{*target_, deviceClip(), state_.rop2, state_.pen.color.pixel()};
    const PenPlotter brush{*target_, deviceClip(), state_.rop2, state_.brush.color.pixel()};
    if (hasPen) pen.apply(outline);
    if (!hasBrush) return;
    for (int y = e->top; y <= e->bottom; ++y)
        for (int x = e->left; x <= e->right; ++x)
            if (!outline.test(x, y) && e->inside(x, y) && sweep.contains(e->angleOf(x, y))) brush(x, y);
    if (!hasPen) brush.apply(outline);
}

// -- fills and blits --------------------------------------------------------------------------

void Canvas::fillRect(const Rect& r, const Brush& b) {
    if (b.style == Brush::Style::Null) return;
    const Rect d = r.normalized().translated(state_.origin.x, state_.origin.y).intersected(deviceClip());
    const std::uint32_t c = b.color.pixel();
    for (int y = d.top; y < d.bottom; ++y) std::fill_n(target_->row(y) + d.left, d.width(), c);
}

void Canvas::frameRect(const Rect& r, const Brush& b) {
    const Rect n = r.normalized();
    if (n.empty()) return;
    fillRect({n.left, n.top, n.right, n.top + 1}, b);
    if (n.height() > 1) fillRect({n.left, n.bottom - 1, n.right, n.bottom}, b);
    if (n.height() > 2) {
        fillRect({n.left, n.top + 1, n.left + 1, n.bottom - 1}, b);
        if (n.width() > 1) fillRect({n.right - 1, n.top + 1, n.right, n.bottom - 1}, b);
    }
}

void Canvas::patBlt(const Rect& r, Rop3 rop) {
    const auto code = static_cast<std::uint8_t>(rop);
    if (usesPattern(code) && state_.brush.style == Brush::Style::Null) return;
    const Rect d = r.normalized().translated(state_.origin.x, state_.origin.y).intersected(deviceClip());
    const std::uint32_t pat = state_.brush.color.pixel();
    for (int y = d.top; y < d.bottom; ++y) {
        std::uint32_t* row = target_->row(y);
        for (int x = d.left; x < d.right; ++x) row[x] = applyRop3(code, pat, 0, row[x]);
    }
}

void Canvas::bitBlt(int x, int y, Size size, const Bitmap& source, Point from, Rop3 rop) {
    const auto code = static_cast<std::uint8_t>(rop);
    if (usesPattern(code) && state_.brush.style == Brush::Style::Null) return;
    // A blit within one bitmap reads from a copy, so overlapping areas move as a whole.
    Bitmap copy;
    const Bitmap* src = &source;
    if (&source == target_ && usesSource(code)) {
        copy = source;
        src = &copy;
    }
    // Visible part in source coordinates: inside the source and inside the clipped target.
    const int dx0 = x + state_.origin.x;
    const int dy0 = y + state_.origin.y;
    const bool needSource = usesSource(code);
    Rect s = Rect::fromSize(from.x, from.y, size.width, size.height);
    if (needSource) s = s.intersected(src->rect());
    const Rect clip = deviceClip().translated(from.x - dx0, from.y - dy0);
    s = s.intersected(clip);
    if (s.empty()) return;
    const std::uint32_t pat = state_.brush.color.pixel();
    const std::uint32_t fore = state_.textColor.pixel();
    const std::uint32_t back = state_.backgroundColor.pixel();
    const std::uint32_t white = colors::white.pixel();
    for (int sy = s.top; sy < s.bottom; ++sy) {
        std::uint32_t* out = target_->row(sy - from.y + dy0);
        const std::uint32_t* in = needSource ? src->row(sy) : nullptr;
        for (int sx = s.left; sx < s.right; ++sx) {
            std::uint32_t sp = 0;
            if (needSource) {
                sp = in[sx];
                if (src->monochrome()) sp = (sp | kOpaque) == white ? back : fore;
            }
            std::uint32_t& dp = out[sx - from.x + dx0];
            dp = applyRop3(code, pat, sp, dp);
        }
    }
}

void Canvas::stretchBlt(const Rect& to, const Bitmap& source, const Rect& from, Rop3 rop) {
    const auto code = static_cast<std::uint8_t>(rop);
    if (usesPattern(code) && state_.brush.style == Brush::Style::Null) return;
    const int dw = std::abs(to.width());
    const int dh = std::abs(to.height());
    const int sw = std::abs(from.width());
    const int sh = std::abs(from.height());
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
    const bool mirrorX = (to.width() < 0) != (from.width() < 0);
    const bool mirrorY = (to.height() < 0) != (from.height() < 0);
    const Rect dn = to.normalized();
    const Rect sn = from.normalized();
    Bitmap copy;
    const Bitmap* src = &source;
    if (&source == target_) {
        copy = source;
        src = &copy;
    }
    const Rect clip = deviceClip();
    const std::uint32_t pat = state_.brush.color.pixel();
    const std::uint32_t fore = state_.textColor.pixel();
    const std::uint32_t back = state_.backgroundColor.pixel();
    const std::uint32_t white = colors::white.pixel();
    const StretchMode mode = state_.stretchMode;
    // Source span [lo, hi) that destination index i of n covers out of m source pixels.
    auto span = [](int i, int n, int m, bool mirror) {
        long long lo = static_cast<long long>(i) * m / n;
        long long hi = static_cast<long long>(i + 1) * m / n;
        if (hi <= lo) hi = lo + 1;
        if (mirror) {
            const long long l2 = m - hi;
            hi = m - lo;
            lo = l2;
        }
        return std::pair<int, int>{static_cast<int>(lo), static_cast<int>(hi)};
    };
    for (int j = 0; j < dh; ++j) {
        const int dy = dn.top + state_.origin.y + j;
        if (dy < clip.top || dy >= clip.bottom) continue;
        const auto [ylo, yhi] = span(j, dh, sh, mirrorY);
        for (int i = 0; i < dw; ++i) {
            const int dx = dn.left + state_.origin.x + i;
            if (dx < clip.left || dx >= clip.right) continue;
            const auto [xlo, xhi] = span(i, dw, sw, mirrorX);
            std::uint32_t sp = 0;
            bool any = false;
            for (int sy = ylo; sy < yhi; ++sy) {
                for (int sx = xlo; sx < xhi; ++sx) {
                    const int px = sn.left + sx;
                    const int py = sn.top + sy;
                    if (px < 0 || py < 0 || px >= src->width() || py >= src->height()) continue;
                    const std::uint32_t v = src->row(py)[px];
                    if (!any) {
                        sp = v;
                        any = true;
                    } else if (mode == StretchMode::BlackOnWhite) {
                        sp &= v;
                    } else if (mode == StretchMode::WhiteOnBlack) {
                        sp |= v;
                    }
                    if (mode == StretchMode::ColorOnColor) break;
                }
                if (any && mode == StretchMode::ColorOnColor) break;
            }
            if (!any && usesSource(code)) continue;
            if (src->monochrome()) sp = (sp | kOpaque) == white ? back : fore;
            std::uint32_t& dp = target_->row(dy)[dx];
            dp = applyRop3(code, pat, sp, dp);
        }
    }
}

}  // namespace platform::ui
