// "QXCD32.ini": the disc-key rule, titles, programmes and general keys, checked against the file
// as Python's configparser reads it.

#include "lcdcd/settings_file.h"
#include "lcd_test_support.h"
#include "platform/text/cp932.h"

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace {

using namespace lcdtest;
using namespace qxcd;

struct SettingsFileTest : ::testing::Test {
    TempDir dir;
    fs::path ini = dir / "QXCD32.ini";

    // A disc of `tracks` tracks, total length `len`, first track `first`.
    static CdPlayerState disc(int tracks, const std::string& len, const std::string& first) {
        CdPlayerState st;
        st.List_Count[0] = static_cast<std::int16_t>(tracks);
        st.Disc_Len = len;
        st.Track_Len[1] = first;
        return st;
    }
    // What the Options dialog's OK stores for a disc.
    static void saveDisc(SettingsFile& f, CdPlayerState& st, const std::string& title) {
        f.writeInt(st.DiscKey, "TRACKS", st.List_Count[0]);
        f.writeInt(st.DiscKey, "TRACK1LEN", st.Track1_Code);
        st.Disc_Title = title;
        writeTitles(f, st);
    }
};

TEST_F(SettingsFileTest, IdentityCodesPackMinutesSecondsAndFrames) {
    EXPECT_EQ(identityCode("45:12:30"), 1969197);
    EXPECT_EQ(identityCode("00:05:00"), 1280);
    EXPECT_EQ(identityCode(""), 0);
    EXPECT_EQ(identityCode("3"), 3);
}

TEST_F(SettingsFileTest, DiscsOfOneLengthGetChainedSections) {
    const std::vector<std::pair<int, std::string>> discs{{10, "04:10:00"}, {12, "03:00:00"}, {10, "05:00:00"}};
    std::vector<std::string> keys;
    for (const auto& [tracks, first] : discs) {
        SettingsFile f(ini);
        CdPlayerState st = disc(tracks, "45:12:30", first);
        getDiscKey(f, st);
        Settings s;
        readDiscMode(f, st, s);  // the defaults written at load
        saveDisc(f, st, "disc " + std::to_string(keys.size() + 1));
        ASSERT_TRUE(f.commit());
        keys.push_back(st.DiscKey);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"1969197", "1969197-00", "1969197-00-01"}));
    auto py = readByPython(ini);
    EXPECT_EQ(py["1969197"]["TITLE"], "disc 1");
    EXPECT_EQ(py["1969197-00"]["TRACKS"], "12");
    EXPECT_EQ(py["1969197-00-01"]["TRACK1LEN"], std::to_string(identityCode("05:00:00")));
    EXPECT_EQ(py["1969197-00-01"]["PSTYLE32"], "255");

    // Each disc finds its own section again.
    for (std::size_t i = 0; i < discs.size(); ++i) {
        SettingsFile f(ini);
        CdPlayerState st = disc(discs[i].first, "45:12:30", discs[i].second);
        getDiscKey(f, st);
        EXPECT_EQ(st.DiscKey, keys[i]);
    }
}

TEST_F(SettingsFileTest, ASectionWithoutTrack1LenIsTakenAndCompleted) {
    writeFile(ini, "[1969197]\r\nTRACKS=10\r\nTITLE=old\r\n");
    SettingsFile f(ini);
    CdPlayerState st = disc(10, "45:12:30", "04:10:00");
    getDiscKey(f, st);
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(st.DiscKey, "1969197");
    EXPECT_EQ(readByPython(ini)["1969197"]["TRACK1LEN"], std::to_string(identityCode("04:10:00")));
}

TEST_F(SettingsFileTest, ANewDiscsDefaultsSectionIsReused) {
    // Created by the load defaults, no TRACKS yet: still new, so the same section is used.
    writeFile(ini, "[1969197]\r\nPLAYMODE=0\r\nPROGMODE=0\r\nPSTYLE32=255\r\n");
    SettingsFile f(ini);
    CdPlayerState st = disc(10, "45:12:30", "04:10:00");
    getDiscKey(f, st);
    EXPECT_EQ(st.DiscKey, "1969197");
}

