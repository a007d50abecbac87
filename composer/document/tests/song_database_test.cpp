// The song database's table and its .QDX file: layout byte for byte, the limits, the files that
// are refused (and leave everything as it was), fields without terminator, the save prompt and
// the saves that fail.
#include "composer/document/song_database.h"

#include "platform/profile/profile.h"
#include "platform/testing/file_size_limit.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qor {
namespace {

namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::TempDir;
using Bytes = std::vector<std::uint8_t>;

// Answers from queues; records what was shown.
class ScriptHost final : public DatabaseHost {
public:
    // Answers for AskYesNoCancel, taken from the front; a question with none left fails the test
    // and answers Cancel.
    std::deque<Answer> answers;
    // One queue serves both the save and the open dialog, in call order; a nullopt entry is
    // returned as a cancelled dialog.
    std::deque<std::optional<fs::path>> names;
    // Questions and messages together in the order shown, so a test can find the save prompt first
    // and a refusal after it.
    std::vector<std::string> messages;
    // Counts questions only; ShowMessage leaves it alone.
    int asked = 0;

    Answer AskYesNoCancel(const std::string& text) override {
        ++asked;
        messages.push_back(text);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return Answer::Cancel;
        }
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::optional<fs::path> AskSaveName() override { return nextName(); }
    std::optional<fs::path> AskOpenName() override { return nextName(); }

private:
    // An unqueued dialog fails the test and returns nullopt, which the database handles as a
    // cancel.
    std::optional<fs::path> nextName() {
        if (names.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return std::nullopt;
        }
        auto n = names.front();
        names.pop_front();
        return n;
    }
};

// Builds a record through SetField, so each text is cut and terminated by the same rules as any
// edited field.
DbRecord record(std::string_view file, std::string_view category, std::string_view memo) {
    DbRecord r;
    r.SetField(DbField::FileName, file);
    r.SetField(DbField::Category, category);
    r.SetField(DbField::Memo, memo);
    return r;
}

// Eight bytes: QDX and a zero, then version and count as little-endian words, so version 10 gives
// 0x0A, 0x00.
Bytes header(std::uint16_t version, std::uint16_t count) {
    return {'Q', 'D', 'X', 0, static_cast<std::uint8_t>(version), static_cast<std::uint8_t>(version >> 8),
            static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
}

// The announced count and the number of records appended are separate, so they can disagree:
// fileOf(10, 5, 4) promises 5 records but holds 8 + 4*322 bytes.
Bytes fileOf(std::uint16_t version, std::uint16_t count, std::size_t records) {
    Bytes b = header(version, count);
    for (std::size_t i = 0; i < records; ++i) {
        DbRecord r = record("/songs/" + std::to_string(i) + ".qor", "cat", "memo");
        b.insert(b.end(), r.bytes.begin(), r.bytes.end());
    }
    return b;
}

class SongDatabaseTest : public ::testing::Test {
protected:
    // db is declared after host and keeps a reference to it, so host must be built first; Allocate
    // prepares the table before each test body.
    SongDatabaseTest() { db.Allocate(); }
    TempDir dir;
    ScriptHost host;
    SongDatabase db{host};
};

// An untitled database has no name, so the save takes one from AskSaveName, writes only the
// header, adopts that name and clears the modified flag.
TEST_F(SongDatabaseTest, AnEmptyDatabaseIsEightBytes) {
    host.names.push_back(dir / "empty.qdx");
    EXPECT_TRUE(db.SaveDatabase());
    EXPECT_EQ(readBytes(dir / "empty.qdx"), (Bytes{'Q', 'D', 'X', 0, 0x0A, 0, 0, 0}));
    EXPECT_EQ(db.FileName(), dir / "empty.qdx");
    EXPECT_FALSE(db.IsModified());
}

// Appends at index i until the table holds kDbMaxRecords; the insert after that must return false
// and leave the count at the limit.
TEST_F(SongDatabaseTest, AThousandRecordsRoundTripAndTheNextInsertChangesNothing) {
    for (int i = 0; i < kDbMaxRecords; ++i)
        ASSERT_TRUE(db.InsertRecord(record("/s/" + std::to_string(i) + ".qor", "分類", "memo"), i));
    EXPECT_FALSE(db.InsertRecord(record("/s/extra.qor", "x", "y"), 0));
    EXPECT_EQ(db.Count(), kDbMaxRecords);
    EXPECT_EQ(db.Record(0).FileName(), "/s/0.qor");

    db.SetFileName(dir / "full.qdx");
    ASSERT_TRUE(db.SaveDatabase());
    // 8 header bytes plus 1000 records of 322 bytes: 8 + 322000 = 322008.
    EXPECT_EQ(fs::file_size(dir / "full.qdx"), 322008u);

    SongDatabase back(host);
    ASSERT_TRUE(back.ReadDatabase(dir / "full.qdx"));
    EXPECT_EQ(back.Count(), kDbMaxRecords);
    for (int i = 0; i < kDbMaxRecords; ++i) ASSERT_EQ(back.Record(i), db.Record(i)) << i;
    // back starts unmodified, so reading into it asks nothing, and a file of valid size gives no
    // refusal.
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SongDatabaseTest, InsertDeleteAndReplaceKeepTheOrder) {
    // Order trace: 0,1,2; "new" at 1 gives 0,new,1,2; deleting 0 gives new,1,2.
    for (int i = 0; i < 3; ++i) db.InsertRecord(record(std::to_string(i), "", ""), i);
    db.InsertRecord(record("new", "", ""), 1);
    EXPECT_EQ(db.Record(1).FileName(), "new");
    EXPECT_EQ(db.Record(2).FileName(), "1");
    db.DeleteRecord(0);
    ASSERT_EQ(db.Count(), 3);
    EXPECT_EQ(db.Record(0).FileName(), "new");
    // The freed entry still holds the old last record, as the file commands leave it.
    EXPECT_EQ(db.Record(3).FileName(), "2");
    // Replace overwrites "1" in slot 1 without moving anything; the count stays 3.
    db.ReplaceRecord(record("other", "c", "m"), 1);
    EXPECT_EQ(db.Record(1).Category(), "c");
    EXPECT_TRUE(db.IsModified());
}

// Each refused file keeps the table, the count, the flag and the name.
TEST_F(SongDatabaseTest, RefusedFilesChangeNothing) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    // Two records plus one stray byte are refused: the size must be exactly 8 + count*322.
    Bytes tooLong = fileOf(10, 2, 2);
    tooLong.push_back(0);
    Bytes wrongMagic = fileOf(10, 1, 1);
    // Byte 3 is the zero after QDX; a space there fails the magic check.
    wrongMagic[3] = ' ';
    const std::vector<Case> cases = {
        {"five_announced_four_present", fileOf(10, 5, 4), "バージョンが違います。"},
        {"one_byte_too_many", tooLong, "バージョンが違います。"},
        {"count_over_1000", fileOf(10, 1001, 0), "バージョンが違います。"},
        {"wrong_magic", wrongMagic, "キルネのデータベースファイルではありません。"},
        {"short_header", Bytes{'Q', 'D', 'X'}, "キルネのデータベースファイルではありません。"},
    };
    // One modified record and a current name, which every refused read below must leave untouched.
    db.InsertRecord(record("/kept.qor", "k", "m"), 0);
    db.SetFileName(dir / "current.qdx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path f = dir.write(c.name, std::string(c.bytes.begin(), c.bytes.end()));
        host.messages.clear();
        // The table is modified, so each read asks to save first; No lets the read go on without
        // writing, the prompt lands in messages[0] and the refusal in messages[1].
        host.answers.push_back(DatabaseHost::Answer::No);
        EXPECT_FALSE(db.ReadDatabase(f));
        ASSERT_EQ(host.messages.size(), 2u);
        EXPECT_EQ(host.messages[1], platform::text::pathForDisplay(f) + "\n" + c.message);
        EXPECT_EQ(db.Count(), 1);
        EXPECT_EQ(db.Record(0).FileName(), "/kept.qor");
        EXPECT_TRUE(db.IsModified());
        EXPECT_EQ(db.FileName(), dir / "current.qdx");
    }
    // A FIFO used to hold the open until a writer came.
    ASSERT_EQ(::mkfifo((dir / "fifo.qdx").c_str(), 0644), 0);
    fs::create_directory(dir / "folder.qdx");
    // The link names itself, so following it fails with too many levels of links.
    fs::create_symlink("loop.qdx", dir / "loop.qdx");
    for (const char* name : {"missing.qdx", "fifo.qdx", "folder.qdx", "loop.qdx"}) {
        SCOPED_TRACE(name);
        host.messages.clear();
        host.answers.push_back(DatabaseHost::Answer::No);
        EXPECT_FALSE(db.ReadDatabase(dir / name));
        EXPECT_EQ(host.messages.back(), dir.shown(name) + "\nファイルが読めません。");
        EXPECT_EQ(db.FileName(), dir / "current.qdx");
    }
}

// Versions 9 and 11 are read with the version-10 layout, and a good read adopts the file's name.
TEST_F(SongDatabaseTest, OtherVersionsReadLikeTen) {
    for (std::uint16_t version : {9, 11}) {
        const Bytes b = fileOf(version, 3, 3);
        const fs::path f = dir.write("v" + std::to_string(version), std::string(b.begin(), b.end()));
        ASSERT_TRUE(db.ReadDatabase(f));
        EXPECT_EQ(db.Count(), 3);
        EXPECT_EQ(db.Record(2).FileName(), "/songs/2.qor");
        EXPECT_EQ(db.FileName(), f);
    }
}

// A record whose fields fill their whole width without a terminator is read with each field
// ended inside it, so no text runs into the next field or past the record.
TEST_F(SongDatabaseTest, UnterminatedFieldsEndWithinTheirWidth) {
    Bytes b = header(10, 1);
    // Header plus one 322-byte record of 'A' with no zero anywhere.
    b.resize(8 + kDbRecordSize, 'A');
    auto read = DecodeDatabase(b);
    ASSERT_TRUE(read);
    const DbRecord& r = read->front();
    // 259 characters: byte 259 is forced to zero, and the last byte, 321, likewise ends the memo.
    EXPECT_EQ(r.FileName(), std::string(259, 'A'));
    EXPECT_EQ(r.Category(), std::string(20, 'A'));
    EXPECT_EQ(r.Memo(), std::string(40, 'A'));
    EXPECT_EQ(r.bytes[259], 0);
    EXPECT_EQ(r.bytes[321], 0);
}

TEST_F(SongDatabaseTest, ACorrectedFieldKeepsWhatFollowedItsTerminator) {
    DbRecord r;
    r.SetField(DbField::Category, "abcdefgh");
    // "xy" over "abcdefgh" writes x, y and a zero and leaves "defgh" behind them.
    r.SetField(DbField::Category, "xy");
    EXPECT_EQ(r.Category(), "xy");
    EXPECT_EQ(r.bytes[kDbCategoryOffset + 3], 'd');
    // A text over the limit is cut on a character boundary: 10 double-byte characters and one
    // more byte keep the 10 characters.
    std::string twenty;
    for (int i = 0; i < 10; ++i) twenty += "\x82\xA0";
    // 21 bytes against the 20-byte category: cutting at byte 20 would split the tenth character,
    // so the text drops to 19 bytes, "a" plus nine characters (the first 18 bytes of twenty).
    r.SetField(DbField::Category, "a" + twenty);
    EXPECT_EQ(r.Category(), "a" + twenty.substr(0, 18));
}

TEST_F(SongDatabaseTest, SavePromptYesSavesUnderTheCurrentNameBeforeOpening) {
    const Bytes other = fileOf(10, 2, 2);
    const fs::path chosen = dir.write("other.qdx", std::string(other.begin(), other.end()));
    db.SetFileName(dir / "current.qdx");
    db.InsertRecord(record("/a.qor", "", ""), 0);
    host.names.push_back(chosen);
    host.answers.push_back(DatabaseHost::Answer::Yes);
    // Yes saves the one record under current.qdx first (8 + 322 bytes), then the open dialog picks
    // chosen; reading it leaves its bytes as written.
    db.FileOpen();
    EXPECT_EQ(host.messages.front(), dir.shown("current.qdx") + "\nデータは変更されました。保存しますか？");
    EXPECT_EQ(fs::file_size(dir / "current.qdx"), 8u + 322u);
    EXPECT_EQ(readBytes(chosen), other);
    EXPECT_EQ(db.Count(), 2);
    EXPECT_EQ(db.FileName(), chosen);
}

// Yes in the save prompt with a cancelled or failed save is a Cancel: the table stays.
TEST_F(SongDatabaseTest, YesWithoutASaveKeepsTheTable) {
    db.InsertRecord(record("/a.qor", "", ""), 0);
    host.answers.push_back(DatabaseHost::Answer::Yes);
    host.names.push_back(std::nullopt);
    // The save dialog is cancelled, so NewDatabase returns false and the record stays.
    EXPECT_FALSE(db.NewDatabase());
    EXPECT_EQ(db.Count(), 1);

    host.answers.push_back(DatabaseHost::Answer::Yes);
    // A missing folder makes file creation fail, which also counts as Cancel.
    host.names.push_back(dir / "no folder" / "x.qdx");
    EXPECT_FALSE(db.NewDatabase());
    EXPECT_EQ(host.messages.back(), dir.shown("no folder/x.qdx") + "\nファイルが作成できません。");
    EXPECT_EQ(db.Count(), 1);
    EXPECT_TRUE(db.IsModified());

    // No discards the table without saving and resets to an empty, unnamed, unmodified database.
    host.answers.push_back(DatabaseHost::Answer::No);
    EXPECT_TRUE(db.NewDatabase());
    EXPECT_EQ(db.Count(), 0);
    EXPECT_TRUE(db.IsUntitled());
    EXPECT_FALSE(db.IsModified());
}

TEST_F(SongDatabaseTest, AFailedWriteKeepsTheOldFileAndTheFlag) {
    const fs::path f = dir / "keep.qdx";
    db.SetFileName(f);
    ASSERT_TRUE(db.SaveDatabase());
    const Bytes before = readBytes(f);
    // 20 records make 8 + 20*322 = 6448 bytes, well over the 1000-byte limit below; the saved file
    // is the 8-byte empty one.
    for (int i = 0; i < 20; ++i) db.InsertRecord(record("/x.qor", "", ""), 0);

    // A size limit makes the write itself fail.
    bool saved = true;
    {
        // The limit ends with this scope, before the checks read the file back.
        testsupport::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.active());
        saved = db.SaveDatabase();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(host.messages.back(), platform::text::pathForDisplay(f) + "\n保存が正常にできませんでした。");
    EXPECT_EQ(readBytes(f), before);
    EXPECT_TRUE(db.IsModified());
}

TEST_F(SongDatabaseTest, AFolderWithoutWriteRightsKeepsTheOldFileAndTheFlag) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes in any folder; AFailedWriteKeepsTheOldFileAndTheFlag shows a full disk";
    const fs::path f = dir / "keep.qdx";
    db.SetFileName(f);
    ASSERT_TRUE(db.SaveDatabase());
    const Bytes before = readBytes(f);
    db.InsertRecord(record("/x.qor", "", ""), 0);
    // keep.qdx keeps its own write permission, so this save failing shows that it must create a
    // new entry in the folder rather than rewrite the file in place.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const bool savedInLockedFolder = db.SaveDatabase();
    // Rights are restored before any check, so the folder can be removed whatever the result.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_FALSE(savedInLockedFolder);
    EXPECT_EQ(readBytes(f), before);
    EXPECT_TRUE(db.IsModified());
}

