#include "composer/app/context_help_mode.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace qor {

ContextHelpMode::ContextHelpMode(std::function<void(QWidget* clicked)> fallback, QObject* parent)
    : QObject(parent), fallback_(std::move(fallback)) {}

ContextHelpMode::~ContextHelpMode() { Leave(); }

void ContextHelpMode::Enter() {
    if (active_) return;
    active_ = true;
    // Every widget's mouse and key events pass here first, so that the click after the mode
    // reaches no control.
    qApp->installEventFilter(this);
    QGuiApplication::setOverrideCursor(QCursor(Qt::WhatsThisCursor));
}

void ContextHelpMode::Leave() {
    if (!active_) return;
    active_ = false;
    QGuiApplication::restoreOverrideCursor();
    if (!swallowRelease_) qApp->removeEventFilter(this);
}

namespace {

bool isButtonEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease;
}

// The widget of `window` under `at` (window coordinates), as the window would deliver a click.
QWidget* widgetAt(QObject* window, QPoint at) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != window) continue;
        QWidget* child = top->childAt(at);
        return child ? child : top;
    }
    return nullptr;
}

}  // namespace

bool ContextHelpMode::eventFilter(QObject* watched, QEvent* event) {
    QWidget* widget = nullptr;
    QPoint at;
    if (watched->isWindowType()) {
        // A click comes to its window first. Past the window the application gives the clicked
        // widget the focus before the widget's own filters see the press, and that focus
        // activates what holds the widget (an MDI child brings its menus); so the mode takes the
        // click here, while nothing has moved.
        if (!isButtonEvent(event->type())) return false;
        const QPoint inWindow = static_cast<QMouseEvent*>(event)->position().toPoint();
        widget = widgetAt(watched, inWindow);
        if (!widget) return false;
        at = widget->mapFrom(widget->window(), inWindow);
    } else if (watched->isWidgetType()) {
        widget = static_cast<QWidget*>(watched);
        if (isButtonEvent(event->type())) at = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (!active_) {
            // The release of the click that left the mode went elsewhere: stop waiting for it.
            if (swallowRelease_) {
                swallowRelease_ = false;
                qApp->removeEventFilter(this);
            }
            return false;
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        swallowRelease_ = true;
        Leave();
        helpFor(widget, at, mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (swallowRelease_) {
            swallowRelease_ = false;
            if (!active_) qApp->removeEventFilter(this);
            return true;
        }
        return active_;
    case QEvent::ShortcutOverride:
        if (!active_) return false;
        event->accept();  // no shortcut runs in the mode
        return true;
    case QEvent::KeyPress:
        if (!active_) return false;
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Leave();
        return true;
    case QEvent::KeyRelease: return active_;
    default: return false;
    }
}

void ContextHelpMode::helpFor(QWidget* clicked, QPoint at, QPoint globalAt) {
    // Asked from the clicked widget outwards: a control without a page passes it to its window.
    QHelpEvent ask(QEvent::WhatsThis, at, globalAt);
    if (QApplication::sendEvent(clicked, &ask) && ask.isAccepted()) return;
    if (fallback_) fallback_(clicked);
}

}  // namespace qor
