/*
 * Keeps an off-screen bitmap the size of the widget and copies it to the screen in paint events.
 * invalidate, resizeEvent and a size change set the dirty flag. ensureImage, called by paintEvent,
 * repaintNow, drawNow and image, clears the flag and reruns paintCanvas over the whole bitmap.
 */
#include "platform/ui/canvas_widget.h"

#include "platform/ui/qt_bridge.h"

#include <QPaintEvent>
#include <QPainter>

namespace platform::ui {

CanvasWidget::CanvasWidget(QWidget* parent) : QWidget(parent) {
    // The picture covers the whole window, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasWidget::invalidate() {
    dirty_ = true;
    update();
}

void CanvasWidget::repaintNow() { ensureImage(); }

void CanvasWidget::ensureImage() {
    const QSize s = size();
    if (image_.width() != s.width() || image_.height() != s.height()) {
        // A new size replaces the bitmap, filled with the background or white, and forces a full
        // repaint.
        image_ = Bitmap(s.width(), s.height(), background_.value_or(colors::white));
        dirty_ = true;
    }
    if (!dirty_) return;
    dirty_ = false;
    if (background_) image_.fill(*background_);
    Canvas canvas(image_);
    paintCanvas(canvas);
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
    ensureImage();
    if (image_.isNull()) return;
    QPainter p(this);
    const QImage view = imageView(image_);
    // Only the exposed rectangles are copied, each from the same position in the picture.
    for (const QRect& r : event->region()) p.drawImage(r.topLeft(), view, r);
}

void CanvasWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dirty_ = true;
}

}  // namespace platform::ui
