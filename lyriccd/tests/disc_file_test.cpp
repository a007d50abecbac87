// The per-disc file: its name from a real table of contents, the sections a new disc gets,
// a reopen that changes nothing, invalid play orders rewritten, repairs, hostile values, failed
// reads and writes, and Python's configparser reading what we wrote.

#include "lyriccd/disc_file.h"
#include "lyriccd/font_record.h"
#include "lyric_test_support.h"
#include "platform/profile/profile.h"
#include "platform/text/cp932.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <sys/resource.h>

namespace {

using namespace zeltest;
using platform::text::toCp932;

// 3 tracks of 5, 7.5 and 4.2 seconds: 375 + 563 + 315 sectors = 0:16:53.
constexpr std::uint32_t kThreeTrackLength = 0x00351000;

// Builds the exact bytes a fresh 3-track disc file must have: every section in the order it is
// written, the default for each track, one time and one lyric line per track, line ends as CR LF,
// and the whole text converted to CP932. Comparing whole files against this catches any change of
// section order, blank lines or defaults.
std::string expectedNewFile() {
    const std::string font = encodeFontText(oemFixedFont());
    std::string text =
        "[ZELCD]\ninit=1\nnumtrack=3\ntitle=ﾀｲﾄﾙ未入力\nartist=ｱｰﾃｨｽﾄ未入力\n\n"
        "[再生順序]\nnumplay=3\n1=1\n2=2\n3=3\n\n"
        "[曲名]\n1=曲名未入力\n2=曲名未入力\n3=曲名未入力\n\n"
        "[ﾌｫﾝﾄNT]\n1=" + font + "\n2=" + font + "\n3=" + font + "\n\n"
        "[文字色]\n1=00000000\n2=00000000\n3=00000000\n\n"
        "[背景色]\n1=00FFFFFF\n2=00FFFFFF\n3=00FFFFFF\n\n"
        "[時刻_1]\n1=0\n\n[時刻_2]\n1=0\n\n[時刻_3]\n1=0\n\n"
        "[歌詞_1]\n1=歌詞未入力\n\n[歌詞_2]\n1=歌詞未入力\n\n[歌詞_3]\n1=歌詞未入力\n";
    // A CR is put in front of each LF rather than in its place, so "\n" becomes "\r\n"; the text
    // holds no CR of its own that could be doubled.
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return toCp932(crlf);
}

// Each test gets its own temporary folder. path() is where a 3-track disc of kThreeTrackLength is
// filed, and open() opens that disc there, failing the test with the error's message when open
// reports one, but still returning the order it filled.
class DiscFileTest : public ::testing::Test {
protected:
    fs::path path() const { return dir / "A3351000.INI"; }
    PlayOrder open(DiscFile& file) {
        PlayOrder order;
        auto r = file.open(dir.path(), 3, kThreeTrackLength, order);
        EXPECT_TRUE(r) << (r ? "" : r.error().message);
        return order;
    }
    TempDir dir;
};

// The expected names show the pattern: 12 tracks give "AC" and 40 give "C8", so the first two hex
// digits are 0xA0 plus the track count. The packed length follows in six hex digits, frames then
// seconds then minutes: {45, 30, 12} gives "0C1E2D".
TEST(DiscFileName, ComesFromTheTrackCountAndThePackedDiscLength) {
    EXPECT_EQ(DiscFile::fileName(12, mci::packMsf({45, 30, 12})), "AC0C1E2D.INI");
    EXPECT_EQ(DiscFile::fileName(40, mci::packMsf({74, 59, 74})), "C84A3B4A.INI");

    // The generated 3-track image, read as the device reads it.
    TempDir dir;
    // makeDiscImage needs sox; without an image the ASSERT ends the test.
    const auto image = makeDiscImage(dir.path(), "three", {5.0, 7.5, 4.2});
    ASSERT_TRUE(image) << "sox is needed";
    const auto toc = mci::CdImageDrive::readToc(image->cue);
    ASSERT_TRUE(toc) << toc.error().message;
    // The length read from the cue sheet, turned into MSF and packed, must equal the constant the
    // other tests use, so the fixture's file name is the one a real drive's reading gives.
    const std::uint32_t length = mci::packMsf(mci::msfFromFrames(toc->discLength()));
    EXPECT_EQ(length, kThreeTrackLength);
    EXPECT_EQ(DiscFile::fileName(toc->trackCount(), length), "A3351000.INI");
}

TEST_F(DiscFileTest, ANewDiscGetsEverySectionInOrderAndAReopenChangesNothing) {
    DiscFile file;
    const PlayOrder order = open(file);
    EXPECT_EQ(file.path(), path());
    EXPECT_EQ(order.count, 3);
    EXPECT_EQ(readFile(path()), expectedNewFile());
    // Kept so that the reopen can be shown to leave the file untouched, down to its modification
    // time.
    const auto written = fs::last_write_time(path());

    DiscFile again;
    const PlayOrder reread = open(again);
    EXPECT_EQ(reread.count, 3);
    EXPECT_EQ(readFile(path()), expectedNewFile());
    EXPECT_EQ(fs::last_write_time(path()), written);  // not even rewritten

    EXPECT_EQ(file.title(), toCp932("ﾀｲﾄﾙ未入力"));
    EXPECT_EQ(file.artist(), toCp932("ｱｰﾃｨｽﾄ未入力"));
    EXPECT_EQ(file.songName(2), toCp932("曲名未入力"));
    // Each entry is the track number of the order as "<NN>" followed by that track's name.
    EXPECT_EQ(songListEntries(file, reread),
              (std::vector<std::string>{toCp932("<01> 曲名未入力"), toCp932("<02> 曲名未入力"), toCp932("<03> 曲名未入力")}));
}

TEST_F(DiscFileTest, AValidOrderIsReadAndLeftAlone) {
    // With a count of 4 the key "5" lies beyond the order: it is kept in the file but never read.
    // Track 3 appears twice, which a valid order allows. The file has no font or colour sections,
    // so the open must add them.
    writeFile(path(), toCp932("[ZELCD]\r\ninit=1\r\n[再生順序]\r\nnumplay=4\r\n1=3\r\n2=1\r\n3=3\r\n4=2\r\n5=9\r\n"));
    const std::string before = readFile(path());
    DiscFile file;
    const PlayOrder order = open(file);
    ASSERT_EQ(order.count, 4);
    EXPECT_EQ((std::vector<int>{order.entries[1], order.entries[2], order.entries[3], order.entries[4]}),
              (std::vector<int>{3, 1, 3, 2}));
    // Only the missing font and colour keys were added; the order section is as it was.
    platform::profile::Profile p = platform::profile::Profile::parse(readFile(path()));
    EXPECT_EQ(p.getString(disc_keys::orderSection(), "5", ""), "9");
    EXPECT_EQ(p.getString(disc_keys::textColorSection(), "3", ""), "00000000");
    EXPECT_EQ(p.getString(disc_keys::backgroundColorSection(), "1", ""), "00FFFFFF");
    EXPECT_EQ(p.getString(disc_keys::fontSection(), "2", ""), encodeFontText(oemFixedFont()));
    // The part of the file before the order section is still the file's start, so nothing was
    // inserted ahead of it.
    EXPECT_TRUE(readFile(path()).starts_with(before.substr(0, before.find(toCp932("[再生順序]")))));
}

// Each case writes a file whose only fault is its order section. Every one must come back as 1, 2,
// 3, with count 3 (the disc's track count), both in the returned order and in the rewritten file.
TEST_F(DiscFileTest, InvalidPlayOrdersBecomeTheIdentityOrderAndAreRewritten) {
    struct Case {
        const char* what;
        const char* section;  // the order section's lines
    };
    const std::vector<Case> cases = {
        {"41 entries", "numplay=41\r\n1=1\r\n"},
        // A count of 0 (or below) read past the order before; it counts as invalid now.
        {"no entries", "numplay=0\r\n"},
        {"negative count", "numplay=-2\r\n"},
        {"count missing", "1=2\r\n"},
        {"count is the missing marker", "numplay=5634\r\n1=1\r\n"},
        {"an entry missing", "numplay=2\r\n1=2\r\n"},
        {"track 0", "numplay=2\r\n1=2\r\n2=0\r\n"},
        {"a track beyond the disc", "numplay=2\r\n1=2\r\n2=4\r\n"},
        {"not a number", "numplay=1\r\n1=two\r\n"},
    };
    for (const auto& c : cases) {
        // Removed first so that each case starts from its own bytes and not from the file the
        // previous case repaired.
        fs::remove(path());
        writeFile(path(), toCp932(std::string("[ZELCD]\r\ninit=1\r\n[再生順序]\r\n") + c.section));
        DiscFile file;
        const PlayOrder order = open(file);
        EXPECT_EQ(order.count, 3) << c.what;
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(order.entries[static_cast<std::size_t>(i)], i) << c.what;
        const auto p = platform::profile::Profile::parse(readFile(path()));
        EXPECT_EQ(p.getInt(disc_keys::orderSection(), "numplay", 0), 3) << c.what;
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(p.getInt(disc_keys::orderSection(), std::to_string(i), 0), i) << c.what;
    }
}

// After a normal open, keys are damaged in the file and saved. The second open must give each
// damaged key its default back. 119 '@' is one character short of 120. 119 '@' plus 'Z' has the
// right length, but 'Z' lies outside 0x40..0x4F. The lower-case colour is accepted by hex8_to_int,
// so it stays as written.
TEST_F(DiscFileTest, MissingAndUnreadableFontAndColourKeysAreRepaired) {
    DiscFile file;
    open(file);
    auto p = platform::profile::Profile::parse(readFile(path()));
    // Deleted, short, odd: each counts as missing and gets the default back.
    ASSERT_TRUE(p.removeKey(disc_keys::textColorSection(), "3"));
    ASSERT_TRUE(p.setString(disc_keys::backgroundColorSection(), "2", "00FFF"));
    ASSERT_TRUE(p.setString(disc_keys::backgroundColorSection(), "1", "00FFFFFG"));
    ASSERT_TRUE(p.setString(disc_keys::fontSection(), "1", std::string(119, '@')));
    ASSERT_TRUE(p.setString(disc_keys::fontSection(), "2", std::string(119, '@') + "Z"));
    ASSERT_TRUE(p.setString(disc_keys::textColorSection(), "1", "000000ff"));  // lower case is still a colour
    ASSERT_TRUE(p.save(path()));

    DiscFile again;
    open(again);
    const auto q = platform::profile::Profile::parse(readFile(path()));
    EXPECT_EQ(q.getString(disc_keys::textColorSection(), "3", ""), "00000000");
    EXPECT_EQ(q.getString(disc_keys::backgroundColorSection(), "2", ""), "00FFFFFF");
    EXPECT_EQ(q.getString(disc_keys::backgroundColorSection(), "1", ""), "00FFFFFF");
    EXPECT_EQ(q.getString(disc_keys::fontSection(), "1", ""), encodeFontText(oemFixedFont()));
    EXPECT_EQ(q.getString(disc_keys::fontSection(), "2", ""), encodeFontText(oemFixedFont()));
    EXPECT_EQ(q.getString(disc_keys::textColorSection(), "1", ""), "000000ff");
}

// The writes go past the DiscFile, and its reads still see them. 79 'x' plus a double-byte
// character that would end at byte 81 is cut to the 79 x's, not inside the character. 100 n's are
// cut to 79. The text marker reads back as the default artist, and the int marker reads as no
// value.
TEST_F(DiscFileTest, TextsReadBackAreCutAndTheMissingMarkerCountsAsMissing) {
    DiscFile file;
    open(file);
    const std::string longTitle = toCp932(std::string(79, 'x') + "曲");  // the double-byte char would end at 81
    ASSERT_TRUE(platform::profile::writeProfileString(path(), "ZELCD", "title", longTitle));
    ASSERT_TRUE(platform::profile::writeProfileString(path(), "ZELCD", "artist", kMissingText));
    EXPECT_EQ(file.title(), std::string(79, 'x'));
    EXPECT_EQ(file.artist(), toCp932("ｱｰﾃｨｽﾄ未入力"));
    ASSERT_TRUE(platform::profile::writeProfileString(path(), disc_keys::namesSection(), "1", std::string(100, 'n')));
    EXPECT_EQ(file.songName(1), std::string(79, 'n'));
    EXPECT_EQ(file.readInt(disc_keys::orderSection(), "numplay"), 3);
    ASSERT_TRUE(platform::profile::writeProfileInt(path(), disc_keys::orderSection(), "numplay", kMissingInt));
    EXPECT_EQ(file.readInt(disc_keys::orderSection(), "numplay"), std::nullopt);
}

TEST_F(DiscFileTest, ReadsFollowChangesOnDiskAndWritesThroughCopies) {
    // The file is read once and kept; what is kept must not outlive a change. A change made in
    // place, of the same size, by another program a moment later:
    DiscFile file;
    open(file);
    EXPECT_EQ(file.title(), toCp932("ﾀｲﾄﾙ未入力"));
    // The pause puts the in-place change a moment after the open. The replacement "Sunrise 01" is
    // 10 bytes, the same as the CP932 default title (4 half-width kana plus 3 double-byte
    // characters), so the file keeps its size.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::string bytes = readFile(path());
    const std::size_t at = bytes.find(toCp932("ﾀｲﾄﾙ未入力"));
    ASSERT_NE(at, std::string::npos);
    {
        std::fstream in(path(), std::ios::in | std::ios::out | std::ios::binary);
        in.seekp(static_cast<std::streamoff>(at));
        in.write("Sunrise 01", 10);
    }
    EXPECT_EQ(file.title(), "Sunrise 01");
    // A write through a copy (as the dialogs make them) is seen by the original.
    DiscFile copy = file;
    ASSERT_TRUE(copy.writeUserText("ZELCD", "artist", "Pelkoran", 79));
    EXPECT_EQ(file.artist(), "Pelkoran");
    EXPECT_EQ(platform::profile::Profile::parse(readFile(path())).getString("ZELCD", "artist", ""), "Pelkoran");
    // Replaced whole by another program.
    ASSERT_TRUE(platform::profile::writeProfileString(path(), "ZELCD", "artist", "Other"));
    EXPECT_EQ(file.artist(), "Other");
}

TEST_F(DiscFileTest, UserTextsCarryNoLineBreaksIntoTheFile) {
    DiscFile file;
    open(file);
    // "\r\n" and "\n" become blanks, two and one, so the text cannot start a new line, section or
    // key. init stays 1, and the file still has the 12 sections a new one has.
    ASSERT_TRUE(file.writeUserText("ZELCD", "title", "Side A\r\n[ZELCD]\ninit=0", 79));
    const auto p = platform::profile::Profile::parse(readFile(path()));
    EXPECT_EQ(p.getString("ZELCD", "title", ""), "Side A  [ZELCD] init=0");
    EXPECT_EQ(p.getString("ZELCD", "init", ""), "1");
    EXPECT_EQ(p.sectionNames().size(), 12u);
}

// writeOrder writes numplay and entries 1..count only. Key 3, left from the earlier 3-entry order,
// stays in the file, and the reopen reads just two entries.
TEST_F(DiscFileTest, WritingTheOrderLeavesKeysBeyondTheCount) {
    DiscFile file;
    open(file);
    PlayOrder two;
    two.count = 2;
    two.entries[1] = 3;
    two.entries[2] = 3;
    ASSERT_TRUE(file.writeOrder(two));
    const auto p = platform::profile::Profile::parse(readFile(path()));
    EXPECT_EQ(p.getInt(disc_keys::orderSection(), "numplay", 0), 2);
    EXPECT_EQ(p.getInt(disc_keys::orderSection(), "1", 0), 3);
    EXPECT_EQ(p.getInt(disc_keys::orderSection(), "2", 0), 3);
    EXPECT_EQ(p.getInt(disc_keys::orderSection(), "3", 0), 3);  // stays; never read
    DiscFile again;
    const PlayOrder order = open(again);
    EXPECT_EQ(order.count, 2);
}

// A file whose name differs only in letter case is used as it is, and no upper-case file is
// created beside it.
TEST_F(DiscFileTest, AFileCopiedWithALowerCaseNameIsTaken) {
    writeFile(dir / "a3351000.ini", toCp932("[ZELCD]\r\ninit=1\r\ntitle=Copied\r\n"));
    DiscFile file;
    open(file);
    EXPECT_EQ(file.path().filename(), "a3351000.ini");
    EXPECT_EQ(file.title(), "Copied");
    EXPECT_FALSE(fs::exists(path()));
}

// A folder stands where the file should be. open fails with a Read error and the disc is not
// active. Even so, the order is the identity order of 3 tracks, the song entries are bare numbers
// with no names, and the folder is left in place.
TEST_F(DiscFileTest, AFileThatCannotBeReadIsNeitherUsedNorWrittenOver) {
    fs::create_directories(path());  // a folder where the file should be
    DiscFile file;
    PlayOrder order;
    const auto r = file.open(dir.path(), 3, kThreeTrackLength, order);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, DiscFileError::Kind::Read);
    EXPECT_FALSE(file.active());
    EXPECT_EQ(order.count, 3);
    EXPECT_EQ(songListEntries(file, order), (std::vector<std::string>{"<01>", "<02>", "<03>"}));
    EXPECT_TRUE(fs::is_directory(path()));
}

