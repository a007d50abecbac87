/*
 * Keeps text in files as CP932 with one trailing line end. Reading strips that one CR LF or LF
 * before converting to UTF-8; writing converts back to CP932 and adds CR LF.
 */
#include "waveextract/text_file.h"

#include "platform/text/cp932.h"

namespace waveextract::DialogUtil {

std::expected<std::string, platform::files::FileError> ReadTextFile(std::string_view path) {
    auto bytes = platform::files::readWholeFile(std::string(path), kMaxTextFileBytes);
    if (!bytes) return std::unexpected(bytes.error());
    std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Only one line end is taken off: "a\r\n\r\n" reads as "a\r\n".
    if (raw.ends_with("\r\n")) {
        raw.remove_suffix(2);
    } else if (raw.ends_with('\n')) {
        raw.remove_suffix(1);
    }
    return platform::text::toUtf8(raw);
}

std::expected<void, platform::files::FileError> WriteTextFile(std::string_view path, std::string_view text) {
    return platform::files::writeFileAtomic(std::string(path), platform::text::toCp932(text) + "\r\n");
}

}  // namespace waveextract::DialogUtil
