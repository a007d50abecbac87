#pragma once
// The list editor's operations on the loaded list (pages "リスト０編集" and "リスト１編集" of the
// settings dialog): the fields of a clicked song, modify, delete, copy and move to the other
// list, adding by hand and from a folder, and the ageing of new-song marks. Every change is
// written to the list file at once; a failed write keeps the old file and says so.

#include "jukebox/folder_listing.h"
#include "jukebox/song_list.h"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jukebox {

// Offsets the editor's bar shows.
inline constexpr int kVolOffsetMin = -5;
inline constexpr int kVolOffsetMax = 5;

// "+k" for k >= 0, else k with its minus sign.
std::string FormatVolOffset(int k);

// What a click on a name loads into the fields.
struct SongFields {
    std::string name;     // CP932
    std::string path;     // CP932, as the list holds it
    std::string volText;  // the vol field as written
    int vol = 0;          // the vol field as a number
    int feel = 1;         // the feel field as a number (-1 and others: no feel chosen)
};
// The fields of a list line; nullopt when its vol or feel is not a number.
std::optional<SongFields> songFields(std::string_view line);

// The line Modify writes: name TAB path TAB FormatVolOffset(vol) TAB feel.
std::string modifiedLine(std::string_view name, std::string_view path, int vol, int feel);

// A failure for the window's message box (UTF-8).
struct EditFailure {
    std::string message;
};

// Saves the list to `file`; the message names the file when the write fails.
std::expected<void, EditFailure> saveList(const SongList& list, const std::filesystem::path& file);

// Replaces line `row` by `line` and saves; the row where the line now stands.
std::expected<std::size_t, EditFailure> modifySong(SongList& list, std::size_t row, std::string_view line,
                                                   const std::filesystem::path& file);
// Deletes the rows (any order, repeats ignored) and saves.
std::expected<void, EditFailure> deleteSongs(SongList& list, std::vector<std::size_t> rows,
                                             const std::filesystem::path& file);
// Appends the rows' lines, in row order, to the other list's file (never truncating it, adding
// a missing final line end).
std::expected<void, EditFailure> copySongs(const SongList& list, std::vector<std::size_t> rows,
                                           const std::filesystem::path& otherFile);
// Copy, then delete only when the copy succeeded.
std::expected<void, EditFailure> moveSongs(SongList& list, std::vector<std::size_t> rows,
                                           const std::filesystem::path& file, const std::filesystem::path& otherFile);
// The ageing key over every line ("!1 " -> "!2 " -> "!3 " -> none), written to `file`; the
// caller loads the list again.
std::expected<void, EditFailure> ageNewSongMarks(const SongList& list, const std::filesystem::path& file);

// Manual add: the new line for a file picked by the user (its path as the file system names
// it, named in the line as file_names.h names files), inserted and saved. Refused with a notice
// when the path cannot stand in a list line.
std::expected<void, EditFailure> addSong(SongList& list, std::string_view nativePath, const std::filesystem::path& file);

// Automatic add of the "*.MID" files (any letter case) of a listed folder (CP932).
struct AutoAddResult {
    std::size_t found = 0;    // files matching "*.MID" (the pool)
    std::size_t added = 0;    // new lines
    std::size_t leftOut = 0;  // files whose path no list line can carry
};
// AddIfMissing over the pool: a file whose path equals a listed path (ASCII letters folded) is
// skipped; the others get a new line. Does not save.
AutoAddResult addMissingSongs(SongList& list, std::string_view folder, const FolderListing& entries);
// "ＭＩＤＩデータの自動追加を完了し %d 曲を追加しました", and the files left out when there were any.
std::string autoAddMessage(const AutoAddResult& result);

// Messages (UTF-8).
std::string badNumberMessage(std::string_view line);
inline constexpr std::string_view kUnlistablePathMessage =
    "このファイルはリストに登録できません（パスに制御文字またはシフトJISで表せない文字があります）";

}  // namespace jukebox
