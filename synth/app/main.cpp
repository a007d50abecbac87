// kvxwin: hands over to a running instance or raises it (or says why it cannot tell whether one
// runs, and ends), reads the settings, builds the albums, creates the three windows and wires
// the wave output, the engine and the dialogs to them.
#include "platform/events/events.h"
#include "platform/files/files.h"
#include "platform/shell/single_instance.h"
#include "platform/ui/focus_guard.h"
#include "platform/ui/program_application.h"
#include "platform/ui/program_end.h"
#include "synth/app/document_viewer.h"
#include "synth/app/keyboard_window.h"
#include "synth/app/main_window.h"
#include "synth/app/qt_boxes.h"
#include "synth/app/settings_file.h"
#include "platform/ui/translations.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <utility>

using namespace synth::app;
namespace shell = platform::shell;

int main(int argc, char** argv) {
    platform::ui::ProgramApplication app(argc, argv, "kvxwin");
    // At log-out or kill the player ends as 終了 ends it: a file given on the command line joins
    // the album, what plays stops and its output closes, the settings and the albums are saved,
    // and the single-instance socket goes when main returns. Installed first, so that a signal
    // during a start-up box ends the program in the same way.
    MainWindow* window = nullptr;
    std::optional<std::string> commandLineFile;  // until the main window has taken it
    platform::ui::onProgramEnd([&window, &commandLineFile] {
        if (!window) return;
        if (auto file = std::exchange(commandLineFile, std::nullopt)) window->addFile(*file);
        window->close();
    });
    platform::ui::installJapaneseQtTexts(app);
    platform::ui::installFocusGuard(app);
    app.setApplicationName(QStringLiteral("kvxwin"));
    if (!qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) app.setStyle(QStringLiteral("Windows"));
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    // One instance per user. A start without a file raises the running one; a start with one
    // file asks the running one to save and quit, and waits for that before reading anything.
    shell::SingleInstance instance("kvxwin");
    instance.handle("raise", [&](std::string_view) {
        if (window) {
            window->showNormal();
            window->raise();
            window->activateWindow();
        }
        return std::string();
    });
    instance.handle("quit", [&](std::string_view) {
        const bool saved = !window || window->shutDown();
        // Stopping frees the connection being answered: only after the reply has gone.
        QTimer::singleShot(0, [&instance] {
            instance.stop();
            QCoreApplication::exit(0);
        });
        return std::string(saved ? "saved" : "failed");
    });
    auto role = instance.start();
    if (role == shell::SingleInstance::Role::Secondary) {
        if (args.size() != 1) {
            (void)shell::SingleInstance::request("kvxwin", "raise", "");
            return 0;
        }
        if (auto reply = shell::SingleInstance::request("kvxwin", "quit", "", std::chrono::seconds(60)); !reply)
            std::fprintf(stderr, "kvxwin: the running instance did not answer: %s\n", reply.error().message.c_str());
        role = instance.start(std::chrono::seconds(10));
    }
    // Running on unguarded would let two players write the same settings and albums.
    DialogMessageBoxes boxes;
    if (role != shell::SingleInstance::Role::Primary) {
        const std::string why = role == shell::SingleInstance::Role::Secondary
                                    ? "起動しているKVX95が終了しません。"
                                    : "ほかに起動しているKVX95を確かめられないため、起動できません。\n" + instance.error();
        boxes.show(BoxIcon::Error, why, {});
        return 1;
    }

    const std::filesystem::path dataFolder = platform::files::programDataDir("kvxwin");
    const std::filesystem::path settingsPath = platform::files::settingsDir("kvxwin") / std::string(kSettingsFileName);
    const std::filesystem::path albumPath = platform::files::settingsDir("kvxwin") / kAlbumFileName;
    Player player(loadSettingsFile(settingsPath, dataFolder.string()), dataFolder);
    player.albums.boxes = &boxes;
    buildStartupAlbums(player.albums, dataFolder, albumPath, player.settings.currentAlbum);

    KeyboardWindow keyboard(player.settings);
    if (player.settings.keyboardShown) keyboard.show();
    DocumentViewer viewer(player);
    if (player.settings.viewerShown) viewer.show();
    MainWindow main(player, boxes, viewer, keyboard);
    window = &main;
    boxes.setOwner(&main);
    main.setSettingsPath(settingsPath);
    main.setAlbumPath(albumPath);

    auto device = std::make_unique<PlatformWaveDevice>(platform::events::posterFor(&main), kWomDone);
    main.setWaveDeviceHandle(device->handle());
    player.attach(main, std::move(device), std::make_unique<EngineRenderer>(), std::make_unique<EngineRenderer>());
    player.setMediaDevice(std::make_unique<WaveAudioMedia>(platform::events::posterFor(&main)));
    main.show();

    if (args.size() == 1) {
        // Without a current folder (it was removed) the name stays as given: the player then
        // says it cannot open it.
        std::error_code noFolder;
        const std::filesystem::path absolute = std::filesystem::absolute(args.front(), noFolder);
        commandLineFile = noFolder ? args.front() : absolute.string();
        QTimer::singleShot(0, &main, [&main, &commandLineFile] {
            if (auto file = std::exchange(commandLineFile, std::nullopt)) main.dropFiles({*file});
        });
    }
    const int status = platform::ui::runEventLoop();
    window = nullptr;
    return status;
}
