#include "jukebox/document_viewer.h"

#include "platform/text/cp932_paths.h"

namespace jukebox {

std::optional<platform::shell::Command> viewerCommand(std::string_view edtpath, const std::filesystem::path& file) {
    // EDTPATH is CP932: it is split into words on its bytes, and each word reaches the disk as
    // its bytes name it there, so that a viewer in a folder named in CP932 bytes is found too.
    platform::shell::Command command;
    std::optional<std::filesystem::path> program;
    if (edtpath.empty()) {
        program = platform::shell::findProgram(kDefaultViewer);
    } else if (edtpath.find('/') != std::string_view::npos &&
               (program = platform::shell::findProgram(platform::text::cp932PathOnDisk(edtpath)))) {
        // The whole text is the program.
    } else {
        std::vector<std::string> words = platform::shell::splitCommandLine(edtpath);
        if (words.empty()) return std::nullopt;
        program = platform::shell::findProgram(platform::text::cp932PathOnDisk(words.front()));
        for (auto word = words.begin() + 1; word != words.end(); ++word)
            command.arguments.push_back(platform::text::cp932PathOnDisk(*word));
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
