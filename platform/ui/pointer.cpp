/*
 * Moves the mouse pointer only on Qt platforms whose plugin name allows it.
 */
#include "platform/ui/pointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace platform::ui {

bool canMovePointer() {
    const QString platform = QGuiApplication::platformName();
    return !(platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
             platform.startsWith(QLatin1String("wayland")));
}

void movePointerTo(const QWidget& widget, QPoint p) {
    // mapToGlobal turns the widget-local point into the screen position that QCursor::setPos
    // takes.
    if (canMovePointer()) QCursor::setPos(widget.mapToGlobal(p));
}

}  // namespace platform::ui
