#include "composer/app/context_help_mode.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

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

bool ContextHelpMode::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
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
        helpFor(widget, mouse->position().toPoint(), mouse->globalPosition().toPoint());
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
