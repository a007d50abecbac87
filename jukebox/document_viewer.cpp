/*
 * Builds the argument vector for the document viewer named by EDTPATH and starts it without
 * waiting. viewerCommand finds the program and its options, and ViewDocument starts it, turning
 * either step's failure into a ViewerRefusal.
 */
#include "jukebox/document_viewer.h"

namespace jukebox {

namespace {

ViewerRefusal refusalOf(const std::optional<platform::shell::CannotRun>& cannotRun) {
    // No cannot-run reason means nothing was found, so only the notice is filled and the box text
    // stays empty.
    if (!cannotRun) return {std::string(kNoViewerNotice), {}};
    return {std::string(kViewerFailedNotice), platform::shell::cannotRunMessage(*cannotRun)};
}

}  // namespace

std::expected<platform::shell::Command, ViewerRefusal> viewerCommand(std::string_view edtpath, const std::filesystem::path& file) {
    platform::shell::Command command;
    platform::shell::FoundProgram program = std::unexpected(std::nullopt);
    if (edtpath.empty()) {
        program = platform::shell::findProgram(kDefaultViewer);
    } else if (edtpath.find('/') != std::string_view::npos && (program = platform::shell::findStoredProgram(edtpath))) {
        // The whole text is the program.
    } else {
        auto stored = platform::shell::storedCommand(edtpath);
        if (!stored) {
            // A whole text that names a file that cannot run says so, where its words name nothing.
            const auto& cannotRun = stored.error().cannotRun ? stored.error().cannotRun : program.error();
            return std::unexpected(refusalOf(cannotRun));
        }
        program = std::move(stored->program);
        command.arguments = std::move(stored->arguments);
    }
    // The default viewer's lookup is checked here, since its branch does not return on failure
    // itself.
    if (!program) return std::unexpected(refusalOf(program.error()));
    command.program = program->native();
    // The file goes last, as one argument, after any options taken from EDTPATH.
    command.arguments.push_back(file.native());
    return command;
}

std::optional<ViewerRefusal> ViewDocument(std::string_view edtpath, const std::filesystem::path& file) {
    auto command = viewerCommand(edtpath, file);
    if (!command) return command.error();
    if (auto started = platform::shell::startDetached(*command); !started)
        return ViewerRefusal{std::string(kViewerFailedNotice), started.error().userMessage};
    return std::nullopt;
}

}  // namespace jukebox
