/*
 * Keeps a fixed-capacity table of song records and reads and writes it as a binary file: a header
 * of magic, version and 16-bit count, followed by fixed-size records. Each record's file name,
 * category and memo fields are NUL-terminated byte strings. Once allocated, SongDatabase holds
 * kDbMaxRecords slots, of which the first count_ are in use, along with cursors, a modified flag
 * and the file name. Commands that would drop changes first call SaveIfModified, which asks the
 * host, and saves go through a ReplacingFile so that a failed save keeps the old file. The last
 * file name is also kept in a profile setting.
 */
#include "composer/document/song_database.h"

#include "composer/document/file_names.h"
#include "composer/document/little_endian.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace qor {

namespace text = platform::text;

namespace {

// The first four bytes of a database file; a file that does not start with them is reported as
// NotDatabase.
constexpr std::array<std::uint8_t, 4> kMagic{'Q', 'D', 'X', 0};
constexpr std::string_view kDataBaseSection = "Data Base";
constexpr std::string_view kDbFileKey = "DB File";

struct FieldPlace {
    std::size_t offset;
    std::size_t width;
};

// Gives each field's byte offset and width inside a record. Any value other than FileName and
// Category gets the memo's place.
constexpr FieldPlace placeOf(DbField field) {
    switch (field) {
    case DbField::FileName: return {kDbFileNameOffset, kDbFileNameField};
    case DbField::Category: return {kDbCategoryOffset, kDbCategoryField};
    case DbField::Memo: break;
    }
    return {kDbMemoOffset, kDbMemoField};
}

}  // namespace

// Only the first "%s" is replaced, and a pattern without one comes back unchanged. Example: ("Save
// %s?", "A.DB") gives "Save A.DB?".
std::string FillPattern(std::string_view pattern, std::string_view value) {
    std::string s(pattern);
    if (const std::size_t at = s.find("%s"); at != std::string::npos) s.replace(at, 2, value);
    return s;
}

// --- records ------------------------------------------------------------------------------------

std::string_view DbRecord::Field(DbField field) const {
    const FieldPlace p = placeOf(field);
    // The view covers at most width − 1 bytes and ends at the first NUL, so the last byte of the
    // field is never part of the value.
    std::string_view s(reinterpret_cast<const char*>(bytes.data()) + p.offset, p.width - 1);
    return s.substr(0, std::min(s.find('\0'), s.size()));
}

void DbRecord::SetField(DbField field, std::string_view cp932) {
    const FieldPlace p = placeOf(field);
    // The value is cut at its first NUL and then by text::truncate to width − 1 bytes. One NUL
    // follows the copied bytes, and the field's bytes after that NUL keep their old contents.
    const std::string_view s = text::truncate(cp932.substr(0, std::min(cp932.find('\0'), cp932.size())), p.width - 1);
    std::memcpy(bytes.data() + p.offset, s.data(), s.size());
    bytes[p.offset + s.size()] = 0;
}

void DbRecord::TerminateFields() {
    for (DbField f : {DbField::FileName, DbField::Category, DbField::Memo}) {
        const FieldPlace p = placeOf(f);
        const auto* begin = bytes.data() + p.offset;
        // A field with no NUL anywhere in its width gets one in its last byte.
        if (std::find(begin, begin + p.width, 0) == begin + p.width) bytes[p.offset + p.width - 1] = 0;
    }
}

// --- the file -----------------------------------------------------------------------------------

std::vector<std::uint8_t> EncodeDatabase(std::span<const DbRecord> records) {
    // The header comes first, then the records packed one after another with no gaps; the count is
    // stored in 16 bits.
    std::vector<std::uint8_t> out(kDbHeaderSize + records.size() * kDbRecordSize);
    std::copy(kMagic.begin(), kMagic.end(), out.begin());
    put16(out.data() + 4, kDbVersion);
    put16(out.data() + 6, static_cast<std::uint16_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i)
        std::copy(records[i].bytes.begin(), records[i].bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(kDbHeaderSize + i * kDbRecordSize));
    return out;
}

