/*
 * Turns the program's arguments into either one start switch or a list of absolute, normalised
 * paths. Only the first argument is ever tested as a switch, and a recognised switch drops every
 * other argument.
 */
#include "composer/app/command_line.h"

namespace qor {
namespace {

CommandLine::Switch switchOf(const std::string& a) {
    if (a.size() < 2) return CommandLine::Switch::None;
    const char lead = a[0];
    const char letter = a[1];
    // "/e" and "/t" only whole: "/tmp/song.qor" is a path.
    if (lead == '/' && a.size() != 2) return CommandLine::Switch::None;
    // A '-' switch is matched on its second letter alone, so "-tempo" counts as StartMode and "-x"
    // counts as a path.
    if (lead != '-' && lead != '/') return CommandLine::Switch::None;
    if (letter == 'e' || letter == 'E') return CommandLine::Switch::Embedding;
    if (letter == 't' || letter == 'T') return CommandLine::Switch::StartMode;
    return CommandLine::Switch::None;
}

}  // namespace

std::filesystem::path AbsolutePath(const std::filesystem::path& path, const std::filesystem::path& currentFolder) {
    // Example: "../a.qor" against "/work/songs" becomes "/work/a.qor"; an absolute path is only
    // normalised.
    const std::filesystem::path full = path.is_absolute() ? path : currentFolder / path;
    return full.lexically_normal();
}

CommandLine ParseCommandLine(std::span<const std::string> arguments, const std::filesystem::path& currentFolder) {
    CommandLine line;
    if (arguments.empty()) return line;
    line.startSwitch = switchOf(arguments.front());
    if (line.startSwitch != CommandLine::Switch::None) return line;
    for (const std::string& a : arguments)
        if (!a.empty()) line.paths.push_back(AbsolutePath(a, currentFolder));
    return line;
}

}  // namespace qor