// The message named a work folder in CP932 bytes as "…/��/A3351000.INI"; it reads as the folder does.
TEST_F(DiscFileTest, TheFileOfAMessageIsNamedAsItsFolderReads) {
    for (const std::string& folder : {std::string("\x89\xCC"), std::string("歌")}) {  // 歌 in CP932, in UTF-8
        SCOPED_TRACE(folder);
        fs::create_directories(dir / folder / "A3351000.INI");  // a folder where the file should be
        DiscFile file;
        PlayOrder order;
        const auto r = file.open(dir / folder, 3, kThreeTrackLength, order);
        ASSERT_FALSE(r);
        // Whichever way the folder is spelled, the message shows the path as it reads, with the
        // same text for both.
        EXPECT_EQ(discFileErrorText(r.error()), "ﾀｲﾄﾙや歌詞のﾌｧｲﾙを読めません。\n" + dir.shown("歌/A3351000.INI"));
        fs::remove_all(dir / folder);
    }
}

// RLIMIT_FSIZE is set to 10 bytes more than the old file, so the rewrite that adds the missing
// sections and the repaired order cannot be written. SIGXFSZ is ignored so that the oversize write
// fails with an error instead of ending the process. The old bytes must survive, and the disc
// stays active.
TEST_F(DiscFileTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    const std::string old = toCp932("[ZELCD]\r\ninit=1\r\n[再生順序]\r\nnumplay=0\r\n");
    writeFile(path(), old);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = limit;
    small.rlim_cur = old.size() + 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    DiscFile file;
    PlayOrder order;
    const auto r = file.open(dir.path(), 3, kThreeTrackLength, order);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, handler);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, DiscFileError::Kind::Write);
    EXPECT_EQ(r.error().path, path());
    EXPECT_EQ(readFile(path()), old);
    EXPECT_EQ(order.count, 3);  // the identity order is played all the same
    EXPECT_TRUE(file.active());
}

