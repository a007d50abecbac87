// The per-user key/value store: typed values, key paths without regard to case, the file's
// round trip, atomic one-shot writes, and hostile files refused with the line's offset.

#include "platform/registry/registry.h"
#include "platform/testing/registry_file.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <csignal>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using namespace platform::registry;

// The key path most tests use; its three components mean that creating it also creates two keys
// above it.
constexpr std::string_view kKey = "Software\\Pelkoran\\Zelcdn";

using testsupport::TempDir;

// Reads the file in binary mode, so comparisons see exactly the bytes that save wrote, CR LF
// endings included.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the text verbatim in binary mode, so a test can put hand-made or damaged contents where a
// saved store would be.
void writeText(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

TEST(Registry, KeysAreCreatedWithTheirParentsAndFoundWithoutRegardToCase) {
    Registry r;
    EXPECT_FALSE(r.hasKey(kKey));
    ASSERT_TRUE(r.createKey(kKey));
    // One createKey of a three-component path leaves each ancestor as a key of its own, and
    // lookups in any ASCII case find them.
    EXPECT_TRUE(r.hasKey("software"));
    EXPECT_TRUE(r.hasKey("SOFTWARE\\pelkoran"));
    EXPECT_TRUE(r.hasKey("software\\PELKORAN\\zelcdn"));
    // Ancestors come before the child because createKey adds them in that order; each path keeps
    // the spelling it was given.
    EXPECT_EQ(r.keyPaths(), (std::vector<std::string>{"Software", "Software\\Pelkoran", "Software\\Pelkoran\\Zelcdn"}));

    ASSERT_TRUE(r.setValue(kKey, "Repeat", Value::dword(1)));
    // A name that differs only in case finds the existing entry, so the data becomes 0 while the
    // name stays spelt "Repeat" and no second value appears.
    ASSERT_TRUE(r.setValue(kKey, "repeat", Value::dword(0)));  // the same value, spelling kept
    EXPECT_EQ(r.valueNames(kKey), std::vector<std::string>{"Repeat"});
    EXPECT_EQ(dwordValue(r, kKey, "REPEAT"), 0u);

    // The lower-case path still matches, and the whole subtree goes, but "Software" above it
    // stays.
    EXPECT_TRUE(r.deleteKey("software\\pelkoran"));
    EXPECT_TRUE(r.hasKey("Software"));
    EXPECT_FALSE(r.hasKey(kKey));  // keys below go too
}

// Keys and values are looked up through an index beside the ordered lists; deleting from the
// middle of a list must leave every later entry findable and the order as it was.
TEST(Registry, LookupsFollowDeletionsAndKeepTheOrder) {
    Registry r;
    // "A\\B" adds A and then A\B, so the key list starts A, A\B, C, D.
    for (std::string_view k : {"A\\B", "C", "D"}) ASSERT_TRUE(r.createKey(k));
    for (std::string_view n : {"x", "Y", "z"}) ASSERT_TRUE(r.setValue("D", n, Value::string(n)));
    // Deleting "a" takes A and A\B, the first two entries, so C and D move down two places and the
    // key index has to be rebuilt for them.
    EXPECT_TRUE(r.deleteKey("a"));
    EXPECT_EQ(r.keyPaths(), (std::vector<std::string>{"C", "D"}));
    EXPECT_FALSE(r.hasKey("a\\b"));
    // Removing the middle value moves z from place 2 to place 1; the next lookup of "Z" only
    // succeeds if the value index followed that move.
    EXPECT_TRUE(r.deleteValue("d", "y"));
    EXPECT_EQ(r.valueNames("D"), (std::vector<std::string>{"x", "z"}));
    EXPECT_EQ(stringValue(r, "d", "Z"), "z");
    // "Z" matches z ignoring case, so its data is replaced where it stands and its spelling is
    // kept.
    ASSERT_TRUE(r.setValue("D", "Z", Value::string("again")));  // replaces, keeps its place
    // y, added again after its deletion, goes to the end, giving x, z, y.
    ASSERT_TRUE(r.setValue("D", "y", Value::string("y")));
    EXPECT_EQ(r.valueNames("D"), (std::vector<std::string>{"x", "z", "y"}));
    EXPECT_EQ(stringValue(r, "D", "z"), "again");
    // The recreated key is appended after C and D; the old place of A is not reused.
    ASSERT_TRUE(r.createKey("a"));
    EXPECT_EQ(r.keyPaths(), (std::vector<std::string>{"C", "D", "a"}));
    EXPECT_TRUE(r.deleteKey("C"));
    // Writing through "a" and reading through "A" and "N" exercise the rebuilt key index together
    // with a fresh value index.
    ASSERT_TRUE(r.setValue("a", "n", Value::dword(5)));
    EXPECT_EQ(dwordValue(r, "A", "N"), 5u);
    EXPECT_EQ(stringValue(r, "D", "x"), "x");

    // Enough names to make the indexes grow several times.
    for (int i = 0; i < 300; ++i) {
        // This adds 300 subkeys under Many and 300 values on Many; since an index is kept at most
        // half full, both indexes must grow several times.
        ASSERT_TRUE(r.createKey("Many\\k" + std::to_string(i)));
        ASSERT_TRUE(r.setValue("Many", "v" + std::to_string(i), Value::dword(static_cast<std::uint32_t>(i))));
    }
    for (int i = 0; i < 300; ++i) {
        // Upper-case lookups after all that growth check that every name was placed again by its
        // case-folded form.
        EXPECT_TRUE(r.hasKey("MANY\\K" + std::to_string(i))) << i;
        EXPECT_EQ(dwordValue(r, "many", "V" + std::to_string(i)), static_cast<std::uint32_t>(i)) << i;
    }
    // The loop stopped at k299, so k300 must not be found.
    EXPECT_FALSE(r.hasKey("Many\\k300"));
}

TEST(Registry, RefusesNamesThatCannotBeStoredAndValuesWithoutAKey) {
    Registry r;
    // Each path breaks a component rule: an empty path, an empty component between two separators,
    // a leading or a trailing separator, ']', a control character, and a NUL, kept inside the view
    // by the explicit length 3.
    for (std::string_view bad : std::initializer_list<std::string_view>{"", "a\\\\b", "\\a", "a\\", "a]b", "a\nb", std::string_view("a\0b", 3)})
        EXPECT_EQ(r.createKey(bad).error().kind, RegistryError::Kind::InvalidName) << bad;
    // A single component of 256 bytes is one over kMaxNameBytes.
    EXPECT_EQ(r.createKey(std::string(256, 'k')).error().kind, RegistryError::Kind::InvalidName);
    // The key does not exist yet, and setValue refuses instead of creating it.
    EXPECT_EQ(r.setValue(kKey, "x", Value::dword(1)).error().kind, RegistryError::Kind::KeyNotFound);
    ASSERT_TRUE(r.createKey(kKey));
    // CR is a control character, which value names may not hold.
    EXPECT_EQ(r.setValue(kKey, "a\rb", Value::dword(1)).error().kind, RegistryError::Kind::InvalidName);
    // kMaxValueBytes + 1 is 65537 bytes, one over the limit.
    EXPECT_EQ(r.setValue(kKey, "big", Value::binary(std::vector<std::uint8_t>(kMaxValueBytes + 1))).error().kind,
              RegistryError::Kind::TooLarge);
    // None of the refused calls left a value behind.
    EXPECT_TRUE(r.valueNames(kKey).empty());
}

TEST(Registry, TypedReadsTreatAnotherTypeOrSizeAsMissing) {
    Registry r;
    ASSERT_TRUE(r.createKey(kKey));
    // A 60-byte binary is found only when asked for with exactly 60; asking for 59 gives nothing.
    ASSERT_TRUE(r.setValue(kKey, "fontNT", Value::binary(std::vector<std::uint8_t>(60, 7))));
    ASSERT_TRUE(r.setValue(kKey, "clrch", Value::binary({1, 2, 3})));
    ASSERT_TRUE(r.setValue(kKey, "save", Value::string("1")));
    // The 13 bytes include a NUL at index 8; they are stored whole, but stringValue stops at the
    // NUL and gives the 8 bytes before it.
    ASSERT_TRUE(r.setValue(kKey, "workdir", Value::string(std::string_view("/tmp/zel\0rest", 13))));

    EXPECT_TRUE(binaryValue(r, kKey, "fontNT", 60).has_value());
    EXPECT_FALSE(binaryValue(r, kKey, "fontNT", 59).has_value());
    EXPECT_FALSE(binaryValue(r, kKey, "clrch", 4).has_value());  // short
    // The text "1" is a String value, so dwordValue treats it as missing even though it reads as a
    // number.
    EXPECT_FALSE(dwordValue(r, kKey, "save").has_value());       // a string, not a 32-bit value
    EXPECT_FALSE(stringValue(r, kKey, "fontNT").has_value());
    EXPECT_EQ(stringValue(r, kKey, "workdir"), "/tmp/zel");       // a string ends at NUL
    EXPECT_FALSE(dwordValue(r, kKey, "missing").has_value());
    // A key that does not exist also reads as missing, not as an error.
    EXPECT_FALSE(dwordValue(r, "Software\\Other", "save").has_value());
}

TEST(Registry, FileRoundTripKeepsEveryByteOfEveryType) {
    Registry r;
    ASSERT_TRUE(r.createKey(kKey));
    // CP932 with trail bytes that look like '\\' and ']' , quotes, control bytes, high bytes.
    const std::string awkward = "\x95\x5C\x83\x5D \"quoted\" tab\there \x7F\x01 \xFF";
    // All 256 byte values, 0 to 255, so the hex form must carry each one through.
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(r.setValue(kKey, "workdir", Value::string(awkward)));
    // The empty name is the key's default value, and an empty string must survive as its data.
    ASSERT_TRUE(r.setValue(kKey, "", Value::string("")));
    ASSERT_TRUE(r.setValue(kKey, "name \"with\" quotes", Value::dword(0xDEADBEEF)));
    ASSERT_TRUE(r.setValue(kKey, "bytes", Value::binary(all)));
    ASSERT_TRUE(r.setValue(kKey, "empty", Value::binary({})));
    ASSERT_TRUE(r.createKey("Software\\Other"));

    // The text holds one header comment line, four key lines (three from kKey plus Software\Other)
    // and five value lines, ten newlines in all.
    const std::string text = r.serialize();
    auto back = Registry::parse(text);
    ASSERT_TRUE(back) << back.error().message;
    // Parsing and serializing again must give identical text, so the written form is canonical.
    EXPECT_EQ(back->serialize(), text);
    EXPECT_EQ(stringValue(*back, kKey, "workdir"), awkward);
    EXPECT_EQ(stringValue(*back, kKey, ""), "");
    EXPECT_EQ(dwordValue(*back, kKey, "name \"with\" quotes"), 0xDEADBEEFu);
    EXPECT_EQ(binaryValue(*back, kKey, "bytes", 256), all);
    EXPECT_EQ(binaryValue(*back, kKey, "empty", 0), std::vector<std::uint8_t>{});
    EXPECT_TRUE(back->hasKey("software\\other"));
    // One line per value: nothing the text holds can break a line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 4 + 5);
}

// The tests of the programs read a stored string through a reader of their own
// (testsupport::registryString), so it must read what the store writes: every escape undone, the
// key and name found without regard to case, and a text written for the file read back.
TEST(RegistryFile, TheTestsOwnReaderReadsEveryStringAsTheStoreDoes) {
    TempDir dir;
    const fs::path file = dir / "registry.txt";
    const std::string awkward = "/tmp/\x83\x5C\x95\x5C/\\\"q\" \x01\x1F\x7F\x80\xFF";  // ソ表 and what is escaped
    Registry r;
    ASSERT_TRUE(r.createKey(kKey));
    ASSERT_TRUE(r.createKey("Software\\Other"));
    ASSERT_TRUE(r.setValue(kKey, "workdir", Value::string(awkward)));
    ASSERT_TRUE(r.setValue(kKey, "empty", Value::string("")));
    ASSERT_TRUE(r.setValue("Software\\Other", "workdir", Value::string("other")));
    ASSERT_TRUE(r.save(file));
    // Key and name are passed in cases other than the stored ones, so the test reader has to match
    // them ignoring case, as the store does.
    EXPECT_EQ(testsupport::registryString(file, "software\\pelkoran\\ZELCDN", "WorkDir"), awkward);
    EXPECT_EQ(testsupport::registryString(file, kKey, "empty"), "");
    EXPECT_EQ(testsupport::registryString(file, "Software\\Other", "workdir"), "other");
    // A missing value gives nullopt, which is distinct from the empty string stored under "empty".
    EXPECT_EQ(testsupport::registryString(file, kKey, "missing"), std::nullopt);

    // The file is built by hand with registryQuoted and CR LF endings; loading it back through the
    // store proves both escape the text the same way.
    writeText(file, "[" + std::string(kKey) + "]\r\n\"workdir\"=sz:\"" + testsupport::registryQuoted(awkward) + "\"\r\n");
    EXPECT_EQ(stringValue(Registry::load(file).value(), kKey, "workdir"), awkward);
}

TEST(Registry, ReadsAFileWrittenByHand) {
    // In the file the text reads C:\\ZEL, which unescapes to C:\ZEL; hex digits are taken in
    // either case.
    const auto r = Registry::parse(
        "; comment\n"
        "[Software]\n"
        "[Software\\Pelkoran\\Zelcdn]\n"
        "\"repeat\"=dword:0000001F\n"
        "\"workdir\"=sz:\"C:\\\\ZEL\"\n"
        "\"clrbk\"=hex:FF,ff,00,00\n"
        "\n");
    ASSERT_TRUE(r) << r.error().message;
    // 0000001F in hex is 31.
    EXPECT_EQ(dwordValue(*r, kKey, "repeat"), 31u);
    EXPECT_EQ(stringValue(*r, kKey, "workdir"), "C:\\ZEL");
    EXPECT_EQ(binaryValue(*r, kKey, "clrbk", 4), (std::vector<std::uint8_t>{255, 255, 0, 0}));
}

// A store edited by hand used to be refused for a trailing blank, a '#' comment or blanks
// around '='; each is read as meant.
TEST(Registry, ReadsWhatAHandEditLeaves) {
    // Each variant carries blank lines, blanks at a line's ends or around '=', CR LF endings or
    // '#' comments, all of which the parser must drop.
    const std::vector<std::string> variants = {
        "[K]  \n\"a\"=dword:00000001\t\n",
        "  \n\t\n[K]\r\n \r\n\"a\"=dword:00000001\r\n\n",
        "# my settings\n[K]\n  # a note\n\"a\"=dword:00000001\n",
        "[K]\n\"a\" = dword:00000001\n",
        "\t[K]\n  \"a\"\t=\tdword:00000001  \n",
    };
    for (const auto& text : variants) {
        const auto r = Registry::parse(text);
        ASSERT_TRUE(r) << text << r.error().message;
        // Serializing writes a fixed header comment, CR LF endings and no blanks, so every variant
        // comes out as the same three lines.
        EXPECT_EQ(r->serialize(), "; per-user registry\r\n[K]\r\n\"a\"=dword:00000001\r\n") << text;
    }
    // Blanks inside quotes are the value's own.
    EXPECT_EQ(stringValue(Registry::parse("[K]\n\" a \"=sz:\" b \" \n").value(), "K", " a "), " b ");
}

// A program that must not write over a damaged store still finds what the rest of it holds.
TEST(Registry, SalvageSkipsWhatItCannotReadAndNamesTheFirstLine) {
    // The bad third line starts at byte 23: "[K]\n" is 4 bytes and the dword line is 19 (3 for the
    // quoted name, 1 for '=', 6 for "dword:", 8 digits and a newline).
    const std::string text =
        "[K]\n"
        "\"a\"=dword:00000001\n"
        "repeat=1\n"                  // line 3, byte 23: not a line of the store
        "\"b\"=sz:\"kept\"\n"
        "\"A\"=dword:00000002\n"    // given twice: the first counts
        "[Bad]x\n"
        "\"lost\"=dword:00000003\n"  // under a key line that cannot be read
        "[K\\Sub]\n"
        "\"c\"=hex:01\n";
    // Salvage reads on past every bad line but records only the first one it met.
    const auto s = Registry::salvage(text);
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->kind, RegistryError::Kind::Corrupt);
    EXPECT_EQ(s.error->line, 3u);
    EXPECT_EQ(s.error->offset, 23u);
    // A strict parse stops at that same line.
    EXPECT_EQ(Registry::parse(text).error().line, 3u);
    // "[Bad]x" cannot be read, so Bad is absent and "lost" under it is dropped; the next good key
    // line, K\Sub, is read normally again.
    EXPECT_EQ(s.registry.keyPaths(), (std::vector<std::string>{"K", "K\\Sub"}));
    // "A" repeats "a" ignoring case; the first one wins, so "a" keeps 1 and only a and b are
    // listed.
    EXPECT_EQ(s.registry.valueNames("K"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(dwordValue(s.registry, "K", "a"), 1u);
    EXPECT_EQ(binaryValue(s.registry, "K\\Sub", "c", 1), std::vector<std::uint8_t>{1});
    EXPECT_FALSE(Registry::salvage("[K]\n\"a\"=dword:00000001\n").error);
}

TEST(Registry, HostileFilesAreRefusedWithTheOffsetOfTheLine) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::string head = "[K]\n";  // 4 bytes: the bad line starts at byte 4
    const std::vector<Case> cases = {
        {"value outside a key", "\"a\"=dword:00000001\n"},
        {"unknown line", head + "garbage\n"},
        {"unclosed key", head + "[K2\n"},
        {"empty key component", head + "[K\\\\x]\n"},
        {"key twice", head + "[k]\n"},
        {"value twice", "[K]\n\"a\"=dword:00000001\n\"A\"=dword:00000002\n"},
        {"short dword", head + "\"a\"=dword:1\n"},
        {"non-hex dword", head + "\"a\"=dword:0000000G\n"},
        {"odd hex", head + "\"a\"=hex:0\n"},
        {"trailing comma", head + "\"a\"=hex:00,\n"},
        {"bad escape", head + "\"a\"=sz:\"\\q\"\n"},
        {"short escape", head + "\"a\"=sz:\"\\x4\"\n"},
        {"unclosed string", head + "\"a\"=sz:\"abc\n"},
        {"text after string", head + "\"a\"=sz:\"abc\"x\n"},
        {"NUL in a string", head + "\"a\"=sz:\"a\\x00b\"\n"},
        {"unknown type", head + "\"a\"=qword:0000000000000001\n"},
        {"oversized value", head + "\"a\"=hex:" + [] {
             // "00" followed by kMaxValueBytes times ",00" makes 65537 bytes, one over the limit.
             std::string s = "00";
             for (std::size_t i = 1; i <= kMaxValueBytes; ++i) s += ",00";
             return s;
         }() + "\n"},
    };
    for (const auto& c : cases) {
        const auto r = Registry::parse(c.text);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error().kind, RegistryError::Kind::Corrupt) << c.what;
        const std::size_t expected = std::string_view(c.what) == "value outside a key" ? 0
                                     : std::string_view(c.what) == "value twice"       ? 23
                                                                                       : 4;
        EXPECT_EQ(r.error().offset, expected) << c.what;
        EXPECT_EQ(r.error().line, expected == 0 ? 1u : expected == 4 ? 2u : 3u) << c.what;
    }
    // Every line here would be a comment, so only the size, one byte over kMaxRegistryBytes, makes
    // the file Corrupt.
    EXPECT_EQ(Registry::parse(std::string(kMaxRegistryBytes + 1, ';')).error().kind, RegistryError::Kind::Corrupt);
}

