#include "platform/shell/process.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"

#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <fcntl.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace platform::shell {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QStringList qArguments(const std::vector<std::string>& args) {
    QStringList out;
    for (const auto& a : args) out << q(a);
    return out;
}

bool isExecutableFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

std::expected<std::int64_t, ProcessError> startDetached(const Command& command) {
    if (command.program.empty()) return std::unexpected(ProcessError{"no program given"});
    qint64 pid = 0;
    QProcess p;
    p.setProgram(q(command.program));
    p.setArguments(qArguments(command.arguments));
    if (!command.workingDirectory.empty()) p.setWorkingDirectory(q(command.workingDirectory));
    p.setStandardInputFile(QProcess::nullDevice());
    if (!p.startDetached(&pid))
        return std::unexpected(
            ProcessError{text::pathForDisplay(command.program) + ": cannot start: " + p.errorString().toStdString()});
    return static_cast<std::int64_t>(pid);
}

std::expected<Finished, ProcessError> runAndWait(const Command& command, WhileWaiting mode,
                                                 std::optional<std::chrono::milliseconds> timeout) {
    if (command.program.empty()) return std::unexpected(ProcessError{"no program given"});
    QProcess p;
    p.setProgram(q(command.program));
    p.setArguments(qArguments(command.arguments));
    if (!command.workingDirectory.empty()) p.setWorkingDirectory(q(command.workingDirectory));
    p.setStandardInputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted(-1))
        return std::unexpected(
            ProcessError{text::pathForDisplay(command.program) + ": cannot start: " + p.errorString().toStdString()});
    bool timedOut = false;
    if (mode == WhileWaiting::ProcessEvents) {
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        if (timeout) limit.start(*timeout);
        if (p.state() != QProcess::NotRunning) loop.exec();
    } else {
        timedOut = !p.waitForFinished(timeout ? static_cast<int>(timeout->count()) : -1) && p.state() != QProcess::NotRunning;
    }
    if (timedOut) {
        p.kill();
        p.waitForFinished(-1);
        return std::unexpected(ProcessError{text::pathForDisplay(command.program) + ": did not end in time and was stopped"});
    }
    return Finished{p.exitCode(), p.exitStatus() == QProcess::CrashExit};
}

void startWatched(const Command& command, events::PosterPtr poster, int number) {
    auto notify = [poster, number](ProcessEnd end, int code) {
        if (poster) poster->post({number, code, static_cast<std::intptr_t>(end)});
    };
    std::string program = command.program;
    if (!program.empty() && program.find('/') == std::string::npos) {
        const auto found = findProgram(program);
        program = found ? found->string() : std::string{};
    }
    if (program.empty()) {
        notify(ProcessEnd::NotStarted, 0);
        return;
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
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        notify(ProcessEnd::NotStarted, 0);
        return;
    }
    // One thread per program blocks in waitpid: no polling, and the window thread stays free.
    // Detached, so that a program still running at our exit is left alone.
    std::thread([pid, notify] {
        int status = 0;
        pid_t r = 0;
        do {
            r = ::waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        if (r < 0) notify(ProcessEnd::Exited, -1);  // reaped elsewhere: the status is lost
        else if (WIFSIGNALED(status)) notify(ProcessEnd::Crashed, WTERMSIG(status));
        else notify(ProcessEnd::Exited, WEXITSTATUS(status));
    }).detach();
}

std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < n) {
        while (i < n && blank(line[i])) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !blank(line[i]))) {
            if (line[i] == '\\') {
                std::size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && line[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
            } else if (line[i] == '"') {
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.push_back(line[i++]);
            }
        }
        out.push_back(std::move(arg));
    }
    return out;
}

std::optional<std::filesystem::path> findProgram(std::string_view name, const std::vector<std::filesystem::path>& folders) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        const std::filesystem::path p(name);
        if (isExecutableFile(p)) return p;
        return std::nullopt;
    }
    for (const auto& folder : folders)
        if (auto hit = files::findCaseInsensitive(folder, name); hit && isExecutableFile(*hit)) return hit;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        // An empty or relative entry ("." among them) names the current folder, where a file of
        // the same name planted in the folder being worked on would run instead.
        if (dir.empty() || dir.front() != '/') continue;
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace platform::shell
