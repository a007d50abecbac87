#include "jukebox/document_viewer.h"

#include "platform/text/cp932.h"

namespace jukebox {

std::optional<platform::shell::Command> viewerCommand(std::string_view edtpath, const std::filesystem::path& file) {
    const std::string setting = platform::text::toUtf8(edtpath);
    platform::shell::Command command;
    std::optional<std::filesystem::path> program;
    if (setting.empty()) {
        program = platform::shell::findProgram(kDefaultViewer);
    } else if (setting.find('/') != std::string::npos && (program = platform::shell::findProgram(setting))) {
        // The whole text is the program.
    } else {
        std::vector<std::string> words = platform::shell::splitCommandLine(setting, platform::shell::CommandLineBytes::Utf8);
        if (words.empty()) return std::nullopt;
        program = platform::shell::findProgram(words.front());
        command.arguments.assign(words.begin() + 1, words.end());
    }
    if (!program) return std::nullopt;
    command.program = program->string();
    command.arguments.push_back(file.string());
    return command;
}

std::optional<std::string> ViewDocument(std::string_view edtpath, const std::filesystem::path& file) {
    auto command = viewerCommand(edtpath, file);
    if (!command) return std::string(kNoViewerNotice);
    if (!platform::shell::startDetached(*command)) return std::string(kViewerFailedNotice);
    return std::nullopt;
}

}  // namespace jukebox
