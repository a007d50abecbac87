#pragma once
// Runs a program we did not write (sox, midicsv, python3, ...) from a test: an argument vector,
// never a shell, and its output and exit status for the test to check. It gets the test's
// environment with SDL's silent audio driver, so that it opens no sound server, and a HOME of its
// own, removed when it has ended, so that what it keeps there is not left in the user's.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct ToolResult {
    int exitCode = -1;      // -1 when it could not start, was ended by a signal or ran out of time
    bool timedOut = false;  // killed (with the processes it started) when its time ran out
    std::string out;        // standard output
    std::string err;        // standard error; why it could not start, when it could not
};

struct ToolOptions {
    std::string_view input;            // its standard input; empty: /dev/null
    std::filesystem::path workingDir;  // empty: the test's own
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
};

// argv[0] is looked up on PATH unless it holds a slash.
ToolResult runTool(const std::vector<std::string>& argv, const ToolOptions& options = {});

// The home folder of this user's entry in the password database, as getent(1) reads it; empty
// when the user has no entry (a container started with --user).
std::filesystem::path passwordEntryHome();

}  // namespace testsupport
