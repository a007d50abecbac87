#pragma once
// The entries of a folder: files for the folder mode and the automatic adding, named as the
// lists name files (CP932), and the folders the folder chooser shows.

#include "platform/files/files.h"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace jukebox {

// Entry names of `folder` (a CP932 path) in the order the system lists them, as the jukebox
// names them (file_names.h). UTF-8 names that have no CP932 form are left out, since no list
// line could name them.
std::expected<std::vector<std::string>, platform::files::FileError> listFolder(std::string_view folder);

// The same, with the entries left out for having no CP932 form (their names as the system
// gives them).
struct FolderListing {
    std::vector<std::string> names;
    std::vector<std::string> withoutCp932Name;
};
std::expected<FolderListing, platform::files::FileError> listFolderCounting(std::string_view folder);

// The names on disk (bytes as they stand) of the folders in `folder`, links to folders
// included, hidden ones (a leading '.') left out, in the order the system lists them. A folder
// that cannot be read has none.
std::vector<std::string> subfolderNames(const std::filesystem::path& folder);

}  // namespace jukebox
