// qor.ini: the player's "MIDI Config" keys with their defaults and clamps, the recent-file list
// in its own section, CP932 values that Python's configparser reads back, and a save into a
// folder the writer may not change that keeps the old file.
#include "composer/app/qor_ini.h"
#include "composer/app/recent_file_list.h"
#include "composer/app/tests/writer_rights.h"
#include "platform/files/files.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace qor;
namespace fs = std::filesystem;
namespace profile = platform::profile;
using platform::text::toCp932;
using testsupport::runTool;
using testsupport::TempDir;
using testsupport::writeFile;
using qor::testing::withNewFilesRefused;

namespace {

std::string slurp(const fs::path& p) {
    auto b = platform::files::readWholeFile(p);
    return b ? std::string(b->begin(), b->end()) : std::string("<missing>");
}

// Devices 0..3 exist, as the built-in synthesiser and three ports would.
bool fourDevices(int id) { return id >= 0 && id <= 3; }

bool havePython() { return runTool({"python3", "-c", "import configparser"}).exitCode == 0; }

}  // namespace

TEST(QorIni, MidiConfigDefaultsAndClamps) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file at all
        MidiConfig expected;
    };
    const Case cases[] = {
        {"missing file gives the defaults", nullptr, {true, 1, -1}},
        {"empty section", "[MIDI Config]\r\n", {true, 1, -1}},
        {"MIDI Mapper", "[MIDI Config]\r\nDevice=-1\r\n", {true, 1, -1}},
        {"mixed-case names", "[midi CONFIG]\r\ndevice=2\r\nINTERRUPT=0\r\nshowlevel=0\r\n", {false, 0, 2}},
        {"interrupt above 2", "[MIDI Config]\r\nInterrupt=7\r\n", {true, 2, -1}},
        {"interrupt below 0", "[MIDI Config]\r\nInterrupt=-3\r\n", {true, 0, -1}},
        {"device no longer there", "[MIDI Config]\r\nDevice=9\r\n", {true, 1, -1}},
        {"device below the mapper", "[MIDI Config]\r\nDevice=-4\r\n", {true, 1, -1}},
        {"device without digits reads 0", "[MIDI Config]\r\nDevice=abc\r\n", {true, 1, 0}},
        {"empty device value", "[MIDI Config]\r\nDevice=\r\n", {true, 1, -1}},
        {"show level any non-zero", "[MIDI Config]\r\nShowLevel=5\r\n", {true, 1, -1}},
        {"other section ignored", "[MIDI]\r\nDevice=3\r\n[MIDI Config]\r\n", {true, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path ini = dir.path() / "qor.ini";
        if (c.file) writeFile(ini, c.file);
        EXPECT_EQ(ReadMidiConfig(ini, fourDevices), c.expected);
    }
}

TEST(QorIni, MidiConfigRoundTripKeepsTheRestOfTheFile) {
    TempDir dir;
    const fs::path ini = dir.path() / "qor.ini";
    const std::string before = "; the composer\r\n[Data Base]\r\nFile=" + toCp932("/home/曲.qdx") +
                               "\r\n[midi config]\r\ndevice=3\r\nRep Play Interval=500\r\n";
    writeFile(ini, before);
    ASSERT_TRUE(WriteMidiConfig(ini, {false, 2, -1}));
    EXPECT_EQ(ReadMidiConfig(ini, fourDevices), (MidiConfig{false, 2, -1}));
    const std::string after = slurp(ini);
    // The key keeps its spelling, the section its place; -1 is written as a signed number.
    EXPECT_NE(after.find("device=-1\r\n"), std::string::npos) << after;
    EXPECT_NE(after.find("[Data Base]\r\nFile=" + toCp932("/home/曲.qdx")), std::string::npos);
    EXPECT_NE(after.find("; the composer"), std::string::npos);
    EXPECT_EQ(ReadRepeatIntervalMs(ini), 500);
    ASSERT_TRUE(WriteMidiConfig(ini, {true, 0, 3}));
    EXPECT_EQ(ReadMidiConfig(ini, fourDevices), (MidiConfig{true, 0, 3}));
}

TEST(QorIni, RepeatIntervalIsLimited) {
    struct Case {
        const char* value;
        int expected;
    };
    for (const Case& c : {Case{nullptr, 1000}, Case{"250", 250}, Case{"-5", 0}, Case{"99999999", kMaxRepeatIntervalMs}}) {
        TempDir dir;
        const fs::path ini = dir.path() / "qor.ini";
        if (c.value) writeFile(ini, std::string("[MIDI Config]\nRep Play Interval=") + c.value + "\n");
        EXPECT_EQ(ReadRepeatIntervalMs(ini), c.expected) << (c.value ? c.value : "missing");
    }
}

TEST(QorIni, RecentFilesInTheirOwnSectionWithJapaneseNames) {
    TempDir dir;
    const fs::path ini = dir.path() / "qor.ini";
    writeFile(ini, "[MIDI Config]\r\nDevice=1\r\n");
    RecentFileList list;
    // 表 has the trail byte 0x5C; the emoji has no CP932 form.
    for (const char* p : {"/tmp/a.qor", "/tmp/曲/夏の歌.qor", "/tmp/表示.QOR", "/tmp/b.qor", "/tmp/a.qor", "/tmp/🎵.qor"})
        list.Add(p);
    const std::vector<fs::path> expected = {"/tmp/🎵.qor", "/tmp/a.qor", "/tmp/b.qor", "/tmp/表示.QOR"};
    EXPECT_EQ(list.Entries(), expected);
    ASSERT_TRUE(list.Save(ini));

    // The emoji stays for this run only; the keys after it move up.
    const std::string bytes = slurp(ini);
    EXPECT_NE(bytes.find("[Recent File List]\r\nFile1=/tmp/a.qor\r\nFile2=/tmp/b.qor\r\nFile3=" + toCp932("/tmp/表示.QOR")),
              std::string::npos)
        << bytes;
    EXPECT_EQ(bytes.find("File4"), std::string::npos);
    auto p = profile::Profile::load(ini);
    ASSERT_TRUE(p);
    RecentFileList read;
    read.Load(*p);
    EXPECT_EQ(read.Entries(), (std::vector<fs::path>{"/tmp/a.qor", "/tmp/b.qor", "/tmp/表示.QOR"}));

    // A shorter list removes the keys it no longer has.
    read.Remove(2);
    read.Remove(1);
    ASSERT_TRUE(read.Save(ini));
    EXPECT_EQ(slurp(ini).find("File2"), std::string::npos);
    EXPECT_EQ(profile::readProfileInt(ini, "MIDI Config", "Device", 0), 1);
}

// A path holding a line break (a file name may, and a hand-edited qor.ini may hold a lone CR)
// failed the whole save, so the recent files were never saved again; such a path is kept for
// this run only, like one without a CP932 form.
TEST(QorIni, APathWithALineBreakDoesNotStopTheRecentFilesBeingSaved) {
    TempDir dir;
    const fs::path ini = dir.path() / "qor.ini";
    writeFile(ini, "[Recent File List]\r\nFile1=/tmp/x\ry.qor\r\nFile2=/tmp/b.qor\r\n");
    auto p = profile::Profile::load(ini);
    ASSERT_TRUE(p);
    RecentFileList list;
    list.Load(*p);
    list.Add("/tmp/new\nline.qor");
    list.Add("/tmp/c.qor");
    const std::vector<fs::path> expected = {"/tmp/c.qor", "/tmp/new\nline.qor", "/tmp/x\ry.qor", "/tmp/b.qor"};
    EXPECT_EQ(list.Entries(), expected);
    ASSERT_TRUE(list.Save(ini));
    EXPECT_EQ(slurp(ini), "[Recent File List]\r\nFile1=/tmp/c.qor\r\nFile2=/tmp/b.qor\r\n");
}

// Load skipped a value that is no CP932 text, though Save writes a name on disk whose bytes are
// neither UTF-8 nor CP932 (ff fe) as its bytes stand: the entry was gone after a restart and from
// qor.ini at the next save.
TEST(QorIni, TheRecentFilesReadBackEveryPathTheyWrote) {
    TempDir dir;
    const fs::path twins = dir.path() / "twins";
    struct Case {
        const char* what;
        fs::path path;
        bool written;  // false: no CP932 form leads back to it, so it is kept for this run only
    };
    const std::vector<Case> cases{
        {"UTF-8 name", dir.path() / "曲.QOR", true},
        {"CP932 bytes name", dir.path() / "\x8b\xc8\x8f\x57.QOR", true},  // 曲集
        {"ff fe name", dir.path() / "\xff\xfe.QOR", true},
        {"a folder in CP932 bytes", dir.path() / "\x89\xcc" / "\x83\x65.QOR", true},  // 歌/テ
        {"twin in CP932 bytes", twins / "\x89\xcc.QOR", true},
        {"twin in UTF-8 that reads alike", twins / "歌.QOR", false},
        {"file not there, name in bytes", dir.path() / "gone\xff.QOR", true},
    };
    RecentFileList list(static_cast<int>(cases.size()));
    for (auto it = cases.rbegin(); it != cases.rend(); ++it) {
        writeFile(it->path, "");
        list.Add(it->path);
    }
    fs::remove(dir.path() / "gone\xff.QOR");
    const fs::path ini = dir.path() / "qor.ini";
    ASSERT_TRUE(list.Save(ini));

    auto p = profile::Profile::load(ini);
    ASSERT_TRUE(p);
    RecentFileList read(static_cast<int>(cases.size()));
    read.Load(*p);
    std::vector<fs::path> expected;
    for (const Case& c : cases)
        if (c.written) expected.push_back(c.path);
    EXPECT_EQ(read.Entries(), expected);

    // Saved again, the list stays as it was written.
    const std::string before = slurp(ini);
    ASSERT_TRUE(read.Save(ini));
    EXPECT_EQ(slurp(ini), before);
}

// The menu showed each recent path whole: a long one was squeezed to the screen's edge and cut
// there, file name and all. It keeps about 30 single-byte widths now, the file name always whole.
TEST(QorIni, ARecentPathIsShownAbbreviatedWithItsFileNameWhole) {
    const std::string longName(40, 'n');
    struct Case {
        const char* what;
        std::string path;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"short", "/tmp/a.qor", "/tmp/a.qor"},
        {"30 wide, whole", "/home/user/music/songs/abc.qor", "/home/user/music/songs/abc.qor"},
        {"31 wide, as many last folders as fit", "/home/user/music/songs/abcd.qor", "/home/.../music/songs/abcd.qor"},
        {"no last folder fits: the start and the name", "/home/user/music/a-long-folder-name/song1.qor",
         "/home/.../song1.qor"},
        {"a kanji is two wide", "/home/user/歌詞/楽曲集/テスト.QOR", "/home/.../楽曲集/テスト.QOR"},
        {"half-width katakana is one wide", "/home/usr/ｷﾙﾈ/ｿﾝｸﾞ/ﾃｽﾄﾃﾞｰﾀ.QOR", "/home/usr/ｷﾙﾈ/ｿﾝｸﾞ/ﾃｽﾄﾃﾞｰﾀ.QOR"},
        {"stand-ins of bytes no code reads", "/home/user/music/songs/\uFFFD\uFFFD.QOR",
         "/home/.../music/songs/\uFFFD\uFFFD.QOR"},
        {"the start and the name do not fit: the name", "/a-first-folder-that-is-long/x/song12345678.qor", "song12345678.qor"},
        {"a name wider than the menu: the name", "/tmp/a/" + longName, longName},
        {"a long name in the root: the name", "/" + longName, longName},
    };
    for (const Case& c : cases) EXPECT_EQ(AbbreviatedPath(c.path), c.shown) << c.what;
}

