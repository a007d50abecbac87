#include "jukebox/song_list.h"

#include "jukebox/list_line.h"
#include "jukebox/text_util.h"

#include <algorithm>

namespace jukebox {
namespace {

std::string_view asText(const platform::files::Bytes& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace

std::string listFileName(int n) { return "TONEK.DT" + std::to_string(n); }
std::string badLineFileName(int n) { return "TONEK.NG" + std::to_string(n); }

std::expected<std::vector<std::string>, FileError> readListFile(const fs::path& file) {
    auto bytes = platform::files::readWholeFile(file, kMaxListFileBytes);
    if (!bytes) return std::unexpected(bytes.error());
    return splitTextLines(asText(*bytes));
}

std::expected<void, FileError> writeListFile(const fs::path& file, const std::vector<std::string>& lines) {
    return platform::files::writeFileAtomic(file, joinCrLf(lines));
}

std::expected<void, FileError> appendLinesToFile(const fs::path& file, const std::vector<std::string>& lines) {
    std::string content;
    auto old = platform::files::readWholeFile(file, kMaxListFileBytes);
    if (old) {
        content.assign(asText(*old));
        if (!content.empty() && content.back() != '\n' && content.back() != '\r') content += "\r\n";
    } else if (old.error().kind != FileError::Kind::NotFound) {
        return std::unexpected(old.error());
    }
    content += joinCrLf(lines);
    return platform::files::writeFileAtomic(file, content);
}

CheckedLines checkListLines(std::vector<std::string> lines) {
    sortListLines(lines);
    CheckedLines out;
    for (std::string& l : lines) (CheckListLine(l) ? out.accepted : out.rejected).push_back(std::move(l));
    return out;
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
    lines_.clear();
    LoadReport report;
    auto read = readListFile(listFile);
    if (!read && read.error().kind != FileError::Kind::NotFound) {
        report.listError = read.error();
        return report;
    }
    CheckedLines checked = checkListLines(read ? std::move(*read) : std::vector<std::string>{});
    lines_ = std::move(checked.accepted);
    loaded_ = true;
    report.rejected = checked.rejected.size();
    if (!checked.rejected.empty()) {
        if (auto ok = appendLinesToFile(badLineFile, checked.rejected); !ok) report.badLineError = ok.error();
    }
    return report;
}

std::vector<std::string> SongList::names() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const std::string& l : lines_) out.emplace_back(viewListLine(l).name);
    return out;
}

std::expected<std::size_t, SongList::EditError> SongList::insert(std::string line) {
    if (!loaded_) return std::unexpected(EditError::NotLoaded);
    if (!CheckListLine(line)) return std::unexpected(EditError::BadLine);
    auto at = std::upper_bound(lines_.begin(), lines_.end(), line,
                               [](const std::string& a, const std::string& b) { return listOrderLess(a, b); });
    std::size_t row = static_cast<std::size_t>(at - lines_.begin());
    lines_.insert(at, std::move(line));
    return row;
}

std::expected<std::size_t, SongList::EditError> SongList::replace(std::size_t row, std::string line) {
    if (!loaded_) return std::unexpected(EditError::NotLoaded);
    if (row >= lines_.size()) return std::unexpected(EditError::BadIndex);
    if (!CheckListLine(line)) return std::unexpected(EditError::BadLine);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(row));
    return insert(std::move(line));
}

std::expected<void, SongList::EditError> SongList::remove(std::size_t row) {
    if (!loaded_) return std::unexpected(EditError::NotLoaded);
    if (row >= lines_.size()) return std::unexpected(EditError::BadIndex);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(row));
    return {};
}

std::expected<void, FileError> SongList::save(const fs::path& listFile) const {
    if (!loaded_)
        return std::unexpected(FileError{FileError::Kind::Io, 0,
                                         "list was not loaded, not writing " + listFile.string()});
    return writeListFile(listFile, lines_);
}

}  // namespace jukebox
