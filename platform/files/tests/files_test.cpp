#include "platform/files/files.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/file_size_limit.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/scoped_start_folders.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::files;

using testsupport::readFile;
using testsupport::TempDir;

namespace {

using Save = std::expected<void, FileError> (*)(const fs::path&, std::string_view);

std::expected<void, FileError> saveWhole(const fs::path& path, std::string_view bytes) {
    return writeFileAtomic(path, bytes);
}

// Streamed the way the WAVE writers do it: a placeholder head, the body, then the real head.
std::expected<void, FileError> saveStreamed(const fs::path& path, std::string_view bytes) {
    auto file = ReplacingFile::create(path);
    if (!file) return std::unexpected(file.error());
    const std::size_t head = std::min<std::size_t>(2, bytes.size());
    const std::string placeholder(head, '?');
    if (auto w = file->write(placeholder.data(), head); !w) return w;
    if (auto w = file->write(bytes.data() + head, bytes.size() - head); !w) return w;
    if (auto w = file->writeAt(0, bytes.data(), head); !w) return w;
    return file->commit();
}

struct Writer {
    const char* name;
    Save save;
};
const Writer kWriters[] = {{"whole file", saveWhole}, {"streamed", saveStreamed}};

// Every entry under `folder`, as paths relative to it, links not followed.
std::set<std::string> tree(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) names.insert(e.path().lexically_relative(folder).string());
    return names;
}

struct Link {
    std::string at;  // relative to the test folder
    std::string to;  // as the link holds it; a leading "@" stands for the test folder
};

fs::path linkText(const TempDir& dir, const Link& l) {
    return l.to.starts_with('@') ? fs::path(dir.path().string() + l.to.substr(1)) : fs::path(l.to);
}

void makeLinks(const TempDir& dir, const std::vector<Link>& links) {
    for (const Link& l : links) fs::create_symlink(linkText(dir, l), dir / l.at);
}

void expectLinksKept(const TempDir& dir, const std::vector<Link>& links) {
    for (const Link& l : links) {
        EXPECT_TRUE(fs::is_symlink(dir / l.at)) << l.at;
        EXPECT_EQ(fs::read_symlink(dir / l.at), linkText(dir, l)) << l.at;
    }
}

template <class T>
std::optional<FileError> errorOf(const std::expected<T, FileError>& r) {
    return r ? std::nullopt : std::optional<FileError>(r.error());
}

}  // namespace

TEST(Files, WildcardsMatchNamesIgnoringAsciiCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.kvv", "PIANO.KVV", true}, {"*.kvv", "piano.kv", false}, {"p?ano*", "Piano01.kvv", true},
        {"*a*b", "xaxxb", true},      {"*a*b", "xaxxbc", false},    {"", "", true},
        {"*", "", true},              {"?", "", false},             {"a*", "\x82\xa0", false},
        {"*a", "*ba", true},  // a star in the pattern is always a wild card
    };
    for (const Case& c : cases) EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// The matcher stepped byte by byte: '?' took half of a CP932 character, '*' stopped inside one,
// so that its second byte ('\\' in 表 95 5c, 'a' in ヂ 83 61) matched a character of the
// pattern, and ASCII case was folded in that second byte (ア 83 41 matched ヂ 83 61). It steps by
// whole characters now: code points in UTF-8 text, CP932 characters in other bytes, and folds
// ASCII case only where a byte is a character of its own.
TEST(Files, WildcardsStepOverWholeCharacters) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        // CP932 names.
        {"\x83\x41*", "\x83\x61.exe", false},  // ア* against ヂ.exe
        {"\x83\x41*", "\x83\x41.exe", true},
        {"*.EXE", "\x83\x61.exe", true},
        {"?.kvv", "\x95\x5c.kvv", true},  // 表.kvv
        {"??.kvv", "\x95\x5c.kvv", false},
        {"*\\*", "\x95\x5c", false},  // the second byte of 表 is no backslash
        {"*\\*", "a\\b", true},
        {"*a", "\x83\x61", false},
        {"*A", "\x83\x61", false},
        {"\x95\x5c*", "\x95\x5c\x83\x41", true},
        {"?\x83\x41", "\x95\x5c\x83\x41", true},
        {"\x82*", "\x82\xa0", true},  // a pattern that is no text goes by its bytes, its star a wild card
        {"?", "\xb1", true},             // a half-width katakana is one byte
        {"?", "\x83", true},             // as is a first byte at the end
        // After a lone first byte that matched the first byte of a character, a wild card
        // restarted inside it and took its second byte for a character: 41 for an 'a'.
        {"\x83*a", "\x83\x41", false},
        {"\x83*a", "\x83\x41" "a", true},
        {"\x83*A", "\x83\x41", false},
        {"\x83?", "\x83\x41", false},
        {"\x83?", "\x83\x41" "b", true},
        {"\x83?*", "\x83\x41" "B", true},
        {"\x83*", "\x83\x41", true},
        // UTF-8 text, as names are shown.
        {"?", "表", true},
        {"??", "表", false},
        {"表*", "表a.kvv", true},
        {"*a.KVV", "表A.kvv", true},
        {"p?ano", "pïano", true},
        {"É*", "é", false},  // only ASCII case is ignored
        {"表*", "\x95\x5c", true},  // names in other codes are matched as they read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " " << c.name);
        EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.match);
    }
}

