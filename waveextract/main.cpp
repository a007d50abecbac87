// Vakurot: the program's parts wired by VakurotProgram, whose main form's Load runs the
// start-up; a second start raises the first and ends.
#include "platform/shell/end_signals.h"
#include "platform/ui/translations.h"
#include "waveextract/main_form.h"
#include "waveextract/program.h"
#include "waveextract/settings_store.h"

#include <QApplication>

#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::ui::installJapaneseQtTexts(app);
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
    // The first argument's bytes as they are: a path may hold blanks, or be a CP932 name.
    const std::string commandLine = argc > 1 ? std::string(argv[1]) : std::string();
    if (program.Start(commandLine) != waveextract::CommonUtil::AppStartup::Outcome::Continue) return 0;
    return app.exec();
}
