// Searching the song database: exact and partial matches over CP932 text, the search history,
// the find settings in qor.ini (read back by Python's configparser), and the list arithmetic
// and menu rules of the window.
#include "composer/document/db_list.h"
#include "composer/document/db_search.h"

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qor {
namespace {

namespace fs = std::filesystem;
using platform::text::toCp932;

class NoHost final : public DatabaseHost {
public:
    Answer AskYesNoCancel(const std::string&) override { return Answer::No; }
    void ShowMessage(const std::string&) override {}
    std::optional<fs::path> AskSaveName() override { return std::nullopt; }
    std::optional<fs::path> AskOpenName() override { return std::nullopt; }
};

DbRecord withField(std::uint16_t item, const std::string& cp932) {
    DbRecord r;
    r.SetField(item == kDbFindCategory ? DbField::Category : item == kDbFindMemo ? DbField::Memo : DbField::FileName, cp932);
    return r;
}

TEST(DbMatchRecord, Cases) {
    struct Case {
        const char* what;
        std::uint16_t way;
        std::uint16_t item;
        std::string field;  // UTF-8
        std::string key;    // UTF-8
        bool match;
    };
    const std::vector<Case> cases = {
        {"exact same", kDbExactMatch, kDbFindCategory, "ABC", "ABC", true},
        {"exact misses longer", kDbExactMatch, kDbFindCategory, "ABCD", "ABC", false},
        {"exact case matters", kDbExactMatch, kDbFindCategory, "abc", "ABC", false},
        {"partial inside", kDbPartialMatch, kDbFindMemo, "xxABCxx", "ABC", true},
        {"partial case matters", kDbPartialMatch, kDbFindMemo, "xxabcxx", "ABC", false},
        {"japanese at start", kDbPartialMatch, kDbFindCategory, "演歌です", "演歌", true},
        {"japanese after others", kDbPartialMatch, kDbFindCategory, "昭和の演歌", "演歌", true},
        {"japanese after half-width", kDbPartialMatch, kDbFindCategory, "ｱ演歌", "演歌", true},
        {"file name item", kDbPartialMatch, kDbFindFileName, "/songs/song.qor", "song.", true},
        {"memo not searched for category", kDbPartialMatch, kDbFindCategory, "", "x", false},
        {"empty key matches empty exact", kDbExactMatch, kDbFindMemo, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DbFindSettings s;
        s.way = c.way;
        s.item = c.item;
        s.key = toCp932(c.key);
        EXPECT_EQ(MatchRecord(withField(c.item, toCp932(c.field)), s), c.match);
    }
}

// A two-character key whose bytes start inside a double-byte character is no match: "ラ演歌" is
// 83 89 | 89 89 | 89 CC, and "演演" (89 89 89 89) occurs in it only from the trail byte of ラ.
TEST(DbMatchRecord, NotInsideADoubleByteCharacter) {
    const std::string field = toCp932("ラ演歌");
    ASSERT_EQ(field, "\x83\x89\x89\x89\x89\xCC");
    DbFindSettings s;
    s.way = kDbPartialMatch;
    s.item = kDbFindCategory;
    s.key = toCp932("演演");
    EXPECT_FALSE(MatchRecord(withField(kDbFindCategory, field), s));
    s.key = toCp932("演歌");
    EXPECT_TRUE(MatchRecord(withField(kDbFindCategory, field), s));
    s.key = toCp932("ラ演");
    EXPECT_TRUE(MatchRecord(withField(kDbFindCategory, field), s));
    // A lone first byte before a byte that cannot follow it is a character of its own: the
    // digit after it is found, as the list shows it.
    s.key = "1";
    EXPECT_TRUE(MatchRecord(withField(kDbFindCategory, "\x89" "1"), s));
}

TEST(DbSearch, TowardEitherEnd) {
    NoHost host;
    SongDatabase db(host);
    db.Allocate();
    for (int i = 0; i < 6; ++i) db.InsertRecord(withField(kDbFindCategory, i % 2 ? "pop" : "rock"), i);
    DbFindSettings s;
    s.key = "pop";
    db.current = 2;
    EXPECT_EQ(Search(db, s, SearchDirection::TowardEnd), 3);
    EXPECT_EQ(Search(db, s, SearchDirection::TowardBeginning), 1);
    db.current = 5;
    EXPECT_EQ(Search(db, s, SearchDirection::TowardEnd), -1);
    db.current = 6;  // the empty row
    EXPECT_EQ(Search(db, s, SearchDirection::TowardBeginning), 5);
    s.key.clear();
    EXPECT_EQ(Search(db, s, SearchDirection::TowardBeginning), -1);
}

TEST(DbHistory, RepeatedTextMovesUpAndTheTwentyFirstDropsTheOldest) {
    DbFindSettings s;
    AddToHistory(s, "");
    EXPECT_EQ(s.historyCount, 0);
    AddToHistory(s, "a");
    AddToHistory(s, "b");
    AddToHistory(s, "c");
    AddToHistory(s, "a");
    EXPECT_EQ(s.historyCount, 3);
    EXPECT_EQ(s.history[0], "a");
    EXPECT_EQ(s.history[1], "c");
    EXPECT_EQ(s.history[2], "b");
    EXPECT_EQ(s.key, "a");
    for (int i = 0; i < 20; ++i) AddToHistory(s, "t" + std::to_string(i));
    EXPECT_EQ(s.historyCount, 20);
    EXPECT_EQ(s.history[0], "t19");
    EXPECT_EQ(s.history[19], "t0");  // a, c and b dropped out, oldest first
}

TEST(DbFindSettingsFile, WrittenForConfigParserAndReadBack) {
    testsupport::TempDir dir;
    const fs::path ini = dir / "qor.ini";
    DbFindSettings s;
    s.way = kDbExactMatch;
    s.item = kDbFindMemo;
    AddToHistory(s, "first");
    AddToHistory(s, toCp932("演歌"));
    ASSERT_TRUE(WriteFindSettings(ini, s));
    ASSERT_TRUE(WriteFileSetting(ini, "/曲/songs.qdx"));

    const DbFindSettings back = ReadFindSettings(ini);
    EXPECT_EQ(back.way, kDbExactMatch);
    EXPECT_EQ(back.item, kDbFindMemo);
    EXPECT_EQ(back.historyCount, 2);
    EXPECT_EQ(back.key, toCp932("演歌"));
    EXPECT_EQ(back.history[1], "first");

    const auto read = testsupport::runTool({"/usr/bin/python3", "-c",
                                            "import configparser, sys\n"
                                            "c = configparser.ConfigParser()\n"
                                            "c.optionxform = str\n"
                                            "c.read(sys.argv[1], encoding='cp932')\n"
                                            "f = c['DB Find Data']\n"
                                            "print(f['DB Find0'] == '\\u6f14\\u6b4c', f['DB Find1'], f['DB Find Item'], "
                                            "f['DB Find Way'], 'DB Find2' in f, c['Data Base']['DB File'] == '/\\u66f2/songs.qdx')\n",
                                            ini.string()});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "True first 1 1 False True\n");
}

// An entry after a missing number was kept at its number while the list shows the first
// historyCount entries: with DB Find0 and DB Find2 the list held the first and an empty row, and
// the second could never be chosen. Every entry is read, in the order of its number.
TEST(DbFindSettingsFile, EveryEntryIsReadInTheOrderOfItsNumberPastGaps) {
    testsupport::TempDir dir;
    EXPECT_EQ(ReadFindSettings(dir / "none.ini").historyCount, 0);
    const struct {
        const char* what;
        std::string entries;  // of [DB Find Data]
        std::vector<std::string> history;
    } cases[] = {
        {"a gap after the first", "DB Find0=a\r\nDB Find2=c\r\n", {"a", "c"}},
        {"no first", "DB Find1=b\r\n", {"b"}},
        {"an empty first and one cut to 40 bytes", "DB Find0=\r\nDB Find2=x\r\nDB Find3=" + std::string(45, 'y') + "\r\n",
         {"x", std::string(40, 'y')}},
        {"numbers out of the file's order", "DB Find5=e\r\nDB Find1=b\r\n", {"b", "e"}},
        {"a number past the history's twenty", "DB Find19=t\r\nDB Find20=u\r\n", {"t"}},
        {"none", "DB Find Item=1\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DbFindSettings s = ReadFindSettings(dir.write("qor.ini", "[DB Find Data]\r\n" + c.entries));
        EXPECT_EQ(s.historyCount, static_cast<int>(c.history.size()));
        EXPECT_EQ(std::vector<std::string>(s.history.begin(), s.history.begin() + s.historyCount), c.history);
        EXPECT_EQ(s.key, c.history.empty() ? "" : c.history.front());
        EXPECT_EQ(s.way, kDbPartialMatch);
    }
}

// Saved after a gap, the entries are numbered from 0 in their order, and no number is left over
// to bring an entry back a second time; the file's other lines stay as they were.
TEST(DbFindSettingsFile, AHistoryReadPastGapsIsWrittenBackNumberedFromZero) {
    testsupport::TempDir dir;
    const fs::path ini = dir.write("qor.ini", "; kept\r\n[DB Find Data]\r\nDB Find Item=1\r\nDB Find0=a\r\nDB Find2=c\r\n"
                                              "DB Find7=\x89\xcc\r\n[Data Base]\r\nDB File=/x.qdx\r\n");
    DbFindSettings s = ReadFindSettings(ini);
    AddToHistory(s, "c");  // taken again: to the top
    ASSERT_TRUE(WriteFindSettings(ini, s));

    const auto read = testsupport::runTool({"/usr/bin/python3", "-c",
                                            "import configparser, sys\n"
                                            "c = configparser.ConfigParser()\n"
                                            "c.optionxform = str\n"
                                            "c.read(sys.argv[1], encoding='cp932')\n"
                                            "for k, v in sorted(c['DB Find Data'].items()): print(k + '=' + v)\n"
                                            "print(c['Data Base']['DB File'])\n",
                                            ini.string()});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "DB Find Item=1\nDB Find Way=0\nDB Find0=c\nDB Find1=a\nDB Find2=\u6b4c\n/x.qdx\n");
    EXPECT_TRUE(testsupport::readFile(ini).starts_with("; kept\r\n"));
    const DbFindSettings back = ReadFindSettings(ini);
    EXPECT_EQ(back.historyCount, 3);
    EXPECT_EQ(std::vector<std::string>(back.history.begin(), back.history.begin() + 3),
              (std::vector<std::string>{"c", "a", "\x89\xcc"}));
}

TEST(DbList, RowsHitsAndScrolling) {
    // 100 pixels of list with rows of 10: 9 rows under the header.
    EXPECT_EQ(RowsShown(100, 10, 0, 50), 9);
    EXPECT_EQ(RowsShown(105, 10, 0, 50), 10);  // a partly shown row counts
    EXPECT_EQ(RowsShown(100, 10, 0, 0), 1);    // the empty row only
    EXPECT_EQ(RowsShown(100, 10, 48, 50), 3);

    EXPECT_EQ(HitRow(5, 10, 0, 3), std::nullopt);  // the header
    EXPECT_EQ(HitRow(10, 10, 0, 3), 0);
    EXPECT_EQ(HitRow(49, 10, 0, 3), 3);            // the empty row
    EXPECT_EQ(HitRow(50, 10, 0, 3), std::nullopt);  // below it
    EXPECT_EQ(HitRow(15, 10, 7, 20), 7);

    EXPECT_EQ(ScrollTop(ScrollRequest::LineDown, 0, 30), 1);
    EXPECT_EQ(ScrollTop(ScrollRequest::LineUp, 0, 30), std::nullopt);
    EXPECT_EQ(ScrollTop(ScrollRequest::PageDown, 0, 30), 10);
    EXPECT_EQ(ScrollTop(ScrollRequest::PageDown, 25, 30), 30);
    EXPECT_EQ(ScrollTop(ScrollRequest::PageUp, 5, 30), 0);
    EXPECT_EQ(ScrollTop(ScrollRequest::ThumbPosition, 5, 30, 17), 17);
    EXPECT_EQ(ScrollTop(ScrollRequest::ThumbTrack, 5, 30, 17), std::nullopt);
    EXPECT_EQ(ScrollTop(ScrollRequest::LineDown, 30, 30), std::nullopt);
}

TEST(DbList, MenuRules) {
    NoHost host;
    SongDatabase db(host);
    db.Allocate();
    // An empty database.
    EXPECT_FALSE(DbCommandEnabled(dbcmd::kFirst, db, "", false));
    EXPECT_FALSE(DbCommandEnabled(dbcmd::kLast, db, "", false));
    EXPECT_FALSE(DbCommandEnabled(dbcmd::kDelete, db, "", false));
    EXPECT_FALSE(DbCommandEnabled(dbcmd::kCorrect, db, "", false));
    EXPECT_FALSE(DbCommandEnabled(dbcmd::kSend, db, "", false));
    EXPECT_FALSE(DbCommandEnabled(dbcmd::kFindForward, db, "k", false));
    EXPECT_FALSE(DbCommandEnabled(dbcmd::kFindBackward, db, "k", false));
    EXPECT_TRUE(DbCommandEnabled(dbcmd::kNewRecord, db, "", false));
    EXPECT_TRUE(DbCommandEnabled(dbcmd::kPlay, db, "", false));
    EXPECT_FALSE(DbCommandEnabled(dbcmd::kStop, db, "", false));
    EXPECT_FALSE(DbCommandEnabled(dbcmd::kPlay, db, "", true));
    EXPECT_TRUE(DbCommandEnabled(dbcmd::kStop, db, "", true));

    db.InsertRecord(DbRecord{}, 0);
    db.InsertRecord(DbRecord{}, 0);
    db.current = 1;
    EXPECT_TRUE(DbCommandEnabled(dbcmd::kFirst, db, "", false));
    EXPECT_TRUE(DbCommandEnabled(dbcmd::kDelete, db, "", false));
    EXPECT_TRUE(DbCommandEnabled(dbcmd::kFindBackward, db, "k", false));
    EXPECT_FALSE(DbCommandEnabled(dbcmd::kFindBackward, db, "", false));
    db.current = 2;
    EXPECT_FALSE(DbCommandEnabled(dbcmd::kSend, db, "", false));
    EXPECT_FALSE(DbCommandEnabled(dbcmd::kLast, db, "", false));
}

}  // namespace
}  // namespace qor
