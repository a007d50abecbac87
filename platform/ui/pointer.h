#pragma once
// Moving the mouse pointer from a program (SetCursorPos): only where the window system lets a
// program do so. Offscreen, minimal and Wayland sessions do not; the call then does nothing.
//
// Thread rules: UI thread.

#include <QPoint>

class QWidget;

namespace platform::ui {

bool canMovePointer();
// Moves the pointer to `p` in `widget`'s coordinates, where allowed.
void movePointerTo(const QWidget& widget, QPoint p);

}  // namespace platform::ui
