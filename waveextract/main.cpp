// Vakurot: the program's parts wired by VakurotProgram, whose main form's Load runs the
// start-up; a second start raises the first and ends.
#include "platform/shell/end_signals.h"
#include "waveextract/main_form.h"
#include "waveextract/program.h"
#include "waveextract/settings_store.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vakurot"));
    // Grey faces and bevelled 3-D panels and buttons, unless the user asks for another style.
    if (!qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) app.setStyle(QStringLiteral("Windows"));
    // A log-out or kill ends the program as its exit command does (settings saved, playback
    // file removed). Caught before the program makes its playback file; acted on once the
    // event loop runs.
    waveextract::VakurotProgram* running = nullptr;
    platform::shell::onEndSignals([&running] {
        if (running) running->form().close();
        QApplication::quit();
    });
    waveextract::SettingsStore store;
    waveextract::VakurotProgram program(store);
    running = &program;
    // The first argument as it is: a path may hold blanks.
    const QString commandLine = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (program.Start(commandLine) != waveextract::CommonUtil::AppStartup::Outcome::Continue) return 0;
    return app.exec();
}
