#pragma once
// Paths between the composer's files and the file system. The song list, the project file and
// qor.ini hold paths in CP932; on disk a name is UTF-8, or the CP932 bytes themselves when a
// Windows program or an old disk wrote it. A path in memory is the file system's (its bytes).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

// The CP932 form of a path: a UTF-8 part converted, any other part (CP932 bytes on disk) as its
// bytes stand. nullopt when a UTF-8 part has no CP932 form, or when an entry named by that
// form's bytes stands beside it (the form would reach that one: see NativePath).
std::optional<std::string> StoredPath(const std::filesystem::path& path);

// The file a CP932 path names, part by part: the entry of the part's own bytes when there is
// one, else the part's UTF-8 form (also when nothing is there).
std::filesystem::path NativePath(std::string_view cp932);

// A path as the user reads it (UTF-8).
std::string PathShown(const std::filesystem::path& path);

}  // namespace qor
