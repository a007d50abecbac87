#pragma once
// Starting other programs with an argument vector: the program and each argument are passed
// to the new process as they are, never through a shell, so spaces, quotes, ';', '$' or '|'
// in a file name are just characters of that name. No Qt in this header.
//
// Thread rules: UI thread (runAndWait with WhileWaiting::ProcessEvents runs a nested event
// loop, as a wait that keeps the windows answering must). The program, arguments and working
// folder are bytes, passed on as they are; messages are UTF-8.

#include "platform/events/poster.h"
#include "platform/shell/command_line.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

struct Command {
    std::string program;                 // a path, or a name looked up in PATH
    std::vector<std::string> arguments;  // each one argument as it is
    std::string workingDirectory;        // empty: ours
};

struct ProcessError {
    std::string message;      // English, with the program, for logs and developer dialogs
    std::string userMessage;  // for the user, in the programs' language, the file named as it reads
};

// Starts the program and does not wait. Gives the process id.
std::expected<std::int64_t, ProcessError> startDetached(const Command& command);

enum class WhileWaiting {
    ProcessEvents,  // windows keep answering and timers run during the wait
    Block,          // nothing else runs (for tools without windows)
};

struct Finished {
    int exitCode = 0;
    bool crashed = false;  // ended by a signal
};

// Starts the program, gives it an empty standard input and waits for its end. When `timeout`
// runs out the program is killed and a ProcessError given.
std::expected<Finished, ProcessError> runAndWait(const Command& command, WhileWaiting mode = WhileWaiting::ProcessEvents,
                                                 std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// How a watched program ended, as its notice carries it in lParam (wParam: the exit code, or
// the signal number when it was ended by one; 0 when it could not start).
enum class ProcessEnd : int { Exited = 0, Crashed = 1, NotStarted = 2 };

// Starts the program and returns at once. When it has ended (or could not start) exactly one
// message `number` is posted through `poster` to the window thread; nothing polls, and no
// event loop runs inside. The program gets an empty standard input and our environment. A
// program still running when we exit is left to finish (its notice then goes nowhere). Why it
// could not start is also answered at once.
std::expected<void, ProcessError> startWatched(const Command& command, events::PosterPtr poster, int number);

}  // namespace platform::shell
