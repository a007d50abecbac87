/*
 * Reads, edits and writes song-list files, and writes each file whole through writeFileAtomic with
 * CR LF line ends. SongList keeps the list file's bytes in a ListText and keeps rows_, which holds
 * LineStart offsets into those bytes sorted by listOrderLess. load fills both and sets loaded_.
 * insert, replace and remove then change only the offsets, while add appends new line text to the
 * bytes. save therefore writes the rows in sorted order, and any bytes no row points at are left
 * out.
 */
#include "jukebox/song_list.h"

#include "jukebox/list_line.h"
#include "jukebox/text_util.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <ranges>

namespace jukebox {
namespace {

// What a file that lines are appended to holds: empty when it does not exist.
std::expected<ListText, FileError> readExisting(const fs::path& file) {
    auto old = readListFile(file);
    // Only NotFound becomes an empty text. Any other read error is passed on, so a file that
    // exists but cannot be read is never rewritten.
    if (!old && old.error().kind == FileError::Kind::NotFound) return ListText();
    return old;
}

// Rewrites `file` with `lines` (string views) after `old`, what it held.
template <typename Lines>
std::expected<void, FileError> writeAfter(const fs::path& file, const ListText& old, const Lines& lines) {
    std::string content(old.bytes());
    // A last line without its CR LF gets one, so the first appended line starts on a line of its
    // own.
    if (!old.endsLine()) content += "\r\n";
    content += joinCrLf(lines);
    return platform::files::writeFileAtomic(file, content);
}

}  // namespace

std::string listFileName(int n) { return "TONEK.DT" + std::to_string(n); }
std::string badLineFileName(int n) { return "TONEK.NG" + std::to_string(n); }

fs::path fileIn(const fs::path& folder, std::string_view name) {
    return platform::files::findCaseInsensitive(folder, name).value_or(folder / name);
}

std::expected<ListText, FileError> readListFile(const fs::path& file) {
    auto bytes = platform::files::readWholeFile(file, kMaxListFileBytes);
    if (!bytes) return std::unexpected(bytes.error());
    return ListText(std::move(*bytes));
}

std::expected<void, FileError> writeListFile(const fs::path& file, const std::vector<std::string>& lines) {
    return platform::files::writeFileAtomic(file, joinCrLf(lines));
}

std::expected<void, FileError> appendLinesToFile(const fs::path& file, const std::vector<std::string>& lines) {
    auto old = readExisting(file);
    if (!old) return std::unexpected(old.error());
    return writeAfter(file, *old, lines);
}

std::expected<void, FileError> recordBadLines(const fs::path& file, const ListText& text, const BadLines& lines) {
    // The file holds the bad lines of the last load that found any, and only those: a line the
    // user has mended or removed since must not stay in it. Each is written as often as it was
    // read.
    std::vector<BadLines::Run> bad = lines.runs();
    // Runs are ordered by their line text, and runs whose lines compare equal keep the order they
    // were read in.
    std::ranges::stable_sort(bad, listOrderLess, [&text](const BadLines::Run& r) { return text.lineAt(r.start); });
    std::size_t total = 0;
    // Reserves the exact size: each copy is the line's bytes plus CR LF, multiplied by the run's
    // count. For example, a 10-byte line read 3 times adds 36.
    for (const BadLines::Run& r : bad) total += (text.lineAt(r.start).size() + 2) * r.count;
    std::string content;
    content.reserve(total);
    for (const BadLines::Run& r : bad)
        for (std::uint32_t i = 0; i < r.count; ++i) content.append(text.lineAt(r.start)).append("\r\n");
    return platform::files::writeFileAtomic(file, content);
}

std::string badLinesRecordedMessage(int n) {
    return "異常行を検出した（異常行は読込スキップし " + badLineFileName(n) + " ファイルに記録しました）";
}

std::string badLinesNotRecordedMessage(int n) {
    return "異常行を検出した（異常行は読込スキップしましたが " + badLineFileName(n) +
           " ファイルに記録できませんでした）";
}

std::string listUnreadableMessage(int n) {
    return "リストファイル " + listFileName(n) + " を読み込めません（このリストは編集できません）";
}

SongList::LoadReport SongList::load(int n, const fs::path& listFile, const fs::path& badLineFile) {
    number_ = n;
    loaded_ = false;
    text_ = ListText();
    rows_.clear();
    LoadReport report;
    auto read = readListFile(listFile);
    // A missing list is loaded as an empty one. Any other error returns with loaded_ still false,
    // so every later edit and save is refused.
    if (!read && read.error().kind != FileError::Kind::NotFound) {
        report.listError = read.error();
        return report;
    }
    if (read) text_ = std::move(*read);
    BadLines rejected;
    text_.forEachLine([&](std::string_view line, LineStart start) {
        // Rows hold offsets into text_, so text_ must stay as it is while rows_ points into it.
        if (CheckListLine(line)) rows_.push_back(start);
        else rejected.add(text_, line, start);
    });
    std::ranges::sort(rows_, listOrderLess, text_.lineOf());
    loaded_ = true;
    report.rejected = rejected.count();
    // The bad-line file is rewritten only when this load found bad lines. A failure to record them
    // is reported but leaves the list editable, because loaded_ is already set.
    if (!rejected.empty()) {
        if (auto ok = recordBadLines(badLineFile, text_, rejected); !ok) report.badLineError = ok.error();
    }
    return report;
}

std::vector<std::string> SongList::names() const {
    std::vector<std::string> out;
    out.reserve(rows_.size());
    for (LineStart start : rows_) out.emplace_back(viewListLine(text_.lineAt(start)).name);
    return out;
}

std::expected<LineStart, SongList::EditError> SongList::add(std::string_view line) {
    if (!loaded_) return std::unexpected(EditError::NotLoaded);
    if (!CheckListLine(line)) return std::unexpected(EditError::BadLine);
    // append failing means the text can hold no more, which is reported as Full. Appended bytes
    // stay in text_ even after their row is removed; save simply skips them.
    auto start = text_.append(line);
    if (!start) return std::unexpected(EditError::Full);
    return *start;
}

std::size_t SongList::place(LineStart start) {
    const std::string_view line = text_.lineAt(start);
    // upper_bound places a line after every line that compares equal to it. The returned row is
    // the new line's index after the insert.
    auto at = std::upper_bound(rows_.begin(), rows_.end(), line,
                               [&](std::string_view a, LineStart b) { return listOrderLess(a, text_.lineAt(b)); });
    const auto row = static_cast<std::size_t>(at - rows_.begin());
    rows_.insert(at, start);
    return row;
}

std::expected<std::size_t, SongList::EditError> SongList::insert(std::string_view line) {
    auto start = add(line);
    if (!start) return std::unexpected(start.error());
    return place(*start);
}

std::expected<std::size_t, SongList::EditError> SongList::replace(std::size_t row, std::string_view line) {
    // Before a load the index goes unchecked here, and add then refuses with NotLoaded.
    if (loaded_ && row >= rows_.size()) return std::unexpected(EditError::BadIndex);
    auto start = add(line);
    if (!start) return std::unexpected(start.error());
    // The old row is erased only after add succeeded, so a refused line leaves the list unchanged.
    // Placing after the erase makes the returned row an index into the list without the old line.
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    return place(*start);
}

std::expected<void, SongList::EditError> SongList::remove(std::size_t row) {
    if (!loaded_) return std::unexpected(EditError::NotLoaded);
    if (row >= rows_.size()) return std::unexpected(EditError::BadIndex);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    return {};
}

std::expected<void, FileError> SongList::save(const fs::path& listFile) const {
    // The refusal is reported as an Io FileError with code 0, so callers handle it like a failed
    // write.
    if (!loaded_)
        return std::unexpected(FileError{FileError::Kind::Io, 0,
                                         "list was not loaded, not writing " + platform::text::pathForDisplay(listFile)});
    return platform::files::writeFileAtomic(
        listFile, joinCrLf(rows_ | std::views::transform([&](LineStart s) { return text_.lineAt(s); })));
}

}  // namespace jukebox
