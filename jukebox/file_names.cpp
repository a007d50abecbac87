#include "jukebox/file_names.h"

#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

namespace jukebox {

namespace fs = std::filesystem;
using platform::text::Conversion;
using platform::text::NoCp932Form;

fs::path nativePath(std::string_view listPath) { return fs::path(platform::text::cp932PathOnDisk(listPath)); }

std::optional<std::string> listableName(std::string_view nativeName) {
    if (!platform::text::isUtf8(nativeName)) return std::string(nativeName);
    return platform::text::utf8ToCp932(nativeName, Conversion::Strict);
}

std::optional<std::string> listableNameIn(const std::string& folder, std::string_view nativeName) {
    return platform::text::cp932NameOrBytesOf(folder, nativeName, NoCp932Form::Fails);
}

std::string programPath(std::string_view nativePath) {
    return *platform::text::cp932PathOrBytesOf(nativePath, NoCp932Form::KeepsItsBytes);
}

std::optional<std::string> listablePath(std::string_view nativePath) {
    return platform::text::cp932PathOrBytesOf(nativePath, NoCp932Form::Fails);
}

std::string pathShown(std::string_view listPath) { return platform::text::pathForDisplay(nativePath(listPath).native()); }

std::vector<platform::text::LoadedCharacter> pathCharacters(std::string_view listPath) {
    using platform::text::LoadedCharacter;
    const std::string onDisk = nativePath(listPath).native();
    std::vector<LoadedCharacter> characters;
    // '/' is never a trail byte, so the parts of both paths pair up.
    std::size_t at = 0, diskAt = 0;
    for (;;) {
        const std::size_t end = listPath.find('/', at), diskEnd = onDisk.find('/', diskAt);
        if ((end == std::string_view::npos) != (diskEnd == std::string::npos)) return platform::text::cp932Characters(listPath);
        const std::string_view part = listPath.substr(at, end == std::string_view::npos ? end : end - at);
        const std::string shown = platform::text::nameForDisplay(
            std::string_view(onDisk).substr(diskAt, diskEnd == std::string::npos ? diskEnd : diskEnd - diskAt));
        if (shown == platform::text::toUtf8(part)) {
            auto each = platform::text::cp932Characters(part);
            characters.insert(characters.end(), each.begin(), each.end());
        } else {
            characters.push_back({std::string(part), shown});
        }
        if (end == std::string_view::npos) return characters;
        characters.push_back({"/", "/"});
        at = end + 1;
        diskAt = diskEnd + 1;
    }
}

}  // namespace jukebox
