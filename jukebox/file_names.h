#pragma once
// File names between the jukebox and the file system. The jukebox names files in CP932, as its
// lists and settings hold them; on disk a name is UTF-8, or, when a Windows program or an old
// archive wrote it, the CP932 bytes themselves. Both kinds are reached and both are listed; the
// user reads either as platform::text::nameForDisplay shows it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace jukebox {

// The file a CP932 path names. Part by part: the entry named by the part's own bytes when it is
// there, else the UTF-8 form of the part (a file still to be made gets a UTF-8 name).
std::filesystem::path nativePath(std::string_view listPath);

// The jukebox's name (CP932) for a name on disk: a UTF-8 name converted, any other name as its
// bytes stand. nullopt for a UTF-8 name that has no CP932 form.
std::optional<std::string> listableName(std::string_view nativeName);

// The same for the entry `nativeName` in `folder` (a native path with its final '/', or empty):
// when its CP932 name would not lead back to it (a CP932-named entry of the same text stands
// beside it, or the name reads back as other text), this entry keeps its own bytes
// (platform::text::cp932NameOrBytesOf).
std::optional<std::string> listableNameIn(const std::string& folder, std::string_view nativeName);

// The same for a whole path, part by part; a part that has no CP932 form, or whose CP932 form
// would reach another entry, keeps its bytes. nativePath finds the same entries again.
std::string programPath(std::string_view nativePath);

// programPath for a path a list line is to hold; nullopt when a part is UTF-8 without a CP932
// form, which no list line can show.
std::optional<std::string> listablePath(std::string_view nativePath);

// A CP932 path as the user reads it (UTF-8): the names of the entries it reaches, shown as the
// folder chooser shows them.
std::string pathShown(std::string_view listPath);

// Whether a name (on disk, or as a list keeps it) is a song's: "*.MID" as it reads, ASCII case
// ignored (platform::files::matchesWildcard).
bool isMidiFileName(std::string_view name);

}  // namespace jukebox
