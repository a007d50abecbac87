/*
 * Lists a folder's WAVE names through std::filesystem and turns each system error into a
 * FolderReadError kind with the system's text. It also builds a file's full path and its button
 * caption from the name.
 */
#include "wavebrowser/wave_folder.h"

#include "platform/files/files.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace pelnix {
namespace {

FolderReadError errorFrom(const std::error_code& ec) {
    FolderReadError e;
    e.reason = ec.message();
    // Any code not matched below, such as a link loop, becomes Io, but it still carries the
    // system's own reason.
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::no_such_device ||
        ec == std::errc::no_such_device_or_address)
        e.kind = FolderReadError::Kind::Missing;
    else if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        e.kind = FolderReadError::Kind::Denied;
    else if (ec == std::errc::not_a_directory)
        e.kind = FolderReadError::Kind::NotAFolder;
    else
        e.kind = FolderReadError::Kind::Io;
    return e;
}

}  // namespace

bool isWaveFileName(std::string_view name) {
    return !name.empty() && name.front() != '.' && platform::files::matchesWildcard("*.wav", name);
}

std::expected<std::vector<std::string>, FolderReadError> listWaveFiles(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::unexpected(errorFrom(ec));
    std::vector<std::string> names;
    // An error while advancing ends the listing as an error rather than a short list. The check
    // after the loop catches an error from the last increment, which also ends the loop.
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::unexpected(errorFrom(ec));
        std::string name = it->path().filename().string();
        if (!isWaveFileName(name)) continue;
        std::error_code statError;
        // status follows links, so a link to a regular file is kept; a dangling or looping link
        // fails status and is skipped.
        if (!fs::is_regular_file(it->status(statError)) || statError) continue;  // folders, broken links
        names.push_back(std::move(name));
    }
    if (ec) return std::unexpected(errorFrom(ec));
    std::sort(names.begin(), names.end());
    return names;
}

std::string joinFolderAndName(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path.append(name);
    return path;
}

std::string buttonCaption(std::string_view name) {
    // The cut is in bytes: "a.b.wav" gives "a.b", and a name shorter than four bytes gives "".
    return std::string(name.substr(0, name.size() >= 4 ? name.size() - 4 : 0));
}

}  // namespace pelnix
