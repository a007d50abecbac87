#include "composer/document/file_names.h"

#include "platform/text/cp932.h"

#include <system_error>

namespace qor {

namespace text = platform::text;

namespace {

bool isThere(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

}  // namespace

std::optional<std::string> StoredPath(const std::filesystem::path& path) {
    const std::string& native = path.native();
    std::string out;
    out.reserve(native.size());
    // '/' is never inside a UTF-8 character nor a CP932 trail byte.
    for (std::size_t from = 0;;) {
        const std::size_t slash = native.find('/', from);
        const std::string_view part =
            std::string_view(native).substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (text::isUtf8(part)) {
            auto bytes = text::utf8ToCp932(part, text::Conversion::Strict);
            if (!bytes) return std::nullopt;
            // A name in those CP932 bytes beside it would be reached instead of this one.
            if (*bytes != part && isThere(native.substr(0, from) + *bytes)) return std::nullopt;
            out += *bytes;
        } else {
            out += part;
        }
        if (slash == std::string::npos) return out;
        out += '/';
        from = slash + 1;
    }
}

std::filesystem::path NativePath(std::string_view cp932) {
    std::string out;
    out.reserve(cp932.size());
    for (std::size_t from = 0;;) {
        const std::size_t slash = cp932.find('/', from);
        const std::string_view part = cp932.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from);
        auto utf8 = text::cp932ToUtf8(part, text::Conversion::Strict);
        // Bytes that are no CP932 text, or an entry named by the bytes themselves, keep them.
        if (!utf8 || *utf8 == part || isThere(out + std::string(part)))
            out += part;
        else
            out += *utf8;
        if (slash == std::string_view::npos) return std::filesystem::path(out);
        out += '/';
        from = slash + 1;
    }
}

std::string PathShown(const std::filesystem::path& path) { return text::pathForDisplay(path.native()); }

}  // namespace qor
