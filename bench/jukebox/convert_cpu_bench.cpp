// The jukebox's own CPU time while a converter runs: the converter (a script in a scratch
// settings folder) sleeps 5 s; the jukebox waits for its end notice with its event loop free.
// Goal: under 2 % of a core. Run: build/bin/jukebox_convert_cpu_bench
#include "jukebox/auto_convert.h"
#include "jukebox/windows/qt_window_timer.h"
#include "platform/events/events.h"
#include "platform/shell/process.h"

#include <QCoreApplication>
#include <QEvent>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
// Number that the watched converter process's end notice carries; Receiver calls ended only for a
// posted event with this number.
constexpr int kEnded = 1;

// Sums user and system CPU time of this process, adding seconds and microseconds separately: 1 s
// 500000 us user plus 0 s 250000 us system gives 1.75.
double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class Receiver final : public QObject {
public:
    std::function<void()> ended;
    // Events other than posted ones go to QObject; every posted event is consumed, and ended must
    // be set before the converter can finish.
    bool event(QEvent* e) override {
        if (e->type() != platform::events::PostedEvent::eventType()) return QObject::event(e);
        if (static_cast<platform::events::PostedEvent*>(e)->number() == kEnded) ended();
        return true;
    }
};

class Starter final : public jukebox::ConverterStarter {
public:
    explicit Starter(QObject* receiver) : receiver_(receiver) {}
    // Returns nullopt when the process started, or the error's user message; its end is posted to
    // receiver_ under kEnded.
    std::optional<std::string> start(const jukebox::ConverterLaunch& l) override {
        auto started = platform::shell::startWatched({l.program.string(), l.arguments, l.workingFolder.string()},
                                                     platform::events::posterFor(receiver_), kEnded);
        if (!started) return started.error().userMessage;
        return std::nullopt;
    }

private:
    QObject* receiver_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string t = (fs::temp_directory_path() / "jukebox_convert_bench.XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so t must be a writable string.
    const fs::path folder = ::mkdtemp(t.data());
    {
        // The temporary stream closes at the end of this block, so the script is on disk before
        // chmod makes it executable.
        std::ofstream(folder / "SLEEPER") << "#!/bin/sh\nsleep 5\n";
    }
    ::chmod((folder / "SLEEPER").c_str(), 0755);

    jukebox::Settings settings;
    settings.CNVTRCP = "SLEEPER % -O#";
    settings.LST0DIR = folder.string() + "/";
    Receiver receiver;
    Starter starter(&receiver);
    jukebox::AutoConvert* convert = nullptr;
    // The callback dereferences convert, which is set only after autoConvert exists, so the timer
    // must not fire before that.
    jukebox::QtWindowTimer poll([&] { convert->Timer1Timer(); });
    double cpuAtStart = 0;
    auto wallAtStart = std::chrono::steady_clock::now();
    jukebox::AutoConvert autoConvert({settings, folder, starter, poll,
                                      [&](std::string_view text) {
                                          // Both baselines are taken at the start notice, so the
                                          // figures cover only the converter's run, not the
                                          // set-up.
                                          if (text == jukebox::kConvertStartNotice) {
                                              cpuAtStart = cpuSeconds();
                                              wallAtStart = std::chrono::steady_clock::now();
                                          }
                                      },
                                      {}, [](const fs::path&) {}, [] { return std::string("0"); },
                                      [&](bool running) {
                                          // app.exec returns once the converter reports it is no
                                          // longer running.
                                          if (!running) app.quit();
                                      },
                                      [&] { return folder; }});
    convert = &autoConvert;
    // For example, 20 ms of CPU over 5000 ms of wall time prints 0.400 % of a core; converterEnded
    // is called only after the reading.
    receiver.ended = [&] {
        const double cpu = cpuSeconds() - cpuAtStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallAtStart).count();
        std::printf("jukebox CPU while the converter ran: %.1f ms over %.0f ms = %.3f %% of a core (goal < 2 %%)\n",
                    cpu * 1000, wall * 1000, 100 * cpu / wall);
        autoConvert.converterEnded();
    };
    autoConvert.SingleFile(folder / "song.rcp");
    app.exec();  // ends after the two polls find nothing
    // Removes the scratch folder and the script in it.
    fs::remove_all(folder);
    return 0;
}
