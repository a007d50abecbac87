#pragma once
// ViewDocument: shows a song's text or document file in the viewer program of EDTPATH, started
// with an argument vector and not waited for. The file is always exactly one argument, so
// blanks, ';' or '$' in its name reach the viewer as they are.

#include "platform/shell/process.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace jukebox {

// The viewer when EDTPATH is empty: the desktop's opener of a file.
inline constexpr std::string_view kDefaultViewer = "xdg-open";
// Display-line notices (UTF-8).
inline constexpr std::string_view kNoViewerNotice = ".. 閲覧ツールがない";
inline constexpr std::string_view kViewerFailedNotice = ".. 閲覧ツールを起動できない";

// Why the viewer did not start: the display line's notice, and a box's text (UTF-8, empty when
// the notice says all) for one that is there and cannot run, naming it as it reads.
struct ViewerRefusal {
    std::string notice;
    std::string message;
};

// The command for `file` (a path on disk). EDTPATH (CP932) that names an executable file as a
// whole is the program (a path with blanks, as the browse key fills it in); other text is split
// once into the program and its options, the program being a path or a name found in the
// absolute PATH entries. The program and each option reach the entries their bytes name
// (platform/shell/command_line.h). Empty EDTPATH: kDefaultViewer. Refused when the program is
// not there (kNoViewerNotice) or cannot run (kViewerFailedNotice).
std::expected<platform::shell::Command, ViewerRefusal> viewerCommand(std::string_view edtpath, const std::filesystem::path& file);

// Starts the viewer; why not when it could not be started.
std::optional<ViewerRefusal> ViewDocument(std::string_view edtpath, const std::filesystem::path& file);

}  // namespace jukebox
