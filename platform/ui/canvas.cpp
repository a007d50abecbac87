// Pixel drawing of the canvas: lines, shapes, fills and blits. Text is in canvas_text.cpp.
//
// Work is bounded by what can be seen: lines are stepped only where they cross the clip,
// masks cover only the clip, and coordinates are clamped (see canvas.h), so wild values from a
// damaged file cost no more than a normal drawing.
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


Point pointToDevice(Point p, Point origin) {
    return {clampCoordinate(static_cast<long long>(p.x) + origin.x), clampCoordinate(static_cast<long long>(p.y) + origin.y)};
}

// Keeps the corners' order (stretchBlt reads mirroring from it).
Rect rectToDevice(const Rect& r, Point origin) {
    const Point a = pointToDevice({r.left, r.top}, origin);
    const Point b = pointToDevice({r.right, r.bottom}, origin);
    return {a.x, a.y, b.x, b.y};
}

Rect grown(const Rect& r, int by) {
    if (r.empty()) return {};
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

int penWidth(const Pen& p) { return std::clamp(p.width, 1, kMaxPenWidth); }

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

// ceil(n / d) for d > 0.
long long ceilDiv(long long n, long long d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }

// The pixels of a line from a to b, end point left out unless `withEnd`, stepped only where
// the line's major coordinate lies inside `interest`. Ties between two pixels go to the smaller
// minor coordinate whatever the direction. plot(x, y, i) gets the step index i.
template <typename F>
void bresenham(Point a, Point b, bool withEnd, const Rect& interest, F&& plot) {
    if (interest.empty()) return;
    const long long dx = std::llabs(static_cast<long long>(b.x) - a.x);
    const long long dy = std::llabs(static_cast<long long>(b.y) - a.y);
    const int sx = b.x >= a.x ? 1 : -1;
    const int sy = b.y >= a.y ? 1 : -1;
    if (dx == 0 && dy == 0) {
        if (withEnd && interest.contains(a)) plot(a.x, a.y, 0LL);
        return;
    }
    const bool xMajor = dx >= dy;
    const long long major = xMajor ? dx : dy;
    const long long minor = xMajor ? dy : dx;
    const int sMajor = xMajor ? sx : sy;
    const int sMinor = xMajor ? sy : sx;
    const long long start = xMajor ? a.x : a.y;
    const long long lowM = xMajor ? interest.left : interest.top;
    const long long highM = (xMajor ? interest.right : interest.bottom) - 1;
    long long first = 0;
    long long last = withEnd ? major : major - 1;
    if (sMajor > 0) {
        first = std::max(first, lowM - start);
        last = std::min(last, highM - start);
    } else {
        first = std::max(first, start - highM);
        last = std::min(last, start - lowM);
    }
    if (first > last) return;
    // Offset along the minor axis = sMinor * i * minor / major, ties to the smaller value:
    // off = ceil(v - 1/2) = ceil(num / d) with num = 2 sMinor i minor - major, d = 2 major.
    // It is found once and then stepped: rem = off d - num stays in [0, d). Coordinates are
    // clamped, so none of this overflows.
    const long long d = 2 * major;
    const long long step = 2 * sMinor * minor;  // |step| <= d: off moves by at most 1
    const long long num = step * first - major;
    long long off = ceilDiv(num, d);
    long long rem = off * d - num;
    for (long long i = first; i <= last; ++i) {
        const long long along = start + sMajor * i;
        const int x = static_cast<int>(xMajor ? along : a.x + off);
        const int y = static_cast<int>(xMajor ? a.y + off : along);
        plot(x, y, i);
        rem -= step;
        if (rem < 0) {
            ++off;
            rem += d;
        } else if (rem >= d) {
            --off;
            rem -= d;
        }
    }
}

// A set of device pixels within bounds, so that a shape touches each pixel once (XorPen stays
// reversible). Pixels outside the bounds are dropped.
class PixelMask {
public:
    explicit PixelMask(Rect bounds) : bounds_(bounds.normalized()) {
        if (bounds_.empty()) bounds_ = {};
        bits_.assign(static_cast<std::size_t>(bounds_.width()) * static_cast<std::size_t>(bounds_.height()), 0);
    }
    void set(int x, int y) {
        if (bounds_.contains({x, y})) bits_[index(x, y)] = 1;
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

// Leftmost and rightmost outline pixel of each row of a band of rows.
class RowSpans {
public:
    RowSpans(int top, int bottom) : top_(top), lo_(static_cast<std::size_t>(std::max(bottom - top, 0)), 1 << 30),
                                    hi_(lo_.size(), -(1 << 30)) {}
    void add(int x, int y) {
        if (y < top_ || y >= top_ + static_cast<int>(lo_.size())) return;
        auto& l = lo_[static_cast<std::size_t>(y - top_)];
        auto& h = hi_[static_cast<std::size_t>(y - top_)];
        l = std::min(l, x);
        h = std::max(h, x);
    }
    int lo(int y) const { return lo_[static_cast<std::size_t>(y - top_)]; }
    int hi(int y) const { return hi_[static_cast<std::size_t>(y - top_)]; }

private:
    int top_;
    std::vector<int> lo_, hi_;
};

// Geometry of an ellipse inscribed in a box whose right and bottom edges are left out.
struct Ellipse {
    int left, top, right, bottom;  // inclusive pixel bounds
    double cx, cy, a, b;

    // nullopt for an empty box or one wider or higher than kMaxShapeSide.
    static std::optional<Ellipse> fromBox(const Rect& box) {
        const Rect n = box.normalized();
        if (n.empty() || n.width() > kMaxShapeSide || n.height() > kMaxShapeSide) return std::nullopt;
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
        if (a == 0 || b == 0)
            return {roundTowardCentre(cx + (dx > 0 ? a : -a), cx), roundTowardCentre(cy + (dy > 0 ? b : -b), cy)};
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
        const double to = e.angleOf(end.x, end.y);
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

// Draws with a pen (or brush) colour through Rop2 on a clipped target; device coordinates.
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
    return grown(r, margin);
}

// Brush over the pixels between each row's outline ends that are inside the ellipse, not in
// `skip` and pass `inSector`; rows and columns limited to `area`.
template <typename InSector>
void fillInside(const Ellipse& e, const RowSpans& spans, const Rect& area, const PixelMask& skip, const PenPlotter& brush,
                InSector&& inSector) {
    const Rect r = e.bounds().intersected(area);
    for (int y = r.top; y < r.bottom; ++y) {
        const int from = std::max(spans.lo(y) + 1, r.left);
        const int to = std::min(spans.hi(y) - 1, r.right - 1);
        for (int x = from; x <= to; ++x)
            if (!skip.test(x, y) && e.inside(x, y) && inSector(x, y)) brush(x, y);
    }
}

}  // namespace

Canvas::Canvas(Bitmap& target) : target_(&target) {}

Rect Canvas::deviceClip() const {
    Rect r = target_->rect();
    if (state_.clip) r = r.intersected(*state_.clip);
    return r;
}

void Canvas::setClip(const Rect& logical) { state_.clip = rectToDevice(logical, state_.origin).normalized(); }

void Canvas::setPixel(int x, int y, Rgb c) {
    const Point d = pointToDevice({x, y}, state_.origin);
    if (deviceClip().contains(d)) target_->row(d.y)[d.x] = c.pixel();
}

Rgb Canvas::pixel(int x, int y) const {
    const Point d = pointToDevice({x, y}, state_.origin);
    return target_->pixel(d.x, d.y);
}

// -- lines ------------------------------------------------------------------------------------

void Canvas::lineTo(int x, int y) {
    const Point from = state_.position;
    state_.position = {x, y};
    const Point pts[] = {from, {x, y}};
    polyline(pts);
}

void Canvas::polyline(std::span<const Point> points) {
    if (points.size() < 2 || state_.pen.style == PenStyle::Null) return;
    const Rect clip = deviceClip();
    const int width = penWidth(state_.pen);
    const PenPlotter pen{*target_, clip, state_.rop2, state_.pen.color.pixel()};
    std::vector<Point> dev(points.begin(), points.end());
    for (Point& p : dev) p = pointToDevice(p, state_.origin);
    if (width == 1) {
        const auto pattern = dashPattern(state_.pen.style);
        const PenPlotter gap{*target_, clip, state_.rop2, state_.backgroundColor.pixel()};
        const bool opaqueGaps = state_.backgroundMode == BackgroundMode::Opaque;
        long long total = 0;
        for (int v : pattern) total += v;
        long long stepBase = 0;  // the dash pattern runs on across the segments
        for (std::size_t i = 0; i + 1 < dev.size(); ++i) {
            if (pattern.empty() && dev[i].y == dev[i + 1].y && dev[i].x != dev[i + 1].x) {
                // Horizontal: staff and ledger lines, the common case, without stepping.
                const int y = dev[i].y;
                const int x0 = dev[i].x < dev[i + 1].x ? dev[i].x : dev[i + 1].x + 1;  // end point left out
                const int x1 = dev[i].x < dev[i + 1].x ? dev[i + 1].x : dev[i].x + 1;
                const Rect run = Rect{x0, y, x1, y + 1}.intersected(clip);
                std::uint32_t* row = run.empty() ? nullptr : target_->row(y);
                for (int x = run.left; x < run.right; ++x) row[x] = applyRop2(state_.rop2, pen.color, row[x]);
                continue;
            }
            bresenham(dev[i], dev[i + 1], false, clip, [&](int px, int py, long long step) {
                if (pattern.empty()) {
                    pen(px, py);
                    return;
                }
                long long pos = (stepBase + step) % total;
                std::size_t k = 0;
                while (pos >= pattern[k]) pos -= pattern[k++];
                if (k % 2 == 0)
                    pen(px, py);
                else if (opaqueGaps)
                    gap(px, py);
            });
            stepBase += std::max(std::llabs(static_cast<long long>(dev[i + 1].x) - dev[i].x),
                                 std::llabs(static_cast<long long>(dev[i + 1].y) - dev[i].y));
        }
        return;
    }
    // Wide pens: the whole path as one set of pixels with round ends and joins.
    const Rect interest = grown(clip, width);
    PixelMask mask(boundsOf(dev, width).intersected(interest));
    for (std::size_t i = 0; i + 1 < dev.size(); ++i)
        bresenham(dev[i], dev[i + 1], true, interest, [&](int px, int py, long long) {
            stampPen(px, py, width, [&](int qx, int qy) { mask.set(qx, qy); });
        });
    pen.apply(mask);
}

// -- shapes -----------------------------------------------------------------------------------

void Canvas::rectangle(const Rect& r) {
    const Rect d = rectToDevice(r, state_.origin).normalized();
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
    const int width = penWidth(state_.pen);
    const Rect interest = grown(clip, width);
    PixelMask outline(grown(d, width).intersected(interest));
    const Point corners[] = {{d.left, d.top}, {d.right - 1, d.top}, {d.right - 1, d.bottom - 1}, {d.left, d.bottom - 1}};
    for (int i = 0; i < 4; ++i)
        bresenham(corners[i], corners[(i + 1) % 4], true, interest, [&](int px, int py, long long) {
            stampPen(px, py, width, [&](int qx, int qy) { outline.set(qx, qy); });
        });
    PenPlotter{*target_, clip, state_.rop2, state_.pen.color.pixel()}.apply(outline);
    if (!hasBrush) return;
    const Rect in = d.intersected(clip);
    for (int y = in.top; y < in.bottom; ++y)
        for (int x = in.left; x < in.right; ++x)
            if (!outline.test(x, y)) brush(x, y);
}

void Canvas::ellipse(const Rect& box) {
    const bool hasPen = state_.pen.style != PenStyle::Null;
    Rect d = rectToDevice(box, state_.origin).normalized();
    if (!hasPen) d = {d.left, d.top, d.right - 1, d.bottom - 1};  // one pixel smaller, as on Windows
    const auto e = Ellipse::fromBox(d);
    if (!e) return;
    const bool hasBrush = state_.brush.style != Brush::Style::Null;
    const int width = hasPen ? penWidth(state_.pen) : 1;
    const Rect clip = deviceClip();
    const Rect interest = grown(clip, width);
    PixelMask outline(e->bounds().intersected(interest));
    PixelMask wide(grown(e->bounds(), width).intersected(interest));
    RowSpans spans(e->top, e->bottom + 1);
    e->outline([&](int x, int y) {
        outline.set(x, y);
        spans.add(x, y);
        if (width > 1) stampPen(x, y, width, [&](int qx, int qy) { wide.set(qx, qy); });
    });
    const PenPlotter pen{*target_, clip, state_.rop2, state_.pen.color.pixel()};
    const PenPlotter brush{*target_, clip, state_.rop2, state_.brush.color.pixel()};
    const auto everywhere = [](int, int) { return true; };
    if (!hasPen) {
        // Without a pen the outline pixels are part of the filled area.
        if (!hasBrush) return;
        brush.apply(outline);
        fillInside(*e, spans, clip, outline, brush, everywhere);
        return;
    }
    pen.apply(width > 1 ? wide : outline);
    if (hasBrush) fillInside(*e, spans, clip, width > 1 ? wide : outline, brush, everywhere);
}

void Canvas::arc(const Rect& box, Point start, Point end) {
    if (state_.pen.style == PenStyle::Null) return;
    const Point o = state_.origin;
    const auto e = Ellipse::fromBox(rectToDevice(box, o).normalized());
    if (!e) return;
    const Sweep sweep(*e, pointToDevice(start, o), pointToDevice(end, o));
    const int width = penWidth(state_.pen);
    const Rect clip = deviceClip();
    PixelMask mask(grown(e->bounds(), width).intersected(grown(clip, width)));
    e->outline([&](int x, int y) {
        if (sweep.contains(e->angleOf(x, y))) stampPen(x, y, width, [&](int qx, int qy) { mask.set(qx, qy); });
    });
    PenPlotter{*target_, clip, state_.rop2, state_.pen.color.pixel()}.apply(mask);
}

void Canvas::pie(const Rect& box, Point start, Point end) {
    const Point o = state_.origin;
    const auto e = Ellipse::fromBox(rectToDevice(box, o).normalized());
    if (!e) return;
    const Point ds = pointToDevice(start, o);
    const Point de = pointToDevice(end, o);
    const Sweep sweep(*e, ds, de);
    const bool hasPen = state_.pen.style != PenStyle::Null;
    const bool hasBrush = state_.brush.style != Brush::Style::Null;
    const int width = hasPen ? penWidth(state_.pen) : 1;
    const Rect clip = deviceClip();
    const Rect interest = grown(clip, width);
    PixelMask outline(grown(e->bounds(), width).intersected(interest));
    RowSpans spans(e->top, e->bottom + 1);
    auto mark = [&](int x, int y) { stampPen(x, y, width, [&](int qx, int qy) { outline.set(qx, qy); }); };
    e->outline([&](int x, int y) {
        spans.add(x, y);
        if (sweep.contains(e->angleOf(x, y))) mark(x, y);
    });
    const Point centre{static_cast<int>(std::floor(e->cx)), static_cast<int>(std::floor(e->cy))};
    bresenham(centre, e->radialPoint(ds), true, interest, [&](int x, int y, long long) { mark(x, y); });
    bresenham(centre, e->radialPoint(de), true, interest, [&](int x, int y, long long) { mark(x, y); });
    const PenPlotter pen{*target_, clip, state_.rop2, state_.pen.color.pixel()};
    const PenPlotter brush{*target_, clip, state_.rop2, state_.brush.color.pixel()};
    if (hasPen) pen.apply(outline);
    if (!hasBrush) return;
    fillInside(*e, spans, clip, outline, brush, [&](int x, int y) { return sweep.contains(e->angleOf(x, y)); });
    if (!hasPen) brush.apply(outline);
}

// -- fills and blits --------------------------------------------------------------------------

void Canvas::fillRect(const Rect& r, const Brush& b) {
    if (b.style == Brush::Style::Null) return;
    const Rect d = rectToDevice(r, state_.origin).normalized().intersected(deviceClip());
    const std::uint32_t c = b.color.pixel();
    for (int y = d.top; y < d.bottom; ++y) std::fill_n(target_->row(y) + d.left, d.width(), c);
}

void Canvas::frameRect(const Rect& r, const Brush& b) {
    const Rect n = Rect{clampCoordinate(r.left), clampCoordinate(r.top), clampCoordinate(r.right), clampCoordinate(r.bottom)}.normalized();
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
    const Rect d = rectToDevice(r, state_.origin).normalized().intersected(deviceClip());
    const std::uint32_t pat = state_.brush.color.pixel();
    for (int y = d.top; y < d.bottom; ++y) {
        std::uint32_t* row = target_->row(y);
        for (int x = d.left; x < d.right; ++x) row[x] = applyRop3(code, pat, 0, row[x]);
    }
}

void Canvas::bitBlt(int x, int y, Size size, const Bitmap& source, Point from, Rop3 rop) {
    const auto code = static_cast<std::uint8_t>(rop);
    if (usesPattern(code) && state_.brush.style == Brush::Style::Null) return;
    if (size.width <= 0 || size.height <= 0) return;
    const bool needSource = usesSource(code);
    // A blit within one bitmap reads from a copy, so overlapping areas move as a whole.
    Bitmap copy;
    const Bitmap* src = &source;
    if (&source == target_ && needSource) {
        copy = source;
        src = &copy;
    }
    // The visible part in destination coordinates: inside the clipped target and, when the
    // operation reads the source, over pixels that exist in the source.
    const Point d0 = pointToDevice({x, y}, state_.origin);
    const long long shiftX = static_cast<long long>(from.x) - d0.x;  // source x = destination x + shiftX
    const long long shiftY = static_cast<long long>(from.y) - d0.y;
    Rect area = Rect{d0.x, d0.y, clampCoordinate(static_cast<long long>(d0.x) + size.width),
                     clampCoordinate(static_cast<long long>(d0.y) + size.height)}
                    .intersected(deviceClip());
    if (needSource)
        area = area.intersected(Rect{clampCoordinate(-shiftX), clampCoordinate(-shiftY), clampCoordinate(src->width() - shiftX),
                                     clampCoordinate(src->height() - shiftY)});
    if (area.empty()) return;
    const std::uint32_t pat = state_.brush.color.pixel();
    const std::uint32_t fore = state_.textColor.pixel();
    const std::uint32_t back = state_.backgroundColor.pixel();
    const std::uint32_t white = colors::white.pixel();
    const bool mono = src->monochrome();
    // Source pixels as they act: monochrome pictures take the text and background colours.
    // Black on white with the default colours needs no mapping (the score pictures' case).
    const bool mapMono = mono && !(fore == colors::black.pixel() && back == white);
    auto rows = [&](auto&& op) {
        for (int dy = area.top; dy < area.bottom; ++dy) {
            std::uint32_t* out = target_->row(dy);
            const std::uint32_t* in = needSource ? src->row(static_cast<int>(dy + shiftY)) : nullptr;
            for (int dx = area.left; dx < area.right; ++dx) {
                std::uint32_t sp = needSource ? in[dx + shiftX] | kOpaque : 0;
                if (mapMono) sp = sp == white ? back : fore;
                out[dx] = op(sp, out[dx]);
            }
        }
    };
    switch (code) {
        case 0xCC: rows([](std::uint32_t sp, std::uint32_t) { return sp; }); break;
        case 0x88: rows([](std::uint32_t sp, std::uint32_t dp) { return sp & dp; }); break;
        case 0xEE: rows([](std::uint32_t sp, std::uint32_t dp) { return sp | dp; }); break;
        case 0x66: rows([](std::uint32_t sp, std::uint32_t dp) { return ((sp ^ dp) & kRgbMask) | kOpaque; }); break;
        default: rows([&](std::uint32_t sp, std::uint32_t dp) { return applyRop3(code, pat, sp, dp); });
    }
}

void Canvas::stretchBlt(const Rect& to, const Bitmap& source, const Rect& from, Rop3 rop) {
    const auto code = static_cast<std::uint8_t>(rop);
    if (usesPattern(code) && state_.brush.style == Brush::Style::Null) return;
    const Rect dt = rectToDevice(to, state_.origin);
    const long long dw = std::llabs(static_cast<long long>(dt.right) - dt.left);
    const long long dh = std::llabs(static_cast<long long>(dt.bottom) - dt.top);
    const long long sw = std::llabs(static_cast<long long>(from.right) - from.left);
    const long long sh = std::llabs(static_cast<long long>(from.bottom) - from.top);
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
    const bool mirrorX = (dt.right < dt.left) != (from.right < from.left);
    const bool mirrorY = (dt.bottom < dt.top) != (from.bottom < from.top);
    const Rect dn = dt.normalized();
    const long long sLeft = std::min(from.left, from.right);
    const long long sTop = std::min(from.top, from.bottom);
    Bitmap copy;
    const Bitmap* src = &source;
    if (&source == target_) {
        copy = source;
        src = &copy;
    }
    const Rect clip = deviceClip().intersected(dn);
    if (clip.empty()) return;
    const std::uint32_t pat = state_.brush.color.pixel();
    const std::uint32_t fore = state_.textColor.pixel();
    const std::uint32_t back = state_.backgroundColor.pixel();
    const std::uint32_t white = colors::white.pixel();
    const StretchMode mode = state_.stretchMode;
    const bool needSource = usesSource(code);
    // Source span [lo, hi) that destination index i of n covers out of m source pixels.
    auto span = [](long long i, long long n, long long m, bool mirror) {
        long long lo = i * m / n;
        long long hi = (i + 1) * m / n;
        if (hi <= lo) hi = lo + 1;
        if (mirror) {
            const long long l2 = m - hi;
            hi = m - lo;
            lo = l2;
        }
        return std::pair<long long, long long>{lo, hi};
    };
    for (int dy = clip.top; dy < clip.bottom; ++dy) {
        auto [ylo, yhi] = span(dy - dn.top, dh, sh, mirrorY);
        ylo = std::max(ylo + sTop, 0LL);  // into source rows, limited to the picture
        yhi = std::min(yhi + sTop, static_cast<long long>(src->height()));
        for (int dx = clip.left; dx < clip.right; ++dx) {
            auto [xlo, xhi] = span(dx - dn.left, dw, sw, mirrorX);
            xlo = std::max(xlo + sLeft, 0LL);
            xhi = std::min(xhi + sLeft, static_cast<long long>(src->width()));
            std::uint32_t sp = 0;
            bool any = false;
            for (long long sy = ylo; sy < yhi && !(any && mode == StretchMode::ColorOnColor); ++sy) {
                const std::uint32_t* row = src->row(static_cast<int>(sy));
                for (long long sx = xlo; sx < xhi; ++sx) {
                    const std::uint32_t v = row[sx];
                    if (!any) {
                        sp = v;
                        any = true;
                        if (mode == StretchMode::ColorOnColor) break;
                    } else if (mode == StretchMode::BlackOnWhite) {
                        sp &= v;
                    } else {
                        sp |= v;
                    }
                }
            }
            if (!any && needSource) continue;
            if (src->monochrome()) sp = (sp | kOpaque) == white ? back : fore;
            std::uint32_t& dp = target_->row(dy)[dx];
            dp = applyRop3(code, pat, sp, dp);
        }
    }
}

}  // namespace platform::ui
