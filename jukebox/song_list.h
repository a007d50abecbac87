#pragma once
// The song-list files "TONEK.DT0" and "TONEK.DT1", the loading of one list for editing with
// rejected lines set aside in "TONEK.NG0" / "TONEK.NG1", and every write of a list file
// (always whole, through a temporary file and a rename).

#include "jukebox/list_text.h"
#include "platform/files/files.h"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jukebox {

namespace fs = std::filesystem;
using platform::files::FileError;

// Largest list file read; 20,000 lines of a few hundred bytes fit many times over.
inline constexpr std::size_t kMaxListFileBytes = std::size_t{64} << 20;

std::string listFileName(int n);     // "TONEK.DT0" or "TONEK.DT1"
std::string badLineFileName(int n);  // "TONEK.NG0" or "TONEK.NG1"
// The file `name` in `folder`, found ignoring case; folder / name when absent.
fs::path fileIn(const fs::path& folder, std::string_view name);

// The bytes of a list file (NotFound when it does not exist).
std::expected<ListText, FileError> readListFile(const fs::path& file);
// Writes the lines whole, each ending in CR LF; the old file stays on failure.
std::expected<void, FileError> writeListFile(const fs::path& file, const std::vector<std::string>& lines);
// Adds lines at the end of a file (created when missing) by rewriting it whole. A file that
// exists but cannot be read is left alone and reported.
std::expected<void, FileError> appendLinesToFile(const fs::path& file, const std::vector<std::string>& lines);
// Writes a bad-line file anew with the bad lines of `text`, sorted as a list sorts, each as
// often as it stood in the list; the old file stays on failure.
std::expected<void, FileError> recordBadLines(const fs::path& file, const ListText& text, const BadLines& lines);

// Report texts (UTF-8) for the window.
std::string badLinesRecordedMessage(int n);
std::string badLinesNotRecordedMessage(int n);
std::string listUnreadableMessage(int n);

// The list being edited: its lines sorted, only well-formed ones. Edits are refused until a
// load succeeded, so a list that could not be read is never overwritten by an empty one.
// The lines stay in the bytes read from the file; an edit adds its line at their end.
class SongList {
public:
    struct LoadReport {
        std::size_t rejected = 0;                // lines set aside
        std::optional<FileError> listError;      // the list could not be read: editing is blocked
        std::optional<FileError> badLineError;   // the rejected lines could not be recorded
    };
    enum class EditError { NotLoaded, BadLine, BadIndex, Full };

    // LoadPlayList: reads `listFile` (a missing file is an empty list), sorts it, keeps the
    // lines CheckListLine accepts and records the others in `badLineFile`.
    LoadReport load(int n, const fs::path& listFile, const fs::path& badLineFile);

    bool editable() const { return loaded_; }
    int listNumber() const { return number_; }
    std::size_t size() const { return rows_.size(); }
    std::string_view line(std::size_t row) const { return text_.lineAt(rows_[row]); }
    // Name fields, row for row.
    std::vector<std::string> names() const;

    // Inserts at its sorted place; returns the row.
    std::expected<std::size_t, EditError> insert(std::string_view line);
    std::expected<std::size_t, EditError> replace(std::size_t row, std::string_view line);
    std::expected<void, EditError> remove(std::size_t row);
    // Writes the whole list (refused before a successful load).
    std::expected<void, FileError> save(const fs::path& listFile) const;

private:
    std::expected<LineStart, EditError> add(std::string_view line);
    std::size_t place(LineStart start);

    int number_ = 0;
    bool loaded_ = false;
    ListText text_;
    std::vector<LineStart> rows_;   // the lines in list order
};

}  // namespace jukebox