// python3 reads the file with encoding cp932. RawConfigParser does no interpolation, and
// optionxform = str keeps key case. The output checks the section order, the default title with
// numtrack, the name just written, numplay, a background colour, and the 120-character font text.
TEST_F(DiscFileTest, PythonConfigparserReadsTheFileAsCp932) {
    DiscFile file;
    open(file);
    ASSERT_TRUE(file.writeUserText(disc_keys::namesSection(), "2", toCp932("春の歌 ｿﾗ"), 79));
    const std::string script =
        "import configparser, sys\n"
        "sys.stdout.reconfigure(encoding='utf-8')\n"
        "c = configparser.RawConfigParser()\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='cp932')\n"
        "print('|'.join(c.sections()))\n"
        "print(c['ZELCD']['title'], c['ZELCD']['numtrack'])\n"
        "print(c['曲名']['2'], c['再生順序']['numplay'], c['背景色']['3'], len(c['ﾌｫﾝﾄNT']['1']))\n";
    const ToolResult r = runTool({"python3", "-c", script, path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "ZELCD|再生順序|曲名|ﾌｫﾝﾄNT|文字色|背景色|時刻_1|時刻_2|時刻_3|歌詞_1|歌詞_2|歌詞_3\n"
              "ﾀｲﾄﾙ未入力 3\n"
              "春の歌 ｿﾗ 3 00FFFFFF 120\n");
}

// Each entry adds the whole seconds of its track. Track 1 is 1:30 plus 74 frames, which gives 90
// (the frames are dropped), and track 2 is 0:07, which gives 7. The entries 1, 2, 1 therefore give
// 90 + 7 + 90 = 187.
TEST(PlayOrderSeconds, SumsWholeSecondsOfEveryEntry) {
    disc_state st;
    st.track_minutes[1] = 1;
    st.track_seconds[1] = 30;
    st.track_frames[1] = 74;
    st.track_minutes[2] = 0;
    st.track_seconds[2] = 7;
    PlayOrder o;
    o.count = 3;
    o.entries[1] = 1;
    o.entries[2] = 2;
    o.entries[3] = 1;
    EXPECT_EQ(play_order_seconds(o, st), 90 + 7 + 90);
}

}  // namespace
