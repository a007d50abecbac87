// QXCD32: one instance per user; reads "QXCD32.ini" from its settings folder and shows the deck
// over the process's CD audio device (SUITE_CDAUDIO_IMAGE plays disc images).
#include "lcdcd/main_form.h"
#include "platform/files/files.h"
#include "platform/mci/mci_process.h"
#include "platform/shell/single_instance.h"
#include "platform/ui/focus_guard.h"
#include "platform/ui/program_application.h"
#include "platform/ui/program_end.h"
#include "platform/ui/translations.h"

#include <QApplication>
#include <QScreen>

#include <chrono>
#include <cstdio>
#include <random>

int main(int argc, char** argv) {
    platform::ui::ProgramApplication app(argc, argv, "QXCD32");
    platform::ui::installJapaneseQtTexts(app);
    platform::ui::installFocusGuard(app);
    app.setApplicationName(QStringLiteral("QXCD32"));
    if (!qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) app.setStyle(QStringLiteral("Windows"));
    // At log-out or kill the player ends as its power key ends it: the general settings are
    // saved, the disc stops and the device closes, and the lock goes when main returns.
    // Installed first, so that a signal during start-up ends it alike.
    qxcd::MainForm* mainWindow = nullptr;
    platform::ui::onProgramEnd([&mainWindow] {
        if (mainWindow) mainWindow->close();
    });

    // A second start ends silently, before anything is shown.
    platform::shell::SingleInstance instance("QXCD32");
    const auto role = instance.start();
    if (role == platform::shell::SingleInstance::Role::Secondary) return 0;
    // The player shows no message boxes; the settings file's saves are atomic, so running on
    // alone loses nothing.
    if (role == platform::shell::SingleInstance::Role::Failed)
        std::fprintf(stderr, "QXCD32: cannot make sure no other player runs: %s\n", instance.error().c_str());

    qxcd::SettingsFile file(platform::files::settingsDir("QXCD32") / qxcd::kSettingsFileName);
    const QRect screen = app.primaryScreen() ? app.primaryScreen()->geometry() : QRect(0, 0, 640, 480);
    qxcd::MainFormSetup setup;
    setup.file = &file;
    setup.aux = &platform::mci::processAux();
    setup.send = [](const std::string& command, std::string& answer) {
        return platform::mci::processSystem().sendString(command, answer);
    };
    // RANDOM's generator, seeded once from the clock.
    std::mt19937 engine(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    setup.random = [&engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(engine); };
    setup.screen = {screen.width() * qxcd::kTwipsPerPixel, screen.height() * qxcd::kTwipsPerPixel};
    qxcd::MainForm form(setup);
    mainWindow = &form;
    form.show();
    const int status = platform::ui::runEventLoop();
    mainWindow = nullptr;
    return status;
}
