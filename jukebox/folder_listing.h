#pragma once
// The entries of a folder for the folder mode, named as the lists name files (CP932).

#include "platform/files/files.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace jukebox {

// Entry names of `folder` (a CP932 path) in the order the system lists them. Names that have
// no CP932 form are left out, since no list line could name them.
std::expected<std::vector<std::string>, platform::files::FileError> listFolder(std::string_view folder);

// The same, with the entries left out for having no CP932 form (their names as the system
// gives them).
struct FolderListing {
    std::vector<std::string> names;
    std::vector<std::string> withoutCp932Name;
};
std::expected<FolderListing, platform::files::FileError> listFolderCounting(std::string_view folder);

}  // namespace jukebox
