#include "platform/shell/process.h"

#include "platform/text/cp932.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>

extern char** environ;

namespace platform::shell {
namespace {

std::string english(const Command& command, const std::string& why) { return text::pathForDisplay(command.program) + ": " + why; }

// `told` is what the user reads above the program's name.
ProcessError failed(const Command& command, const std::string& why, const std::string& told) {
    return ProcessError{english(command, why), told + "\n" + text::pathForDisplay(command.program)};
}

// Starts the program with the bytes of its path, arguments and working folder as they are (no
// QString on the way, where bytes that are no UTF-8 would become stand-ins), with an empty
// standard input and our environment, output and error. A bare name is looked up in PATH's
// absolute entries; a path with a '/' is taken as it is, after the change of folder as exec does.
// A program in a session of its own outlives the terminal we were started from and is not
// stopped by a Ctrl+C typed there.
enum class Session { Ours, Own };
std::expected<pid_t, ProcessError> spawn(const Command& command, Session session = Session::Ours) {
    if (command.program.empty()) return std::unexpected(ProcessError{"no program given", "実行するプログラムがありません。"});
    std::string file = command.program;
    if (file.find('/') == std::string::npos) {
        const auto found = findProgram(file);
        if (!found && found.error())
            return std::unexpected(ProcessError{english(command, std::string("cannot start: ") + std::strerror(found.error()->why)),
                                                cannotRunMessage(*found.error())});
        if (!found) return std::unexpected(failed(command, "cannot start: not found in PATH", "ファイルが見つかりません。"));
        file = found->string();
    }
    std::vector<std::string> args;
    args.reserve(command.arguments.size() + 1);
    args.push_back(command.program);
    args.insert(args.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!command.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, command.workingDirectory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (session == Session::Own) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, file.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error == 0) return pid;
    std::error_code ec;
    if (!command.workingDirectory.empty() && !std::filesystem::is_directory(command.workingDirectory, ec)) {
        const std::string folder = text::pathForDisplay(command.workingDirectory);
        return std::unexpected(ProcessError{english(command, "cannot start in " + folder + ": " + std::strerror(error)),
                                            "作業フォルダが見つかりません。\n" + folder});
    }
    const std::string why = english(command, std::string("cannot start: ") + std::strerror(error));
    // Not there (any more): as when it was looked for. There: it cannot run, and exec said why.
    if ((error == ENOENT || error == ENOTDIR) && !std::filesystem::exists(file, ec))
        return std::unexpected(ProcessError{why, "ファイルが見つかりません。\n" + text::pathForDisplay(file)});
    const bool folder = error == EACCES && std::filesystem::is_directory(file, ec);
    return std::unexpected(ProcessError{why, cannotRunMessage({file, folder ? EISDIR : error})});
}

// The program's wait status; nullopt when it was reaped elsewhere.
std::optional<int> reap(pid_t pid) {
    int status = 0;
    pid_t r = 0;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return std::nullopt;
    return status;
}

// One thread per program blocks in waitpid: no polling, the window thread stays free and no
// zombie is left. Detached, so that a program still running at our exit is left alone.
void reapInBackground(pid_t pid, std::function<void(std::optional<int>)> ended = {}) {
    std::thread([pid, ended = std::move(ended)] {
        const auto status = reap(pid);
        if (ended) ended(status);
    }).detach();
}

// Whether `fd` (a pidfd: readable once its program has ended) becomes readable within `timeout`.
bool readableWithin(int fd, std::optional<std::chrono::milliseconds> timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds{0});
    for (;;) {
        int wait = -1;
        if (timeout) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
        }
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, wait);
        if (r > 0) return true;
        if (r == 0 || errno != EINTR) return false;
    }
}

}  // namespace

std::expected<std::int64_t, ProcessError> startDetached(const Command& command) {
    const auto pid = spawn(command, Session::Own);
    if (!pid) return std::unexpected(pid.error());
    reapInBackground(*pid);
    return static_cast<std::int64_t>(*pid);
}

std::expected<Finished, ProcessError> runAndWait(const Command& command, WhileWaiting mode,
                                                 std::optional<std::chrono::milliseconds> timeout) {
    const auto pid = spawn(command);
    if (!pid) return std::unexpected(pid.error());
    // Not reaped until we say so, the process id cannot name another program meanwhile. (By
    // its system call: glibc 2.36 declares pidfd_open without C linkage.)
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0));
    if (fd < 0) {
        const int error = errno;
        ::kill(*pid, SIGKILL);
        reap(*pid);
        return std::unexpected(failed(command, std::string("cannot wait: ") + std::strerror(error), "プログラムの終わりを待てません。"));
    }
    if (mode == WhileWaiting::ProcessEvents) {
        QEventLoop loop;
        QSocketNotifier ended(fd, QSocketNotifier::Read);
        QObject::connect(&ended, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        if (timeout) limit.start(*timeout);
        loop.exec();
    } else {
        readableWithin(fd, timeout);
    }
    // Ended, or the time ran out (or the program is quitting every loop): then it is stopped.
    const bool stopped = !readableWithin(fd, std::chrono::milliseconds{0});
    if (stopped) ::kill(*pid, SIGKILL);
    const auto status = reap(*pid);
    ::close(fd);
    if (stopped)
        return std::unexpected(failed(command, "did not end in time and was stopped", "プログラムが時間内に終わらないため止めました。"));
    if (!status) return std::unexpected(failed(command, "its end was taken elsewhere", "プログラムの終わりを確かめられません。"));
    if (WIFSIGNALED(*status)) return Finished{WTERMSIG(*status), true};
    return Finished{WEXITSTATUS(*status), false};
}

std::expected<void, ProcessError> startWatched(const Command& command, events::PosterPtr poster, int number) {
    auto notify = [poster, number](ProcessEnd end, int code) {
        if (poster) poster->post({number, code, static_cast<std::intptr_t>(end)});
    };
    const auto pid = spawn(command);
    if (!pid) {
        notify(ProcessEnd::NotStarted, 0);
        return std::unexpected(pid.error());
    }
    reapInBackground(*pid, [notify](std::optional<int> status) {
        if (!status) notify(ProcessEnd::Exited, -1);  // reaped elsewhere: the status is lost
        else if (WIFSIGNALED(*status)) notify(ProcessEnd::Crashed, WTERMSIG(*status));
        else notify(ProcessEnd::Exited, WEXITSTATUS(*status));
    });
    return {};
}

}  // namespace platform::shell
