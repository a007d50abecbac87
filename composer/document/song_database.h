#pragma once
// The song database: up to 1000 records, each naming a song part file with a category and a
// memo, kept in a `.QDX` file (little-endian):
//   0  4          "QDX" 00
//   4  u16        version (10 written; any version is read)
//   6  u16        count, 0..1000
//   8  count x 322 records: file name char[260], category char[21], memo char[41], CP932
// The file is exactly 8 + 322 x count bytes long.
//
// SongDatabase holds the record table and runs the file commands (new, open, save, save as)
// with their prompts over a DatabaseHost that stands for the user. Qt-free. UI thread only.

#include "platform/files/files.h"
#include "platform/profile/profile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

inline constexpr std::size_t kDbRecordSize = 322;
inline constexpr std::size_t kDbFileNameOffset = 0;
inline constexpr std::size_t kDbFileNameField = 260;
inline constexpr std::size_t kDbCategoryOffset = 260;
inline constexpr std::size_t kDbCategoryField = 21;
inline constexpr std::size_t kDbMemoOffset = 281;
inline constexpr std::size_t kDbMemoField = 41;
inline constexpr int kDbMaxRecords = 1000;
inline constexpr std::size_t kDbHeaderSize = 8;
inline constexpr std::uint16_t kDbVersion = 10;
// The name of a database that has no file yet; never written to the profile.
inline constexpr std::string_view kDbUntitled = "UNTITLED";

// Limits of the texts, in CP932 bytes.
inline constexpr std::size_t kDbFileNameMax = kDbFileNameField - 1;  // 259
inline constexpr std::size_t kDbCategoryMax = kDbCategoryField - 1;  // 20
inline constexpr std::size_t kDbMemoMax = kDbMemoField - 1;          // 40

inline constexpr std::string_view kDbMessageSavePrompt = "%s\nデータは変更されました。保存しますか？";
inline constexpr std::string_view kDbMessageCannotCreate = "%s\nファイルが作成できません。";
inline constexpr std::string_view kDbMessageSaveFailed = "%s\n保存が正常にできませんでした。";
inline constexpr std::string_view kDbMessageCannotRead = "%s\nファイルが読めません。";
inline constexpr std::string_view kDbMessageNotDatabase = "%s\nキルネのデータベースファイルではありません。";
inline constexpr std::string_view kDbMessageWrongVersion = "%s\nバージョンが違います。";

// `pattern` with its "%s" replaced by `value`.
std::string FillPattern(std::string_view pattern, std::string_view value);

enum class DbField { FileName, Category, Memo };

// One record: 322 bytes as the file holds them. Bytes after a field's terminating zero carry
// no meaning and are kept as they are.
struct DbRecord {
    std::array<std::uint8_t, kDbRecordSize> bytes{};

    // The field's CP932 text: up to its terminator, never past its width less one.
    std::string_view Field(DbField field) const;
    std::string_view FileName() const { return Field(DbField::FileName); }
    std::string_view Category() const { return Field(DbField::Category); }
    std::string_view Memo() const { return Field(DbField::Memo); }
    // Stores `cp932` (cut to the field's limit on a character boundary) and its terminator;
    // the bytes after the terminator stay.
    void SetField(DbField field, std::string_view cp932);
    // Puts a terminator in the last byte of a field that has none within its width.
    void TerminateFields();
    bool Empty() const { return FileName().empty() && Category().empty() && Memo().empty(); }
    friend bool operator==(const DbRecord&, const DbRecord&) = default;
};

struct DbFileError {
    enum class Kind { CannotRead, NotDatabase, WrongVersion };
    Kind kind = Kind::CannotRead;
    std::size_t offset = 0;  // where the file stopped making sense
};

// The file image of the first `count` records.
std::vector<std::uint8_t> EncodeDatabase(std::span<const DbRecord> records);
// The records of a file image, each field ended within its width.
std::expected<std::vector<DbRecord>, DbFileError> DecodeDatabase(std::span<const std::uint8_t> bytes);
// Reads `path` (no more than a full database and one byte is read).
std::expected<std::vector<DbRecord>, DbFileError> ReadDatabaseFile(const std::filesystem::path& path);

// What the database asks of the user.
class DatabaseHost {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~DatabaseHost() = default;
    virtual Answer AskYesNoCancel(const std::string& utf8) = 0;
    virtual void ShowMessage(const std::string& utf8) = 0;
    // The save and open file dialogs; nullopt when the user cancelled (or the dialog failed).
    virtual std::optional<std::filesystem::path> AskSaveName() = 0;
    virtual std::optional<std::filesystem::path> AskOpenName() = 0;
};

class SongDatabase {
public:
    explicit SongDatabase(DatabaseHost& host) : host_(host) {}

    // The table of 1000 records exists only while the window is up.
    void Allocate();
    void Free();
    bool IsAllocated() const { return !records_.empty(); }

    int Count() const { return count_; }
    bool IsModified() const { return modified_; }
    // The record at `index` of the table (0..999; entries from count on are left-overs).
    const DbRecord& Record(int index) const { return records_.at(static_cast<std::size_t>(index)); }
    const std::filesystem::path& FileName() const { return fileName_; }
    bool IsUntitled() const { return fileName_ == std::filesystem::path(kDbUntitled); }
    void SetFileName(const std::filesystem::path& path) { fileName_ = path; }
    // "キルネＤＢ - <file>" (UTF-8).
    std::string Title() const;

    // False (and nothing changes) when the table holds 1000 records already.
    bool InsertRecord(const DbRecord& record, int index);
    // The records after `index` move down; the entry after the new last record keeps the old
    // last record. `index` below the count.
    void DeleteRecord(int index);
    void ReplaceRecord(const DbRecord& record, int index);

    // The save prompt when modified: false when the user cancelled, or answered Yes and the
    // save did not happen (so nothing unsaved is lost).
    bool SaveIfModified();
    // Count, current and top 0, not modified, "UNTITLED", without asking (the window's start).
    void Reset();
    // After the save prompt: count 0, not modified, "UNTITLED". False when cancelled.
    bool NewDatabase();
    // After the save prompt: the file's records; the name becomes `path` only when they were read.
    bool ReadDatabase(const std::filesystem::path& path);
    // Asks for a name when untitled; false when cancelled or the save failed (shown).
    bool SaveDatabase();

    // The file commands.
    void FileNew() { NewDatabase(); }
    void FileOpen();
    void FileSave() { SaveDatabase(); }
    void FileSaveAs();

    // Navigation state of the window.
    int current = 0;
    int top = 0;

private:
    bool writeFile();

    DatabaseHost& host_;
    std::vector<DbRecord> records_;
    int count_ = 0;
    bool modified_ = false;
    std::filesystem::path fileName_{std::string(kDbUntitled)};
};

// The profile's [Data Base] "DB File": the path (the file its CP932 names, see NativePath), or
// "UNTITLED" when absent or empty.
std::filesystem::path ReadFileSetting(const std::filesystem::path& ini);
// Writes "DB File" unless the name is "UNTITLED" (or has no CP932 form); the error of a failed write.
platform::profile::Result<> WriteFileSetting(const std::filesystem::path& ini, const std::filesystem::path& fileName);

}  // namespace qor
