// Plays a click-track image (a click at the start of every second) in real time into the
// WAVE-file output with the lyric window open, one lyric line per second, and reports for each
// line how long after its second in the audio the window's text changed. The audio clock is
// the output's own real-time pacing from the play command; the device layer's lag (how far the
// position it reports trails that clock when the text changes) is shown apart.
// Usage: bench_lyric_delay [lines, default 10]. Build without sanitizers for real figures.

#include "bench/lyriccd/bench_support.h"
#include "lyriccd/main_window.h"
#include "platform/mci/cdaudio_device.h"
#include "platform/mci/cdaudio_image_drive.h"

#include <QApplication>
#include <QLabel>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace mci = platform::mci;
using lyricbench::Clock;
using lyricbench::msSince;

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int lines = argc > 1 ? std::max(2, std::min(60, std::atoi(argv[1]))) : 10;
    QApplication app(argc, argv);
    const fs::path dir = fs::temp_directory_path() / ("bench_lyric_delay_" + std::to_string(::getpid()));
    fs::create_directories(dir / "work");
    if (!lyricbench::makeImage(dir / "disc", {"--variant", "one", "--seconds", QString::number(lines + 3), "--signal", "click"})) {
        std::fprintf(stderr, "bench_lyric_delay: cannot make the disc image (python3 and sox are needed)\n");
        return 1;
    }

    mci::MciSystem system;
    mci::CdAudioSetup setup;
    const fs::path cue = dir / "disc.cue";
    setup.makeSource = [cue]() -> std::expected<std::shared_ptr<mci::CdSource>, std::string> {
        return std::make_shared<mci::CdImageDrive>(mci::CdImageDrive::Options{{cue}, {}, {}});
    };
    setup.output = platform::audio::OutputTarget::waveFile(dir / "out.wav", platform::audio::Pacing::RealTime);
    auto cd = mci::installCdAudio(system, setup);

    auto opened = lyricbench::openOnDisc(app, system, dir / "work", "bench_lyric_delay");
    if (!opened) return 1;
    zelcdn::MainWindow& window = *opened;
    auto& player = window.player();
    (void)player.discFile().change([lines](platform::profile::Profile& p) {
        for (int i = 1; i <= lines; ++i) {
            (void)p.setInt(zelcdn::disc_keys::timesSection(1), std::to_string(i), i - 1);
            (void)p.setString(zelcdn::disc_keys::linesSection(1), std::to_string(i), "line " + std::to_string(i));
        }
    });
    // The lyric window takes the new lines when it opens again.
    player.command(zelcdn::kMenuShowLyrics);
    player.command(zelcdn::kMenuShowLyrics);
    auto* label = window.lyricWindow() ? window.lyricWindow()->findChild<QLabel*>() : nullptr;
    if (!label) {
        std::fprintf(stderr, "bench_lyric_delay: no lyric window\n");
        return 1;
    }

    const auto start = Clock::now();
    player.command(zelcdn::kIdPlay);
    QString shown = label->text();
    std::printf("line  second  text change after its second (ms)  device position lag (ms)\n");
    double worst = 0, sum = 0;
    int seen = 0;
    while (seen < lines && msSince(start) < (lines + 2) * 1000.0) {
        app.processEvents(QEventLoop::AllEvents, 1);
        if (label->text() == shown) continue;
        const double now = msSince(start);
        shown = label->text();
        const int line = shown.mid(5).toInt();
        mci::StatusParms status;
        status.item = mci::MCI_STATUS_POSITION;
        system.sendCommand(player.globals().device_id, mci::MCI_STATUS, mci::MCI_STATUS_ITEM, status);
        const auto p = static_cast<zelcdn::Position>(status.returnValue);
        const double device = zelcdn::positionToSeconds(p) * 1000.0 + ((status.returnValue >> 24) & 0xFF) * 1000.0 / 75;
        const double delay = now - (line - 1) * 1000.0;
        std::printf("%4d  %6d  %33.1f  %24.1f\n", line, line - 1, delay, now - device);
        worst = std::max(worst, delay);
        sum += delay;
        ++seen;
    }
    player.command(zelcdn::kIdStop);
    window.close();
    if (seen == 0) {
        std::fprintf(stderr, "bench_lyric_delay: no line was shown\n");
        return 1;
    }
    std::printf("mean %.1f ms, worst %.1f ms  (goal 0-500 ms) %s\n", sum / seen, worst, worst <= 500 ? "ok" : "OVER");
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
