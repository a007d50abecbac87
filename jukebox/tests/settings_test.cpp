/*
 * Checks how the jukebox settings and window positions are read, normalised, saved and reported.
 * Most cases pass an INI body through Profile::parse and readSettings, and the rest use
 * loadSettings and saveSettings on files in a TempDir. The file cases check that a save keeps the
 * rest of the file, that a refused save leaves the file unchanged, and that failures are reported
 * in Japanese. The last tests cover resolveFolders and the position file, both its line parser and
 * a save-and-read round trip.
 */
#include "jukebox/positions.h"
#include "jukebox/settings.h"

#include "platform/files/files.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

using namespace jukebox;
using platform::profile::Profile;
using platform::text::toCp932;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

// Puts every body under a [TONEK96] header, so each test writes only key lines, and each of those
// must end in CRLF.
Settings fromIni(const std::string& body) { return readSettings(Profile::parse("[TONEK96]\r\n" + body)); }

}  // namespace

TEST(Settings, MissingFileGivesEveryDefault) {
    TempDir dir;
    // An absent file counts as success and gives a default-constructed Settings, not an error.
    auto s = loadSettings(settingsFilePath(dir.path()));
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, Settings{});
    EXPECT_EQ(s->TIMBAND, "060912131722");
    EXPECT_EQ(s->FIXDPOS, 4);
    EXPECT_EQ(s->PLAYMOD, 5);
    EXPECT_EQ(s->INTLOCK, 1);
    EXPECT_EQ(s->SENDRST, 1);
    EXPECT_EQ(s->CNVTRCP, "CVS.EXE % -Flog -O#");
    EXPECT_EQ(s->CNVTSNG, "SNG2S.EXE % /O#");
    EXPECT_EQ(s->CNVTSEQ, "MM2S.EXE % /O#");
    EXPECT_EQ(s->INITVOL, "BFFFBFFF");
    EXPECT_EQ(s->FONTSIZ, 11);
    EXPECT_EQ(s->CLSTIME, 30);
    EXPECT_EQ(fromIni(""), Settings{});                            // section without keys
    // Keys under any other section are ignored, even when their names match.
    EXPECT_EQ(readSettings(Profile::parse("[Other]\r\nPLAYMOD=1\r\n")), Settings{});
}

TEST(Settings, IntegerKeysAndTheirForms) {
    struct Case { std::string line; int Settings::*member; int expected; };
    const Case cases[] = {
        {"PLAYMOD=2", &Settings::PLAYMOD, 2},
        {"playmod=3", &Settings::PLAYMOD, 3},             // key names ignore case
        {"PLAYMOD=0x02", &Settings::PLAYMOD, 2},          // hexadecimal forms
        {"PLAYMOD=$3", &Settings::PLAYMOD, 3},
        {"PLAYMOD=0X4", &Settings::PLAYMOD, 4},
        {"PLAYMOD=x", &Settings::PLAYMOD, 5},             // does not convert: default
        {"PLAYMOD=2x", &Settings::PLAYMOD, 5},
        {"PLAYMOD=", &Settings::PLAYMOD, 5},
        {"PLAYMOD=9", &Settings::PLAYMOD, 5},             // out of range: default
        {"PLAYMOD=258", &Settings::PLAYMOD, 2},           // byte: low 8 bits
        {"FIXDPOS=260", &Settings::FIXDPOS, 4},
        {"FIXDPOS=8", &Settings::FIXDPOS, 8},
        {"FIXDPOS=9", &Settings::FIXDPOS, 4},
        {"FIXDPOS=-1", &Settings::FIXDPOS, 4},            // low byte 255: out of range
        {"ADJUSTH=150", &Settings::ADJUSTH, 150},
        {"ADJUSTH=250", &Settings::ADJUSTH, 200},         // pixels are clamped
        {"ADJUSTV=0x0A", &Settings::ADJUSTV, 10},
        {"DELUXED=-7", &Settings::DELUXED, -7},           // a 32-bit key keeps its value
        {"DELUXED=$FFFFFFFF", &Settings::DELUXED, -1},
        {"ATSTART=2", &Settings::ATSTART, 2},
        {"ATSTART=3", &Settings::ATSTART, 0},
        {"RNDMODE=2", &Settings::RNDMODE, 2},
        {"CYCMODE=1", &Settings::CYCMODE, 1},
        {"AUTOVOL=1", &Settings::AUTOVOL, 1},
        {"AUTOVOL=2", &Settings::AUTOVOL, 0},
        {"INTLOCK=0", &Settings::INTLOCK, 0},
        {"SENDRST=3", &Settings::SENDRST, 3},
        {"SENDRST=4", &Settings::SENDRST, 1},
        {"FONTSIZ=20", &Settings::FONTSIZ, 14},
        {"FONTSIZ=2", &Settings::FONTSIZ, 8},
        {"CLSTIME=61", &Settings::CLSTIME, 60},
        {"CLSTIME=10", &Settings::CLSTIME, 10},
        {"USEFONT=1", &Settings::USEFONT, 1},
    };
    // Byte keys keep the low 8 bits before the range check: 258 is 0x102, giving 2 for PLAYMOD,
    // and -1 gives 255, which is out of range for FIXDPOS, so it falls back to 4.
    for (const Case& c : cases) EXPECT_EQ(fromIni(c.line + "\r\n").*c.member, c.expected) << c.line;

    Settings s = fromIni("PROGRM0=1\r\nPROGRM4=1\r\nPROGRM5=2\r\n");
    // PROGRMn fills index n of the array, and PROGRM5=2 is rejected, so that slot stays 0.
    EXPECT_EQ(s.PROGRM, (std::array<int, 6>{1, 0, 0, 0, 1, 0}));
}

