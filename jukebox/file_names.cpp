#include "jukebox/file_names.h"

#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

#include <algorithm>
#include <system_error>

namespace jukebox {

namespace fs = std::filesystem;
using platform::text::Conversion;

namespace {

bool isThere(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// f(results so far, path so far, part) for each '/'-separated part, the separators kept between
// the results. '/' is never part of a multi-byte character in UTF-8 or a trail byte in CP932.
template <typename F>
std::string mapParts(std::string_view path, F&& f) {
    std::string out;
    out.reserve(path.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = path.find('/', from);
        out += f(out, std::string(path.substr(0, from)),
                 path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) return out;
        out += '/';
        from = slash + 1;
    }
}

}  // namespace

fs::path nativePath(std::string_view listPath) { return fs::path(platform::text::cp932PathOnDisk(listPath)); }

std::optional<std::string> listableName(std::string_view nativeName) {
    if (!platform::text::isUtf8(nativeName)) return std::string(nativeName);
    return platform::text::utf8ToCp932(nativeName, Conversion::Strict);
}

std::optional<std::string> listableNameIn(const std::string& folder, std::string_view nativeName) {
    auto name = listableName(nativeName);
    if (!name || *name == nativeName) return name;
    // A CP932-named twin would take the CP932 name: this entry keeps its own bytes.
    if (isThere(folder + std::string(nativeName)) && platform::text::entryOnDisk(folder, *name) != nativeName)
        return std::string(nativeName);
    return name;
}

std::string programPath(std::string_view nativePath) {
    return mapParts(nativePath, [](const std::string&, const std::string& before, std::string_view part) {
        return listableNameIn(before, part).value_or(std::string(part));
    });
}

std::optional<std::string> listablePath(std::string_view nativePath) {
    for (std::size_t from = 0; from <= nativePath.size();) {
        const std::size_t slash = std::min(nativePath.find('/', from), nativePath.size());
        if (!listableName(nativePath.substr(from, slash - from))) return std::nullopt;
        from = slash + 1;
    }
    return programPath(nativePath);
}

std::string pathShown(std::string_view listPath) { return platform::text::pathForDisplay(nativePath(listPath).native()); }

}  // namespace jukebox