TEST(QorIni, PythonConfigparserReadsWhatWeWrote) {
    if (!havePython()) GTEST_SKIP() << "python3 is not installed";
    TempDir dir;
    const fs::path ini = dir.path() / "qor.ini";
    ASSERT_TRUE(WriteMidiConfig(ini, {true, 2, -1}));
    RecentFileList list;
    list.Add("/home/user/夏 100%.QOR");
    list.Add("/home/user/表示/ソング.qor");
    ASSERT_TRUE(list.Save(ini));
    const char* script =
        "import configparser, sys\n"
        "c = configparser.RawConfigParser()\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='cp932')\n"
        "a = sys.argv[2:]\n"
        "bad = [(a[i], a[i+1], c.get(a[i], a[i+1], fallback=None), a[i+2]) for i in range(0, len(a), 3)\n"
        "       if c.get(a[i], a[i+1], fallback=None) != a[i+2]]\n"
        "print(bad) if bad else None\n"
        "sys.exit(1 if bad else 0)\n";
    const auto check = runTool({"python3", "-c", script, ini.string(),
                                "MIDI Config", "ShowLevel", "1",
                                "MIDI Config", "Interrupt", "2",
                                "MIDI Config", "Device", "-1",
                                "Recent File List", "File1", "/home/user/表示/ソング.qor",
                                "Recent File List", "File2", "/home/user/夏 100%.QOR"});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

TEST(QorIni, AFolderTheWriterMayNotChangeKeepsTheOldFile) {
    TempDir dir;
    const fs::path ini = dir.path() / "qor.ini";
    const std::string before = "[MIDI Config]\r\nDevice=2\r\n[Recent File List]\r\nFile1=" + toCp932("/tmp/曲.qor") + "\r\n";
    writeFile(ini, before);

    const bool midiRefused = withNewFilesRefused(dir.path(), [&] {
        auto r = WriteMidiConfig(ini, {false, 0, -1});
        return !r && r.error().kind == profile::ProfileError::Kind::Write;
    });
    EXPECT_TRUE(midiRefused);
    const bool recentRefused = withNewFilesRefused(dir.path(), [&] {
        RecentFileList list;
        list.Add("/tmp/new.qor");
        auto r = list.Save(ini);
        return !r && r.error().kind == profile::ProfileError::Kind::Write && !DescribeProfileError(r.error()).empty();
    });
    EXPECT_TRUE(recentRefused);
    EXPECT_EQ(slurp(ini), before);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"qor.ini"}));
}
