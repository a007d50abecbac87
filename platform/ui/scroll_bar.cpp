#include "platform/ui/scroll_bar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>

namespace platform::ui {
namespace {

// Qt's scroll bars step backwards for Left and Right (toward the maximum for Left); a Windows
// scroll bar steps toward the minimum for Left, as for Up.
class ScrollBarKeys final : public QObject {
public:
    explicit ScrollBarKeys(QScrollBar* bar) : QObject(bar), bar_(bar) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != bar_ || event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        bool towardMinimum = false;
        if (key->key() == Qt::Key_Left) towardMinimum = true;
        else if (key->key() != Qt::Key_Right) return false;
        if (bar_->isRightToLeft()) towardMinimum = !towardMinimum;
        bar_->triggerAction(towardMinimum ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
        return true;
    }

private:
    QScrollBar* bar_;
};

}  // namespace

void takeKeyboard(QAbstractSlider* bar) {
    // Up, Down, Page Up, Page Down, Home and End already move as Windows moves them.
    bar->setFocusPolicy(Qt::StrongFocus);
    if (auto* scrollBar = qobject_cast<QScrollBar*>(bar)) scrollBar->installEventFilter(new ScrollBarKeys(scrollBar));
}

}  // namespace platform::ui
