#include "platform/ui/program_end.h"

#include "platform/shell/end_signals.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace platform::ui {
namespace {

bool ending = false;
bool ended = false;       // the end ran
bool inMainLoop = false;  // runEventLoop's exec is running
std::function<void()>* programEnd = nullptr;  // lives as long as the process

// Closes one modal window: a dialog is rejected; what stays (a dialog whose reject asks first,
// a window that refuses its close) is hidden, which also ends a dialog's exec.
void closeModal(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else if (!modal->close()) modal->hide();
    if (modal->isVisible()) modal->hide();
}

// Once the program ends, a dialog that opens modally (a program's own QDialog::exec, a
// QMessageBox that does not go through dialogs()) is closed as soon as it shows, so that a
// program asking once more after the signal cannot wait there for nobody. The close is queued:
// exec() shows the dialog before it enters the loop that the close ends.
class LateDialogCloser final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->isModal() && qobject_cast<QDialog*>(widget)) {
                QTimer::singleShot(0, widget, [widget] {
                    if (widget->isVisible()) closeModal(widget);
                });
            }
        }
        return false;
    }
};

void runEnd() {
    ended = true;
    if (*programEnd) (*programEnd)();
}

// Runs the end once every modal window is gone and only the main loop runs, so that no window
// is destroyed under a nested loop that still uses it.
void finishWhenUnwound() {
    if (ended || !inMainLoop) return;  // before or after the main loop, runEventLoop takes it
    if (QApplication::activeModalWidget()) closeModalWindows();
    if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(10, finishWhenUnwound);
        return;
    }
    runEnd();
    // Not quit(): that closes every window first, and a window closed that way looks to the
    // program as if the user had closed it (a "shown" flag cleared before it is saved, say).
    // The end has closed what the program's quit closes; the rest goes with the program.
    QCoreApplication::exit(0);
}

}  // namespace

bool onProgramEnd(std::function<void()> end) {
    if (!programEnd) programEnd = new std::function<void()>();
    *programEnd = std::move(end);
    return platform::shell::onEndSignals([] {
        if (ending) return;  // a second signal while ending changes nothing
        ending = true;
        qApp->installEventFilter(new LateDialogCloser(qApp));
        closeModalWindows();
        QTimer::singleShot(0, finishWhenUnwound);
    });
}

bool programEnding() { return ending; }

int runEventLoop() {
    if (!ending) {
        inMainLoop = true;
        const int code = QApplication::exec();
        inMainLoop = false;
        if (!ending || ended) return code;
    }
    if (!ended && programEnd) runEnd();
    return 0;
}

void closeModalWindows() {
    // Bounded: a window that will not close must not hold the end.
    for (int tries = 0; tries < 100; ++tries) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        closeModal(modal);
    }
}

}  // namespace platform::ui