TEST(Files, AtomicWriteThenReadBack) {
    TempDir dir;
    fs::path f = dir.path() / "a.bin";
    std::string data("x\0y\xFF", 4);
    ASSERT_TRUE(writeFileAtomic(f, data));
    auto back = readWholeFile(f);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), data);
    ASSERT_TRUE(writeFileAtomic(f, std::string_view("second")));
    EXPECT_EQ(readFile(f), "second");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(Files, AFullDiskKeepsTheOldFile) {
    TempDir dir;
    fs::path f = dir.path() / "keep.txt";
    ASSERT_TRUE(writeFileAtomic(f, std::string_view("old")));
    {
        // A full disk: the new file is made but takes no byte, for root too.
        testsupport::FileSizeLimit full(0);
        ASSERT_TRUE(full.active());
        auto r = writeFileAtomic(f, std::string_view("new"));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().errnum, EFBIG) << r.error().message;
    }
    EXPECT_EQ(readFile(f), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary file left";

}

TEST(Files, AFolderWithoutWriteRightsKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes in any folder; AFullDiskKeepsTheOldFile stands in for it";
    TempDir dir;
    fs::path f = dir.path() / "keep.txt";
    ASSERT_TRUE(writeFileAtomic(f, std::string_view("old")));
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto r = writeFileAtomic(f, std::string_view("new"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, FileError::Kind::AccessDenied);
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(readFile(f), "old");
}

// The jukebox shows this message when a list cannot be written: a folder named in CP932 showed
// as stand-ins.
TEST(Files, WriteIntoAMissingFolderIsReportedWithThePathAsItReads) {
    auto r = writeFileAtomic("/nonexistent-folder/x.txt", std::string_view("data"));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("x.txt"), std::string::npos);
    r = writeFileAtomic("/nonexistent-\x89\xcc/x.txt", std::string_view("data"));  // 歌
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("/nonexistent-歌/x.txt"), std::string::npos) << r.error().message;
}

TEST(Files, ReadRefusesMissingFoldersAndHugeFiles) {
    TempDir dir;
    EXPECT_EQ(readWholeFile(dir.path() / "none").error().kind, FileError::Kind::NotFound);
    EXPECT_EQ(readWholeFile(dir.path()).error().kind, FileError::Kind::NotAFile);
    fs::path big = dir.path() / "big";
    ASSERT_TRUE(writeFileAtomic(big, std::string(100, 'a')));
    EXPECT_EQ(readWholeFile(big, 99).error().kind, FileError::Kind::TooLarge);
    EXPECT_TRUE(readWholeFile(big, 100));
}

// Every reader went through an open() that waits for a writer, so a FIFO named as a settings
// file, a song or a cue sheet held the program before its window appeared. What is not a
// regular file is refused, as a folder always was, and the open never waits.
TEST(Files, ReadRefusesWhatIsNotARegularFileWithoutWaiting) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> make;  // makes "song.QOR"
        FileError::Kind kind;
    };
    const Case cases[] = {
        {"a folder", [](const TempDir& d) { fs::create_directory(d / "song.QOR"); }, FileError::Kind::NotAFile},
        {"a FIFO without a writer", [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "song.QOR").c_str(), 0644), 0); },
         FileError::Kind::NotAFile},
        {"a link to a FIFO", [](const TempDir& d) {
             ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0644), 0);
             fs::create_symlink("pipe", d / "song.QOR");
         }, FileError::Kind::NotAFile},
        {"a device", [](const TempDir& d) { fs::create_symlink("/dev/zero", d / "song.QOR"); },
         FileError::Kind::NotAFile},
        {"a socket", [](const TempDir& d) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un at{};
             at.sun_family = AF_UNIX;
             // Through the folder held open: its own path may be too long for a socket address.
             const int folder = ::open(d.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
             ASSERT_GE(folder, 0);
             const std::string name = "/proc/self/fd/" + std::to_string(folder) + "/song.QOR";
             ASSERT_LT(name.size(), sizeof at.sun_path);
             std::copy(name.begin(), name.end(), at.sun_path);
             EXPECT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
             ::close(folder);
             ::close(s);
         }, FileError::Kind::NotAFile},
        {"missing", [](const TempDir&) {}, FileError::Kind::NotFound},
        {"a link that leads nowhere", [](const TempDir& d) { fs::create_symlink("gone", d / "song.QOR"); },
         FileError::Kind::NotFound},
        {"a link loop", [](const TempDir& d) {
             fs::create_symlink("song.QOR", d / "other");
             fs::create_symlink("other", d / "song.QOR");
         }, FileError::Kind::Io},
    };
    using Read = std::function<std::optional<FileError>(const fs::path&)>;
    const std::pair<const char*, Read> reads[] = {
        {"whole file", [](const fs::path& p) { return errorOf(readWholeFile(p)); }},
        {"file head", [](const fs::path& p) { return errorOf(readFileHead(p, 16)); }},
        {"open", [](const fs::path& p) { return errorOf(ReadableFile::open(p)); }},
    };
    for (const auto& [how, read] : reads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(how) + ", " + c.name);
            TempDir dir;
            c.make(dir);
            // In a child that an alarm ends, so that a read that waits fails the test instead of
            // holding it.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::alarm(20);
                const std::optional<FileError> e = read(dir / "song.QOR");
                const bool named = e && e->message.find("song.QOR") != std::string::npos;
                ::_exit(!e ? 100 : named ? static_cast<int>(e->kind) : 101);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << "the read waited (ended by signal " << WTERMSIG(status) << ")";
            EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.kind)) << "100: read, 101: the message lacks the name";
        }
    }
}

