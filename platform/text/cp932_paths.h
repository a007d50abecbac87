#pragma once
// Paths that the programs keep in CP932 (in their lists, settings and project files) and the
// entries they name on disk. On disk a name is UTF-8, or, when a Windows program or an old disk
// wrote it, the CP932 bytes themselves; a CP932 path reaches either kind.

#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// The entry that the CP932 name `cp932Name` reaches in `folder` (a path on disk with its final
// '/', or empty): the entry named by exactly those bytes when there is one, else the name's
// UTF-8 form (also when nothing is there, so a file still to be made gets a UTF-8 name). Bytes
// that are no CP932 text stand for themselves.
std::string entryOnDisk(std::string_view folder, std::string_view cp932Name);

// The path on disk that a CP932 path names, each '/'-separated part as entryOnDisk finds it.
std::string cp932PathOnDisk(std::string_view cp932Path);

// The CP932 path that cp932PathOnDisk leads back to `pathOnDisk` from: a UTF-8 part converted,
// any other part (CP932 bytes on disk) as its bytes stand. nullopt when a UTF-8 part has no CP932
// form that reads back as itself (the wave dash reads back as the fullwidth tilde), or when an
// entry named by that form's bytes stands beside it (the form would reach that one instead).
std::optional<std::string> cp932PathOf(std::string_view pathOnDisk);

// The path on disk that `shown` (an absolute path as pathForDisplay reads it, UTF-8) names: each
// part the entry of its UTF-8 bytes when there is one, else of its CP932 bytes; empty when a part
// is neither there. So a name typed or preset as read reaches a file named in CP932 bytes, also
// inside a folder whose UTF-8 name has no CP932 form.
std::string shownPathOnDisk(std::string_view shown);

}  // namespace platform::text
