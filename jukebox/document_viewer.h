#pragma once
// ViewDocument: shows a song's text or document file in the viewer program of EDTPATH, started
// with an argument vector and not waited for. The file is always exactly one argument, so
// blanks, ';' or '$' in its name reach the viewer as they are.

#include "platform/shell/process.h"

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

// The command for `file`. EDTPATH (CP932) that names an executable file as a whole is the
// program (a path with blanks, as the browse key fills it in); other text is split once into
// the program and its options, the program being a path or a name found in the absolute PATH
// entries; a path reaches the file its bytes name on disk (platform::text::cp932PathOnDisk).
// Empty EDTPATH: kDefaultViewer. nullopt when the program is not there.
std::optional<platform::shell::Command> viewerCommand(std::string_view edtpath, const std::filesystem::path& file);

// Starts the viewer; the notice for the display line when it could not be started.
std::optional<std::string> ViewDocument(std::string_view edtpath, const std::filesystem::path& file);

}  // namespace jukebox
