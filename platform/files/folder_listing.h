#pragma once
// One folder's entries as a file dialog lists them, names kept as the file system has them.
// A folder of 100,000 files must show at about the cost of reading it: the names are read with
// readdir and typed by d_type (stat only where the file system gives no type, or for a link,
// which counts as what it leads to), and kept in one block of text with 16 bytes per entry.
//
// Thread rules: none (a value).

#include "platform/files/files.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

class FolderListing {
public:
    // Reads `folder` (a path as the file system names it). ".." comes first (not in the root),
    // then the folders, then the files that a pattern matches (matchesWildcard; "*" and "*.*"
    // take every file; no patterns: every file), each part sorted by the name shown, case
    // ignored, then by the bytes. Hidden names (a leading '.'), links that lead nowhere and what
    // is neither file nor folder (a FIFO, a socket, a device) are left out. An error when the
    // folder cannot be opened or read (errnum from opendir or readdir).
    static std::expected<FolderListing, FileError> read(const std::string& folder,
                                                        const std::vector<std::string>& patterns = {});

    FolderListing() = default;

    std::size_t size() const { return entries_.size(); }
    // The name's bytes.
    std::string_view name(std::size_t i) const { return text(entries_[i].name, entries_[i].nameSize); }
    // The name as the user reads it (platform::text::nameForDisplay), UTF-8.
    std::string_view shown(std::size_t i) const { return text(entries_[i].shown, entries_[i].shownSize); }
    bool isFolder(std::size_t i) const { return entries_[i].folder; }
    // The first entry named `name` (bytes); npos when none.
    std::size_t find(std::string_view name) const;

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    struct Entry {
        std::uint32_t name = 0;  // offsets into text_
        std::uint32_t shown = 0;
        std::uint16_t nameSize = 0;
        std::uint16_t shownSize = 0;
        bool folder = false;
    };
    std::string_view text(std::uint32_t at, std::uint16_t size) const { return std::string_view(text_).substr(at, size); }

    std::string text_;
    std::vector<Entry> entries_;
};

// `utf8` with letters folded to one case for sorting names as the user reads them: ASCII,
// Latin-1, Greek, Cyrillic and the full-width Latin letters.
std::string foldedForSort(std::string_view utf8);

}  // namespace platform::files
