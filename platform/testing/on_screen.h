#pragma once
// Whether a window, or a control in one, lies wholly inside the free area of its screen (GUI
// tests): a box taller than the screen puts its keys where no click reaches them.

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace testsupport {

inline bool wholeOnScreen(const QWidget* widget) {
    const QScreen* screen = widget->screen();
    if (!screen) return false;
    const QRect where = widget->isWindow() ? widget->frameGeometry() : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    return screen->availableGeometry().contains(where);
}

}  // namespace testsupport
