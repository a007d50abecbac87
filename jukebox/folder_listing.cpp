/*
 * Reads folder entries with opendir and readdir, sorting each name into a CP932 name the lists can
 * hold or into the ones left out. Subfolders are listed separately through std::filesystem.
 */
#include "jukebox/folder_listing.h"

#include "jukebox/file_names.h"
#include "platform/text/cp932.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace jukebox {

std::expected<std::vector<std::string>, platform::files::FileError> listFolder(std::string_view folder) {
    auto listing = listFolderCounting(folder);
    if (!listing) return std::unexpected(listing.error());
    return std::move(listing->names);
}

std::expected<FolderListing, platform::files::FileError> listFolderCounting(std::string_view folder) {
    std::filesystem::path native = nativePath(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir) {
        int err = errno;
        platform::files::FileError e;
        // ENOENT and ENOTDIR become NotFound, EACCES becomes AccessDenied, and anything else
        // becomes Io; errno is saved first so later calls cannot change it.
        e.kind = (err == ENOENT || err == ENOTDIR) ? platform::files::FileError::Kind::NotFound
                 : (err == EACCES)                 ? platform::files::FileError::Kind::AccessDenied
                                                   : platform::files::FileError::Kind::Io;
        e.errnum = err;
        e.message = "cannot list " + platform::text::pathForDisplay(native) + ": " + std::strerror(err);
        return std::unexpected(e);
    }
    FolderListing listing;
    // listableNameIn expects the folder with its final '/', so one is added unless the path
    // already ends in it.
    const std::string within = native.native().ends_with('/') ? native.native() : native.native() + "/";
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (auto cp932 = listableNameIn(within, name))
            listing.names.push_back(std::move(*cp932));
        else
            listing.withoutCp932Name.emplace_back(name);
    }
    ::closedir(dir);
    return listing;
}

std::vector<std::string> subfolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    // An error opening or stepping through the folder just ends the loop, so whatever was read so
    // far is returned.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().native();
        if (name.starts_with('.')) continue;
        std::error_code type;
        // is_directory follows links; an error in the check leaves the entry out.
        if (it->is_directory(type)) names.push_back(name);  // a link to a folder counts
    }
    return names;
}

}  // namespace jukebox
