// A program that is told to end while it shows something, run as its own process by the
// program-end tests. It signals itself and prints what happens, one line each:
//   platform_program_end_probe box       SIGTERM while a Yes/No box is open in the main loop
//   platform_program_end_probe startup   SIGHUP while a box is open before the main loop runs
//   platform_program_end_probe nested    SIGTERM inside a dialog's loop that opens another box
//   platform_program_end_probe stuck     two SIGTERMs while it never returns to its event loop
#include "platform/ui/dialogs.h"
#include "platform/ui/program_end.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    // It shows real boxes on purpose; the test runner's ban on them is for the tests themselves.
    ::unsetenv("SUITE_NO_REAL_DIALOGS");
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    platform::ui::onProgramEnd([] { say("end"); });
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
            say(dialog.exec() == QDialog::Rejected ? "dialog rejected" : "dialog accepted");
        });
    } else if (mode == "stuck") {
        std::raise(SIGTERM);
        std::raise(SIGTERM);
        say("survived");
    } else {
        return 64;
    }
    const int code = platform::ui::runEventLoop();
    say("returned");
    return code;
}