TEST(Files, ReadFileHeadCutsALongFile) {
    TempDir dir;
    const fs::path f = dir.write("song.QOR", "0123456789");
    struct Case {
        std::size_t max;
        const char* expected;
    };
    for (const Case& c : {Case{0, ""}, Case{4, "0123"}, Case{10, "0123456789"}, Case{1 << 20, "0123456789"}}) {
        auto head = readFileHead(f, c.max);
        ASSERT_TRUE(head) << c.max;
        EXPECT_EQ(std::string(head->begin(), head->end()), c.expected) << c.max;
    }
    auto file = ReadableFile::open(f);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 10u);
    ASSERT_EQ(::lseek(file->fd(), 6, SEEK_SET), 6);
    auto rest = file->read(100);
    ASSERT_TRUE(rest);
    EXPECT_EQ(std::string(rest->begin(), rest->end()), "6789");
    // A file that grows after the open is read to its new end, within the limit.
    for (const Case& c : {Case{12, "0123456789ab"}, Case{100, "0123456789abc"}}) {
        testsupport::writeFile(f, "0123456789");
        auto grown = ReadableFile::open(f);
        ASSERT_TRUE(grown);
        std::ofstream(f, std::ios::binary | std::ios::app) << "abc";
        auto all = grown->read(c.max);
        ASSERT_TRUE(all);
        EXPECT_EQ(std::string(all->begin(), all->end()), c.expected) << c.max;
    }
}

