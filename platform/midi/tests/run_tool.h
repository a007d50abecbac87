#pragma once
// Runs a real tool (midicsv, python3 with mido, sox) from a test with an argument vector and
// gives back what it printed (stdout or stderr) and its exit status.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace testtools {

struct ToolResult {
    int status = -1;   // exit status, -1 when it could not run
    std::string out;   // what it printed on the stream asked for
};

enum class Output { StdOut, StdErr };  // sox prints its statistics on stderr

inline ToolResult runTool(const std::vector<std::string>& argv, Output which = Output::StdOut) {
    ToolResult result;
    int fds[2];
    if (::pipe(fds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], which == Output::StdOut ? 1 : 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return result;
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        result.out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return result;
}

inline bool toolExists(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace testtools
