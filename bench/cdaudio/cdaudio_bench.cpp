// Measures the cdaudio device on a cue/bin image made with tools/cdimage:
//   - a status query (position, mode) through both faces, stopped and while playing;
//   - the process CPU time while a disc plays in real time into the null output.
// Usage: bench_cdaudio [seconds of play, default 5]. Build without sanitizers for real figures.

#include "platform/mci/cdaudio_device.h"
#include "platform/mci/cdaudio_image_drive.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Declared here so posix_spawnp can hand the child this process's environment.
extern char** environ;

using namespace platform::mci;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the image script through python3, found on PATH, asking for three 20-second tracks written
// next to base. It returns true only when the child exits normally with status 0. A spawn failure,
// a signal or a non-zero status all give false.
bool makeImage(const fs::path& base) {
    const std::string script = std::string(CDBENCH_SOURCE_DIR) + "/tools/cdimage/make_cd_image.py";
    std::vector<std::string> args{"python3", script, base.string(), "--tracks", "3", "--seconds", "20"};
    std::vector<char*> argv;
    // argv holds pointers into the strings owned by args, so args must outlive the spawn call. The
    // trailing null ends the list, as exec expects.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    // Blocks until the child ends. A child killed by a signal fails WIFEXITED and so counts as a
    // failure.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Returns the CPU time of every thread of the process in seconds, read from the process CPU clock.
// For example, tv_sec 1 and tv_nsec 250000000 give 1.25.
double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Runs f untimed a tenth as many times first, then times `calls` calls on the steady clock and
// returns the mean in ns. calls should be positive.
template <class F>
double nanosPerCall(F&& f, int calls) {
    for (int i = 0; i < calls / 10; ++i) f();  // warm up
    const auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) f();
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls;
}

// Prints "OVER" unless value is strictly below goal. A value of 10.00 against goal 10 is OVER.
void row(const char* what, double value, const char* unit, double goal) {
    std::printf("  %-52s %10.2f %-3s  goal < %-6g %s\n", what, value, unit, goal, value < goal ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
    // atof yields 0 for text that is not a number.
    const double playSeconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    // The pid in the folder name keeps two runs at once from sharing image files.
    const fs::path dir = fs::temp_directory_path() / ("bench_cdaudio_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    if (!makeImage(dir / "disc")) {
        std::fprintf(stderr, "bench_cdaudio: cannot make the disc image (python3 and sox are needed)\n");
        return 1;
    }

    MciSystem mci;
    CdAudioSetup setup;
    // The cue path is the base given to makeImage with ".cue" added.
    const fs::path cue = dir / "disc.cue";
    // The lambda captures cue by value, so the path stays valid whenever the device calls it. Each
    // call builds a new CdImageDrive over the same cue.
    setup.makeSource = [cue]() -> std::expected<std::shared_ptr<CdSource>, std::string> {
        return std::make_shared<CdImageDrive>(CdImageDrive::Options{{cue}, {}, {}});
    };
    setup.output = platform::audio::OutputTarget::null();  // real time, no sound card needed
    // Below, cd is used only to report lastError when the open fails.
    auto cd = installCdAudio(mci, setup);

    OpenParms open;
    open.deviceType = "cdaudio";
    // The command-message lambda below passes open.deviceId, so it reads the id after this open.
    if (mci.sendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, open) != MCIERR_NO_ERROR) {
        std::fprintf(stderr, "bench_cdaudio: cannot open the device: %s\n", cd->lastError().c_str());
        return 1;
    }
    std::string answer;
    // The answer to this command is not checked.
    mci.sendString("set cdaudio time format tmsf", answer);
    StatusParms status;
    status.item = MCI_STATUS_POSITION;
    // The three lambdas capture by reference, so every timed call reuses the same answer string
    // and StatusParms. message and text ask for the same item, one as a binary command and one as
    // a string.
    auto message = [&] { mci.sendCommand(open.deviceId, MCI_STATUS, MCI_STATUS_ITEM, status); };
    auto text = [&] { mci.sendString("status cdaudio position", answer); };
    auto mode = [&] { mci.sendString("status cdaudio mode", answer); };

    std::printf("cdaudio device on a cue/bin image (%s)\n", cue.c_str());
    std::printf("status query, stopped:\n");
    // Dividing by 1000 turns ns into µs, so each goal is 10 µs per query.
    row("MCI_STATUS position (command message)", nanosPerCall(message, 200000) / 1000, "us", 10);
    row("\"status cdaudio position\" (command string)", nanosPerCall(text, 200000) / 1000, "us", 10);
    row("\"status cdaudio mode\" (command string)", nanosPerCall(mode, 200000) / 1000, "us", 10);

    // Playing from track 1 here makes the next two rows measure queries against a playing device.
    mci.sendString("play cdaudio from 1", answer);
    std::printf("status query, playing:\n");
    row("MCI_STATUS position (command message)", nanosPerCall(message, 100000) / 1000, "us", 10);
    row("\"status cdaudio position\" (command string)", nanosPerCall(text, 100000) / 1000, "us", 10);
    // Stopping first means the CPU run below starts again from track 1.
    mci.sendString("stop cdaudio", answer);

    // CPU while playing: the player thread, the output's thread and one status poll every
    // 300 ms, as the LCD player polls.
    mci.sendString("play cdaudio from 1", answer);
    // Both clocks are read after the play command returns, so the cost of starting playback is
    // left out of the figure.
    const double cpu0 = processCpuSeconds();
    const auto t0 = Clock::now();
    // The check comes before each 300 ms sleep, so the last pass can overrun. With 5 s, the 17th
    // pass starts at 4.8 s and ends near 5.1 s, which is why wall is measured rather than assumed.
    while (Clock::now() - t0 < std::chrono::duration<double>(playSeconds)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        mci.sendString("status cdaudio mode", answer);
        mci.sendString("status cdaudio position", answer);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = processCpuSeconds() - cpu0;
    // One more position query after timing shows how far play got. It is copied because the close
    // reuses answer.
    mci.sendString("status cdaudio position", answer);
    const std::string reached = answer;
    mci.sendString("close cdaudio", answer);
    std::printf("playing %.1f s in real time (reached %s):\n", wall, reached.c_str());
    // For example, 0.05 s of CPU over 5.1 s of wall time is about 0.98 %, under the 2 % goal.
    row("CPU of the process, % of one core", 100.0 * cpu / wall, "%", 2);

    // The error_code overload keeps a failed removal from throwing. The exit status ignores it.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