TEST_F(SongDatabaseTest, SaveAsCancelledChangesNothing) {
    db.InsertRecord(record("/a.qor", "", ""), 0);
    host.names.push_back(std::nullopt);
    // A cancelled name leaves the database untitled and modified.
    db.FileSaveAs();
    EXPECT_TRUE(db.IsUntitled());
    EXPECT_TRUE(db.IsModified());
    host.names.push_back(dir / "as.qdx");
    db.FileSaveAs();
    EXPECT_EQ(db.FileName(), dir / "as.qdx");
    EXPECT_FALSE(db.IsModified());
    // The title is the fixed prefix followed by the displayed path.
    EXPECT_EQ(db.Title(), "キルネＤＢ - " + dir.shown("as.qdx"));
}

TEST(SongDatabaseSetting, UntitledIsNeverWritten) {
    TempDir dir;
    const fs::path ini = dir / "qor.ini";
    // With no ini file the setting reads as UNTITLED.
    EXPECT_EQ(ReadFileSetting(ini), fs::path("UNTITLED"));
    // Writing UNTITLED succeeds but creates no file.
    ASSERT_TRUE(WriteFileSetting(ini, "UNTITLED"));
    EXPECT_FALSE(fs::exists(ini));
    ASSERT_TRUE(WriteFileSetting(ini, "/曲/db.qdx"));
    // The path is stored in CP932 under [Data Base] with CRLF line ends, not in the UTF-8 it was
    // given.
    EXPECT_EQ(testsupport::readFile(ini), "[Data Base]\r\nDB File=/\x8B\xC8/db.qdx\r\n");
    // UNTITLED never replaces a stored name.
    ASSERT_TRUE(WriteFileSetting(ini, "UNTITLED"));
    EXPECT_EQ(ReadFileSetting(ini), fs::path("/曲/db.qdx"));
    // A key with no value also reads back as UNTITLED.
    dir.write("qor.ini", "[Data Base]\r\nDB File=\r\n");
    EXPECT_EQ(ReadFileSetting(ini), fs::path("UNTITLED"));
}

// "DB File" read only values that are CP932 text, though the writer keeps a name on disk that is
// neither UTF-8 nor CP932 (ff fe) as its bytes stand: such a database was forgotten at a restart.
TEST(SongDatabaseSetting, TheDatabaseReadBackIsTheFileWritten) {
    TempDir dir;
    const fs::path ini = dir / "qor.ini";
    for (const fs::path& name : {fs::path("曲.qdx"), fs::path("\x8B\xC8.qdx"), fs::path("\xFF\xFE.QDX"),
                                 fs::path("\x89\xCC") / "db.qdx"}) {
        SCOPED_TRACE(testing::PrintToString(name.native()));
        const fs::path path = dir.path() / name;
        // Each name is created on disk first, then written to the setting; reading must return the
        // same path bytes.
        testsupport::writeFile(path, "");
        ASSERT_TRUE(WriteFileSetting(ini, path));
        EXPECT_EQ(ReadFileSetting(ini), path);
    }
}

}  // namespace
}  // namespace qor
