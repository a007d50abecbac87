// A program that is told to end while it shows something, run as its own process by the
// program-end tests. It signals itself and prints what happens, one line each:
//   platform_program_end_probe box       SIGTERM while a Yes/No box is open in the main loop
//   platform_program_end_probe startup   SIGHUP while a box is open before the main loop runs
//   platform_program_end_probe nested    SIGTERM inside a dialog's loop that opens another box
//   platform_program_end_probe stuck     SIGTERM, then blocked outside its event loop past the
//                                        grace, SIGTERM again
//   platform_program_end_probe burst     SIGTERM and SIGHUP at once before the main loop runs
//   platform_program_end_probe late      SIGTERM in a start-up box, then its own dialog and a
//                                        QMessageBox of its own
//   platform_program_end_probe held      SIGTERM in a start-up box, then a wait in a window of
//                                        its own that the end cannot close; SIGHUP at once, and
//                                        SIGTERM again after the grace
//   platform_program_end_probe end-asks  SIGTERM in the main loop; the end opens a dialog
//   platform_program_end_probe window    SIGTERM in the main loop; the end leaves a window open
#include "platform/shell/end_signals.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program_end.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>

namespace {

void say(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
}

const char* nameOf(platform::ui::Answer a) {
    switch (a) {
        case platform::ui::Answer::Yes: return "answer yes";
        case platform::ui::Answer::No: return "answer no";
        case platform::ui::Answer::Ok: return "answer ok";
        case platform::ui::Answer::Cancel: return "answer cancel";
        default: return "answer other";
    }
}

// Asks, and signals itself once the box shows.
void askWhileSignalled(int signal, platform::ui::MessageButtons buttons) {
    QTimer::singleShot(50, [signal] { std::raise(signal); });
    say(nameOf(platform::ui::messageBox(nullptr, QStringLiteral("続けますか？"), QStringLiteral("probe"), buttons)));
}

void sayHowItEnded(QDialog& dialog) { say(dialog.exec() == QDialog::Rejected ? "dialog rejected" : "dialog accepted"); }

// A window that tells when it gets a close event.
class Window : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override {
        say("window closed");
        QWidget::closeEvent(event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // It shows real boxes on purpose; the test runner's ban on them is for the tests themselves.
    ::unsetenv("SUITE_NO_REAL_DIALOGS");
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "end-asks") {
        platform::ui::onProgramEnd([] {
            QDialog dialog;
            sayHowItEnded(dialog);
            say("end");
        });
    } else {
        platform::ui::onProgramEnd([] { say("end"); });
    }
    Window window;
    if (mode == "startup") {
        askWhileSignalled(SIGHUP, platform::ui::MessageButtons::Ok);
        // Nothing may be shown once the program ends; the box is answered on standard error.
        say(nameOf(platform::ui::messageBox(nullptr, QStringLiteral("設定を保存できません。"), QStringLiteral("probe"),
                                            platform::ui::MessageButtons::YesNoCancel)));
    } else if (mode == "box") {
        QTimer::singleShot(0, [] { askWhileSignalled(SIGTERM, platform::ui::MessageButtons::YesNo); });
    } else if (mode == "nested") {
        QTimer::singleShot(0, [] {
            QDialog dialog;
            QTimer::singleShot(0, [] { askWhileSignalled(SIGTERM, platform::ui::MessageButtons::OkCancel); });
            sayHowItEnded(dialog);
        });
    } else if (mode == "stuck") {
        std::raise(SIGTERM);
        std::this_thread::sleep_for(platform::shell::kEndSignalGrace + std::chrono::milliseconds(500));
        std::raise(SIGTERM);
        say("survived");
    } else if (mode == "burst") {
        std::raise(SIGTERM);
        std::raise(SIGHUP);
        say("survived");
    } else if (mode == "late") {
        askWhileSignalled(SIGTERM, platform::ui::MessageButtons::Ok);
        // Asked again after the signal, past the dialog service.
        QDialog dialog;
        sayHowItEnded(dialog);
        QMessageBox box(QMessageBox::Question, QStringLiteral("probe"), QStringLiteral("もう一度？"),
                        QMessageBox::Yes | QMessageBox::No);
        box.exec();
        say("message box closed");
    } else if (mode == "held") {
        askWhileSignalled(SIGTERM, platform::ui::MessageButtons::Ok);
        // A window that is not modal, with an event loop of its own that only the window's
        // own buttons would end.
        QDialog waiting;
        waiting.setModal(false);
        waiting.show();
        QEventLoop wait;
        QObject::connect(&waiting, &QDialog::finished, &wait, &QEventLoop::quit);
        QTimer::singleShot(0, [] {
            std::raise(SIGHUP);
            say("still here");
        });
        QTimer::singleShot(platform::shell::kEndSignalGrace + std::chrono::milliseconds(500), [] {
            say("signalled again");
            std::raise(SIGTERM);
        });
        wait.exec();
        say("survived");
    } else if (mode == "end-asks") {
        QTimer::singleShot(50, [] { std::raise(SIGTERM); });
    } else if (mode == "window") {
        window.show();
        QTimer::singleShot(50, [] { std::raise(SIGTERM); });
    } else {
        return 64;
    }
    const int code = platform::ui::runEventLoop();
    say("returned");
    return code;
}
