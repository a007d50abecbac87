#pragma once
// The recent-file list of the File menu: up to four song parts, most recent first, kept in
// qor.ini in a section of its own, "Recent File List", as "File1" .. "File4" (CP932 paths).
//
// Paths are full paths as the file system names them (a name in CP932 bytes is written as its
// bytes stand) and compared exactly (file names on this system differ by letter case).
// A path that has no CP932 form, or that holds a line break, stays in the list for this run
// but is not written; the keys after it move up so the section never has a gap.

#include "platform/profile/profile.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

inline constexpr std::string_view kRecentFileSection = "Recent File List";
inline constexpr int kRecentFileCount = 4;

class RecentFileList {
public:
    explicit RecentFileList(int size = kRecentFileCount) : size_(size < 1 ? 1 : size) {}

    // Reads "File1".."File<size>" back to the paths Save wrote; empty values are skipped.
    void Load(const platform::profile::Profile& profile);
    // Rewrites the section (keys of entries that are gone are removed) in one atomic save.
    platform::profile::Result<> Save(const std::filesystem::path& ini) const;
    // The key name of entry i (0-based): "File1" ...
    static std::string KeyName(int index);

    // Puts `path` first; an equal entry moves up instead of being doubled.
    void Add(const std::filesystem::path& path);
    void Remove(int index);

    const std::vector<std::filesystem::path>& Entries() const { return entries_; }
    int Size() const { return size_; }

private:
    int size_;
    std::vector<std::filesystem::path> entries_;
};

// The width the recent-file menu allows an entry, in single-byte characters.
inline constexpr std::size_t kRecentFileShownWidth = 30;

// A path as the recent-file menu shows it (UTF-8 in and out): whole when it fits `width`, else
// its start (the root and first folder), "...", as many of its last folders as fit, and always
// the whole file name ("/home/.../songs/テスト.QOR"); only the name when even "/first/.../name"
// is too wide. Width counts a character as CP932 does: one for ASCII and half-width katakana,
// two for any other, so a Japanese path is cut as narrow as the Windows list cut it.
std::string AbbreviatedPath(std::string_view shown, std::size_t width = kRecentFileShownWidth);

}  // namespace qor