TEST(Settings, TextKeys) {
    Settings s = fromIni("EASYDIR=/home/u/midi\r\nLST0DIR=/home/u/l0/\r\nLST1DIR=\r\nEDTPATH=mousepad\r\n"
                         "TIMBAND=0710\r\nCNVTRCP=conv % #\r\nINITVOL=5a003c00\r\n");
    // LST0DIR already ends in '/', so nothing is doubled, and an empty LST1DIR stays empty rather
    // than becoming "/".
    EXPECT_EQ(s.EASYDIR, "/home/u/midi/");  // a final '/' is added
    EXPECT_EQ(s.LST0DIR, "/home/u/l0/");
    EXPECT_EQ(s.LST1DIR, "");
    EXPECT_EQ(s.EDTPATH, "mousepad");
    EXPECT_EQ(s.TIMBAND, "0710");           // kept as read; the band rule checks its length
    EXPECT_EQ(s.CNVTRCP, "conv % #");
    // Regression: a lower-case volume word gave reference level 0; it is read in upper case.
    EXPECT_EQ(s.INITVOL, "5A003C00");
    // INITVOL must be exactly eight hex digits, so a short value or one containing a 'G' falls
    // back to the default.
    EXPECT_EQ(fromIni("INITVOL=BFFF\r\n").INITVOL, "BFFFBFFF");  // not 8 hex digits: default
    EXPECT_EQ(fromIni("INITVOL=GFFFBFFF\r\n").INITVOL, "BFFFBFFF");
    // Regression: a lone CR stayed in the text, and the settings could then never be saved.
    const Settings withCr = fromIni("CNVTR36=conv %\r-O#\r\nEDTPATH=a\rb\r\n");
    // A lone CR inside a value becomes a space, which leaves the text writable by writeSettings.
    EXPECT_EQ(withCr.CNVTR36, "conv % -O#");
    EXPECT_EQ(withCr.EDTPATH, "a b");
    Profile saved;
    EXPECT_TRUE(writeSettings(saved, withCr));

    // Texts are cut at 1023 bytes on a character boundary.
    std::string longText = "a";
    // The text is 1 + 600 × 2 = 1201 bytes, and cutting after 511 whole characters gives exactly
    // 1023 bytes with no half character.
    for (int i = 0; i < 600; ++i) longText += toCp932("曲");
    std::string cut = fromIni("EDTPATH=" + longText + "\r\n").EDTPATH;
    EXPECT_EQ(cut.size(), 1023u);
    EXPECT_EQ(cut.substr(1, 2), toCp932("曲"));
    // 1100 bytes are cut to 1023, and the added '/' makes 1024.
    EXPECT_EQ(fromIni("EASYDIR=" + std::string(1100, 'd') + "\r\n").EASYDIR.size(), 1024u);
}

