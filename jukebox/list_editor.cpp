/*
 * Carries out list edits and saves them, turning each SongList or file error into an EditFailure
 * with the text the user reads. Edits change the SongList first and then write it to its file
 * through saveList. Copying appends lines to another list's file, and moving copies before it
 * deletes. addMissingSongs adds the MIDI files of a folder listing whose paths the list does not
 * already hold.
 */
#include "jukebox/list_editor.h"

#include "jukebox/file_names.h"
#include "jukebox/list_line.h"
#include "jukebox/settings.h"
#include "jukebox/text_util.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <unordered_set>

namespace jukebox {
namespace {

std::unexpected<EditFailure> writeFailed(const std::filesystem::path& file, const FileError& error) {
    return std::unexpected(EditFailure{fileMessage("リストファイル", platform::text::pathForDisplay(file.native()),
                                                   "に書き込めません（元のファイルはそのままです）\n" + error.message)});
}

std::unexpected<EditFailure> editRefused(const SongList& list, SongList::EditError error) {
    switch (error) {
    case SongList::EditError::NotLoaded: return std::unexpected(EditFailure{listUnreadableMessage(list.listNumber())});
    case SongList::EditError::BadLine: return std::unexpected(EditFailure{std::string(kUnlistablePathMessage)});
    // BadIndex breaks out to the closing text saying the line is gone.
    case SongList::EditError::BadIndex: break;
    case SongList::EditError::Full: return std::unexpected(EditFailure{"リストが大きすぎて追加できません"});
    }
    return std::unexpected(EditFailure{"この行はもうありません"});
}

// Rows in list order, each once.
std::vector<std::size_t> distinctRows(std::vector<std::size_t> rows) {
    // Sorting brings duplicates together and erasing what unique moves to the end removes them:
    // {5, 2, 5} becomes {2, 5}.
    std::ranges::sort(rows);
    const auto repeated = std::ranges::unique(rows);
    rows.erase(repeated.begin(), repeated.end());
    return rows;
}

}  // namespace

// 0 gives "+0", 5 gives "+5", -3 gives "-3".
std::string FormatVolOffset(int k) { return (k >= 0 ? "+" : "") + std::to_string(k); }

std::optional<SongFields> songFields(std::string_view line) {
    const PlayListLine fields = splitListLine(line);
    const auto vol = parseIntText(fields.vol);
    const auto feel = parseIntText(fields.feel);
    // A line whose volume or feel does not parse as a number yields nothing.
    if (!vol || !feel) return std::nullopt;
    return SongFields{fields.name, fields.path, fields.vol, *vol, *feel};
}

std::string modifiedLine(std::string_view name, std::string_view path, int vol, int feel) {
    return joinListLine(name, path, FormatVolOffset(vol), std::to_string(feel));
}

std::expected<void, EditFailure> saveList(const SongList& list, const std::filesystem::path& file) {
    if (!list.editable()) return std::unexpected(EditFailure{listUnreadableMessage(list.listNumber())});
    if (auto saved = list.save(file); !saved) return writeFailed(file, saved.error());
    return {};
}

std::expected<std::size_t, EditFailure> modifySong(SongList& list, std::size_t row, std::string_view line,
                                                   const std::filesystem::path& file) {
    auto placed = list.replace(row, line);
    if (!placed) return editRefused(list, placed.error());
    if (auto saved = saveList(list, file); !saved) return std::unexpected(saved.error());
    return *placed;
}

std::expected<void, EditFailure> deleteSongs(SongList& list, std::vector<std::size_t> rows,
                                             const std::filesystem::path& file) {
    rows = distinctRows(std::move(rows));
    // Rows go from the highest down, so each removal leaves the lower rows still in their places;
    // for {2, 5}, row 5 goes first. A refused removal returns before saving, leaving earlier
    // removals in memory only.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (auto removed = list.remove(*row); !removed) return editRefused(list, removed.error());
    return saveList(list, file);
}

std::expected<void, EditFailure> copySongs(const SongList& list, std::vector<std::size_t> rows,
                                           const std::filesystem::path& otherFile) {
    std::vector<std::string> lines;
    // Rows past the end are skipped; when none remain, nothing is written.
    for (std::size_t row : distinctRows(std::move(rows)))
        if (row < list.size()) lines.emplace_back(list.line(row));
    if (lines.empty()) return {};
    if (auto appended = appendLinesToFile(otherFile, lines); !appended) return writeFailed(otherFile, appended.error());
    return {};
}

std::expected<void, EditFailure> moveSongs(SongList& list, std::vector<std::size_t> rows,
                                           const std::filesystem::path& file, const std::filesystem::path& otherFile) {
    // The editable check comes first so nothing is copied from a list that cannot be saved; the
    // copy comes before the delete so a failed append leaves the list as it was.
    if (!list.editable()) return std::unexpected(EditFailure{listUnreadableMessage(list.listNumber())});
    if (auto copied = copySongs(list, rows, otherFile); !copied) return copied;
    return deleteSongs(list, std::move(rows), file);
}

std::expected<void, EditFailure> ageNewSongMarks(const SongList& list, const std::filesystem::path& file) {
    if (!list.editable()) return std::unexpected(EditFailure{listUnreadableMessage(list.listNumber())});
    // The mark opens the name and so the line; the rest of the line is kept whole (a cut
    // there would lose the path and the fields of a long line).
    std::vector<std::string> lines;
    lines.reserve(list.size());
    for (std::size_t row = 0; row < list.size(); ++row) lines.push_back(agedNewSongMark(list.line(row)));
    // The aged lines go straight to the file; the SongList is const here and keeps its old marks.
    if (auto written = writeListFile(file, lines); !written) return writeFailed(file, written.error());
    return {};
}

std::expected<void, EditFailure> addSong(SongList& list, std::string_view nativePath, const std::filesystem::path& file) {
    const auto path = listablePath(nativePath);
    // A path with no CP932 form and a line newSongLine cannot build both give the same
    // unlistable-path failure.
    const auto line = path ? newSongLine(*path) : std::nullopt;
    if (!line) return std::unexpected(EditFailure{std::string(kUnlistablePathMessage)});
    if (auto placed = list.insert(*line); !placed) return editRefused(list, placed.error());
    return saveList(list, file);
}

AutoAddResult addMissingSongs(SongList& list, std::string_view folder, const FolderListing& entries) {
    AutoAddResult result;
    std::unordered_set<std::string> listed;
    listed.reserve(list.size() + entries.names.size());
    for (std::size_t row = 0; row < list.size(); ++row) listed.insert(foldedListKey(viewListLine(list.line(row)).path));
    const std::string base = withFinalSlash(folder);
    for (const std::string& name : entries.names) {
        if (!isMidiFileName(name)) continue;
        // found counts every MIDI name, including names already in the list.
        ++result.found;
        const std::string path = base + name;
        std::string key = foldedListKey(path);
        if (listed.contains(key)) continue;
        const auto line = newSongLine(path);
        // A line newSongLine cannot build, or one the list refuses, counts as left out.
        if (!line || !list.insert(*line)) {
            ++result.leftOut;
            continue;
        }
        // Each added key joins the set, so a later entry with the same folded key is skipped.
        listed.insert(std::move(key));
        ++result.added;
    }
    // MIDI files with no CP932 name count as found and left out, never added.
    for (const std::string& name : entries.withoutCp932Name) {
        if (!isMidiFileName(name)) continue;
        ++result.found;
        ++result.leftOut;
    }
    return result;
}

std::string autoAddMessage(const AutoAddResult& result) {
    std::string text = "ＭＩＤＩデータの自動追加を完了し " + std::to_string(result.added) + " 曲を追加しました";
    if (result.leftOut > 0)
        text += "\n（パスをリストに書けないファイル " + std::to_string(result.leftOut) + " 個は追加しませんでした）";
    return text;
}

std::string badNumberMessage(std::string_view line) {
    // The line is held in CP932 and is turned into UTF-8 for the box.
    return "この曲の音量または好みが数値ではありません（読み込みません）\n" + platform::text::toUtf8(line);
}

}  // namespace jukebox
