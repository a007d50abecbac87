#pragma once
// The focus of a control that goes away stays with its window. Qt hands the focus of a control
// being hidden or disabled on to the next key in the Tab chain (or to nothing), a key the user
// never chose: the next Return or Space pressed it, or a dialog's default button (a trainer's OK
// that closed it and lost the score). Here the window takes the focus instead and holds the
// control: while the window keeps that focus, Return, Enter and Space press nothing, and the
// control gets the focus back when it is enabled and shown again. A focus the user or the program
// moves meanwhile ends the hold; Qt's own popups and menus are left alone. A tab strip clicked
// with the mouse takes the focus, as on Windows, so that the page it shows gives none of its keys
// the focus unasked.
//
// One guard for the whole application, for every window and dialog: each program's main installs
// it right after making its QApplication, and so does the GUI tests' main.
//
// Thread rules: UI thread.

class QApplication;

namespace platform::ui {

// Installs the guard once; a second call does nothing. It lives as long as `app`.
void installFocusGuard(QApplication& app);

}  // namespace platform::ui
