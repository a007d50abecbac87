// Plays a whole disc in real time with the song list and the lyric window open, over a per-disc
// file of about 3 MB (every track with 200 timed lyric lines, one shown each second, and long
// notes sections), and counts how often the player reads that file. The count comes from the
// kernel (inotify: the file opened for reading and closed), not from the player's own code.
// Goal: one read per disc, however many songs and lyric lines are shown.
// Usage: bench_disc_file_reads [tracks, default 3] [seconds a track, default 5].
// Exit status 1 when the file was read more than once.

#include "bench/lyriccd/bench_support.h"
#include "lyriccd/main_window.h"
#include "platform/mci/cdaudio_device.h"
#include "platform/mci/cdaudio_image_drive.h"

#include <QApplication>
#include <QLabel>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
namespace mci = platform::mci;
using lyricbench::Clock;
using lyricbench::msSince;

namespace {

// Counts the times a file of the watched folder was opened for reading and closed again.
class ReadCounter {
public:
    explicit ReadCounter(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK)) {
        // Opens are watched too, only so that the kernel never merges two reads in a row into
        // one event (it merges an event with an identical one still waiting).
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~ReadCounter() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // Reads waiting events; counts those for `name`.
    void drain(const std::string& name) {
        alignas(inotify_event) std::array<char, 16384> buffer;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                if ((e->mask & IN_CLOSE_NOWRITE) && e->len > 0 && name == e->name) ++reads;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }
    int reads = 0;

private:
    int fd_;
};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int tracks = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 40) : 3;
    const int seconds = argc > 2 ? std::clamp(std::atoi(argv[2]), 4, 200) : 5;
    QApplication app(argc, argv);
    const fs::path dir = fs::temp_directory_path() / ("bench_disc_file_reads_" + std::to_string(::getpid()));
    fs::create_directories(dir / "work");
    if (!lyricbench::makeImage(dir / "disc", {"--tracks", QString::number(tracks), "--seconds", QString::number(seconds)})) {
        std::fprintf(stderr, "bench_disc_file_reads: cannot make the disc image (python3 and sox are needed)\n");
        return 1;
    }

    mci::MciSystem system;
    mci::CdAudioSetup setup;
    // One drive, whose door the bench opens and closes; it takes the same disc back.
    const fs::path cue = dir / "disc.cue";
    auto drive = std::make_shared<mci::CdImageDrive>(mci::CdImageDrive::Options{{cue, cue}, {}, {}});
    setup.makeSource = [drive]() -> std::expected<std::shared_ptr<mci::CdSource>, std::string> { return drive; };
    setup.output = platform::audio::OutputTarget::null(platform::audio::Pacing::RealTime);
    auto cd = mci::installCdAudio(system, setup);

    auto opened = lyricbench::openOnDisc(app, system, dir / "work", "bench_disc_file_reads");
    if (!opened) return 1;
    zelcdn::MainWindow& window = *opened;
    auto& player = window.player();
    // The disc's file as a long-used one looks: lyrics for every track, and notes.
    (void)player.discFile().change([tracks](platform::profile::Profile& p) {
        for (int t = 1; t <= tracks; ++t)
            for (int i = 1; i <= 200; ++i) {
                (void)p.setInt(zelcdn::disc_keys::timesSection(t), std::to_string(i), i - 1);
                (void)p.setString(zelcdn::disc_keys::linesSection(t), std::to_string(i),
                                  "line " + std::to_string(i) + " " + std::string(60, 'x'));
            }
        for (int s = 0; (s + 1) * 100 * 96 < 3'000'000; ++s)
            for (int k = 0; k < 100; ++k)
                (void)p.setString("notes" + std::to_string(s), "k" + std::to_string(k), std::string(90, 'n'));
    });
    const std::string name = player.discFile().path().filename().string();
    std::error_code ec;
    const auto bytes = fs::file_size(player.discFile().path(), ec);
    // The disc goes and comes back, so the player opens the file as it does for a new disc.
    ReadCounter counter(dir / "work");
    if (!counter.ok()) {
        std::fprintf(stderr, "bench_disc_file_reads: no inotify\n");
        return 1;
    }
    player.command(zelcdn::kIdStop);
    (void)drive->openDoor();
    auto* label = window.lyricWindow() ? window.lyricWindow()->findChild<QLabel*>() : nullptr;
    const auto gone = Clock::now();
    while (player.state().disc_present != 0 && msSince(gone) < 10000) app.processEvents(QEventLoop::AllEvents, 5);
    (void)drive->closeDoor();
    const auto back = Clock::now();
    while (player.state().disc_present != 1 && msSince(back) < 10000) app.processEvents(QEventLoop::AllEvents, 5);
    app.processEvents();
    counter.drain(name);
    const int atOpen = counter.reads;

    const auto start = Clock::now();
    player.command(zelcdn::kIdPlay);
    QString shown = label ? label->text() : QString();
    int lines = 0;
    while (msSince(start) < (tracks * seconds + 2) * 1000.0 && player.state().disc_present == 1) {
        app.processEvents(QEventLoop::AllEvents, 5);
        counter.drain(name);
        if (label && label->text() != shown) {
            shown = label->text();
            ++lines;
        }
    }
    player.command(zelcdn::kIdStop);
    app.processEvents();
    counter.drain(name);
    window.close();
    std::printf("per-disc file %s, %ju bytes, %d tracks of %d s\n", name.c_str(), static_cast<std::uintmax_t>(bytes),
                tracks, seconds);
    std::printf("reads when the disc came in: %d; while %d lyric lines were shown: %d\n", atOpen, lines,
                counter.reads - atOpen);
    const bool ok = counter.reads <= 1;
    std::printf("reads per disc: %d  (goal 1) %s\n", counter.reads, ok ? "ok" : "OVER");
    fs::remove_all(dir, ec);
    return ok ? 0 : 1;
}
