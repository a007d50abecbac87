#include "wavebrowser/wave_folder.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace pelnix {
namespace {

FolderReadError errorFrom(const std::error_code& ec) {
    FolderReadError e;
    e.reason = ec.message();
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

// Well-formed UTF-8 as Unicode's table of byte sequences gives it: no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i++]);
        if (lead < 0x80) continue;
        std::size_t more = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the lead
        if (lead >= 0xC2 && lead <= 0xDF) more = 1;
        else if (lead >= 0xE0 && lead <= 0xEF) more = 2;
        else if (lead >= 0xF0 && lead <= 0xF4) more = 3;
        else return false;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
        if (s.size() - i < more) return false;
        for (std::size_t k = 0; k < more; ++k, low = 0x80, high = 0xBF) {
            const auto b = static_cast<unsigned char>(s[i++]);
            if (b < low || b > high) return false;
        }
    }
    return true;
}

}  // namespace

bool isWaveFileName(std::string_view name) {
    if (name.size() < 4 || name.front() == '.') return false;
    std::string_view ext = name.substr(name.size() - 4);
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return ext[0] == '.' && lower(ext[1]) == 'w' && lower(ext[2]) == 'a' && lower(ext[3]) == 'v';
}

std::expected<std::vector<std::string>, FolderReadError> listWaveFiles(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::unexpected(errorFrom(ec));
    std::vector<std::string> names;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::unexpected(errorFrom(ec));
        std::string name = it->path().filename().string();
        if (!isWaveFileName(name)) continue;
        std::error_code statError;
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
    return std::string(name.substr(0, name.size() >= 4 ? name.size() - 4 : 0));
}

std::string displayName(std::string_view name) {
    return isUtf8(name) ? std::string(name) : platform::text::toUtf8(name);
}

std::string displayPath(std::string_view path) {
    std::string shown;
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find('/', start);
        shown += displayName(path.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return shown;
        shown += '/';
        start = end + 1;
    }
}

}  // namespace pelnix
