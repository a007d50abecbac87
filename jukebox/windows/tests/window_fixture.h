#pragma once
// The jukebox's windows offscreen for tests: songs written as Standard MIDI Files into list 0,
// the real sequencer playing into the recording MIDI device, the main window alone or with
// all the windows of the program, and waits for a condition.
#include "jukebox/file_names.h"
#include "jukebox/song_list.h"
#include "jukebox/tests/fake_volume_device.h"
#include "jukebox/windows/main_form.h"
#include "jukebox/windows/program_windows.h"
#include "platform/midi/devices.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace jukebox::windowtest {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A path as the jukebox's windows show it, and as its lists and settings name it (CP932): the
// test's folder may be named in bytes that read otherwise.
inline std::string shown(const fs::path& path) { return platform::text::pathForDisplay(path); }
inline std::string named(const fs::path& path) { return programPath(path.native()); }

inline bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(5);
    }
    return true;
}

// A format-0 song: program change `program` on channel 0, then one note for `ms` milliseconds
// (division 500 at 500000 us a quarter note: one tick is one millisecond).
inline Bytes song(int program, int ms) {
    Bytes body{0x00, 0xC0, static_cast<std::uint8_t>(program), 0x00, 0x90, 60, 100};
    Bytes delta;
    for (int v = ms; v > 0 || delta.empty(); v >>= 7) delta.insert(delta.begin(), static_cast<std::uint8_t>(v & 0x7F));
    for (std::size_t i = 0; i + 1 < delta.size(); ++i) delta[i] |= 0x80;
    body.insert(body.end(), delta.begin(), delta.end());
    body.insert(body.end(), {0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    const std::uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xF4, 'M', 'T', 'r', 'k', 0, 0, 0,
                                   static_cast<std::uint8_t>(body.size())};
    Bytes f(std::size(header) + body.size());
    std::copy(std::begin(header), std::end(header), f.begin());
    std::copy(body.begin(), body.end(), f.begin() + static_cast<std::ptrdiff_t>(std::size(header)));
    return f;
}

// テス/テスト.MID twice, names that read alike: in CP932 bytes (program 5), and beside it in
// UTF-8 (program 6).
inline const std::string kTesCp932 = "\x83\x65\x83\x58", kTesutoCp932 = "\x83\x65\x83\x58\x83\x67";
struct TwinSongs {
    fs::path cp932, utf8;
};
inline TwinSongs writeTwinSongs(const fs::path& dir) {
    const TwinSongs twins{dir / kTesCp932 / (kTesutoCp932 + ".MID"), dir / "テス" / "テスト.MID"};
    fs::create_directories(twins.cp932.parent_path());
    fs::create_directories(twins.utf8.parent_path());
    testsupport::writeBytes(twins.cp932, song(5, 4000));
    testsupport::writeBytes(twins.utf8, song(6, 4000));
    return twins;
}

class JukeboxWindow : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "songs");
        capture = std::make_shared<platform::midi::MidiCapture>();
        platform::midi::setCaptureOverride(platform::midi::CaptureOverride{capture, {}});
        settings.PLAYMOD = 0;
        settings.SENDRST = 0;
        settings.INTLOCK = 0;
    }
    void TearDown() override {
        windows.reset();
        form.reset();
        platform::midi::setCaptureOverride(std::nullopt);
    }

    // List 0: "Song1".."SongN", song i choosing program i.
    void songs(int count, int ms) {
        std::vector<std::string> lines;
        for (int i = 1; i <= count; ++i) {
            const fs::path p = dir / "songs" / ("song" + std::to_string(i) + ".mid");
            const Bytes bytes = song(i, ms);
            std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            lines.push_back("Song" + std::to_string(i) + "\t" + p.string() + "\t+0\t1");
        }
        ASSERT_TRUE(writeListFile(dir / "TONEK.DT0", lines));
    }

    MainFormSetup makeSetup() {
        MainFormSetup setup;
        setup.settings = settings;
        setup.positions = positions;
        setup.positionFileRead = positionFileRead;
        setup.positionFile = positionFile.empty() ? dir / "TONEK96.POS" : positionFile;
        setup.folders = Folders{dir, dir, dir};
        setup.resetFolder = testsupport::buildDir() / "share/TONEK96";
        setup.volumeDevice = volumeDevice;
        return setup;
    }
    void showMain(MainForm& f) {
        f.showMessage = [this](const QString& t) { messages.push_back(t); };
        f.showError = [this](const QString& t) { messages.push_back(t); };
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    }
    // The main window alone.
    MainForm& open() {
        form = std::make_unique<MainForm>(makeSetup());
        showMain(*form);
        return *form;
    }
    // Every window of the program.
    ProgramWindows& openAll() {
        windows = std::make_unique<ProgramWindows>(makeSetup());
        showMain(windows->main());
        return *windows;
    }
    MainForm& mainForm() { return windows ? windows->main() : *form; }

    template <class W = QWidget> W* findIn(QWidget* root, const char* name) {
        W* w = root->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    template <class W = QWidget> W* find(const char* name) { return findIn<W>(&mainForm(), name); }
    void click(const char* name, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(find(name), button); }
    void clickIn(QWidget* root, const char* name) { QTest::mouseClick(findIn(root, name), Qt::LeftButton); }
    QColor textColour(const char* label) { return find<QLabel>(label)->palette().color(QPalette::WindowText); }
    bool showing(const char* text) { return mainForm().statusLine() == QString::fromUtf8(text); }
    // A device with a readable volume (device 0), recording what it is set to.
    std::shared_ptr<FakeVolumeDevice> fakeVolume() {
        auto device = std::make_shared<FakeVolumeDevice>();
        device->count = 1;
        device->withVolume[0] = 0xFFFFFFFF;
        volumeDevice = device;
        return device;
    }

    // The resets and program changes the recording device got, in order.
    std::vector<Bytes> resetsAndPrograms() const {
        std::vector<Bytes> out;
        for (const auto& m : capture->messages())
            if (m.bytes[0] == 0xF0 || (m.bytes[0] & 0xF0) == 0xC0) out.push_back(m.bytes);
        return out;
    }

    testsupport::TempDir temp;
    fs::path dir = temp.path();
    Settings settings;
    WindowPositions positions;
    bool positionFileRead = false;
    fs::path positionFile;
    std::shared_ptr<platform::midi::MidiCapture> capture;
    std::shared_ptr<MidiVolumeDevice> volumeDevice;  // null: platform/midi's outputs
    std::unique_ptr<MainForm> form;
    std::unique_ptr<ProgramWindows> windows;
    std::vector<QString> messages;
};

