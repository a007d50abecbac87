#include "platform/testing/run_tool.h"

#include "platform/testing/temp_dir.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

namespace fs = std::filesystem;

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Both ends of a pipe, closed with it. Close-on-exec: the child gets only the ends it is given.
struct Pipe {
    int read = -1;
    int write = -1;

    bool open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    ~Pipe() {
        closeFd(read);
        closeFd(write);
    }
};

// Blocks SIGPIPE in this thread while the tool's standard input is written, so that a tool
// that stops reading ends the write with EPIPE instead of ending the test; a SIGPIPE raised
// meanwhile is taken before the old mask comes back.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeBlock() {
        sigset_t pending;
        sigpending(&pending);
        if (!pendingBefore_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool pendingBefore_ = false;
};

// Ours, with SDL's silent audio driver: fluidsynth's command line starts SDL's audio even to
// render a file, and SDL's PulseAudio client makes a folder in TMPDIR (linked from HOME) that
// outlives the tool when no user runtime folder is set. Tools in tests play nothing. `home`
// ("HOME=...") stands for the user's HOME.
std::vector<char*> toolEnvironment(std::string& home) {
    static char silentAudio[] = "SDL_AUDIODRIVER=dummy";
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0 && std::strncmp(*e, "HOME=", 5) != 0) env.push_back(*e);
    env.push_back(silentAudio);
    env.push_back(home.data());
    env.push_back(nullptr);
    return env;
}

// Starts the tool in a process group of its own (so that a timeout ends what it started too),
// with default signal handling and the given standard streams; 0 or an errno value.
int spawn(pid_t& pid, const std::vector<std::string>& argv, const ToolOptions& options, const fs::path& home, int input,
          int output, int error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, error, 2);
    if (!options.workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, pipeOnly;
    sigemptyset(&none);
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &pipeOnly);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::string homeVariable = "HOME=" + home.native();
    std::vector<char*> env = toolEnvironment(homeVariable);
    const int rc = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

}  // namespace

ToolResult runTool(const std::vector<std::string>& argv, const ToolOptions& options) {
    ToolResult result;
    if (argv.empty()) {
        result.err = "no program to run";
        return result;
    }
    const bool withInput = !options.input.empty();
    Pipe in, out, err;
    if ((withInput && !in.open()) || !out.open() || !err.open()) {
        result.err = std::string("cannot make a pipe: ") + std::strerror(errno);
        return result;
    }
    // A HOME of its own, gone when it has ended: tools keep settings and caches there (binwalk
    // its ~/.config/binwalk), which tests must not leave in the user's HOME.
    std::optional<TempDir> home;
    try {
        home.emplace();
    } catch (const std::system_error& e) {
        result.err = std::string("cannot make a home folder for ") + argv[0] + ": " + e.what();
        return result;
    }
    pid_t pid = -1;
    const int spawned = spawn(pid, argv, options, home->path(), in.read, out.write, err.write);
    closeFd(in.read);
    closeFd(out.write);
    closeFd(err.write);
    if (spawned != 0) {
        result.err = "cannot run " + argv[0] + ": " + std::strerror(spawned);
        return result;
    }

    std::optional<SigpipeBlock> sigpipeBlocked;
    if (withInput) {
        ::fcntl(in.write, F_SETFL, ::fcntl(in.write, F_GETFL) | O_NONBLOCK);
        sigpipeBlocked.emplace();
    }
    std::string_view unwritten = options.input;
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    bool failed = false;
    char buffer[65536];
    while (in.write >= 0 || out.read >= 0 || err.read >= 0) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd fds[3] = {{in.write, POLLOUT, 0}, {out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
        const int ready = ::poll(fds, 3, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR) {
            result.err = std::string("poll failed: ") + std::strerror(errno);
            failed = true;
            break;
        }
        if (ready <= 0) continue;
        if (fds[0].revents != 0) {
            const ssize_t n = ::write(in.write, unwritten.data(), unwritten.size());
            if (n > 0) unwritten.remove_prefix(static_cast<std::size_t>(n));
            // EPIPE: the tool stopped reading; what it read is all it gets.
            if (unwritten.empty() || (n < 0 && errno != EAGAIN && errno != EINTR)) closeFd(in.write);
        }
        int* reads[2] = {&out.read, &err.read};
        std::string* sinks[2] = {&result.out, &result.err};
        for (int i = 0; i < 2; ++i) {
            if (fds[i + 1].revents == 0) continue;
            const ssize_t n = ::read(*reads[i], buffer, sizeof buffer);
            if (n > 0)
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                closeFd(*reads[i]);
        }
    }
    closeFd(in.write);
    closeFd(out.read);
    closeFd(err.read);
    if (result.timedOut || failed) ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!result.timedOut && !failed && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

std::filesystem::path passwordEntryHome() {
    const auto entry = runTool({"getent", "passwd", std::to_string(::geteuid())});
    // name:password:uid:gid:comment:home:shell
    std::string_view fields(entry.out);
    for (int i = 0; i < 5 && entry.exitCode == 0; ++i) fields.remove_prefix(std::min(fields.size(), fields.find(':') + 1));
    return entry.exitCode == 0 ? std::filesystem::path(std::string(fields.substr(0, fields.find(':')))) : std::filesystem::path();
}

}  // namespace testsupport
