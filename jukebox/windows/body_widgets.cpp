/*
 * Paints the jukebox body's widgets by hand with QPainter: keys whose bevel flips and glyph shifts
 * while held, labels that turn a left click into a callback, panels with a chosen bevel, and
 * wooden side pieces. The local helpers drawBevel and triangle are shared by the paint events.
 * KeyButton keeps the left button's state in down_ from press to release, and runs its click
 * action only when a left release lands inside the key.
 */
#include "jukebox/windows/body_widgets.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace jukebox {

namespace {

// A Windows 3-D edge: light top and left, dark bottom and right (swapped when sunken).
void drawBevel(QPainter& p, QRect r, int width, bool sunken) {
    // Sunken swaps the colours, so the top and left edges turn shadow grey and the bottom and
    // right white, which reads as pressed in.
    const QColor light = sunken ? colour::buttonShadow : QColor(Qt::white);
    const QColor dark = sunken ? QColor(Qt::white) : colour::buttonShadow;
    // Each pass insets the rectangle by one more pixel, so a width of 2 draws two nested outlines.
    for (int i = 0; i < width; ++i) {
        const QRect e = r.adjusted(i, i, -i, -i);
        p.setPen(light);
        p.drawLine(e.topLeft(), e.topRight());
        p.drawLine(e.topLeft(), e.bottomLeft());
        p.setPen(dark);
        p.drawLine(e.bottomLeft(), e.bottomRight());
        p.drawLine(e.topRight(), e.bottomRight());
    }
}

void triangle(QPainter& p, int x, int y, int w, int h, bool right) {
    QPolygon t;
    // The tip sits at mid-height, rounded down: with h = 9 it is at y + 4.
    if (right) t << QPoint(x, y) << QPoint(x + w, y + h / 2) << QPoint(x, y + h);
    else t << QPoint(x + w, y) << QPoint(x, y + h / 2) << QPoint(x + w, y + h);
    p.drawPolygon(t);
}

}  // namespace

KeyButton::KeyButton(const QString& objectName, KeyGlyph glyph, QWidget* parent) : QWidget(parent), glyph_(glyph) {
    setObjectName(objectName);
    // Qt may skip clearing the background because paintEvent fills every pixel of the rectangle
    // with the face colour first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void KeyButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        down_ = true;
        update();
    }
    // onPress hears every button, not only the left one, and runs after down_ is set, so a handler
    // sees isDown true for a left press.
    if (onPress) onPress(e->button());
}

void KeyButton::mouseReleaseEvent(QMouseEvent* e) {
    // Worked out before down_ is cleared: a click needs a left press seen by this key and a
    // release still inside it, so dragging off the key before letting go cancels the click.
    const bool clicked = down_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton) {
        down_ = false;
        update();
    }
    // onRelease runs before the click action, for any button, whether the release fell inside the
    // key or not.
    if (onRelease) onRelease(e->button());
    if (clicked) click();
}

void KeyButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, colour::buttonFace);
    p.setPen(Qt::black);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    drawBevel(p, r.adjusted(1, 1, -2, -2), 1, down_);
    // While held, the glyph moves one pixel right and down, in step with the sunken bevel.
    const int shift = down_ ? 1 : 0;
    const int cx = r.width() / 2 + shift;
    const int cy = r.height() / 2 + shift;
    // The glyph leaves 3 pixels above and below but is never under 3 pixels high: a 20-pixel key
    // gives h = 14, a 7-pixel key gives 3.
    const int h = std::max(3, r.height() - 6);
    p.setPen(Qt::NoPen);
    // A greyed key shows its glyph in the shadow colour.
    const bool enabled = isEnabled();
    // The default dark brush; Power and Play set their own colour below.
    p.setBrush(enabled ? QColor(32, 32, 32) : colour::buttonShadow);
    switch (glyph_) {
    case KeyGlyph::Power:
        p.setBrush(enabled ? QColor(200, 0, 0) : colour::buttonShadow);
        p.drawRect(cx - 2, cy - 2, 5, 5);
        break;
    case KeyGlyph::Minimise:
        p.drawRect(cx - 2, cy + 2, 4, 1);
        break;
    case KeyGlyph::TitleBar:
        p.drawRect(cx - 2, cy - 3, 4, 1);
        break;
    case KeyGlyph::Back:
        // Back draws a bar at the left, then two left-pointing triangles 5 pixels wide each; Next
        // mirrors this.
        p.drawRect(cx - 6, cy - h / 2, 1, h);
        triangle(p, cx - 5, cy - h / 2, 5, h, false);
        triangle(p, cx, cy - h / 2, 5, h, false);
        break;
    case KeyGlyph::Next:
        triangle(p, cx - 5, cy - h / 2, 5, h, true);
        triangle(p, cx, cy - h / 2, 5, h, true);
        p.drawRect(cx + 5, cy - h / 2, 1, h);
        break;
    case KeyGlyph::Play:
        p.setBrush(enabled ? QColor(0, 96, 0) : colour::buttonShadow);
        triangle(p, cx - 3, cy - h / 2, 6, h, true);
        break;
    case KeyGlyph::Pause:
        p.drawRect(cx - 3, cy - h / 2, 2, h);
        p.drawRect(cx + 1, cy - h / 2, 2, h);
        break;
    case KeyGlyph::Stop:
        p.drawRect(cx - h / 2, cy - h / 2, h, h);
        break;
    case KeyGlyph::SetUp:
        for (int i = 0; i < 3; ++i) p.drawRect(cx - 4, cy - h / 2 + i * 2, 8, 1);
        break;
    case KeyGlyph::Small:
    case KeyGlyph::None:
        break;
    }
}

ClickLabel::ClickLabel(const QString& objectName, const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(objectName);
}

void ClickLabel::mousePressEvent(QMouseEvent* e) {
    // A left press is consumed only when a callback is set; any other press goes on to QLabel's
    // own handling.
    if (e->button() == Qt::LeftButton && onClick) {
        onClick();
        return;
    }
    QLabel::mousePressEvent(e);
}

BevelPanel::BevelPanel(const QString& objectName, Bevel bevel, int width, QColor face, QWidget* parent)
    : QFrame(parent), bevel_(bevel), width_(width), face_(face) {
    setObjectName(objectName);
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), face_);
    // The bevel rectangle is shrunk by one so its right and bottom lines fall inside the widget.
    drawBevel(p, rect().adjusted(0, 0, -1, -1), width_, bevel_ == Bevel::Lowered);
}

SideImage::SideImage(const QString& objectName, QWidget* parent) : QWidget(parent) { setObjectName(objectName); }

void SideImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    QLinearGradient wood(r.topLeft(), r.topRight());
    wood.setColorAt(0.0, QColor(70, 38, 18));
    wood.setColorAt(0.5, QColor(132, 76, 38));
    wood.setColorAt(1.0, QColor(70, 38, 18));
    p.fillRect(r, wood);
    p.setPen(QColor(50, 26, 12));
    // Slanted dark lines every 4 pixels, each one pixel across from top to bottom.
    for (int x = 3; x < r.width(); x += 4) p.drawLine(x, 0, x + 1, r.height());  // grain
    p.setPen(Qt::black);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setRenderHint(QPainter::Antialiasing);
    // Two screws, 10 pixels from the top and 12 from the bottom; on a 75-pixel-high piece they sit
    // at y = 10 and y = 63.
    for (int y : {10, r.height() - 12}) {
        p.setBrush(QColor(200, 200, 200));
        p.setPen(QColor(60, 60, 60));
        p.drawEllipse(QPoint(r.width() / 2, y), 3, 3);
        p.drawLine(r.width() / 2 - 2, y, r.width() / 2 + 2, y);
    }
}

}  // namespace jukebox