TEST(RegistryFile, OneShotCallsWriteAtomicallyAndLeaveAMissingFileAlone) {
    TempDir dir;
    RegistryFile file(dir / "registry.txt");
    // With no file the store reads as empty, so the answer is false rather than an error.
    EXPECT_EQ(file.keyExists(kKey), false);
    EXPECT_EQ(file.query(kKey, "repeat").error().kind, RegistryError::Kind::KeyNotFound);
    EXPECT_EQ(file.set(kKey, "repeat", Value::dword(1)).error().kind, RegistryError::Kind::KeyNotFound);
    // Removing from a missing file succeeds and writes nothing, because only removing an existing
    // value rewrites the file.
    ASSERT_TRUE(file.remove(kKey, "repeat"));
    EXPECT_FALSE(fs::exists(dir / "registry.txt"));  // nothing to remove, nothing written

    // The first change creates the file.
    ASSERT_TRUE(file.createKey(kKey));
    ASSERT_TRUE(file.set(kKey, "repeat", Value::dword(1)));
    ASSERT_TRUE(file.set(kKey, "workdir", Value::string("/home/user/zel")));
    EXPECT_EQ(file.keyExists("software\\pelkoran\\zelcdn"), true);
    EXPECT_EQ(file.query(kKey, "repeat").value(), Value::dword(1));
    ASSERT_TRUE(file.remove(kKey, "repeat"));
    EXPECT_EQ(file.query(kKey, "repeat").value(), std::nullopt);
    EXPECT_EQ(file.query(kKey, "workdir").value(), Value::string("/home/user/zel"));

    // Only the file itself is left in the folder: the temporary files went.
    std::size_t entries = 0;
    // Each atomic write must clean up its temporary file, so only registry.txt remains.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(RegistryFile, ACorruptFileIsNeverWrittenOver) {
    TempDir dir;
    const auto path = dir / "registry.txt";
    // "dword:1" has fewer than eight digits, so the file is Corrupt, and every call has to fail
    // with that error before any write.
    const std::string corrupt = "[Software\\Pelkoran\\Zelcdn]\n\"repeat\"=dword:1\n";
    writeText(path, corrupt);
    RegistryFile file(path);
    EXPECT_EQ(file.keyExists(kKey).error().kind, RegistryError::Kind::Corrupt);
    EXPECT_EQ(file.createKey(kKey).error().kind, RegistryError::Kind::Corrupt);
    EXPECT_EQ(file.set(kKey, "save", Value::dword(1)).error().kind, RegistryError::Kind::Corrupt);
    // The file is left byte for byte as it was.
    EXPECT_EQ(readText(path), corrupt);
}

