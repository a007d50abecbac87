#include "wavebrowser/folder_list_file.h"

#include "platform/files/files.h"

namespace pelnix {
namespace {

namespace pf = platform::files;

ListFileError fromFileError(ListFileError::Kind kind, const pf::FileError& e) {
    return ListFileError{kind, e.message};
}

}  // namespace

FolderListFile::FolderListFile(fs::path folder) : folder_(std::move(folder)) {}

fs::path FolderListFile::path() const {
    if (auto found = pf::findCaseInsensitive(folder_, kFolderListName)) return *found;
    return folder_ / std::string(kFolderListName);
}

fs::path FolderListFile::backupPath() const {
    if (auto found = pf::findCaseInsensitive(folder_, kFolderListBackupName)) return *found;
    return folder_ / std::string(kFolderListBackupName);
}

std::vector<std::string> splitListLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(bytes.substr(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
    return lines;
}

std::expected<std::string, ListFileError> FolderListFile::readBytes() const {
    auto bytes = pf::readWholeFile(path(), kMaxFileBytes);
    if (!bytes) {
        if (bytes.error().kind == pf::FileError::Kind::NotFound) return std::string();
        return std::unexpected(fromFileError(ListFileError::Kind::Unreadable, bytes.error()));
    }
    return std::string(bytes->begin(), bytes->end());
}

std::expected<std::vector<std::string>, ListFileError> FolderListFile::read() const {
    auto bytes = readBytes();
    if (!bytes) return std::unexpected(bytes.error());
    return splitListLines(*bytes);
}

std::expected<void, ListFileError> FolderListFile::append(std::string_view line) {
    if (line.find_first_of("\r\n") != std::string_view::npos)
        return std::unexpected(ListFileError{ListFileError::Kind::BadLine, "a folder name holds a line end"});
    auto bytes = readBytes();
    if (!bytes) return std::unexpected(bytes.error());
    std::string data = std::move(*bytes);
    if (!data.empty() && data.back() != '\n' && data.back() != '\r') data += "\r\n";
    data.append(line);
    data += "\r\n";
    if (auto w = pf::writeFileAtomic(path(), data); !w)
        return std::unexpected(fromFileError(ListFileError::Kind::Unwritable, w.error()));
    return {};
}

std::expected<void, ListFileError> FolderListFile::removeAll(std::string_view line) {
    const fs::path list = path();
    auto bytes = pf::readWholeFile(list, kMaxFileBytes);
    if (!bytes) {
        if (bytes.error().kind == pf::FileError::Kind::NotFound) return {};
        return std::unexpected(fromFileError(ListFileError::Kind::Unreadable, bytes.error()));
    }
    std::string kept;
    for (const std::string& l : splitListLines(std::string_view(
             reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
        if (l == line) continue;
        kept += l;
        kept += "\r\n";
    }
    // The kept lines go to "pelnix.bak" first (checked and flushed), then replace the list in one
    // atomic write, which follows a linked list to the file it names: the list is never missing,
    // and never half written. The backup goes once the list holds the same lines, and also when
    // the list could not be written: the list is then whole, and the backup only its failed copy.
    const fs::path backup = backupPath();
    if (auto w = pf::writeFileAtomic(backup, kept); !w)
        return std::unexpected(fromFileError(ListFileError::Kind::Unwritable, w.error()));
    auto written = pf::writeFileAtomic(list, kept);
    std::error_code ignored;
    fs::remove(backup, ignored);
    if (!written) return std::unexpected(fromFileError(ListFileError::Kind::Unwritable, written.error()));
    return {};
}

}  // namespace pelnix
