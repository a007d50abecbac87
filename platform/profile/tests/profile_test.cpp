/*
 * Tests the CP932 profile reader and writer on files in a temporary folder, through both the
 * Profile object and the one-shot path calls. Most tests parse or load a sample file, change it in
 * memory or on disk, and compare the serialized bytes exactly, so every untouched line, key
 * spelling and line ending is checked along with the changed value. The failure tests check the
 * reported error kind and that the file on disk is byte for byte what it was. One test has
 * Python's configparser read a saved file, to show that another INI reader accepts the output.
 */
#include "platform/profile/profile.h"

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform::profile;
namespace files = platform::files;
using platform::text::toCp932;

using testsupport::readFile;
using testsupport::TempDir;

namespace {

// A failed ASSERT inside this void helper returns from put only; the calling test goes on and
// fails at its later checks on the file.
void put(const fs::path& p, std::string_view bytes) { ASSERT_TRUE(files::writeFileAtomic(p, bytes)); }

// A qor.ini as the composer leaves it, with a comment, odd spacing and a Japanese value.
const std::string kQorIni = toCp932(
    "; composer settings\r\n"
    "[Midi]\r\n"
    "Device=-1\r\n"
    "  Interrupt = 2  \r\n"
    "\r\n"
    "[Recent File List]\r\n"
    "File1=/home/user/曲/春.QOR\r\n"
    "\r\n"
    "[Font]\r\n"
    "Face=\"ＭＳ ゴシック\"\r\n"
    "Size=\r\n"
    "Zoom=12dots\r\n"
    "Mode=off\r\n"
    "Mask=0x1F\r\n"
    "Big=99999999999\r\n"
    "Small=-99999999999\r\n"
    "[midi]\r\n"
    "Device=5\r\n");

}  // namespace

TEST(Profile, ReadsQorIniCases) {
    TempDir dir;
    fs::path ini = dir.path() / "qor.ini";
    put(ini, kQorIni);
    struct Case { const char* section; const char* key; int fallback; int expected; };
    // The later [midi] section with Device=5 never shows through: the first matching section wins,
    // so every Midi/Device case expects -1.
    const Case ints[] = {
        {"Midi", "Device", 0, -1},            // negative ids survive
        {"MIDI", "device", 0, -1},            // names ignore case
        {"midi", "Interrupt", 0, 2},          // spaces around key and value
        {"Font", "Size", 7, 7},               // present but empty: the default
        {"Font", "Zoom", 0, 12},              // leading digits only
        {"Font", "Mode", 5, 0},               // no digits: zero, as Windows does
        {"Font", "Mask", 0, 31},              // hex prefix
        {"Font", "Big", 0, INT_MAX},          // saturates
        {"Font", "Small", 0, INT_MIN},
        {"Font", "Missing", 42, 42},
        {"Nowhere", "Device", -3, -3},
    };
    auto p = Profile::load(ini);
    ASSERT_TRUE(p);
    // Each case goes through both the loaded Profile and the one-shot readProfileInt, which reads
    // the file again, so the two reading paths must agree.
    for (const Case& c : ints) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(p->getInt(c.section, c.key, c.fallback), c.expected);
        EXPECT_EQ(readProfileInt(ini, c.section, c.key, c.fallback), c.expected);
    }
    // The section was written "Recent File List" and the key "File1"; both match although the case
    // differs.
    EXPECT_EQ(p->getString("recent file list", "FILE1", "x"), toCp932("/home/user/曲/春.QOR"));
    EXPECT_EQ(p->getString("Font", "Face", "x"), toCp932("ＭＳ ゴシック"));  // quotes removed
    // A present but empty key gives "" and not the fallback, while getInt on the same key gives
    // its fallback 7.
    EXPECT_EQ(p->getString("Font", "Size", "x"), "");
    EXPECT_EQ(p->getString("Font", "None", "dflt"), "dflt");
    EXPECT_FALSE(p->value("composer settings", "x"));  // comment lines are no section
    // Both Midi and midi are listed, each as spelt in the file, because sectionNames does not
    // merge sections that match ignoring case.
    EXPECT_EQ(p->sectionNames(),
              (std::vector<std::string>{"Midi", "Recent File List", "Font", "midi"}));
    // Only the first matching section counts, so the Device key in [midi] is not listed a second
    // time.
    EXPECT_EQ(p->keyNames("MIDI"), (std::vector<std::string>{"Device", "Interrupt"}));
}