std::expected<std::vector<DbRecord>, DbFileError> DecodeDatabase(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kDbHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return std::unexpected(DbFileError{DbFileError::Kind::NotDatabase, 0});
    // The version is not looked at: the record layout never changed.
    const std::size_t count = get16(bytes.data() + 6);
    // The file size must match the count exactly: with 2 records it is the header plus two record
    // sizes. One extra byte is refused, just like a count above kDbMaxRecords.
    if (count > static_cast<std::size_t>(kDbMaxRecords) || bytes.size() != kDbHeaderSize + count * kDbRecordSize)
        return std::unexpected(DbFileError{DbFileError::Kind::WrongVersion, 6});
    std::vector<DbRecord> records(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto from = bytes.subspan(kDbHeaderSize + i * kDbRecordSize, kDbRecordSize);
        std::copy(from.begin(), from.end(), records[i].bytes.begin());
        // Bytes read from disk may lack terminators, so each field is given one within its width.
        records[i].TerminateFields();
    }
    return records;
}

std::expected<std::vector<DbRecord>, DbFileError> ReadDatabaseFile(const std::filesystem::path& path) {
    // A full database and one byte more: enough to tell a file that is too long.
    constexpr std::size_t limit = kDbHeaderSize + kDbMaxRecords * kDbRecordSize + 1;
    // Reading stops after limit bytes. A longer file is then decoded from limit bytes, which no
    // valid count matches, so it is refused.
    const auto bytes = platform::files::readFileHead(path, limit);
    if (!bytes) return std::unexpected(DbFileError{});
    return DecodeDatabase(*bytes);
}

// --- the table ----------------------------------------------------------------------------------

void SongDatabase::Allocate() { records_.assign(kDbMaxRecords, DbRecord{}); }

void SongDatabase::Free() {
    records_.clear();
    // The record methods index records_ up to kDbMaxRecords, so Allocate must run again before
    // they are used.
    records_.shrink_to_fit();
}

std::string SongDatabase::Title() const { return "キルネＤＢ - " + PathShown(fileName_); }

bool SongDatabase::InsertRecord(const DbRecord& record, int index) {
    if (count_ >= kDbMaxRecords || index < 0 || index > count_) return false;
    // Shifts the records from index to count − 1 up by one slot, last first, so none is
    // overwritten before it moves. Example: with 3 records, inserting at 1 moves record 2 to slot
    // 3 and record 1 to slot 2. An index equal to the count appends.
    std::copy_backward(records_.begin() + index, records_.begin() + count_, records_.begin() + count_ + 1);
    records_[static_cast<std::size_t>(index)] = record;
    ++count_;
    modified_ = true;
    return true;
}

void SongDatabase::DeleteRecord(int index) {
    if (count_ == 0 || index < 0 || index >= count_) return;
    // The records after index move down one slot; the slot at the old end keeps a stale copy,
    // beyond count_.
    std::copy(records_.begin() + index + 1, records_.begin() + count_, records_.begin() + index);
    --count_;
    modified_ = true;
}

void SongDatabase::ReplaceRecord(const DbRecord& record, int index) {
    // Any slot below kDbMaxRecords is accepted, including slots at or beyond count_, and count_
    // does not change.
    if (index < 0 || index >= kDbMaxRecords) return;
    records_[static_cast<std::size_t>(index)] = record;
    modified_ = true;
}

// --- file commands ------------------------------------------------------------------------------

bool SongDatabase::SaveIfModified() {
    // Returns whether the caller may go on: true when nothing changed, when the user answers No,
    // or after a successful save.
    if (!modified_) return true;
    switch (host_.AskYesNoCancel(FillPattern(kDbMessageSavePrompt, PathShown(fileName_)))) {
    case DatabaseHost::Answer::Cancel: return false;
    case DatabaseHost::Answer::No: return true;
    case DatabaseHost::Answer::Yes: break;
    }
    // A save that failed or whose name was not given counts as Cancel: the changes stay.
    return SaveDatabase();
}

