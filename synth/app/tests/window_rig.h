#pragma once
// The player's three windows on a data folder made for the test, with scripted dialogs and the
// null wave output.

#include "platform/events/events.h"
#include "platform/ui/scripted_dialogs.h"
#include "synth/app/document_viewer.h"
#include "synth/app/keyboard_window.h"
#include "synth/app/main_window.h"
#include "synth/app/qt_boxes.h"
#include "synth/app/settings_file.h"
#include "synth/app/tests/song_files.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <memory>

namespace synth::app::testing {

struct WindowRig {
    // Sample songs: MUSICSAM holds a.fm (titled), B.FM (untitled), notes.txt; KORG holds k.fm.
    // `output`: where the wave output goes (default: the null output, unpaced).
    explicit WindowRig(PlayerSettings settings = PlayerSettings::defaults(""),
                       std::optional<platform::audio::OutputTarget> output = std::nullopt)
        : output_(output.value_or(platform::audio::OutputTarget::null(platform::audio::Pacing::Unpaced))) {
        const auto data = dir.path() / "data";
        song = writeOneNoteSong(data / "MUSICSAM", 20, "a.fm");
        synth::testing::SongSpec untitled;
        untitled.channels[0] = {0x75, 10, 0xFF};
        testsupport::writeBytes(data / "MUSICSAM" / "B.FM", synth::testing::buildSong(untitled));
        testsupport::writeBytes(data / "MUSICSAM" / "notes.txt", {'x'});
        testsupport::writeBytes(data / "korg" / "k.fm", synth::testing::buildSong(untitled));
        settings.voicePattern1 = song.pattern1;
        settings.voicePattern2 = song.pattern2;
        build(std::move(settings));
    }
    ~WindowRig() {
        player->stop();
        window.reset();
    }

    // Closes the player as at exit (settings and albums written) and starts it again from what
    // it wrote.
    void restart() {
        window->shutDown();
        player->stop();
        window.reset();
        viewer.reset();
        keyboard.reset();
        player.reset();
        build(loadSettingsFile(config() / "kvx95.ini", ""));
    }

    std::filesystem::path config() const { return dir.path() / "config"; }

private:
    void build(PlayerSettings settings) {
        const auto data = dir.path() / "data";
        player = std::make_unique<Player>(std::move(settings), data);
        player->albums.boxes = &boxes;
        boxes.setOwner(nullptr);  // start-up's boxes come before the window, as in the program
        buildStartupAlbums(player->albums, data, config() / kAlbumFileName, player->settings.currentAlbum);
        keyboard = std::make_unique<KeyboardWindow>(player->settings);
        viewer = std::make_unique<DocumentViewer>(*player);
        window = std::make_unique<MainWindow>(*player, boxes, *viewer, *keyboard);
        boxes.setOwner(window.get());
        window->setSettingsPath(config() / "kvx95.ini");
        window->setAlbumPath(config() / kAlbumFileName);
        std::filesystem::create_directories(config());
        auto device = std::make_unique<PlatformWaveDevice>(platform::events::posterFor(window.get()), kWomDone, output_);
        window->setWaveDeviceHandle(device->handle());
        player->attach(*window, std::move(device), std::make_unique<EngineRenderer>(), std::make_unique<EngineRenderer>());
    }

    platform::audio::OutputTarget output_;

public:
    testsupport::TempDir dir;
    SongOnDisk song;
    platform::ui::ScriptedDialogs dialogs{[](const std::string& m) { ADD_FAILURE() << m; }};
    DialogMessageBoxes boxes;
    std::unique_ptr<Player> player;
    std::unique_ptr<KeyboardWindow> keyboard;
    std::unique_ptr<DocumentViewer> viewer;
    std::unique_ptr<MainWindow> window;
};

// The album or file list of the main window (control 101).
inline QListWidget* listOf(MainWindow& w) { return w.findChild<QListWidget*>(QStringLiteral("101")); }

}  // namespace synth::app::testing