TEST_F(SettingsFileTest, ProgrammesKeepOnlyTracksOfTheDisc) {
    const std::string long254(254, '1');  // "11" x 127
    const struct {
        std::string value;
        std::vector<int> tracks;
    } cases[] = {
        {"030307", {3, 3, 7}},
        {"0", {}},
        {"12345", {12, 34}},
        {"0099", {}},      // neither 0 nor 99 is a track of a 40-track disc
        {"0241", {2}},     // 41 is past the disc
        {long254, std::vector<int>(99, 11)},
    };
    for (const auto& c : cases) {
        writeFile(ini, "[K]\r\nP1=" + c.value + "\r\nP2=01\r\n");
        SettingsFile f(ini);
        CdPlayerState st = disc(40, "", "");
        st.DiscKey = "K";
        st.List_Track[0][1] = 1;
        readPrograms(f, st, 1);
        std::vector<int> got;
        for (int i = 1; i <= st.List_Count[1]; ++i) got.push_back(st.List_Track[static_cast<std::size_t>(i)][1]);
        EXPECT_EQ(got, c.tracks) << c.value;
        EXPECT_EQ(st.List_Track[0][1], 0) << "read programmes are not in force";
    }
}

TEST_F(SettingsFileTest, ProgrammesAreWrittenAsTwoDigitsAndEmptyOnesRemoved) {
    SettingsFile f(ini);
    CdPlayerState st = disc(12, "", "");
    st.DiscKey = "K";
    writePrograms(f, st, 1, {3, 12, 7});
    writePrograms(f, st, 2, {5});
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(readByPython(ini)["K"]["P1"], "031207");
    writePrograms(f, st, 2, {});
    ASSERT_TRUE(f.commit());
    auto py = readByPython(ini);
    EXPECT_EQ(py["K"].count("P2"), 0u);
    EXPECT_EQ(st.List_Count[1], 3);
    EXPECT_EQ(st.List_Count[2], 0);
}

TEST_F(SettingsFileTest, TitlesShowOnlyWhenTitleIsPresentEvenEmpty) {
    const struct {
        const char* file;
        const char* disc;
        const char* track1;
    } cases[] = {
        {"[K]\r\nTITLE=\r\n001TRACK=Intro\r\n", "", "Intro"},     // a blank disc title keeps the tracks
        {"[K]\r\n001TRACK=Intro\r\n", "", ""},                     // no TITLE: no titles at all
        {"[K]\r\nTITLE=Album\r\n001TRACK=Intro\r\n", "Album", "Intro"},
    };
    for (const auto& c : cases) {
        writeFile(ini, c.file);
        SettingsFile f(ini);
        CdPlayerState st = disc(3, "", "");
        st.DiscKey = "K";
        st.Track_Title[2] = "stale";
        readTitles(f, st);
        EXPECT_EQ(st.Disc_Title, c.disc) << c.file;
        EXPECT_EQ(st.Track_Title[1], c.track1) << c.file;
        EXPECT_EQ(st.Track_Title[2], "") << c.file;
    }
}

// A value is read as at most 254 bytes, but the cut split a character: "a" and 130 歌 read as
// "a", 126 歌 and a lone 89, which showed as a stand-in and was written back so. The cut falls
// before the character it would split.
TEST_F(SettingsFileTest, ALongValueIsCutBeforeTheCharacterThatWouldNotFit) {
    std::string uta130, uta127;
    for (int i = 0; i < 130; ++i) uta130 += "\x89\xCC";  // 歌
    for (int i = 0; i < 127; ++i) uta127 += "\x89\xCC";
    const struct {
        std::string stored, read;
    } cases[] = {
        {"a" + uta130, "a" + uta127.substr(0, 252)},
        {uta130, uta127},
        {std::string(300, 'x'), std::string(254, 'x')},
        {"a" + uta127, "a" + uta127.substr(0, 252)},
        {"ab" + uta127.substr(0, 252), "ab" + uta127.substr(0, 252)},
        {std::string(253, 'x') + "\xB1\xB2", std::string(253, 'x') + "\xB1"},  // ｱｲ, one byte each
    };
    for (const auto& c : cases) {
        writeFile(ini, "[K]\r\nTITLE=" + c.stored + "\r\n");
        EXPECT_EQ(SettingsFile(ini).readIni("K", "TITLE"), c.read) << c.stored.size();
    }
}

