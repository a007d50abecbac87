#include "jukebox/file_names.h"

#include "platform/text/cp932.h"

#include <system_error>

namespace jukebox {

namespace fs = std::filesystem;
using platform::text::Conversion;

namespace {

bool isThere(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// f(part) for each '/'-separated part, the separators kept between the results. '/' is never
// part of a multi-byte character in UTF-8 or a trail byte in CP932.
template <typename F>
std::string mapParts(std::string_view path, F&& f) {
    std::string out;
    out.reserve(path.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = path.find('/', from);
        out += f(out, path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) return out;
        out += '/';
        from = slash + 1;
    }
}

}  // namespace

fs::path nativePath(std::string_view listPath) {
    return fs::path(mapParts(listPath, [](const std::string& before, std::string_view part) -> std::string {
        auto utf8 = platform::text::cp932ToUtf8(part, Conversion::Strict);
        if (!utf8) return std::string(part);  // bytes no CP932 text has: they name the entry themselves
        if (*utf8 == part) return *utf8;
        if (isThere(before + *utf8)) return *utf8;
        if (isThere(before + std::string(part))) return std::string(part);
        return *utf8;
    }));
}

std::optional<std::string> listableName(std::string_view nativeName) {
    if (!platform::text::isUtf8(nativeName)) return std::string(nativeName);
    return platform::text::utf8ToCp932(nativeName, Conversion::Strict);
}

std::string programPath(std::string_view nativePath) {
    return mapParts(nativePath, [](const std::string&, std::string_view part) {
        return listableName(part).value_or(std::string(part));
    });
}

}  // namespace jukebox