// The reason named a store in a folder named in CP932 bytes (歌) by its bytes, and Vakurot's
// box showed "…/��/registry.txt: registry line 2 …".
TEST(RegistryFile, TheReasonNamesTheFileAsItReads) {
    TempDir dir;
    // The folder's name is raw bytes, so the message must show its path in readable form, not as
    // those bytes.
    fs::create_directory(dir / "\x89\xcc");
    const auto path = dir / "\x89\xcc/registry.txt";
    writeText(path, "[Software\\Pelkoran\\Zelcdn]\n\"repeat\"=dword:1\n");
    const std::string named = dir.shown("歌/registry.txt") + ": registry line 2 at byte 27: ";
    const auto loaded = Registry::load(path);
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().message.starts_with(named)) << loaded.error().message;
    const auto salvaged = Registry::loadSalvaging(path);
    ASSERT_TRUE(salvaged.error);
    EXPECT_TRUE(salvaged.error->message.starts_with(named)) << salvaged.error->message;
    // set loads the file first, so its error carries the same prefix.
    const auto set = RegistryFile(path).set(kKey, "save", Value::dword(1));
    ASSERT_FALSE(set);
    EXPECT_TRUE(set.error().message.starts_with(named)) << set.error().message;
}

TEST(RegistryFile, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    RegistryFile file(dir / "registry.txt");
    ASSERT_TRUE(file.createKey(kKey));
    const std::string before = readText(dir / "registry.txt");
    // A file size limit below the new file's size makes the write fail, also for root.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the size limit raises SIGXFSZ, which would end the process; ignoring it makes the
    // write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The limit is 8 bytes above the current file, too small for the new file that holds a
    // 200-byte string.
    small.rlim_cur = before.size() + 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the handler are restored right after this call, before any assertion can leave
    // the test early.
    const auto r = file.set(kKey, "workdir", Value::string(std::string(200, 'x')));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, RegistryError::Kind::Write);
    // The failed write must leave the old contents untouched.
    EXPECT_EQ(readText(dir / "registry.txt"), before);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
    // The temporary file from the failed write must be gone as well.
    EXPECT_EQ(entries, 1u);
}

TEST(RegistryFile, AFolderInPlaceOfTheFileIsAReadError) {
    TempDir dir;
    // A folder at the file's path is not a missing file, so load must report a Read error rather
    // than give an empty store.
    fs::create_directories(dir / "registry.txt");
    RegistryFile file(dir / "registry.txt");
    const auto r = file.keyExists(kKey);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, RegistryError::Kind::Read);
}

}  // namespace
