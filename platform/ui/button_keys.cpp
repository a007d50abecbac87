#include "platform/ui/button_keys.h"

#include <QEvent>
#include <QKeyEvent>

namespace platform::ui {

namespace {

// One filter for every button: it holds no state of its own.
class ReturnPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        if (event->type() == QEvent::ShortcutOverride) {
            // The key is the button's, not a shortcut's (a dialog's default button among them).
            event->accept();
            return false;
        }
        // Held down, the key presses once, as Space does.
        if (button->isEnabled() && !key->isAutoRepeat()) button->click();
        return true;
    }
};

ReturnPresses& filter() {
    static auto* instance = new ReturnPresses;  // lives as long as any button may
    return *instance;
}

}  // namespace

void takeReturn(QAbstractButton* button) { button->installEventFilter(&filter()); }

}  // namespace platform::ui
