#pragma once
// Runs a real tool we did not write (sox, soxi) with an argument vector, no shell, and
// returns what it printed on stdout and stderr together.
// FIXME: only the voice maker's test (tools/kvvvoice) still uses this and temp_dir.h; the synth
// tests use platform/testing and sox_stat.h. Both headers go when that test moves too.

#include "synth/tests/sox_stat.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace synth::testing {

struct ToolResult {
    int exitCode = -1;
    std::string output;
};

inline ToolResult runTool(const std::vector<std::string>& args) {
    ToolResult result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return result;
    }
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// sox's stat of the first channel of a WAVE file, optionally of a part of it (seconds).
inline std::string soxStatOf(const std::string& path, double start = -1, double length = -1) {
    return runTool(soxStatArguments(path, start, length)).output;
}

}  // namespace synth::testing
