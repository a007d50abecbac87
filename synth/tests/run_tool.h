#pragma once
// Runs a real tool we did not write (sox, soxi) with an argument vector, no shell, and
// returns what it printed on stdout and stderr together.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <regex>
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

// A value of sox's "stat" effect ("Rough   frequency:   689"), or NaN when absent.
inline double soxStat(const std::string& statOutput, const std::string& label) {
    const std::regex line(label + R"(:\s*(-?[0-9.eE+-]+))");
    std::smatch m;
    if (!std::regex_search(statOutput, m, line)) return std::nan("");
    return std::stod(m[1].str());
}

// sox's stat of the first channel of a WAVE file, optionally of a part of it (seconds).
inline std::string soxStatOf(const std::string& path, double start = -1, double length = -1) {
    std::vector<std::string> args = {"sox", path, "-n"};
    if (start >= 0) {
        args.insert(args.end(), {"trim", std::to_string(start), std::to_string(length)});
    }
    args.insert(args.end(), {"remix", "1", "stat"});  // stat reads stereo as one interleaved stream
    return runTool(args).output;
}

}  // namespace synth::testing
