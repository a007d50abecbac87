#include "composer/document/file_names.h"

#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

namespace qor {

namespace text = platform::text;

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
            if (*bytes != part && text::entryOnDisk(native.substr(0, from), *bytes) == *bytes) return std::nullopt;
            out += *bytes;
        } else {
            out += part;
        }
        if (slash == std::string::npos) return out;
        out += '/';
        from = slash + 1;
    }
}

std::filesystem::path NativePath(std::string_view cp932) { return text::cp932PathOnDisk(cp932); }

std::string PathShown(const std::filesystem::path& path) { return text::pathForDisplay(path.native()); }

}  // namespace qor
