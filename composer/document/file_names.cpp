/*
 * Each function passes the path's native bytes, or the CP932 text, straight to the platform text
 * layer and returns its result unchanged.
 */
#include "composer/document/file_names.h"

#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

namespace qor {

namespace text = platform::text;

std::optional<std::string> StoredPath(const std::filesystem::path& path) { return text::cp932PathOf(path.native()); }

std::filesystem::path NativePath(std::string_view cp932) { return text::cp932PathOnDisk(cp932); }

std::string PathShown(const std::filesystem::path& path) { return text::pathForDisplay(path.native()); }

}  // namespace qor
