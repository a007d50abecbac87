/*
 * Converts file names both ways between the jukebox's CP932 lists and the names on disk, handing
 * the work to the platform CP932 helpers.
 */
#include "jukebox/file_names.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

namespace jukebox {

namespace fs = std::filesystem;
using platform::text::Conversion;
using platform::text::NoCp932Form;

fs::path nativePath(std::string_view listPath) { return fs::path(platform::text::cp932PathOnDisk(listPath)); }

std::optional<std::string> listableName(std::string_view nativeName) {
    // A name that is not UTF-8 is already held as its bytes and goes to the list unchanged.
    if (!platform::text::isUtf8(nativeName)) return std::string(nativeName);
    return platform::text::utf8ToCp932(nativeName, Conversion::Strict);
}

std::optional<std::string> listableNameIn(const std::string& folder, std::string_view nativeName) {
    return platform::text::cp932NameOrBytesOf(folder, nativeName, NoCp932Form::Fails);
}

std::string programPath(std::string_view nativePath) {
    // programPath and listablePath differ only in the NoCp932Form they pass, KeepsItsBytes against
    // Fails.
    return *platform::text::cp932PathOrBytesOf(nativePath, NoCp932Form::KeepsItsBytes);
}

std::optional<std::string> listablePath(std::string_view nativePath) {
    return platform::text::cp932PathOrBytesOf(nativePath, NoCp932Form::Fails);
}

std::string pathShown(std::string_view listPath) { return platform::text::pathForDisplay(nativePath(listPath).native()); }

bool isMidiFileName(std::string_view name) { return platform::files::matchesWildcard("*.MID", name); }

}  // namespace jukebox
