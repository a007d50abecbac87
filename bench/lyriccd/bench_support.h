#pragma once
// What the lyric player's benches share: the disc image they make, a millisecond clock, and the
// player's window over the MCI system with its song list shown once the disc has been read.

#include "lyriccd/main_window.h"

#include <QApplication>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace lyricbench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// tools/cdimage/make_cd_image.py BASE ARGUMENTS...; false when it failed.
inline bool makeImage(const std::filesystem::path& base, const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("python3"),
            QStringList{QString::fromStdString(std::string(LYRICBENCH_SOURCE_DIR) + "/tools/cdimage/make_cd_image.py"),
                        QString::fromStdString(base.string())} +
                arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The player's window, shown, once its drive has read the disc; null (said on stderr under the
// bench's `name`) when it did not within 10 s.
inline std::unique_ptr<zelcdn::MainWindow> openOnDisc(QApplication& app, platform::mci::MciSystem& system,
                                                      const std::filesystem::path& workdir, const char* name) {
    zelcdn::MainWindowSetup w;
    w.mci = &system;
    w.workdir = workdir.string();
    w.workdirValid = true;
    w.loaded.options.dispsong = 1;
    auto window = std::make_unique<zelcdn::MainWindow>(w);
    window->show();
    const auto ready = Clock::now();
    while (window->player().state().disc_present != 1 && msSince(ready) < 10000)
        app.processEvents(QEventLoop::AllEvents, 5);
    if (window->player().state().disc_present != 1) {
        std::fprintf(stderr, "%s: the disc was not read\n", name);
        return nullptr;
    }
    return window;
}

}  // namespace lyricbench
