#pragma once
// A window that keeps the focus itself when the control holding it goes away. Qt hands the focus
// of a control being hidden or disabled on to the next one in the Tab chain, a key the user never
// chose, whose Return or Space may do harm (a power switch that ends the program). Here the
// window takes it instead, as at start, and Tab goes on from there.
//
// Used as the window's base: `class MainForm : public platform::ui::FocusHoldingWindow<QWidget>`;
// a window that handles event() itself passes the rest on to FocusHoldingWindow::event.
//
// Thread rules: UI thread.

#include <QEvent>
#include <QWidget>

namespace platform::ui {

// True when `window`'s focus widget is one of its controls that is hidden or disabled now.
bool focusControlGone(const QWidget* window);

template <class Base>
class FocusHoldingWindow : public Base {
public:
    using Base::Base;

protected:
    // Qt calls this for Tab, and for a control that goes away with the focus while the window
    // is active (when disabled, also in the background).
    bool focusNextPrevChild(bool next) override {
        if (focusControlGone(this)) {
            this->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return Base::focusNextPrevChild(next);
    }
    // A control hidden while the window was in the background still holds its focus, which Qt
    // would hand on when the window comes back; activation is sent before that.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate && focusControlGone(this)) this->setFocus(Qt::ActiveWindowFocusReason);
        return Base::event(e);
    }
};

}  // namespace platform::ui