TEST(Settings, SaveWritesEveryKeyInOrderAndKeepsTheRest) {
    TempDir dir;
    fs::path ini = dir.path() / "TONEK96.INI";
    ASSERT_TRUE(platform::files::writeFileAtomic(
        ini, std::string_view("; mine\r\n[Other]\r\nX=1\r\n[TONEK96]\r\nTIMBAND=050810141923\r\nUNKNOWN=7\r\n")));
    auto s = loadSettings(settingsFilePath(dir.path()));
    ASSERT_TRUE(s);
    s->PLAYMOD = 1;
    s->EASYDIR = toCp932("/home/u/曲/");
    s->PROGRM[3] = 1;
    ASSERT_TRUE(saveSettings(ini, *s));

    std::string text = readFile(ini);
    // The comment line, the [Other] section and the TIMBAND line already in the file come back
    // byte for byte before anything is added.
    EXPECT_TRUE(text.starts_with("; mine\r\n[Other]\r\nX=1\r\n[TONEK96]\r\nTIMBAND=050810141923\r\n")) << text;
    const char* order[] = {"TIMBAND=", "DELUXED=", "ATSTART=", "FIXDPOS=", "ADJUSTH=", "ADJUSTV=",
                           "PLAYMOD=", "CYCMODE=", "RNDMODE=", "EASYDIR=", "LST0DIR=", "LST1DIR=",
                           "EDTPATH=", "POSCTRL=", "VIWFRNT=", "INTLOCK=", "AUTOVOL=", "USEHNT1=",
                           "USEHNT2=", "PROGRM0=", "PROGRM1=", "PROGRM2=", "PROGRM3=", "PROGRM4=",
                           "PROGRM5=", "SENDRST=", "CNVTRCP=", "CNVTMCP=", "CNVTR36=", "CNVTSNG=",
                           "CNVTMM2=", "CNVTMMC=", "CNVTSEQ=", "INITVOL=", "USEFONT=", "FONTSIZ=",
                           "AUTOCLS=", "CLSTIME="};
    std::size_t last = 0;
    for (const char* key : order) {
        std::size_t at = text.find(std::string("\r\n") + key);
        ASSERT_NE(at, std::string::npos) << key;
        // TIMBAND comes first and has no earlier key to compare with, and every later key must
        // appear after the one before it.
        if (std::string_view(key) != "TIMBAND=") {
            EXPECT_GT(at, last) << key;
        }
        last = at;
    }
    // An unknown key in the section survives the rewrite.
    EXPECT_NE(text.find("\r\nUNKNOWN=7\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nPLAYMOD=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nPROGRM3=1\r\n"), std::string::npos);
    // INITVOL is written even though the source file never had it, because every key is saved.
    EXPECT_NE(text.find("\r\nINITVOL=BFFFBFFF\r\n"), std::string::npos);

    auto back = loadSettings(ini);
    ASSERT_TRUE(back);
    // Reading the saved file back gives the same Settings, including the CP932 folder name.
    EXPECT_EQ(*back, *s);
}

TEST(Settings, SaveRefusesBrokenValuesAndReportsFailures) {
    TempDir dir;
    fs::path ini = dir.path() / "TONEK96.INI";
    Settings s;
    ASSERT_TRUE(saveSettings(ini, s));
    const std::string before = readFile(ini);
    // A CR or LF in a value could start a new line or section, so the save is refused and the
    // message names the key.
    s.EDTPATH = "viewer\r\n[Evil]";
    auto r = saveSettings(ini, s);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("EDTPATH"), std::string::npos);
    EXPECT_EQ(readFile(ini), before);  // nothing half-written

    // A folder longer than a value reads back was written whole and read back cut, as another
    // folder; the longest that reads back the same is saved.
    s = Settings{};
    // The value is "/", kMaxSettingText - 1 letters and "/". Cut to kMaxSettingText bytes on
    // reading, it loses only its final '/', which reading adds back, so it reads the same.
    s.LST0DIR = "/" + std::string(kMaxSettingText - 1, 'a') + "/";
    ASSERT_TRUE(saveSettings(ini, s));
    auto back = loadSettings(ini);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->LST0DIR, s.LST0DIR);
    const std::string saved = readFile(ini);
    // One more letter would lose a letter as well as the '/', so it would read back as another
    // folder. The save is refused and the file is left as it was.
    s.LST0DIR = "/" + std::string(kMaxSettingText, 'a') + "/";
    r = saveSettings(ini, s);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("LST0DIR の値が長すぎます"), std::string::npos) << r.error().message;
    EXPECT_EQ(readFile(ini), saved);

    fs::path plain = dir.path() / "plain";
    ASSERT_TRUE(platform::files::writeFileAtomic(plain, std::string_view("x")));
    // The parent path is a regular file, so the write fails and reports Kind::Write.
    auto failed = saveSettings(plain / "TONEK96.INI", Settings{});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().cause.kind, platform::profile::ProfileError::Kind::Write);
}

