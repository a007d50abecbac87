#include "platform/ui/window_focus.h"

namespace platform::ui {

bool focusControlGone(const QWidget* window) {
    const QWidget* f = window->focusWidget();
    if (!f || f == window || !window->isAncestorOf(f)) return false;
    // Hidden by itself or with a panel around it; a window not shown yet hides none of its own.
    return !f->isVisibleTo(window) || !f->isEnabled();
}

}  // namespace platform::ui
