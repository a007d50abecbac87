#pragma once
// Path and file routines of the wave extractor.
//
// Texts are UTF-8 as the rest of the program holds them. The text routines work on the
// Windows forms the program has always shown and stored ("C:\WAV\A.WAV"); where a path
// goes to the file system, the PathStyle::Native variant uses "/" and no drive letters.
// Positions are 1-based byte positions, 0 meaning none found. Lookups in this module
// ignore ASCII letter case unless a routine says otherwise.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace waveextract {

enum class PathStyle {
    Windows,  // "\" separates folders, "X:" names a drive
    Native,   // "/" separates folders (the real file system)
};

constexpr char separatorOf(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

namespace PathUtil {

enum class Compare {
    Binary,  // exact bytes
    Text,    // ASCII letters compared upper-cased
};

// Position of `search` in `text` at or after `start` (1-based), or 0. An empty `search` is
// found at `start` when `text` is not empty and `start` lies inside it.
std::size_t InStrText(std::size_t start, std::string_view text, std::string_view search,
                      Compare compare = Compare::Text);
inline std::size_t InStrText(std::string_view text, std::string_view search) {
    return InStrText(1, text, search);
}

// The text before its first NUL byte.
std::string CutAtNul(std::string_view text);

// In place: a separator behind the right-trimmed (blanks only) path unless it already ends in one.
void AppendBackslash(std::string& path, PathStyle style = PathStyle::Windows);

// "C:\" from "C:..." (more than one character, second ':'); otherwise empty.
std::string DriveRoot(std::string_view path);

// The last component: "C:\WAV\A.WAV" and "C:A.WAV" give "A.WAV"; native "/w/a.wav" gives "a.wav".
std::string FileNamePart(std::string_view path, PathStyle style = PathStyle::Windows);

// What follows the last '.', or empty when a '\' or '/' comes first or there is no dot.
std::string GetExtension(std::string_view name);

// The folder of a path, never ending in a separator ("C:\" gives "C:", "\A.WAV" gives "").
// A path without a separator gives `currentFolder` without its trailing separator.
// Windows style turns '/' into '\' first. Native style keeps the root "/" as it is.
std::string CheckPath(std::string_view path, std::string_view currentFolder,
                      PathStyle style = PathStyle::Windows);
// Native style against the process's current folder.
std::string CheckPath(std::string_view path);

// True when the path starts with two slashes of either kind; an empty path and a lone
// slash count too (the test is a search of the first two characters in "\\//\").
bool IsNetworkPath(std::string_view path);

// "\\SERVER\SHARE" of "\\SERVER\SHARE\WAV\A.WAV"; nullopt when not a network path or
// without a backslash that ends the server name.
std::optional<std::string> NetworkShareRoot(std::string_view path);

// Short (8.3) and long forms do not exist here: both are the path itself.
inline std::string ShortPathName(std::string_view path) { return std::string(path); }
inline std::string LongPathName(std::string_view path) { return std::string(path); }

// --- the real file system (native paths) ---

// True when the path (a trailing '/' removed) is a regular file that can be opened for reading.
bool IsExist(std::string_view path);

// True when the path is a folder. Replaces the old test of a "nul" file inside the folder.
bool FolderExists(std::string_view path);

// The folder that a folder box's text names on disk. `given` is the folder the box was last
// filled with (bytes as the file system names it): while the text still reads as it, those bytes,
// so that a name that reads as no text is still reached. Otherwise the text as it reads
// (platform::text::shownPathOnDisk, a relative one against the current folder: each part by its
// UTF-8 bytes, else its CP932 bytes), and when no folder reads so, the text's own bytes.
std::string TypedFolder(std::string_view typed, std::string_view given);

// The one spelling of a file's path: absolute (against the current folder), its folder with
// ".", ".." and links resolved as the file system resolves them, the name itself kept. A folder
// that cannot be resolved is only tidied ("a/./b/../c" gives "a/c").
std::string AbsoluteFilePath(std::string_view path);

// Length in bytes of a regular file, -1 when it cannot be had.
std::int64_t FileLength(std::string_view path);

// Creates every missing folder level of the path; failures are ignored. Always true.
bool MakeDirPath(std::string_view path);

// Creates a new empty file "<first three characters of prefix><unique>.TMP" in the first
// non-empty of $TMP, $TEMP, $TMPDIR and "/tmp", and answers its path; empty on failure.
// The caller owns the file and deletes it.
std::string TempFileName(std::string_view prefix);
// The same with another extension ("WAV"): the file is created exclusively, mode 0600, so no
// link planted in the shared folder beforehand can take its place.
std::string TempFileName(std::string_view prefix, std::string_view extension);

// One field of a comma-separated line at the 1-based `position` (see the .cpp).
// On a bad or empty field `status` becomes -1 and the answer is empty; otherwise 0.
std::string ParseField(std::string_view line, std::size_t& position, int& status);

}  // namespace PathUtil
}  // namespace waveextract
