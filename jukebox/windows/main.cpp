// TONEK96: one instance per user; reads the settings and the window positions from the per-user
// folder, takes the list folders from the command line, and shows the main window.
#include "jukebox/windows/program_windows.h"
#include "jukebox/positions.h"
#include "jukebox/settings.h"
#include "jukebox/single_instance.h"
#include "platform/files/files.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/focus_guard.h"
#include "platform/ui/program_application.h"
#include "platform/ui/program_end.h"
#include "platform/ui/translations.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A second start while one runs ends at once and shows nothing.
    auto lock = jukebox::InstanceLock::acquire(jukebox::InstanceLock::defaultLockFile(jukebox::kProgramName));
    if (!lock) return 0;
    // Without the lock it runs on alone (its saves are atomic), and says why.
    if (!lock->holds())
        std::fprintf(stderr, "TONEK96: cannot make sure no other jukebox runs: %s\n", lock->error().c_str());

    platform::ui::ProgramApplication app(argc, argv, jukebox::kProgramName);
    // At log-out or kill the program ends as its power key ends it: the window positions are
    // saved, playback stops and closes its device, and the lock goes when main returns. Installed
    // first, so that a signal during start-up ends the program in the same way.
    jukebox::MainForm* mainWindow = nullptr;
    platform::ui::onProgramEnd([&mainWindow] {
        if (mainWindow) mainWindow->click(QStringLiteral("PowSpeedButton"));
    });
    platform::ui::installJapaneseQtTexts(app);
    platform::ui::installFocusGuard(app);
    app.setApplicationName(QStringLiteral("TONEK96"));
    if (!qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) app.setStyle(QStringLiteral("Windows"));

    // The settings, positions and bad-line files are the user's own; the reset files are
    // program data.
    const std::filesystem::path programFolder = platform::files::settingsDir(jukebox::kProgramName);
    jukebox::MainFormSetup setup;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);  // Qt's own options are gone
    setup.folders = jukebox::resolveFolders(programFolder, arguments);
    setup.resetFolder = platform::files::programDataDir(jukebox::kProgramName);

    QString startError;
    if (auto settings = jukebox::loadSettings(jukebox::settingsFilePath(programFolder))) {
        setup.settings = *settings;
    } else {
        // The defaults are used; the file is not overwritten unless the user saves.
        startError = QString::fromStdString(settings.error().message);
    }
    setup.positionFile = jukebox::positionFilePath(programFolder);
    if (auto positions = jukebox::readPositions(setup.positionFile)) {
        setup.positionFileRead = positions->has_value();
        if (*positions) setup.positions = **positions;
    } else {
        std::fprintf(stderr, "TONEK96: %s\n", positions.error().message.c_str());
    }

    jukebox::ProgramWindows windows(std::move(setup));
    jukebox::MainForm& form = windows.main();
    mainWindow = &form;
    form.show();
    if (!startError.isEmpty())
        platform::ui::messageBox(&form, startError, QStringLiteral("TONEK96"), platform::ui::MessageButtons::Ok,
                                 platform::ui::MessageIcon::Warning);
    const int status = platform::ui::runEventLoop();
    mainWindow = nullptr;
    return status;
}
