// Text on the canvas, drawn with Qt's font engine into the canvas's bitmap.
#include "platform/ui/canvas.h"
#include "platform/ui/qt_bridge.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace platform::ui {
namespace {

// Builds the QRect from left, top, width and height, so it covers the same area as the Rect
// instead of copying its right and bottom edges.
QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }


}  // namespace

// Width is the font's advance for the whole string and height its line height; origin, alignment
// and clip play no part, so the size is the same wherever the text is drawn.
Size Canvas::textExtent(std::string_view text) const {
    const QFontMetrics m(toQFont(state_.font));
    return {m.horizontalAdvance(toQString(text)), m.height()};
}

// A negative leading from Qt is reported as zero, the average character width is the advance of a
// lowercase x, and the maximum width is Qt's widest glyph.
TextMetrics Canvas::textMetrics() const {
    const QFontMetrics m(toQFont(state_.font));
    return {m.height(), m.ascent(), m.descent(), m.leading() > 0 ? m.leading() : 0,
            m.horizontalAdvance(QLatin1Char('x')), m.maxWidth()};
}

void Canvas::textOut(int x, int y, std::string_view text) {
    if (target_->isNull() || text.empty()) return;
    const QFont font = toQFont(state_.font);
    const QFontMetrics m(font);
    const QString s = toQString(text);
    const int width = m.horizontalAdvance(s);
    // The origin is added in 64 bits and the sum clamped, so a large offset cannot overflow int.
    int left = clampCoordinate(static_cast<long long>(x) + state_.origin.x);
    // Alignment moves the left edge by the measured width: for x of 100 and a width of 40, Center
    // starts at 80 and Right at 60.
    if (state_.textHAlign == TextHAlign::Center) left -= width / 2;
    if (state_.textHAlign == TextHAlign::Right) left -= width;
    int baseline = clampCoordinate(static_cast<long long>(y) + state_.origin.y);
    // By default y is the baseline; Top moves the baseline down by the ascent so that y is the
    // cell's top, and Bottom moves it up by the descent so that y is the bottom of the descent.
    if (state_.textVAlign == TextVAlign::Top) baseline += m.ascent();
    if (state_.textVAlign == TextVAlign::Bottom) baseline -= m.descent();
    // The cell starts one ascent above the baseline and is one line height tall; an opaque
    // background fills this area.
    const Rect cell{left, baseline - m.ascent(), left + width, baseline - m.ascent() + m.height()};
    const Rect clip = deviceClip();
    // The opaque background is written straight into the bitmap rows, limited to the cell's
    // overlap with the device clip.
    if (state_.backgroundMode == BackgroundMode::Opaque) {
        const Rect f = cell.intersected(clip);
        const std::uint32_t c = state_.backgroundColor.pixel();
        for (int row = f.top; row < f.bottom; ++row) std::fill_n(target_->row(row) + f.left, f.width(), c);
    }
    // The glyphs are painted after the background fill, so they sit on top of it.
    QImage image = imageView(*target_);
    QPainter p(&image);
    p.setClipRect(toQRect(clip));
    p.setRenderHint(QPainter::TextAntialiasing, state_.font.antialias);
    p.setFont(font);
    p.setPen(toQColor(state_.textColor));
    // QPainter::drawText with a point takes that point as the left end of the baseline, so the
    // baseline is passed, not the cell top.
    p.drawText(QPoint(left, baseline), s);
}

int Canvas::drawText(const Rect& r, std::string_view text, unsigned format) {
    if (target_->isNull()) return 0;
    using namespace draw_text;
    int flags = 0;
    // Center wins over Right, and anything else is left-aligned.
    flags |= (format & kCenter) ? Qt::AlignHCenter : (format & kRight) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical alignment applies only to single-line text; multi-line text is always laid out from
    // the top, so kVCenter or kBottom has no effect without kSingleLine.
    if (format & kSingleLine) {
        flags |= Qt::TextSingleLine;
        flags |= (format & kVCenter) ? Qt::AlignVCenter : (format & kBottom) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & kWordBreak) flags |= Qt::TextWordWrap;
    // Unless kNoPrefix is set, an & marks the next character as a mnemonic and is not drawn, while
    // && draws one &.
    if (!(format & kNoPrefix)) flags |= Qt::TextShowMnemonic;
    const QFont font = toQFont(state_.font);
    const QFontMetrics m(font);
    const QString s = toQString(text);
    // Each edge is shifted by the origin in 64 bits and clamped, then normalized, so a rectangle
    // given with right before left still gets a positive size.
    const Rect d = Rect{clampCoordinate(static_cast<long long>(r.left) + state_.origin.x),
                        clampCoordinate(static_cast<long long>(r.top) + state_.origin.y),
                        clampCoordinate(static_cast<long long>(r.right) + state_.origin.x),
                        clampCoordinate(static_cast<long long>(r.bottom) + state_.origin.y)}
                       .normalized();
    // The text is measured inside the destination with the same flags, so the bounds reflect
    // wrapping and alignment.
    const QRect bounds = m.boundingRect(toQRect(d), flags, s);
    const Rect clip = deviceClip();
    if (state_.backgroundMode == BackgroundMode::Opaque) {
        // QRect's right and bottom are inclusive, hence the +1 that makes an exclusive Rect; the
        // fill stays inside the destination and the clip, even when the text overflows.
        const Rect f = Rect{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1}.intersected(d).intersected(clip);
        const std::uint32_t c = state_.backgroundColor.pixel();
        for (int row = f.top; row < f.bottom; ++row) std::fill_n(target_->row(row) + f.left, f.width(), c);
    }
    QImage image = imageView(*target_);
    QPainter p(&image);
    // The text is clipped to the destination as well as to the device clip.
    p.setClipRect(toQRect(d.intersected(clip)));
    p.setRenderHint(QPainter::TextAntialiasing, state_.font.antialias);
    p.setFont(font);
    p.setPen(toQColor(state_.textColor));
    p.drawText(toQRect(d), flags, s);
    // Returns the height of the measured text, not of the rectangle; wrapped text that overflows
    // gives more than the rectangle's height.
    return bounds.height();
}

}  // namespace platform::ui