TEST(Files, ReadOnlyFileCanBeRead) {
    TempDir dir;
    fs::path f = dir.path() / "ro";
    ASSERT_TRUE(writeFileAtomic(f, std::string_view("r")));
    fs::permissions(f, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_TRUE(readWholeFile(f));
}

TEST(Files, CaseInsensitiveLookup) {
    TempDir dir;
    dir.write("Song.QOR", "x");
    EXPECT_EQ(findCaseInsensitive(dir.path(), "song.qor"), dir.path() / "Song.QOR");
    EXPECT_EQ(findCaseInsensitive(dir.path(), "SONG.QOR"), dir.path() / "Song.QOR");
    EXPECT_FALSE(findCaseInsensitive(dir.path(), "song.qo"));
    EXPECT_FALSE(findCaseInsensitive(dir.path() / "missing", "x"));
}

// Case was folded byte by byte, also in the second byte of a CP932 character: a converter set as
// ア.EXE (83 41) found ヂ.exe (83 61) and ran it. Such a byte is compared as it is now; ASCII
// letters that stand as characters of their own are still found in either case.
TEST(Files, CaseInsensitiveLookupComparesTheSecondByteOfACp932CharacterExactly) {
    struct Case {
        std::vector<std::string> entries;
        std::string name;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {{"\x83\x61.exe"}, "\x83\x41.EXE", std::nullopt},        // ヂ.exe is not ア.EXE
        {{"\x83\x61.exe"}, "\x83\x41.exe", std::nullopt},
        {{"\x83\x61.exe", "ア.exe"}, "\x83\x41.EXE", "ア.exe"},  // ア.exe in UTF-8 reads as it
        {{"\x83\x61.exe", "ア.exe"}, "ア.EXE", "ア.exe"},
        {{"\x83\x61.exe", "\x83\x41.exe"}, "\x83\x41.EXE", "\x83\x41.exe"},
        {{"\x83\x61.exe"}, "\x83\x61.EXE", "\x83\x61.exe"},
        {{"\x89\xcc.mid"}, "\x89\xcc.MID", "\x89\xcc.mid"},      // 歌.mid
        {{"\x83\x7a"}, "\x83\x5a", std::nullopt},                   // ザ is not ホ
        {{"\x82\x60" "b"}, "\x82\x60" "B", "\x82\x60" "b"},  // Ａb
        {{"歌.mid"}, "歌.MID", "歌.mid"},
        {{"cvs.exe"}, "CVS.EXE", "cvs.exe"},
        {{"cvs.exe", "CVS.EXE"}, "CVS.EXE", "CVS.EXE"},  // an exact match wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        TempDir dir;
        for (const std::string& e : c.entries) dir.write(e, "x");
        const auto found = findCaseInsensitive(dir.path(), c.name);
        EXPECT_EQ(found, c.found ? std::optional<fs::path>(dir.path() / *c.found) : std::nullopt);
    }
}

// A stored CP932 name reaches the disk in its UTF-8 form where no entry has its own bytes, and
// the look-up without regard to case compared bytes: ア.MID never found ア.mid named in CP932
// bytes (83 41 2e 6d 69 64), nor CVS.EXE in CP932 its twin in UTF-8; a pattern typed as text
// (表*.WAV) found no name in CP932 bytes; and a first byte took any byte after it as its second,
// '.' or '*' among them, so "*.exe" missed "\x89.exe" and "x\x89*" held no wild card. A name is
// found, and matched, as it reads in either code, with ASCII case ignored only in characters of
// their own; a name or pattern in bytes that are no text goes by its bytes, as its stand-ins read
// alike.
TEST(Files, LookUpsAndPatternsFindANameAsItReadsInEitherCode) {
    struct Lookup {
        std::vector<std::string> entries;
        std::string name;
        std::optional<std::string> found;
    };
    const Lookup lookups[] = {
        {{"\x83\x41.mid"}, "ア.MID", "\x83\x41.mid"},
        {{"ア.mid"}, "\x83\x41.MID", "ア.mid"},
        {{"\x83\x61.mid"}, "ア.MID", std::nullopt},  // ヂ is not ア
        {{"\x83\x61.mid", "ア.mid"}, "\x83\x61.MID", "\x83\x61.mid"},
        {{"\xED\x40.txt"}, "\xFA\x5C.TXT", "\xED\x40.txt"},  // 纊 in NEC's and in IBM's code
        // Several read alike: its own bytes, then one that reads as it with its case, then by bytes.
        {{"ア.MID", "\x83\x41.MID", "ア.mid"}, "ア.MID", "ア.MID"},
        {{"ア.mid", "\x83\x41.MID"}, "ア.MID", "\x83\x41.MID"},
        {{"ア.mid", "\x83\x41.mid"}, "ア.MID", "\x83\x41.mid"},
        // Lone first bytes before '.', and before 'y', which can follow one.
        {{"\x89.mid"}, "\x89.MID", "\x89.mid"},
        {{"\x89.mid"}, "\x8A.MID", std::nullopt},  // both read \uFFFD.mid
        {{"x\x89y"}, "X\x89Y", std::nullopt},       // 89 79 is 謁, 89 59 another
        {{"x\x89y"}, "X\x89y", "x\x89y"},
        {{"\xFF\xFE.Mid"}, "\xFF\xFE.mid", "\xFF\xFE.Mid"},
        {{"\xFF\xFE.mid"}, "\xFF.mid", std::nullopt},
        // In bytes that are no text, a CP932 character's second byte is still no letter.
        {{"\xFF\x83\x61.exe"}, "\xFF\x83\x41.exe", std::nullopt},
        {{"\xFF\x83\x41.exe"}, "\xFF\x83\x61.EXE", std::nullopt},
        {{"\xFF\x83\x41.exe", "\xFF\x83\x61.exe"}, "\xFF\x83\x61.EXE", "\xFF\x83\x61.exe"},
    };
    for (const Lookup& c : lookups) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        TempDir dir;
        for (const std::string& e : c.entries) dir.write(e, "x");
        EXPECT_EQ(findCaseInsensitive(dir.path(), c.name), c.found ? std::optional<fs::path>(dir / *c.found) : std::nullopt);
        // Many names in one folder, read once, find the same.
        CaselessLookup many;
        EXPECT_EQ(many.find(dir.path(), "none"), std::nullopt);
        EXPECT_EQ(many.find(dir.path(), c.name), c.found ? std::optional<fs::path>(dir / *c.found) : std::nullopt);
    }

    struct Pattern {
        std::string pattern, name;
        bool match;
    };
    const Pattern patterns[] = {
        {"表*.WAV", "\x95\x5c" "1.WAV", true},
        {"表*.wav", "\x95\x5c" "1.WAV", true},
        {"\x95\x5c*.WAV", "表1.wav", true},
        {"表*.WAV", "\x95\x5b" "1.WAV", false},  // 票, 表's first byte
        {"ア*", "\x83\x61.exe", false},
        {"\x83\x41*", "ヂ.exe", false},
        {"*.exe", "\x89.exe", true},
        {"?.EXE", "\x89.exe", true},
        {"x\x89*", "x\x89y", true},  // no text: by its bytes
        {"x\x89", "x\x89y", false},
        {"x\x89Y", "x\x89y", false},  // 89 59 against 89 79
        {"\x89*", "\x8A.exe", false},
        {"\xFF*", "\xFF\xFE.MID", true},
        // In bytes that are no text, a CP932 character's second byte is still no letter.
        {"\xFF\x83\x41.exe", "\xFF\x83\x61.exe", false},
        {"\xFF\x83\x61.EXE", "\xFF\x83\x41.exe", false},
        {"\xFF\x83\x41.EXE", "\xFF\x83\x41.exe", true},
        {"\xFF*\x83\x41.exe", "\xFF\xFE\x83\x61.exe", false},
        {"*", "\xFF\xFE", true},
    };
    for (const Pattern& c : patterns) {
        SCOPED_TRACE(testing::PrintToString(c.pattern + " " + c.name));
        EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.match);
    }
}

