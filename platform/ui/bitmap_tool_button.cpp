/*
 * Draws a tool button's face as a Bitmap from its picture and look, and runs a widget that tracks
 * enabled and pressed state, paints that face, and calls the click handler on a left release
 * inside it. The picture sits one pixel in from the top-left, or two when pressed, so it shifts
 * down and right while pressed. The frame lines fill only the rows and columns the picture leaves
 * free.
 */
#include "platform/ui/bitmap_tool_button.h"

#include "platform/ui/qt_bridge.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform::ui {

namespace {

// A one-pixel line from `a` towards `b` (horizontal or vertical), the end point excluded.
void toolLine(Bitmap& b, Point a, Point to, Rgb c) {
    // Loops run only upward, so an end left of or above the start draws nothing.
    if (a.y == to.y)
        for (int x = a.x; x < to.x; ++x) b.setPixel(x, a.y, c);
    else
        for (int y = a.y; y < to.y; ++y) b.setPixel(a.x, y, c);
}

}  // namespace

Bitmap DrawToolButton(const Bitmap& picture, ToolButtonLook look) {
    namespace sys = colors::classic;
    // Three extra pixels: one frame line on two sides and two on the other two.
    const int w = picture.width() + 3;
    const int h = picture.height() + 3;
    Bitmap face(w, h, sys::menu);
    const int at = look == ToolButtonLook::Pressed ? 2 : 1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const Rgb c = picture.pixel(x, y);
            Rgb out = c;
            // Disabled, every pixel but light grey turns one flat grey, so only the outline of the
            // picture shows.
            if (c == colors::lightGrey)
                out = sys::menu;
            else if (look == ToolButtonLook::Disabled)
                out = sys::inactiveCaption;
            face.setPixel(at + x, at + y, out);
        }
    const int L = 0, T = 0, R = w, B = h;
    if (look == ToolButtonLook::Pressed) {
        // Dark lines top and left, highlight bottom and right, so the face looks sunk. Example: a
        // 16 x 15 picture gives 19 x 18, black along row 0 for x 0..17.
        toolLine(face, {L, T}, {R - 1, T}, colors::black);
        toolLine(face, {L, T}, {L, B - 1}, colors::black);
        toolLine(face, {L + 1, T + 1}, {R - 2, T + 1}, sys::buttonShadow);
        toolLine(face, {L + 1, T + 2}, {L + 1, B - 2}, sys::buttonShadow);
        toolLine(face, {L, B - 1}, {R, B - 1}, sys::buttonHighlight);
        toolLine(face, {R - 1, T}, {R - 1, B}, sys::buttonHighlight);
    } else {
        // The up look mirrors that: highlight top and left, shadow and black bottom and right.
        toolLine(face, {L, B - 1}, {R, B - 1}, colors::black);
        toolLine(face, {R - 1, T}, {R - 1, B}, colors::black);
        toolLine(face, {L, B - 2}, {R - 1, B - 2}, sys::buttonShadow);
        toolLine(face, {R - 2, T}, {R - 2, B - 2}, sys::buttonShadow);
        toolLine(face, {L, T}, {R - 1, T}, sys::buttonHighlight);
        toolLine(face, {L, T}, {L, B - 1}, sys::buttonHighlight);
    }
    return face;
}

CBitmapToolButton::CBitmapToolButton(QWidget* owner, int x, int y) : QWidget(owner) {
    setGeometry(x, y, 0, 0);
    show();
}

bool CBitmapToolButton::SetBitmap(const Bitmap& picture, int commandId) {
    if (picture.isNull()) return false;
    picture_ = picture;
    commandId_ = commandId;
    setFixedSize(picture.width() + 3, picture.height() + 3);
    update();
    return true;
}

void CBitmapToolButton::Enable(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Dropping the press means a later release cannot click a disabled button.
    if (!enabled_) pressed_ = false;
    repaint();
}

ToolButtonLook CBitmapToolButton::Look() const {
    if (!enabled_) return ToolButtonLook::Disabled;
    return pressed_ ? ToolButtonLook::Pressed : ToolButtonLook::Up;
}

void CBitmapToolButton::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, toQImage(DrawToolButton(picture_, Look())));
}

void CBitmapToolButton::mousePressEvent(QMouseEvent* event) {
    if (enabled_ && event->button() == Qt::LeftButton) {
        pressed_ = true;
        repaint();
    }
    // Accepted even when ignored, so the press does not reach the owner.
    event->accept();
}

void CBitmapToolButton::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ && event->button() == Qt::LeftButton) {
        pressed_ = false;
        const QPoint p = event->position().toPoint();
        // Strictly inside: a release on the border pixel does not count.
        if (p.x() > 0 && p.x() < width() && p.y() > 0 && p.y() < height() && clicked_) {
            // The up face is painted before the handler runs, since the handler may take a while
            // or act on the button.
            repaint();
            clicked_(commandId_);
            return;
        }
        repaint();
    }
    event->accept();
}

}  // namespace platform::ui
