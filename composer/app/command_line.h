#pragma once
// The composer's command line: the switches -e and -t, or song parts to open.
//
// On this system every absolute path starts with '/', so a switch is recognised only as
// "-e"/"-t" (any case, as the first argument, with anything after the letter) or as the whole
// argument "/e" or "/t". Everything else is a path, made absolute against the current folder.
// A file whose name starts with "-e" or "-t" is opened as "./-t...".

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qor {

struct CommandLine {
    enum class Switch {
        None,
        Embedding,  // -e: nothing special happens
        StartMode,  // -t: start mode 1, no file opened
    };
    Switch startSwitch = Switch::None;
    // Absolute paths of the song parts to open, in the order given (none with a switch).
    std::vector<std::filesystem::path> paths;
};

// `arguments` without the program name.
CommandLine ParseCommandLine(std::span<const std::string> arguments, const std::filesystem::path& currentFolder);

// `path` absolute against `currentFolder`, with "." and ".." folded away (no links resolved).
std::filesystem::path AbsolutePath(const std::filesystem::path& path, const std::filesystem::path& currentFolder);

}  // namespace qor