void SongDatabase::Reset() {
    // The records stay in the buffer; only the count, the cursors, the modified flag and the name
    // are reset.
    count_ = current = top = 0;
    modified_ = false;
    fileName_ = std::string(kDbUntitled);
}

bool SongDatabase::NewDatabase() {
    if (!SaveIfModified()) return false;
    Reset();
    return true;
}

bool SongDatabase::ReadDatabase(const std::filesystem::path& path) {
    if (!SaveIfModified()) return false;
    auto read = ReadDatabaseFile(path);
    if (!read) {
        std::string_view pattern = kDbMessageCannotRead;
        if (read.error().kind == DbFileError::Kind::NotDatabase) pattern = kDbMessageNotDatabase;
        if (read.error().kind == DbFileError::Kind::WrongVersion) pattern = kDbMessageWrongVersion;
        host_.ShowMessage(FillPattern(pattern, PathShown(path)));
        return false;
    }
    // The buffer is allocated on the first read, and slots beyond the new count keep whatever they
    // held before.
    if (!IsAllocated()) Allocate();
    std::copy(read->begin(), read->end(), records_.begin());
    count_ = static_cast<int>(read->size());
    // The cursors are clamped to the new count, so they may point one past the last record.
    current = std::min(current, count_);
    top = std::min(top, count_);
    modified_ = false;
    // Only a file that was read names the database, so a later save never overwrites a file
    // that was refused.
    fileName_ = path;
    return true;
}

bool SongDatabase::SaveDatabase() {
    if (IsUntitled()) {
        // A cancelled name prompt leaves the database untitled and returns false.
        auto name = host_.AskSaveName();
        if (!name) return false;
        fileName_ = *name;
    }
    return writeFile();
}

bool SongDatabase::writeFile() {
    const std::string shown = PathShown(fileName_);
    auto file = platform::files::ReplacingFile::create(fileName_);
    if (!file) {
        host_.ShowMessage(FillPattern(kDbMessageCannotCreate, shown));
        return false;
    }
    const std::vector<std::uint8_t> image =
        EncodeDatabase(std::span<const DbRecord>(records_.data(), static_cast<std::size_t>(count_)));
    // modified_ is cleared only on success, so after a failed save the next drop of changes
    // prompts again.
    if (!file->write(image.data(), image.size()) || !file->commit()) {
        // The old file stays as it was, and so do the changes in memory.
        host_.ShowMessage(FillPattern(kDbMessageSaveFailed, shown));
        return false;
    }
    modified_ = false;
    return true;
}

void SongDatabase::FileOpen() {
    auto path = host_.AskOpenName();
    // The outcome of ReadDatabase is dropped: it was a cancel at the save prompt or a failure
    // already shown through the host.
    if (path) ReadDatabase(*path);
}

void SongDatabase::FileSaveAs() {
    auto name = host_.AskSaveName();
    if (!name) return;
    // The new name is kept even when the write fails, so a later save goes to it.
    fileName_ = *name;
    writeFile();
}

// --- profile ------------------------------------------------------------------------------------

std::filesystem::path ReadFileSetting(const std::filesystem::path& ini) {
    const std::string raw = platform::profile::readProfileString(ini, kDataBaseSection, kDbFileKey, "");
    // The stored value is cut to kDbFileNameMax bytes, and an empty setting means untitled.
    const std::string_view cut = text::truncate(raw, kDbFileNameMax);
    // Any bytes: the writer keeps a name on disk that is no CP932 text as it stands.
    if (cut.empty()) return std::string(kDbUntitled);
    return NativePath(cut);
}

platform::profile::Result<> WriteFileSetting(const std::filesystem::path& ini, const std::filesystem::path& fileName) {
    // For an untitled database, nothing is written to the profile and success is returned.
    if (fileName == std::filesystem::path(kDbUntitled)) return {};
    auto bytes = StoredPath(fileName);
    if (!bytes || bytes->size() > kDbFileNameMax) return {};  // such a name is never chosen
    return platform::profile::writeProfileString(ini, kDataBaseSection, kDbFileKey, *bytes);
}

}  // namespace qor
