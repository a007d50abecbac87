#include "jukebox/document_viewer.h"

namespace jukebox {

std::optional<platform::shell::Command> viewerCommand(std::string_view edtpath, const std::filesystem::path& file) {
    platform::shell::Command command;
    std::optional<std::filesystem::path> program;
    if (edtpath.empty()) {
        program = platform::shell::findProgram(kDefaultViewer);
    } else if (edtpath.find('/') != std::string_view::npos && (program = platform::shell::findStoredProgram(edtpath))) {
        // The whole text is the program.
    } else {
        auto stored = platform::shell::storedCommand(edtpath);
        if (!stored) return std::nullopt;
        program = std::move(stored->program);
        command.arguments = std::move(stored->arguments);
    }
    if (!program) return std::nullopt;
    command.program = program->native();
    command.arguments.push_back(file.native());
    return command;
}

std::optional<std::string> ViewDocument(std::string_view edtpath, const std::filesystem::path& file) {
    auto command = viewerCommand(edtpath, file);
    if (!command) return std::string(kNoViewerNotice);
    if (!platform::shell::startDetached(*command)) return std::string(kViewerFailedNotice);
    return std::nullopt;
}

}  // namespace jukebox