// Every window of the program, reached through the settings dialog and the folder chooser.
class SetUpWindow : public JukeboxWindow {
protected:
    SetUpDlg& setUp() { return windows->setUp(); }
    template <class W = QWidget> W* dlg(const char* name) { return findIn<W>(&setUp(), name); }
    void dlgClick(const char* name) { clickIn(&setUp(), name); }
    // Runs `inside` while the modal folder chooser is up, started by `start`.
    void withChooser(const std::function<void(SelDirDlg&)>& inside, const std::function<void()>& start) {
        QTimer::singleShot(0, [&] {
            inside(windows->selDir());
            if (windows->selDir().isVisible()) windows->selDir().reject();
        });
        start();
    }
};

// Runs `inside` once `dialog` is shown: for a modal dialog that the code about to run opens.
inline void whenShown(QWidget& dialog, std::function<void()> inside) {
    QTimer::singleShot(5, [&dialog, inside = std::move(inside)]() mutable {
        if (dialog.isVisible()) inside();
        else whenShown(dialog, std::move(inside));
    });
}

// With TONEK96_SHOTS naming a folder, a window's picture is saved there.
inline void saveShot(QWidget& w, const char* name) {
    if (const char* folder = std::getenv("TONEK96_SHOTS")) w.grab().save(QString::fromLocal8Bit(folder) + "/" + name);
}

inline const Bytes kGmReset{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
inline Bytes program(int p) { return {0xC0, static_cast<std::uint8_t>(p)}; }

}  // namespace jukebox::windowtest
