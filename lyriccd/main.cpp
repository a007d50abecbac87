// zelcdn: one instance per user; settles the work directory and the settings, then shows the
// main window over the process's CD audio device (SUITE_CDAUDIO_IMAGE plays disc images).
#include "lyriccd/main_window.h"
#include "lyriccd/workdir_dialog.h"
#include "platform/mci/mci_process.h"
#include "platform/registry/registry.h"
#include "platform/shell/single_instance.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/focus_guard.h"
#include "platform/ui/program_application.h"
#include "platform/ui/program_end.h"
#include "platform/ui/translations.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    platform::ui::ProgramApplication app(argc, argv, "zelcdn");
    platform::ui::installJapaneseQtTexts(app);
    platform::ui::installFocusGuard(app);
    app.setApplicationName(QStringLiteral("zelcdn"));
    if (!qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) app.setStyle(QStringLiteral("Windows"));
    const QString caption = QString::fromUtf8(zelcdn::kProgramCaption);
    // At log-out or kill the player ends as "ZELCDN 終了" ends it, asking nothing: the disc stops
    // and the device closes, the options are saved when the user keeps them, and the lock goes
    // when main returns. Installed first, so that a signal during start-up ends it alike.
    zelcdn::MainWindow* mainWindow = nullptr;
    platform::ui::onProgramEnd([&mainWindow] {
        if (mainWindow) mainWindow->endProgram();
    });

    platform::shell::SingleInstance instance("zelcdn");
    const auto role = instance.start();
    if (role == platform::shell::SingleInstance::Role::Secondary) {
        platform::ui::messageBox(nullptr, QStringLiteral("このＣＤﾌﾟﾚｰﾔは１個しか起動できません"), caption,
                                 platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Information);
        return 0;
    }
    // Running on unguarded would let two players write the same settings store and disc files.
    if (role != platform::shell::SingleInstance::Role::Primary) {
        // Also where no box can be seen (a session's start-up, a terminal).
        std::fprintf(stderr, "zelcdn: cannot make sure no other player runs: %s\n", instance.error().c_str());
        platform::ui::messageBox(nullptr,
                                 QStringLiteral("ほかに起動しているＣＤﾌﾟﾚｰﾔを確かめられないため、起動できません。\n") +
                                     QString::fromStdString(instance.error()),
                                 caption, platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Error);
        return 1;
    }

    // Page Up means "up" on a Japanese keyboard, Page Down on the others.
    const int keyboardFamily = QLocale::system().language() == QLocale::Japanese ? 0 : 0x0D00;

    zelcdn::Settings settings(platform::registry::userRegistryPath("zelcdn"));
    // The volume devices come first: the settings' defaults follow the chosen one.
    zelcdn::VolumeDevices volume(&platform::mci::processAux());
    volume.load(settings.readInt("volindex"));
    const zelcdn::Workdir workdir = zelcdn::settleWorkdir(settings, volume.caps());
    if (workdir.ended || platform::ui::programEnding()) return 0;
    zelcdn::MainWindowSetup setup;
    setup.mci = &platform::mci::processSystem();
    setup.settings = &settings;
    setup.workdir = workdir.path;
    setup.workdirValid = workdir.valid;
    setup.loaded = settings.loadOptions(workdir.valid, volume.caps());
    setup.volume = volume;
    setup.keyboardFamily = keyboardFamily;
    zelcdn::reportSettingsProblem(settings);
    // Ended at that box: no window was there to place or keep options for.
    if (platform::ui::programEnding()) return 0;

    zelcdn::MainWindow window(setup);
    if (workdir.valid) {
        const auto left = settings.readInt("left"), top = settings.readInt("top");
        const QRect screen = app.primaryScreen() ? app.primaryScreen()->geometry() : QRect(0, 0, 640, 480);
        if (left && top && *left <= screen.width() - 20 && *top <= screen.height() - 20) window.move(*left, *top);
    }
    mainWindow = &window;
    window.show();
    const int status = platform::ui::runEventLoop();
    mainWindow = nullptr;
    return status;
}