// Half-width katakana in CP932 bytes often read as UTF-8 too (ﾃｽ c3 bd as "ý", ﾏｲ cf b2, ﾘｱ d8 b1),
// and such a stored name was read as UTF-8 alone: ﾃｽ.MID kept in those bytes missed ﾃｽ.mid named in
// UTF-8, and a pattern kept as ﾃ* (c3 2a) missed c3 bd. A stored name reads in either code, and
// meets an entry in UTF-8 bytes read in CP932 too; text meets such an entry as it is shown (ý),
// never as CP932 (?? is no pattern for 表, whose e8 a1 a8 reads as a kanji and ｨ in CP932). Of
// several entries the stated order holds: the name's own bytes, one that reads as it with its
// case, then one that reads as it without.
TEST(Files, StoredBytesThatAlsoReadAsUtf8ReadInEitherCode) {
    struct Lookup {
        std::vector<std::string> entries;
        std::string name;
        std::optional<std::string> found;
    };
    const Lookup lookups[] = {
        {{"\xC3\xBD.mid"}, "\xC3\xBD.MID", "\xC3\xBD.mid"},
        {{"ﾃｽ.mid"}, "\xC3\xBD.MID", "ﾃｽ.mid"},
        {{"\xCF\xB2.exe"}, "\xCF\xB2.EXE", "\xCF\xB2.exe"},
        {{"ﾘｱ.txt"}, "\xD8\xB1.TXT", "ﾘｱ.txt"},
        {{"ﾃｿ.mid"}, "\xC3\xBD.MID", std::nullopt},
        {{"\xC3\xBD.mid"}, "ﾃｽ.MID", std::nullopt},  // text: c3 bd is shown as ý
        {{"\xC3\xBD.mid", "ﾃｽ.MID"}, "\xC3\xBD.MID", "ﾃｽ.MID"},
        {{"\xC3\xBD.mid", "ﾃｽ.mid"}, "\xC3\xBD.MID", "\xC3\xBD.mid"},  // c3 before ef
        {{"ﾃｽ.MID", "\xC3\xBD.MID", "ﾃｽ.mid"}, "\xC3\xBD.MID", "\xC3\xBD.MID"},
    };
    for (const Lookup& c : lookups) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        TempDir dir;
        for (const std::string& e : c.entries) dir.write(e, "x");
        const auto expected = c.found ? std::optional<fs::path>(dir / *c.found) : std::nullopt;
        EXPECT_EQ(findCaseInsensitive(dir.path(), c.name), expected);
        CaselessLookup many;
        EXPECT_EQ(many.find(dir.path(), "none"), std::nullopt);
        EXPECT_EQ(many.find(dir.path(), c.name), expected);
    }

    struct Pattern {
        std::string pattern, name;
        bool match;
    };
    const Pattern patterns[] = {
        {"\xC3*", "\xC3\xBD.mid", true},  // ﾃ* in CP932
        {"\xC3?.MID", "\xC3\xBD.mid", true},
        {"*\xBD.MID", "\xC3\xBD.mid", true},
        {"\xC4*", "\xC3\xBD.mid", false},
        {"\xC3\xBD*", "ﾃｽ.mid", true},
        {"ý*", "\xC3\xBD.mid", true},
        {"?.mid", "\xC3\xBD.mid", true},
        {"??.mid", "\xC3\xBD.mid", false},
        {"ﾃ*", "\xC3\xBD.mid", false},  // text: as shown
        {"??", "\xE8\xA1\xA8", false},
        {"?", "\xE8\xA1\xA8", true},
    };
    for (const Pattern& c : patterns) {
        SCOPED_TRACE(testing::PrintToString(c.pattern + " " + c.name));
        EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.match);
    }
}

