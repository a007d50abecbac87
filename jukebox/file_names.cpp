#include "jukebox/file_names.h"

#include "platform/text/cp932.h"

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

// The entry a part of a CP932 path names in the folder `before` (a native path with its final
// '/', or empty): the entry of exactly those bytes when there is one, else the part's UTF-8
// form (also when nothing is there).
std::string entryFor(const std::string& before, std::string_view part) {
    auto utf8 = platform::text::cp932ToUtf8(part, Conversion::Strict);
    if (!utf8) return std::string(part);  // bytes no CP932 text has: they name the entry themselves
    if (*utf8 == part) return *utf8;
    if (isThere(before + std::string(part))) return std::string(part);
    return *utf8;
}

}  // namespace

fs::path nativePath(std::string_view listPath) {
    return fs::path(mapParts(listPath, [](const std::string& before, const std::string&, std::string_view part) {
        return entryFor(before, part);
    }));
}

std::optional<std::string> listableName(std::string_view nativeName) {
    if (!platform::text::isUtf8(nativeName)) return std::string(nativeName);
    return platform::text::utf8ToCp932(nativeName, Conversion::Strict);
}

std::optional<std::string> listableNameIn(const std::string& folder, std::string_view nativeName) {
    auto name = listableName(nativeName);
    if (!name || *name == nativeName) return name;
    // A CP932-named twin would take the CP932 name: this entry keeps its own bytes.
    if (isThere(folder + std::string(nativeName)) && entryFor(folder, *name) != nativeName) return std::string(nativeName);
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
