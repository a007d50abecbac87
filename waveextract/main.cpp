// Vakurot: the program's parts wired by VakurotProgram, whose main form's Load runs the
// start-up; a second start raises the first and ends.
#include "platform/ui/focus_guard.h"
#include "platform/ui/program_application.h"
#include "platform/ui/program_end.h"
#include "platform/ui/translations.h"
#include "waveextract/main_form.h"
#include "waveextract/program.h"
#include "waveextract/settings_store.h"
#include "waveextract/texts.h"

#include <QApplication>

#include <string>

int main(int argc, char** argv) {
    platform::ui::ProgramApplication app(argc, argv, waveextract::kProgramName);
    platform::ui::installJapaneseQtTexts(app);
    platform::ui::installFocusGuard(app);
    app.setApplicationName(QStringLiteral("Vakurot"));
    // Grey faces and bevelled 3-D panels and buttons, unless the user asks for another style.
    if (!qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) app.setStyle(QStringLiteral("Windows"));
    // A log-out or kill ends the program as its exit command does (settings saved, playback
    // file removed), without asking: open boxes are closed, a running batch stops at its next
    // file, a save that fails is reported on standard error. Caught before the program makes
    // its playback file.
    waveextract::VakurotProgram* running = nullptr;
    platform::ui::onProgramEnd([&running] {
        if (!running) return;
        running->form().Unload();
        running->form().close();
    });
    waveextract::SettingsStore store;
    waveextract::VakurotProgram program(store);
    running = &program;
    // The first argument's bytes as they are: a path may hold blanks, or be a CP932 name.
    const std::string commandLine = argc > 1 ? std::string(argv[1]) : std::string();
    if (program.Start(commandLine) != waveextract::CommonUtil::AppStartup::Outcome::Continue) return 0;
    // Returning lets the program's parts go, the single-instance socket among them.
    return platform::ui::runEventLoop();
}