TEST(Settings, FailuresAreReportedInJapanese) {
    // The settings' read and save failures once reached the user in English.
    TempDir dir;
    const fs::path folder = dir.path() / "TONEK96.INI";
    fs::create_directory(folder);
    auto read = loadSettings(folder);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "設定ファイル（ " + dir.shown("TONEK96.INI") + "）を読み込めません（標準の設定を使います）");

    fs::path plain = dir.path() / "plain";
    ASSERT_TRUE(platform::files::writeFileAtomic(plain, std::string_view("x")));
    auto unwritable = saveSettings(plain / "TONEK96.INI", Settings{});
    ASSERT_FALSE(unwritable);
    EXPECT_EQ(unwritable.error().message, "設定ファイル（ " + dir.shown("plain/TONEK96.INI") + "）に保存できません");

    Settings broken;
    broken.EDTPATH = "viewer\r\n";
    // This message adds the refusal reason in parentheses after the path.
    auto refused = saveSettings(dir.path() / "other.ini", broken);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "設定ファイル（ " + dir.shown("other.ini") +
                                           "）に保存できません（EDTPATH の値に改行などの制御文字が含まれています）");
}

TEST(Settings, FoldersFromTheCommandLine) {
    fs::path home = "/home/u/.config/TONEK96";
    // Missing or empty command-line folders fall back to the home folder, one by one.
    auto f = resolveFolders(home, {});
    EXPECT_EQ(f.ListFileFolder0, home);
    EXPECT_EQ(f.ListFileFolder1, home);
    f = resolveFolders(home, {"/lists/a", ""});
    EXPECT_EQ(f.ListFileFolder0, fs::path("/lists/a"));
    EXPECT_EQ(f.ListFileFolder1, home);
    f = resolveFolders(home, {"", "/lists/b/"});
    EXPECT_EQ(f.ListFileFolder0, home);
    // Joining a file name compares the folders regardless of the trailing '/' in "/lists/b/".
    EXPECT_EQ(f.ListFileFolder1 / "TONEK.DT1", fs::path("/lists/b/TONEK.DT1"));
}

TEST(Positions, ReadingTheFile) {
    // A default WindowPositions is {0, 0, 200, 100, 0}, and only the lines present change it.
    struct Case { const char* what; std::string text; WindowPositions expected; };
    const Case cases[] = {
        {"all five", "MANHPOS=10\r\nMANVPOS=-20\r\nVIWHPOS=300\r\nVIWVPOS=400\r\nVIWSIZE=120\r\n",
         {10, -20, 300, 400, 120}},
        {"missing lines keep the built-in values", "MANHPOS=5\r\n", {5, 0, 200, 100, 0}},
        {"letters give -999", "MANHPOS=abc\r\nMANVPOS=7\r\n", {-999, 7, 200, 100, 0}},
        {"VIWSIZE that does not convert gives 0", "VIWSIZE=wide\r\n", {0, 0, 200, 100, 0}},
        {"a later line wins", "VIWHPOS=1\nVIWHPOS=2\n", {0, 0, 2, 100, 0}},
        {"key anywhere; value from byte 9", "xMANHPOS=12\r\n", {-999, 0, 200, 100, 0}},
        {"empty value", "MANVPOS=\r\n", {0, -999, 200, 100, 0}},
        {"unknown lines ignored", "hello\r\n\r\nVIWVPOS=9", {0, 0, 200, 9, 0}},
    };
    // A value is read from the ninth byte of the line, where it starts after "MANHPOS=". With the
    // leading x, the value is "=12", which does not convert and gives -999.
    for (const Case& c : cases) {
        WindowPositions p;
        applyPositionText(c.text, p);
        EXPECT_EQ(p, c.expected) << c.what;
    }
}

TEST(Positions, RoundTripAndMissingFile) {
    TempDir dir;
    fs::path pos = positionFilePath(dir.path());
    EXPECT_EQ(pos.filename(), "TONEK96.POS");
    auto none = readPositions(pos);
    ASSERT_TRUE(none);
    // A missing position file is success with an empty optional, not an error.
    EXPECT_FALSE(*none);

    WindowPositions p{12, -999, 640, 480, 600};
    ASSERT_TRUE(savePositions(pos, p));
    // Lines are written in a fixed order with CRLF, and -999 is written as it is.
    EXPECT_EQ(readFile(pos), "MANHPOS=12\r\nMANVPOS=-999\r\nVIWHPOS=640\r\nVIWVPOS=480\r\nVIWSIZE=600\r\n");
    auto back = readPositions(pos);
    ASSERT_TRUE(back && *back);
    EXPECT_EQ(**back, p);

    fs::create_directory(dir.path() / "dir.pos");
    EXPECT_FALSE(readPositions(dir.path() / "dir.pos"));
    // Reading a folder fails, and so does saving into a folder that does not exist, because the
    // save does not create it.
    EXPECT_FALSE(savePositions(dir.path() / "none" / "TONEK96.POS", p));
}