TEST(Profile, MissingFileGivesDefaults) {
    TempDir dir;
    fs::path ini = dir.path() / "qor.ini";
    EXPECT_EQ(readProfileInt(ini, "Midi", "Device", -1), -1);
    EXPECT_EQ(readProfileString(ini, "Midi", "Name", "none"), "none");
    // Loading a missing file succeeds with an empty profile and creates nothing on disk.
    auto p = Profile::load(ini);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->serialize(), "");
    EXPECT_FALSE(fs::exists(ini));
}

TEST(Profile, ParsesIntegersLikeGetPrivateProfileInt) {
    struct Case { const char* text; int value; };
    // "- 3" gives 0 because a blank after the sign ends the digits; "08" is decimal 8; "0x" has no
    // hex digit and gives 0; "0Xfg" stops at g and gives 15; "2147483648" is one past INT_MAX and
    // saturates.
    const Case cases[] = {
        {"0", 0}, {"-1", -1}, {"+7", 7}, {" \t15", 15}, {"- 3", 0}, {"08", 8}, {"0x", 0},
        {"0xff", 255}, {"0Xfg", 15}, {"0b101", 5}, {"0o17", 15}, {"-0x10", -16},
        {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"-2147483648", INT_MIN}, {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parseProfileInt(c.text), c.value) << c.text;
}

TEST(Profile, DoubleByteNamesCompareExactly) {
    // "ア" and "ヂ" differ only in a trail byte that looks like 'A' and 'a'.
    const std::string a = toCp932("ア"), di = toCp932("ヂ");
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(a[1], 'A');
    ASSERT_EQ(di[1], 'a');
    // With ASCII case folding the two headers would match each other and one key would shadow the
    // other; distinct results show that trail bytes compare exactly.
    auto p = Profile::parse("[" + a + "]\r\nk=1\r\n[" + di + "]\r\nk=2\r\n");
    EXPECT_EQ(p.getInt(a, "K", 0), 1);
    EXPECT_EQ(p.getInt(di, "K", 0), 2);
    // ']' (0x5D) may be a trail byte: "ゾ" is 0x83 0x5D.
    const std::string mi = toCp932("ゾ");
    ASSERT_EQ(mi[1], ']');
    // The header's last name byte is 0x5D, so the parser must not take that trail byte as the
    // closing bracket.
    auto q = Profile::parse("[" + mi + "]\nk=3\n");
    EXPECT_EQ(q.getInt(mi, "k", 0), 3);
    // A new section name holding the 0x5D trail byte is accepted by the name check, and it
    // survives a serialize and parse round trip.
    ASSERT_TRUE(q.setInt(mi + "x", "k", 4));
    EXPECT_EQ(Profile::parse(q.serialize()).getInt(mi + "x", "k", 0), 4);
}

TEST(Profile, WritingOneKeyKeepsTheRestOfTheFile) {
    TempDir dir;
    fs::path ini = dir.path() / "qor.ini";
    put(ini, kQorIni);
    // The key is written in capitals, yet the file keeps the original "Device" spelling; only the
    // value changes, so the expected text swaps the 9 bytes of "Device=-1".
    ASSERT_TRUE(writeProfileInt(ini, "MIDI", "DEVICE", 3));
    std::string expected = kQorIni;
    expected.replace(expected.find("Device=-1"), 9, "Device=3");  // the key keeps its spelling
    EXPECT_EQ(readFile(ini), expected);

    // Writing the old value back must give the original file byte for byte, comment and odd
    // spacing included.
    ASSERT_TRUE(writeProfileInt(ini, "Midi", "Device", -1));
    EXPECT_EQ(readFile(ini), kQorIni);
    EXPECT_EQ(readProfileInt(ini, "midi", "device", 0), -1);
}

// In a file with LF line endings, a line ending in CR CR LF lost one CR at every save, so the
// value on that line read back shorter. (Other lines take the file's line ending.)
TEST(Profile, ASaveKeepsTheCarriageReturnsAtTheEndOfALine) {
    // In the third case the k line keeps all three CRs, while the comment and blank lines take the
    // file's LF ending; in the fourth the unterminated last line stays unterminated.
    const std::pair<std::string, std::string> cases[] = {
        {"[a]\nk=v\r\r\nx=1\n", "[a]\nk=v\r\r\nx=2\n"},
        {"[a]\r\nk=v\r\r\nx=1\r\n", "[a]\r\nk=v\r\r\nx=2\r\n"},
        {"[a]\nk=v\r\r\r\n;\r\n\r\nx=1", "[a]\nk=v\r\r\r\n;\n\nx=2"},
        {"[a]\nx=1\nk=v\r", "[a]\nx=2\nk=v\r"},
    };
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(file));
        Profile profile = Profile::parse(file);
        const auto value = profile.value("a", "k");
        ASSERT_TRUE(profile.setString("a", "x", "2"));
        const std::string written = profile.serialize();
        EXPECT_EQ(written, expected);
        // The value of k read back from the saved text must equal what was read before the save.
        EXPECT_EQ(Profile::parse(written).value("a", "k"), value);
    }
}