TEST_F(SettingsFileTest, TitlesRoundTripInCp932) {
    SettingsFile f(ini);
    CdPlayerState st = disc(2, "", "");
    st.DiscKey = "K";
    st.Disc_Title = "\x83\x65\x83\x58\x83\x67";  // テスト
    st.Track_Title[1] = "\xB1\xB2 A";           // ｱｲ A
    writeTitles(f, st);
    ASSERT_TRUE(f.commit());
    auto py = readByPython(ini);
    EXPECT_EQ(py["K"]["TITLE"], "テスト");
    EXPECT_EQ(py["K"]["001TRACK"], "ｱｲ A");
    EXPECT_EQ(py["K"]["002TRACK"], "");
}

TEST_F(SettingsFileTest, MissingGeneralKeysAreWrittenBackOnceWithDefaults) {
    writeFile(ini, "[QXCD32]\r\nPANEL=16777216\r\nSTYLE32=57\r\nTOP=99999\r\nLEFT=300\r\n");
    {
        SettingsFile f(ini);
        Settings s;
        readGeneral(f, s, {9600, 7200});
        ASSERT_TRUE(f.commit());
        EXPECT_EQ(s.PANEL, 0) << "an impossible colour is black in memory";
        EXPECT_EQ(s.STYLE32, 57);
        EXPECT_EQ(s.TOP, 0) << "a top beyond the screen";
        EXPECT_EQ(s.LEFT, 300);
        EXPECT_EQ(s.SEGOFF, -1);
    }
    auto py = readByPython(ini);
    auto& g = py["QXCD32"];
    EXPECT_EQ(g["PANEL"], "16777216") << "the file keeps the bad value";
    EXPECT_EQ(g["TOP"], "0");
    const std::map<std::string, std::string> defaults{
        {"ENDSAVE", "2"},      {"INDICATOR", "0"}, {"QBPRINT", "1"},       {"SEGOFFPR", "0"},
        {"SEGON", "49344"},    {"INDON", "65535"}, {"INDOFF", "12632256"}, {"DBON", "16777215"},
        {"DBOFF", "12632256"}, {"TITON", "16777215"}, {"AUTOPLAY", "0"},    {"LOADPOS", "0"}};
    for (const auto& [k, v] : defaults) EXPECT_EQ(g[k], v) << k;
    EXPECT_EQ(g.count("SEGOFF"), 0u);
    EXPECT_EQ(g.count("VOL"), 0u);

    // A second start finds every key and leaves the file alone.
    struct stat before {};
    ASSERT_EQ(stat(ini.c_str(), &before), 0);
    SettingsFile again(ini);
    Settings s;
    readGeneral(again, s, {9600, 7200});
    ASSERT_TRUE(again.commit());
    struct stat after {};
    ASSERT_EQ(stat(ini.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(SettingsFileTest, ExitWritesTheGeneralChoicesOnlyWithEndsave2) {
    for (const int endsave : {1, 2}) {
        fs::remove(ini);
        SettingsFile f(ini);
        Settings s;
        s.ENDSAVE = endsave;
        s.STYLE32 = 45;
        s.LOADPOS = 3;
        writeGeneral(f, s, WindowPosition{150, 300});
        ASSERT_TRUE(f.commit());
        auto g = readByPython(ini)["QXCD32"];
        EXPECT_EQ(g["ENDSAVE"], std::to_string(endsave));
        EXPECT_EQ(g.size(), endsave == 2 ? 9u : 1u);
        if (endsave == 2) {
            EXPECT_EQ(g["TOP"], "150");
            EXPECT_EQ(g["STYLE32"], "45");
            EXPECT_EQ(g["LOADPOS"], "3");
        }
    }
}

TEST_F(SettingsFileTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    writeFile(ini, "[QXCD32]\r\nSTYLE32=57\r\n");
    SettingsFile f(ini);
    Settings s;
    readGeneral(f, s, {9600, 7200});
    {
        WritesFail full;
        EXPECT_FALSE(f.commit());
    }
    EXPECT_TRUE(f.saveFailed());
    EXPECT_EQ(readFile(ini), "[QXCD32]\r\nSTYLE32=57\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary file left";
    // The writes stay in memory and go out with the next save that works.
    EXPECT_TRUE(f.commit());
    EXPECT_EQ(readByPython(ini)["QXCD32"]["ENDSAVE"], "2");
}

// A save that failed said nothing beyond the "INI ERROR" caption: the player ended with status
// 0 and nothing on standard error. The failure now comes with its reason, naming the file, for
// the player to write on standard error; the file stays as it was.
TEST_F(SettingsFileTest, AFailedSaveSaysWhyNamingTheFile) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool full;  // the disc is full while saving
        const char* reason;
    };
    const Case cases[] = {
        {"a dangling link", [&] { fs::create_symlink("no-such-folder/QXCD32.ini", ini); }, false, "leads to missing"},
        {"a full disc", [&] { writeFile(ini, "[QXCD32]\r\nSTYLE32=57\r\n"); }, true, "cannot write"},
        {"a file that could not be read", [&] { fs::create_directory(ini); }, false, "could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ini);
        c.prepare();
        SettingsFile f(ini);
        f.writeInt(kGeneralSection, "ENDSAVE", 2);
        {
            std::optional<WritesFail> full;
            if (c.full) full.emplace();
            EXPECT_FALSE(f.commit());
        }
        EXPECT_TRUE(f.saveFailed());
        EXPECT_NE(f.saveError().find("the settings are not saved"), std::string::npos) << f.saveError();
        EXPECT_NE(f.saveError().find(platform::text::pathForDisplay(ini)), std::string::npos) << f.saveError();
        EXPECT_NE(f.saveError().find(c.reason), std::string::npos) << f.saveError();
    }
    // The file in a folder named in CP932 bytes (歌) was named by its bytes, "…/��/QXCD32.ini".
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "a full disc" : "could not be read");
        const fs::path inSong = dir / "\x89\xcc" / "QXCD32.ini";
        fs::remove_all(inSong.parent_path());
        fs::create_directories(readable ? inSong.parent_path() : inSong);
        SettingsFile f(inSong);
        f.writeInt(kGeneralSection, "ENDSAVE", 2);
        {
            WritesFail full;
            EXPECT_FALSE(f.commit());
        }
        const std::string folder = platform::text::pathForDisplay(dir.path());
        EXPECT_NE(f.saveError().find(folder + "/歌/QXCD32.ini"), std::string::npos) << f.saveError();
        std::string rest = f.saveError();  // stand-ins of the test folder's own name aside
        for (auto at = rest.find(folder); at != std::string::npos; at = rest.find(folder)) rest.erase(at, folder.size());
        EXPECT_EQ(rest.find("\uFFFD"), std::string::npos) << f.saveError();
    }
    // A save that works clears the reason.
    fs::remove_all(ini);
    SettingsFile f(ini);
    f.writeInt(kGeneralSection, "ENDSAVE", 2);
    {
        WritesFail full;
        EXPECT_FALSE(f.commit());
    }
    EXPECT_TRUE(f.commit());
    EXPECT_EQ(f.saveError(), "");
}

TEST_F(SettingsFileTest, DiscModesAndFontsHaveDefaults) {
    writeFile(ini, "[K]\r\nPLAYMODE=2\r\nJ_FONT=\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\nJ_FONTBOLD=-1\r\nE_FONTBASE=500\r\n");
    SettingsFile f(ini);
    CdPlayerState st;
    st.DiscKey = "K";
    Settings s;
    readDiscMode(f, st, s);
    FontPair fonts;
    readFonts(f, st, fonts);
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(s.PLAYMODE, 2);
    EXPECT_EQ(s.PROGMODE, 0);
    EXPECT_EQ(s.PSTYLE32, 255);
    EXPECT_EQ(fonts.j.bold, -1);
    EXPECT_EQ(fonts.j.size, 20);
    EXPECT_EQ(fonts.e.base, 100);
    EXPECT_EQ(fonts.e.name, "");
    auto k = readByPython(ini)["K"];
    EXPECT_EQ(k["J_FONT"], "ＭＳ ゴシック");
    EXPECT_EQ(k["PROGMODE"], "0");
    EXPECT_EQ(k["PSTYLE32"], "255");
    EXPECT_EQ(k.count("E_FONT"), 0u) << "font keys are written by the Options dialog only";
}

}  // namespace