// Qt gives the current, home and program folders as text, which cannot carry a folder named in
// CP932 bytes: PELNIX opened its folder dialog on a folder that was not there. A program of ours
// copied into a folder 歌 (89 cc), started in another below it with HOME there or unset, finds
// them by their bytes; without HOME, or with a relative one, as the password database (read by
// Python) has it.
TEST(Files, StartFoldersComeByTheirBytes) {
    TempDir dir;
    const fs::path song = dir / "\x89\xcc";
    const fs::path waves = song / "waves";
    const fs::path program = song / "bin" / "probe";
    fs::create_directories(waves);
    fs::create_directories(program.parent_path());
    fs::copy_file(testsupport::builtProgram("platform_files_start_folders_probe"), program);
    // Nothing for a user with no entry (a container started with --user): no home at all.
    const auto user = testsupport::runTool({"python3", "-c",
                                            "import os, pwd, sys\n"
                                            "try: sys.stdout.buffer.write(os.fsencode(pwd.getpwuid(os.geteuid()).pw_dir))\n"
                                            "except KeyError: pass"});
    ASSERT_EQ(user.exitCode, 0) << user.err;
    struct Case {
        std::vector<std::string> environment;  // for env(1)
        fs::path home;
    };
    const Case cases[] = {
        {{"HOME=" + song.native()}, song},
        {{"-u", "HOME"}, user.out},
        {{"HOME="}, user.out},
        {{"HOME=" + song.filename().native()}, user.out},  // relative: below wherever it started
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment.front());
        std::vector<std::string> argv{"/usr/bin/env"};
        argv.insert(argv.end(), c.environment.begin(), c.environment.end());
        argv.push_back(program.native());
        const auto run = testsupport::runTool(argv, {.workingDir = waves});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> expected{fs::canonical(waves).native() + '\0', c.home.native() + '\0',
                                                fs::canonical(program.parent_path()).native() + '\0'};
        std::vector<std::string> got;
        for (std::size_t at = 0; at < run.out.size();) {
            const std::size_t end = std::min(run.out.find('\0', at), run.out.size() - 1);
            got.push_back(run.out.substr(at, end + 1 - at));
            at = end + 1;
        }
        EXPECT_EQ(got, expected);
    }
}

// A current folder removed meanwhile names nothing: no path, where Qt gives one that is not there.
TEST(Files, ARemovedCurrentFolderIsNone) {
    TempDir dir;
    fs::create_directories(dir / "gone");
    testsupport::ScopedCurrentFolder in(dir / "gone");
    EXPECT_EQ(currentFolder(), fs::canonical(dir / "gone"));
    fs::remove(dir / "gone");
    EXPECT_EQ(currentFolder(), fs::path());
}

