#pragma once
// Keys as the user gives them: Tab until a control has the focus, and a key held down so that
// the keyboard repeats it before it is let go.

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace zeltest {

// `window` made the active window. A dialog over its owner counts as active while the owner is
// (the style shares activation), so waiting for that would leave the keys with the owner.
inline bool activate(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Tabs from the focus until `target` has it; false when Tab does not reach it.
inline bool tabTo(const QWidget* target) {
    for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i) {
        QWidget* from = QApplication::focusWidget();
        if (!from) return false;
        QTest::keyClick(from, Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

// `key` pressed on the focus, repeated `repeats` times by the keyboard and let go. Each repeat
// goes where the focus then is, as the keyboard's do (none once no window has it), after what
// was posted meanwhile, such as the device's notifications.
inline void holdKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int repeats = 3) {
    const QString text = key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r") : QString();
    for (int i = 0; i <= repeats + 1; ++i) {
        QWidget* to = QApplication::focusWidget();
        if (!to) return;
        const bool press = i <= repeats;
        QTest::simulateEvent(to, press, key, modifiers, text, press && i > 0);
        QApplication::processEvents();
    }
}

}  // namespace zeltest
