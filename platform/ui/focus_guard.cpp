#include "platform/ui/focus_guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {

// Hidden by itself or with a panel around it, or disabled. A window not shown yet hides none of
// its own.
bool gone(const QWidget* control, const QWidget* window) {
    return !control->isEnabled() || !control->isVisibleTo(window);
}

// Popups and tool tips move their focus as they open and close; menus are popups.
bool guarded(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip;
}

// Where Qt hands the focus of a control being disabled: the next key in the Tab chain.
const QWidget* nextKey(const QWidget* control, const QWidget* window) {
    for (const QWidget* w = control->nextInFocusChain(); w && w != control; w = w->nextInFocusChain()) {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled() &&
            w->isVisibleTo(window))
            return w;
    }
    return nullptr;
}

bool pressKey(const QKeyEvent* key) {
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
}

class FocusGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusOut:
        case QEvent::FocusIn:
        case QEvent::Hide:
        case QEvent::Show:
        case QEvent::EnabledChange:
        case QEvent::KeyPress:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::Polish: break;
        default: return false;
        }
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Polish: clickableTabs(widget); break;
        case QEvent::FocusOut: focusOut(widget, static_cast<QFocusEvent*>(event)->reason()); break;
        case QEvent::FocusIn: focusIn(widget, static_cast<QFocusEvent*>(event)->reason()); break;
        case QEvent::Hide: hidden(widget); break;
        case QEvent::Show: back(widget); break;
        case QEvent::EnabledChange:
            if (widget->isEnabled())
                back(widget);
            else
                disabledInBackground(widget);
            break;
        case QEvent::KeyPress: return swallowed(widget, static_cast<QKeyEvent*>(event));
        case QEvent::WindowActivate: activated(widget); break;
        case QEvent::WindowDeactivate:
            if (widget->isWindow()) state(widget).leftFocus = widget->focusWidget();
            break;
        default: break;
        }
        return false;
    }

private:
    // A tab strip clicked takes the focus, as a Windows tab control does: Qt's strips take it by
    // Tab only, and a click left it on the page, where a key hidden with its page got it back as
    // the page came back, or Qt handed it to the first key of the page shown; the next Return or
    // Space pressed a key the user had not chosen. A strip the program kept from the focus stays
    // so. From the strip, Tab walks into the page, past the strip's own scroll arrows.
    static void clickableTabs(QWidget* widget) {
        if (!qobject_cast<QTabBar*>(widget)) return;
        if (widget->focusPolicy() == Qt::TabFocus) widget->setFocusPolicy(Qt::StrongFocus);
        for (QToolButton* arrow : widget->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            arrow->setFocusPolicy(Qt::NoFocus);
    }

    struct WindowState {
        QPointer<QWidget> window;
        bool holding = false;             // the window took the focus of a control that went away
        QPointer<QWidget> held;           // that control (gone when deleted meanwhile)
        QPointer<QWidget> leftFocus;      // the focus as the window went to the background
    };

    WindowState* find(const QWidget* window) {
        for (WindowState& s : windows_)
            if (s.window == window) return &s;
        return nullptr;
    }
    WindowState& state(QWidget* window) {
        if (WindowState* s = find(window)) return *s;
        std::erase_if(windows_, [](const WindowState& s) { return s.window.isNull(); });
        windows_.push_back({window});
        return windows_.back();
    }

    // The window takes the focus from `control`, which went away with it, and holds it.
    void hold(QWidget* window, QWidget* control) {
        WindowState& s = state(window);
        s.holding = true;
        s.held = control;
        window->setFocus(Qt::OtherFocusReason);
    }

    // Qt hands the focus of a control being hidden on to the next key after the Hide event; the
    // window takes it first. A panel hidden around the focus counts as well.
    void hidden(QWidget* widget) {
        QWidget* focus = QApplication::focusWidget();
        if (widget->isWindow() || !focus || (focus != widget && !widget->isAncestorOf(focus))) return;
        QWidget* window = widget->window();
        // A window being closed hides its controls with it; they stay visible to it.
        if (focus->window() == window && guarded(window) && gone(focus, window)) hold(window, focus);
    }

    // A control being disabled hands its focus on to the next key (Tab) or drops it (Other)
    // before anyone hears of the change; the control's FocusOut is the first word of it.
    void focusOut(QWidget* control, Qt::FocusReason reason) {
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::OtherFocusReason) return;
        QWidget* window = control->window();
        if (control == window || !guarded(window) || !gone(control, window)) return;
        const QWidget* next = QApplication::focusWidget();
        if (next && next->window() != window) return;
        hold(window, control);
    }

    // The user (a click, Tab, a shortcut) or the program chose a control: the hold ends. The
    // focus coming back with the window or from a popup keeps it.
    void focusIn(QWidget* control, Qt::FocusReason reason) {
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
        QWidget* window = control->window();
        if (control == window) return;
        if (WindowState* s = find(window)) {
            s->holding = false;
            s->held = nullptr;
        }
    }

    // The held control (or a panel around it) is enabled or shown again: the focus goes back to
    // it, unless it has left the window meanwhile.
    void back(QWidget* widget) {
        for (WindowState& s : windows_) {
            QWidget* control = s.held;
            if (!s.holding || !control || !s.window) continue;
            if (control != widget && !widget->isAncestorOf(control)) continue;
            if (gone(control, s.window) || s.window->focusWidget() != s.window) continue;
            s.holding = false;
            s.held = nullptr;
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    }

    // In the background Qt moves the focus of a control being disabled without a word; the
    // focus it had as the window went there tells.
    void disabledInBackground(QWidget* widget) {
        QWidget* window = widget->window();
        if (widget == window || window->isActiveWindow() || !guarded(window)) return;
        WindowState* s = find(window);
        if (!s || !s->leftFocus) return;
        QWidget* control = s->leftFocus;
        if (control != widget && !widget->isAncestorOf(control)) return;
        if (!gone(control, window)) return;
        // Qt's move or none: a focus the program put elsewhere meanwhile stays.
        const QWidget* now = window->focusWidget();
        if (now == control || (now && now != nextKey(control, window))) return;
        s->leftFocus = window;
        hold(window, control);  // without events: the window is not active
    }

    // A control hidden while the window was in the background still holds its focus, which Qt
    // would hand on as the window comes back; activation is sent before that.
    void activated(QWidget* window) {
        if (!window->isWindow() || !guarded(window)) return;
        QWidget* focus = window->focusWidget();
        if (!focus || focus == window || !gone(focus, window)) return;
        WindowState& s = state(window);
        s.holding = true;
        s.held = focus;
        window->setFocus(Qt::ActiveWindowFocusReason);
    }

    // While the window holds the focus of a control gone, the keys that press a control press
    // nothing (a dialog's default button among them).
    bool swallowed(QWidget* window, const QKeyEvent* key) {
        if (!window->isWindow() || !pressKey(key) || QApplication::focusWidget() != window) return false;
        const WindowState* s = find(window);
        return s && s->holding;
    }

    // One per window that lost a control or went to the background; the dead go as others come.
    std::vector<WindowState> windows_;
};

}  // namespace

void installFocusGuard(QApplication& app) {
    static const char* const kName = "platform.ui.focus_guard";
    if (app.findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly)) return;
    auto* guard = new FocusGuard(&app);
    guard->setObjectName(QLatin1String(kName));
    app.installEventFilter(guard);
}

}  // namespace platform::ui