// The folders a program names from its settings or a user's typing may be anything; the lookups
// answer "not there" instead of throwing. Root enters a folder without rights all the same, so
// that row only stops an ordinary user; the link loop, the over-long name and the path through
// a file stop everyone.
TEST(Files, LookupsInOddFoldersFindNothingAndNeverThrow) {
    struct Case {
        const char* name;
        std::function<fs::path(const TempDir&)> make;  // the odd folder, which holds "Song.QOR" if it can
        bool foundByRoot;
    };
    const Case cases[] = {
        {"a link loop", [](const TempDir& d) {
             fs::create_symlink("b", d / "a");
             fs::create_symlink("a", d / "b");
             return d / "a";
         }, false},
        {"a name too long", [](const TempDir& d) { return d / std::string(300, 'x'); }, false},
        {"a path through a file", [](const TempDir& d) { return d.write("file", "x") / "sub"; }, false},
        {"a folder one may not enter", [](const TempDir& d) {
             d.write("locked/Song.QOR", "x");
             fs::permissions(d / "locked", fs::perms::none);
             return d / "locked";
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path odd = c.make(dir);
        const bool found = c.foundByRoot && ::geteuid() == 0;
        EXPECT_EQ(findCaseInsensitive(odd, "song.qor").has_value(), found);
        EXPECT_FALSE(findCaseInsensitive(dir.path(), odd.filename().string() + "/x"));

        ::setenv("SUITE_DATA_DIR", odd.c_str(), 1);
        EXPECT_EQ(programDataDir("qor"), odd / "qor");
        EXPECT_FALSE(findProgramData("qor", "song.qor"));
        ::unsetenv("SUITE_DATA_DIR");

        ::setenv("SUITE_CONFIG_HOME", odd.c_str(), 1);
        EXPECT_EQ(settingsDir("qor"), odd / "qor");
        ::unsetenv("SUITE_CONFIG_HOME");
    }
}

// The settings folder follows the XDG rules. Without HOME (a service, cron) the settings went to
// <TMPDIR>/<program>, a folder any user may make first (and plant a registry that names programs
// to start); a relative XDG_CONFIG_HOME put them below whatever folder the program started in. Now
// the home is the user's entry in the password database, and a relative XDG_CONFIG_HOME or HOME
// is ignored. A TMPDIR that names no folder once made the look-up throw, which ended the program.
TEST(Files, SettingsLieInTheUsersHomeAsTheXdgRulesSay) {
    TempDir dir;
    const fs::path file = dir.write("file", "x");
    // A user with no entry (a container started with --user) has no home at all: a folder only
    // root may make.
    const fs::path entryHome = testsupport::passwordEntryHome();
    const fs::path userHome = entryHome.empty() ? fs::path("/") : entryHome;
    const fs::path home = dir / "home";
    struct Case {
        const char* what;
        std::optional<std::string> home, xdg;
        fs::path base;
    };
    const Case cases[] = {
        {"no HOME", std::nullopt, std::nullopt, userHome / ".config"},
        {"an empty HOME", "", std::nullopt, userHome / ".config"},
        {"no HOME, an empty XDG_CONFIG_HOME", std::nullopt, "", userHome / ".config"},
        {"no HOME, a relative XDG_CONFIG_HOME", std::nullopt, "config", userHome / ".config"},
        {"a relative HOME", "home", std::nullopt, userHome / ".config"},
        {"a relative XDG_CONFIG_HOME", home.native(), "config", home / ".config"},
        {"XDG_CONFIG_HOME", home.native(), dir.str("xdg"), dir / "xdg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::ScopedVariable suite("SUITE_CONFIG_HOME", std::nullopt), temp("TMPDIR", file.native()),
            homeVariable("HOME", c.home), xdg("XDG_CONFIG_HOME", c.xdg);
        const testsupport::ScopedCurrentFolder in(dir.path());
        fs::path s;
        EXPECT_NO_THROW(s = settingsBase());
        EXPECT_EQ(s, c.base);
        // The user's own home is left untouched: the folder is made only where the test may.
        if (c.home && c.home->starts_with('/')) {
            EXPECT_EQ(settingsDir("qor"), c.base / "qor");
            EXPECT_TRUE(fs::is_directory(c.base / "qor"));
        }
        EXPECT_FALSE(fs::exists(dir / "config")) << "nothing made below the current folder";
    }
}

// The drive a folder lies on: the longest root that holds it whole, by bytes ("/mnt" does not
// hold "/mntx", a root in CP932 holds its own folders).
TEST(Files, AFolderLiesOnTheLongestRootThatHoldsIt) {
    const std::vector<std::string> roots{"/", "/mnt", "/mnt/\x89\xcc/", "/home/u"};
    const struct {
        std::string folder;
        std::optional<std::size_t> root;
    } cases[] = {
        {"/", 0}, {"/usr/bin", 0}, {"/mnt", 1}, {"/mnt/a", 1}, {"/mntx", 0},
        {"/mnt/\x89\xcc", 2}, {"/mnt/\x89\xcc/w", 2}, {"/mnt/\x89\xcd", 1}, {"/home/u/\xff", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(rootHolding(roots, c.folder), c.root) << c.folder;
    EXPECT_EQ(rootHolding({"/mnt"}, "/usr"), std::nullopt);
}

TEST(Files, SettingsDirFollowsTheEnvironment) {
    TempDir dir;
    ::setenv("SUITE_CONFIG_HOME", dir.path().c_str(), 1);
    fs::path s = settingsDir("qor");
    ::unsetenv("SUITE_CONFIG_HOME");
    EXPECT_EQ(s, dir.path() / "qor");
    EXPECT_TRUE(fs::is_directory(s));
}

// Saving through a symbolic link used to replace the link with a plain file and leave the file it
// named with the old content.
TEST(Files, SavingThroughALinkReplacesTheFileItNames) {
    struct Case {
        const char* name;
        std::vector<Link> links;  // the save goes through the first one
    };
    const Case cases[] = {
        {"relative, same folder", {{"real/link.QOR", "song.QOR"}}},
        {"relative, other folder", {{"work/link.QOR", "../real/song.QOR"}}},
        {"through a second link", {{"work/link.QOR", "hop.QOR"}, {"work/hop.QOR", "../real/song.QOR"}}},
        {"absolute", {{"work/link.QOR", "@/real/song.QOR"}}},
    };
    for (const Writer& w : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            TempDir dir;
            dir.write("real/song.QOR", "old song");
            fs::create_directory(dir / "work");
            makeLinks(dir, c.links);
            const auto before = tree(dir.path());

            ASSERT_TRUE(w.save(dir / c.links[0].at, "new song"));
            EXPECT_EQ(readFile(dir / "real/song.QOR"), "new song");
            expectLinksKept(dir, c.links);
            EXPECT_EQ(tree(dir.path()), before) << "no temporary file is left in either folder";
        }
    }
}

// A link that leads nowhere is an error: the save used to put a new plain file in its place.
TEST(Files, LinkThatLeadsNowhereIsRefused) {
    struct Case {
        const char* name;
        std::vector<Link> links;
        FileError::Kind kind;
    };
    const Case cases[] = {
        {"missing file", {{"link.QOR", "gone.QOR"}}, FileError::Kind::NotFound},
        {"missing folder", {{"link.QOR", "gone/song.QOR"}}, FileError::Kind::NotFound},
        {"loop", {{"link.QOR", "back.QOR"}, {"back.QOR", "link.QOR"}}, FileError::Kind::Io},
    };
    for (const Writer& w : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            TempDir dir;
            makeLinks(dir, c.links);
            const auto before = tree(dir.path());
            auto r = w.save(dir / "link.QOR", "song");
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().kind, c.kind);
            EXPECT_NE(r.error().message.find("link.QOR"), std::string::npos) << r.error().message;
            expectLinksKept(dir, c.links);
            EXPECT_EQ(tree(dir.path()), before);
        }
    }
}

// Tests run as root, who may write a 0444 file: the refusal must come from the mode bits.
TEST(Files, ReadOnlyOrSpecialTargetIsRefusedAndKept) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> make;  // makes "song.QOR"
        FileError::Kind kind;
    };
    const Case cases[] = {
        {"mode 0444", [](const TempDir& d) {
             d.write("song.QOR", "old");
             fs::permissions(d / "song.QOR", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         }, FileError::Kind::AccessDenied},
        {"mode 0444 behind a link", [](const TempDir& d) {
             d.write("real.QOR", "old");
             fs::permissions(d / "real.QOR", fs::perms::owner_read, fs::perm_options::replace);
             fs::create_symlink("real.QOR", d / "song.QOR");
         }, FileError::Kind::AccessDenied},
        {"a FIFO", [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "song.QOR").c_str(), 0644), 0); },
         FileError::Kind::NotAFile},
    };
    for (const Writer& w : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            TempDir dir;
            c.make(dir);
            const fs::path target = fs::canonical(dir / "song.QOR");
            const auto status = fs::status(target);
            const auto before = tree(dir.path());
            auto r = w.save(dir / "song.QOR", "new");
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().kind, c.kind);
            EXPECT_EQ(fs::status(target).type(), status.type());
            EXPECT_EQ(fs::status(target).permissions(), status.permissions());
            if (fs::is_regular_file(target)) {
                EXPECT_EQ(readFile(target), "old");
            }
            EXPECT_EQ(tree(dir.path()), before);
        }
    }
}
// A save killed half way (here by the file-size limit's signal) left its temporary file behind for
// good. The next successful save of the same file removes it, and nothing that is not one.
TEST(Files, NextSaveRemovesTheTemporariesOfKilledSaves) {
    TempDir dir;
    const fs::path song = dir.write("song.QOR", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0}, small{16, 16};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::signal(SIGXFSZ, SIG_DFL);
        (void)writeFileAtomic(song, std::string(4096, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    std::set<std::string> stale = tree(dir.path());
    stale.erase("song.QOR");
    ASSERT_EQ(stale.size(), 1u);
    ASSERT_TRUE(stale.begin()->starts_with(".song.QOR."));

    // Names that only look alike, and files that are not a killed save's.
    for (const char* name : {".song.QOR.AbC12", ".song.QOR.AbC1234", ".song.QOR.AbC_12", "song.QOR.AbC123",
                             ".other.QOR.AbC123", ".SONG.QOR.AbC123"})
        dir.write(name, "keep");
    dir.write("kept", "keep");
    fs::create_symlink("kept", dir / ".song.QOR.Lnk123");
    fs::create_directory(dir / ".song.QOR.Dir123");
    if (::geteuid() == 0) {
        dir.write(".song.QOR.Oth123", "another user's");
        ASSERT_EQ(::chown((dir / ".song.QOR.Oth123").c_str(), 65534, 65534), 0);
    }
    // A save still under way in this process.
    auto pending = ReplacingFile::create(song);
    ASSERT_TRUE(pending);
    ASSERT_TRUE(pending->write("pending", 7));
    std::set<std::string> expected = tree(dir.path());
    expected.erase(*stale.begin());

    ASSERT_TRUE(writeFileAtomic(song, std::string_view("new")));
    EXPECT_EQ(readFile(song), "new");
    EXPECT_EQ(tree(dir.path()), expected);
    ASSERT_TRUE(pending->commit());
    EXPECT_EQ(readFile(song), "pending");
}
