#include "platform/text/cp932_paths.h"

#include "platform/text/cp932.h"

#include <filesystem>
#include <system_error>

namespace platform::text {

namespace {

bool isThere(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

}  // namespace

std::string entryOnDisk(std::string_view folder, std::string_view cp932Name) {
    auto utf8 = cp932ToUtf8(cp932Name, Conversion::Strict);
    if (!utf8) return std::string(cp932Name);
    if (*utf8 == cp932Name) return *utf8;
    std::string own(folder);
    own += cp932Name;
    if (isThere(own)) return std::string(cp932Name);
    return *utf8;
}

std::string cp932PathOnDisk(std::string_view cp932Path) {
    std::string out;
    out.reserve(cp932Path.size());
    // '/' is never part of a multi-byte character in UTF-8 nor a trail byte in CP932.
    for (std::size_t from = 0;;) {
        const std::size_t slash = cp932Path.find('/', from);
        const std::size_t end = slash == std::string_view::npos ? cp932Path.size() : slash;
        out += entryOnDisk(out, cp932Path.substr(from, end - from));
        if (slash == std::string_view::npos) return out;
        out += '/';
        from = slash + 1;
    }
}

std::optional<std::string> cp932PathOf(std::string_view pathOnDisk) {
    std::string out;
    out.reserve(pathOnDisk.size());
    for (std::size_t from = 0;;) {
        const std::size_t slash = pathOnDisk.find('/', from);
        const std::string_view part =
            pathOnDisk.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from);
        if (isUtf8(part)) {
            auto bytes = utf8ToCp932(part, Conversion::Strict);
            // A few characters share a code with another that the code reads back as.
            if (!bytes || cp932ToUtf8(*bytes, Conversion::Strict) != part) return std::nullopt;
            if (*bytes != part && entryOnDisk(pathOnDisk.substr(0, from), *bytes) == *bytes) return std::nullopt;
            out += *bytes;
        } else {
            out += part;
        }
        if (slash == std::string_view::npos) return out;
        out += '/';
        from = slash + 1;
    }
}

std::string shownPathOnDisk(std::string_view shown) {
    std::string out;
    for (const std::filesystem::path& part : std::filesystem::path(shown).lexically_normal().relative_path()) {
        if (part.empty()) continue;
        std::string next = out + "/" + part.native();
        if (!isThere(next)) {
            const auto cp932 = utf8ToCp932(part.native(), Conversion::Strict);
            if (!cp932) return {};
            next = out + "/" + *cp932;
            if (!isThere(next)) return {};
        }
        out = std::move(next);
    }
    return out.empty() ? std::string("/") : out;
}

}  // namespace platform::text