TEST(Profile, NewKeysAndSectionsGoWhereWindowsPutsThem) {
    struct Case { const char* name; std::string before; const char* section; const char* key;
                  std::string after; };
    const Case cases[] = {
        {"key after the last key, before blank and comment",
         "[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\n", "a", "y",
         "[A]\r\nx=1\r\ny=2\r\n\r\n; about B\r\n[B]\r\n"},
        {"key right after an empty section's header", "[A]\r\n\r\n[B]\r\n", "A", "y",
         "[A]\r\ny=2\r\n\r\n[B]\r\n"},
        {"new section after a blank line", "[A]\r\nx=1\r\n", "B", "y",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"new file", "", "B", "y", "[B]\r\ny=2\r\n"},
        {"LF file stays LF", "[A]\nx=1\n", "A", "y", "[A]\nx=1\ny=2\n"},
        {"last line without ending", "[A]\nx=1", "A", "y", "[A]\nx=1\ny=2\n"},
        {"unchanged lines keep their bytes", "  [A] \r\nodd line\r\nx = 1 \r\n", "A", "z",
         "  [A] \r\nodd line\r\nx = 1 \r\nz=2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Profile::parse(c.before);
        // Before any change, serialize reproduces the input exactly, including an empty input.
        EXPECT_EQ(p.serialize(), c.before);
        ASSERT_TRUE(p.setString(c.section, c.key, "2"));
        // A successful set marks the profile modified, which save() later clears.
        EXPECT_TRUE(p.modified());
        EXPECT_EQ(p.serialize(), c.after);
    }
}

TEST(Profile, ReadManyWriteManySaveOnce) {
    TempDir dir;
    fs::path ini = dir.path() / "TONEK96.INI";
    auto p = Profile::load(ini);
    ASSERT_TRUE(p);
    // Values run from -50 to 49, so negative numbers also take the write and read-back path.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(p->setInt("List", "Key" + std::to_string(i), i - 50));
    ASSERT_TRUE(p->setString("List", "Title", toCp932("日本語の値")));
    // setInt and setString only change memory; the file appears only at save().
    EXPECT_FALSE(fs::exists(ini));  // nothing on disk before save
    ASSERT_TRUE(p->save(ini));
    EXPECT_FALSE(p->modified());
    auto back = Profile::load(ini);
    ASSERT_TRUE(back);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(back->getInt("LIST", "key" + std::to_string(i), 0), i - 50);
    EXPECT_EQ(back->getString("list", "TITLE", ""), toCp932("日本語の値"));
}

TEST(Profile, RemovesKeysAndSections) {
    const std::string text = "[A]\r\nx=1\r\ny=2\r\nX=3\r\n\r\n[B]\r\nz=1\r\n[a]\r\nx=9\r\n";
    auto p = Profile::parse(text);
    // Removing a missing key or section returns false and leaves the profile unmodified.
    EXPECT_FALSE(p.removeKey("A", "none"));
    EXPECT_FALSE(p.removeSection("none"));
    EXPECT_FALSE(p.modified());
    EXPECT_TRUE(p.removeKey("a", "X"));  // both copies in the first [A]
    // The later [a] still holds x=9, yet value finds nothing, because only the first matching
    // section is searched.
    EXPECT_FALSE(p.value("A", "x"));
    EXPECT_EQ(p.serialize(), "[A]\r\ny=2\r\n\r\n[B]\r\nz=1\r\n[a]\r\nx=9\r\n");
    // Both [A] and [a] go with their keys and the blank line after [A], leaving only [B].
    EXPECT_TRUE(p.removeSection("A"));  // and the later [a] does not show through
    EXPECT_FALSE(p.hasSection("a"));
    EXPECT_EQ(p.serialize(), "[B]\r\nz=1\r\n");

    TempDir dir;
    fs::path ini = dir.path() / "x.ini";
    put(ini, text);
    // The one-shot removals read, change and rewrite the file each time; removing A also takes the
    // later [a].
    ASSERT_TRUE(removeProfileKey(ini, "B", "Z"));
    ASSERT_TRUE(removeProfileSection(ini, "A"));
    EXPECT_EQ(readFile(ini), "[B]\r\n");
}

// A value with blanks at either end, or with quotes around it, read back without them once
// saved (the jukebox's settings changed at every save); such values are written in quotes.
TEST(Profile, ValuesReadBackAsTheyWereSet) {
    const std::pair<std::string, std::string> cases[] = {
        {" a ", "K=\" a \""},     {"\t", "K=\"\t\""},   {"\"x\"", "K=\"\"x\"\""}, {"'y'", "K=\"'y'\""},
        {"\"", "K=\""},           {"a \"b\"", "K=a \"b\""}, {"", "K="},                {"C:/x y/", "K=C:/x y/"},
    };
    for (const auto& [value, line] : cases) {
        SCOPED_TRACE(testing::PrintToString(value));
        Profile p = Profile::parse("[S]\r\nK=old\r\n");
        ASSERT_TRUE(p.setString("S", "K", value));
        EXPECT_EQ(p.value("S", "K"), value);
        EXPECT_EQ(p.serialize(), "[S]\r\n" + line + "\r\n");
        EXPECT_EQ(Profile::parse(p.serialize()).value("S", "K"), value);
    }
}

// A value holding a NUL read back whole, and could then not be saved again (the jukebox's
// settings dialog could never save); a value ends at its first NUL, as a C string would.
TEST(Profile, AValueEndsAtItsFirstNul) {
    // The explicit length of 27 keeps the embedded NULs; a plain C-string constructor would stop
    // at the first one.
    Profile p = Profile::parse(std::string("[S]\nK=abc\0def\nL=\"x \0y\"\nM=\0\n", 27));
    EXPECT_EQ(p.value("S", "K"), "abc");
    // The value is cut at the NUL before its closing quote, so no matching pair remains and the
    // opening quote stays.
    EXPECT_EQ(p.value("S", "L"), "\"x");
    EXPECT_EQ(p.value("S", "M"), "");
    EXPECT_EQ(p.entries("S")[0].second, "abc");
    // Each truncated value must be accepted by setString and read back unchanged, since it no
    // longer holds a NUL.
    for (const char* key : {"K", "L", "M"}) {
        const std::string value = *p.value("S", key);
        ASSERT_TRUE(p.setString("S", key, value));
        EXPECT_EQ(Profile::parse(p.serialize()).value("S", key), value);
    }
}

TEST(Profile, RefusesTextThatWouldBreakTheLineStructure) {
    struct Case { std::string section, key, value; ProfileError::Kind kind; };
    const Case cases[] = {
        {"S", "K", "a\r\n[Evil]\r\nx=1", ProfileError::Kind::InvalidValue},
        {"S", "K", "a\nb", ProfileError::Kind::InvalidValue},
        {"S", "K", "a\rb", ProfileError::Kind::InvalidValue},
        {"S", "K", std::string("a\0b", 3), ProfileError::Kind::InvalidValue},
        {"S", "K\nX", "1", ProfileError::Kind::InvalidName},
        {"S", "K=X", "1", ProfileError::Kind::InvalidName},
        {"S", "[K", "1", ProfileError::Kind::InvalidName},
        {"S", ";K", "1", ProfileError::Kind::InvalidName},
        {"S", " K", "1", ProfileError::Kind::InvalidName},
        {"S", "", "1", ProfileError::Kind::InvalidName},
        {"S]x", "K", "1", ProfileError::Kind::InvalidName},
        {"S\r\n", "K", "1", ProfileError::Kind::InvalidName},
        {"", "K", "1", ProfileError::Kind::InvalidName},
    };
    TempDir dir;
    fs::path ini = dir.path() / "x.ini";
    put(ini, "[S]\r\nK=old\r\n");
    for (const Case& c : cases) {
        auto p = Profile::parse("[S]\r\nK=old\r\n");
        auto r = p.setString(c.section, c.key, c.value);
        ASSERT_FALSE(r) << c.key;
        EXPECT_EQ(r.error().kind, c.kind);
        EXPECT_FALSE(p.modified());
        // The same bad input through the one-shot writer must fail without touching the file
        // prepared above.
        EXPECT_FALSE(writeProfileString(ini, c.section, c.key, c.value));
        EXPECT_EQ(readFile(ini), "[S]\r\nK=old\r\n");
    }
    // CR and LF each become a space and the NUL is dropped, so "a\r\nb\0c" gives "a  bc".
    EXPECT_EQ(stripLineBreaks(std::string("a\r\nb\0c", 6)), "a  bc");
}

TEST(Profile, FailedWritesAreReportedAndKeepTheOldFile) {
    TempDir dir;
    // The folder is a file.
    fs::path notAFolder = dir.path() / "plain";
    put(notAFolder, "x");
    auto r = writeProfileInt(notAFolder / "qor.ini", "Midi", "Device", 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ProfileError::Kind::Write);
    ASSERT_TRUE(r.error().file);
    // A missing folder.
    r = writeProfileInt(dir.path() / "none" / "qor.ini", "Midi", "Device", 1);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("qor.ini"), std::string::npos);
    // A file that exists but cannot be read is never overwritten blind.
    fs::create_directory(dir.path() / "adir");
    // The path is a folder, so the load before writing fails and a Read error comes back instead
    // of the folder being replaced.
    r = writeProfileInt(dir.path() / "adir", "Midi", "Device", 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ProfileError::Kind::Read);
    // An unreadable file makes the one-shot read return its fallback, here 9.
    EXPECT_EQ(readProfileInt(dir.path() / "adir", "Midi", "Device", 9), 9);

    // A full disk (a file size limit stands in for it; root ignores folder permissions).
    fs::path ini = dir.path() / "qor.ini";
    put(ini, kQorIni);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, going past the size limit makes the write call fail with an error
    // instead of ending the process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto full = writeProfileString(ini, "Font", "Face", "Gothic");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().kind, ProfileError::Kind::Write);
    EXPECT_EQ(readFile(ini), kQorIni);
    // Exactly plain, adir and qor.ini remain, so the failed save left no temporary file in the
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST(Profile, AFolderWithoutWriteRightsKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes in any folder; FailedWritesAreReportedAndKeepTheOldFile shows a full disk";
    TempDir dir;
    fs::path ini = dir.path() / "qor.ini";
    put(ini, kQorIni);
    // Read and search rights only: the file can still be read, but nothing can be created or
    // renamed in the folder.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto ro = writeProfileInt(ini, "Midi", "Device", 4);
    // Rights are restored before the ASSERTs so the temporary folder can still be cleaned up when
    // a check fails.
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_FALSE(ro);
    EXPECT_EQ(ro.error().kind, ProfileError::Kind::Write);
    EXPECT_EQ(readFile(ini), kQorIni);
}

TEST(Profile, PythonConfigparserReadsWhatWeWrote) {
    if (testsupport::runTool({"python3", "-c", "import configparser"}).exitCode != 0)
        GTEST_SKIP() << "python3 is not installed";
    TempDir dir;
    fs::path ini = dir.path() / "qor.ini";
    // configparser takes an indented line for a continuation, so this copy has none.
    std::string plain = kQorIni;
    // The 17 bytes replaced are the indented line with its blanks on both sides.
    plain.replace(plain.find("  Interrupt = 2  "), 17, "Interrupt = 2");
    put(ini, plain);
    auto p = Profile::load(ini);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->setInt("Midi", "Device", -1));
    ASSERT_TRUE(p->setString("Recent File List", "File2", toCp932("/tmp/夏 100%.QOR")));
    ASSERT_TRUE(p->setString("Song", "Title", toCp932("表示")));  // 0x5C trail byte
    ASSERT_TRUE(p->save(ini));

    fs::path script = dir.path() / "read.py";
    // interpolation=None keeps the '%' in the File2 path as plain text, and the script prints
    // UTF-8 so the output compares with the UTF-8 literals below.
    put(script,
        "import configparser, sys\n"
        "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
        "c.read(sys.argv[1], encoding='cp932')\n"
        "out = []\n"
        "for s in ('Midi', 'Recent File List', 'Song'):\n"
        "    for k, v in c.items(s):\n"
        "        out.append(s + '/' + k + '=' + v)\n"
        "sys.stdout.buffer.write('\\n'.join(out).encode('utf-8'))\n");
    const auto read = testsupport::runTool({"python3", script.string(), ini.string()});
    // On failure the tool's output and error text are shown to explain why Python could not read
    // the file.
    ASSERT_EQ(read.exitCode, 0) << read.out << read.err;
    const std::string& got = read.out;
    // configparser lower-cases keys; its section names keep case, so [midi] stays apart.
    EXPECT_EQ(got,
              "Midi/device=-1\n"
              "Midi/interrupt=2\n"
              "Recent File List/file1=/home/user/曲/春.QOR\n"
              "Recent File List/file2=/tmp/夏 100%.QOR\n"
              "Song/title=表示");
}
