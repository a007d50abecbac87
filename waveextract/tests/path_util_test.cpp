#include "waveextract/path_util.h"

#include "waveextract/common_util.h"

#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace waveextract;
using namespace waveextract::PathUtil;
using waveextract::CommonUtil::AddBackslash;
using waveextract::CommonUtil::ShortenPath;
using waveextract::CommonUtil::StripBackslash;
using testsupport::TempDir;

namespace {

struct Case {
    std::string in;
    std::string out;
};

}  // namespace

TEST(PathUtilText, AddBackslashWindows) {
    const Case cases[] = {
        {"", "\\"},
        {"C:", "C:\\"},
        {"C:\\", "C:\\"},
        {"C:\\WAV", "C:\\WAV\\"},
        {"C:\\WAV\\", "C:\\WAV\\"},
        // A three-character folder used to come back empty; it gets its backslash like any other.
        {"WAV", "WAV\\"},
        {"C:x", "C:x\\"},
        {"ab\\", "ab\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(AddBackslash(c.in), c.out) << c.in;
}

TEST(PathUtilText, AddBackslashNative) {
    const Case cases[] = {{"", "/"}, {"/", "/"}, {"/out", "/out/"}, {"abc", "abc/"}, {"/out/", "/out/"}};
    for (const auto& c : cases) EXPECT_EQ(AddBackslash(c.in, PathStyle::Native), c.out) << c.in;
}

TEST(PathUtilText, AppendBackslashTrimsBlanksFirst) {
    const Case cases[] = {
        {"C:\\WAV", "C:\\WAV\\"},
        {"C:\\WAV  ", "C:\\WAV\\"},
        {"C:\\WAV\\  ", "C:\\WAV\\  "},  // already ends in one once trimmed: left as it was
        {"", "\\"},
    };
    for (const auto& c : cases) {
        std::string p = c.in;
        AppendBackslash(p);
        EXPECT_EQ(p, c.out) << '"' << c.in << '"';
    }
    std::string native = "/tmp/x ";
    AppendBackslash(native, PathStyle::Native);
    EXPECT_EQ(native, "/tmp/x/");
}

TEST(PathUtilText, StripBackslash) {
    const Case windows[] = {{"C:\\", "C:\\"}, {"C:\\WAV\\", "C:\\WAV"}, {"C:\\WAV", "C:\\WAV"}, {"ab\\", "ab\\"}, {"", ""}};
    for (const auto& c : windows) EXPECT_EQ(StripBackslash(c.in), c.out) << c.in;
    const Case native[] = {{"/", "/"}, {"/a/", "/a"}, {"/a", "/a"}, {"a/", "a"}};
    for (const auto& c : native) EXPECT_EQ(StripBackslash(c.in, PathStyle::Native), c.out) << c.in;
}

TEST(PathUtilText, DriveRootAndFileNamePart) {
    EXPECT_EQ(DriveRoot("C:\\WAV\\A.WAV"), "C:\\");
    EXPECT_EQ(DriveRoot("d:"), "d:\\");
    EXPECT_EQ(DriveRoot("\\\\SERVER\\SHARE"), "");
    EXPECT_EQ(DriveRoot("C"), "");
    const Case names[] = {{"C:\\WAV\\A.WAV", "A.WAV"}, {"C:A.WAV", "A.WAV"}, {"A.WAV", "A.WAV"}, {"", ""}, {"C:\\WAV\\", ""}};
    for (const auto& c : names) EXPECT_EQ(FileNamePart(c.in), c.out) << c.in;
    // Native names may hold ':' and '\'.
    EXPECT_EQ(FileNamePart("/home/u/a:b\\c.wav", PathStyle::Native), "a:b\\c.wav");
    EXPECT_EQ(FileNamePart("a.wav", PathStyle::Native), "a.wav");
}

TEST(PathUtilText, GetExtension) {
    const Case cases[] = {{"C:\\WAV.DIR\\FILE", ""}, {"A.B.WAV", "WAV"}, {"a.Wav", "Wav"}, {"NODOT", ""},
                          {"/x.d/file", ""}, {"name.", ""}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(GetExtension(c.in), c.out) << c.in;
}

TEST(PathUtilText, CheckPathWindows) {
    const Case cases[] = {
        {"C:\\WAV\\A.WAV", "C:\\WAV"}, {"C:\\A.WAV", "C:"}, {"C:\\", "C:"}, {"WAV\\", "WAV"},
        {"\\A.WAV", ""},               {"C:/WAV/A.WAV", "C:\\WAV"},
        {"A.WAV", "D:\\WORK"},  // no backslash: the current folder
    };
    for (const auto& c : cases) EXPECT_EQ(CheckPath(c.in, "D:\\WORK"), c.out) << c.in;
    EXPECT_EQ(CheckPath("A.WAV", "C:\\"), "C:");
}

TEST(PathUtilText, CheckPathNative) {
    const Case cases[] = {{"/w/a.wav", "/w"}, {"/a.wav", "/"}, {"w/", "w"}, {"a.wav", "/cur"}, {"/w//a", "/w"}};
    for (const auto& c : cases) EXPECT_EQ(CheckPath(c.in, "/cur/", PathStyle::Native), c.out) << c.in;
    EXPECT_EQ(CheckPath("a.wav", "/", PathStyle::Native), "/");
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(CheckPath("a.wav"), std::string(cwd));
}

TEST(PathUtilText, NetworkPaths) {
    struct NetCase {
        std::string path;
        bool network;
        std::optional<std::string> root;
    };
    const NetCase cases[] = {
        {"\\\\SERVER\\SHARE", true, "\\\\SERVER\\SHARE"},
        {"\\\\SERVER\\SHARE\\WAV\\A.WAV", true, "\\\\SERVER\\SHARE"},
        {"\\\\SERVER", true, std::nullopt},
        {"//SERVER/SHARE", true, std::nullopt},  // no backslash ends the server name
        {"", true, std::nullopt},
        {"\\", true, std::nullopt},
        {"C:\\", false, std::nullopt},
        {"\\A.WAV", false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNetworkPath(c.path), c.network) << c.path;
        EXPECT_EQ(NetworkShareRoot(c.path), c.root) << c.path;
    }
}

TEST(PathUtilText, InStrTextAndCutAtNul) {
    EXPECT_EQ(InStrText("C:\\WAV", "wav"), 4u);
    EXPECT_EQ(InStrText(1, "C:\\WAV", "wav", Compare::Binary), 0u);
    EXPECT_EQ(InStrText(5, "abcabc", "abc"), 0u);
    EXPECT_EQ(InStrText(4, "abcabc", "ABC"), 4u);
    EXPECT_EQ(InStrText(2, "abc", ""), 2u);
    EXPECT_EQ(InStrText(1, "", "a"), 0u);
    EXPECT_EQ(InStrText(0, "abc", "a"), 0u);
    EXPECT_EQ(CutAtNul(std::string("C:\\TEMP\0garbage", 15)), "C:\\TEMP");
    EXPECT_EQ(CutAtNul("plain"), "plain");
}

TEST(PathUtilText, ShortenPath) {
    EXPECT_EQ(ShortenPath("C:\\WAV\\A.WAV"), "c:\\wav\\a.wav");
    const std::string longPath = "C:\\Program Files\\Some Vendor\\Sound Collection\\WAV FILES\\SAMPLE.WAV";
    ASSERT_GT(longPath.size(), 50u);
    EXPECT_EQ(ShortenPath(longPath), "c:\\...\\sound collection\\wav files\\sample.wav");
    // The tail starts at the first backslash followed by fewer than 47 characters; when even
    // the last is followed by more, at the last one.
    const std::string longName = "C:\\DIR\\" + std::string(60, 'N') + ".WAV";
    EXPECT_EQ(ShortenPath(longName), "c:\\...\\" + std::string(60, 'n') + ".wav");
    // No backslash after the first character: head, "..." and the whole path.
    const std::string flat(60, 'X');
    EXPECT_EQ(ShortenPath(flat), "..." + std::string(60, 'x'));
    EXPECT_EQ(ShortenPath("\\" + flat), "\\...\\" + std::string(60, 'x'));
    // Fifty characters of Japanese count as fifty, not as their UTF-8 bytes.
    std::string japanese;
    for (int i = 0; i < 16; ++i) japanese += "音";
    EXPECT_EQ(ShortenPath("C:\\" + japanese), "c:\\" + japanese);
    EXPECT_EQ(ShortenPath("/home/user/Music/Some Vendor/Sound Collection/wav/SAMPLE.WAV", PathStyle::Native),
              "/.../some vendor/sound collection/wav/sample.wav");
}

TEST(PathUtilText, ParseField) {
    struct FieldCase {
        std::string line;
        std::size_t start;
        std::string field;
        int status;
        std::size_t position;
    };
    const FieldCase cases[] = {
        {"\"A, B\" ,C", 1, "A, B", 0, 8},  // a comma inside quotes belongs to the field
        {"\"A", 1, "", -1, 3},             // no closing quote
        {"  abc , def", 1, "abc", 0, 7},
        {"abc,def", 5, "def", 0, 8},
        {"\"A\" x,B", 1, "", -1, 5},       // something other than a comma behind the quote
        {" ,x", 1, "", -1, 2},             // an empty field
        {"abc", 9, "", -1, 4},
    };
    for (const auto& c : cases) {
        std::size_t position = c.start;
        int status = 99;
        EXPECT_EQ(ParseField(c.line, position, status), c.field) << c.line;
        EXPECT_EQ(status, c.status) << c.line;
        EXPECT_EQ(position, c.position) << c.line;
    }
}

TEST(PathUtilFiles, ExistenceOfFilesAndFolders) {
    TempDir dir;
    std::ofstream(dir.path() / "a.wav") << "data";
    // A folder is not a file; it is tested as a folder directly.
    EXPECT_FALSE(IsExist(dir.path().string()));
    EXPECT_TRUE(FolderExists(dir.path().string()));
    EXPECT_TRUE(IsExist(dir.str("a.wav")));
    EXPECT_TRUE(IsExist(dir.str("a.wav") + "/"));  // a trailing separator is removed first
    EXPECT_FALSE(FolderExists(dir.str("a.wav")));
    EXPECT_FALSE(IsExist(dir.str("missing")));
    EXPECT_FALSE(IsExist(dir.str("nul")));  // no device file stands in for the folder
    EXPECT_FALSE(IsExist(""));
    EXPECT_FALSE(FolderExists(""));
    // A FIFO is not a file and asking must not wait for a writer.
    ASSERT_EQ(::mkfifo(dir.str("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(IsExist(dir.str("fifo")));
    // Nor is a link loop, which is no folder either.
    std::filesystem::create_symlink("loop", dir.str("loop"));
    EXPECT_FALSE(IsExist(dir.str("loop")));
    EXPECT_FALSE(FolderExists(dir.str("loop")));
}

TEST(PathUtilFiles, AbsoluteFilePathGivesOneSpellingPerFile) {
    TempDir dir;
    const std::filesystem::path base = std::filesystem::canonical(dir.path());
    std::filesystem::create_directories(base / "fx" / "sub");
    std::filesystem::create_directories(base / "other");
    std::ofstream(base / "fx" / "mix.bin") << "x";
    std::filesystem::create_directory_symlink(base / "fx" / "sub", base / "deep");
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(base);
    struct Case {
        std::string path;
        std::string expected;
    };
    const std::string mix = (base / "fx" / "mix.bin").string();
    const Case cases[] = {
        {"fx/mix.bin", mix},
        {"other/../fx/sub/../mix.bin", mix},
        {"./fx//mix.bin", mix},
        {mix, mix},
        {"deep/../mix.bin", mix},  // ".." of a link is its target's parent
        {"gone/../fx/none.bin", (base / "fx" / "none.bin").string()},  // no such folder: only tidied
        {"fx/sub/..", (base / "fx").string()},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(AbsoluteFilePath(c.path), c.expected) << c.path;
    std::filesystem::current_path(old);
}

// A folder typed as it reads ("/…/歌") was looked for by its UTF-8 bytes only and refused when
// the folder on disk is named in CP932 bytes; a box left as it was given keeps the bytes it was
// given, also those of a name that reads as no text. A box edited after such a name refused the
// folder ("…/��/sub" reached nothing): the part left as given keeps its bytes.
TEST(PathUtilFiles, TypedFolderReachesTheFolderOnDisk) {
    TempDir dir;
    const std::string base = std::filesystem::canonical(dir.path()).native();
    const std::string cp932Only = base + "/\x89\xcc";                 // 歌 in CP932 bytes
    const std::string both = base + "/\x89\xb9", bothUtf8 = base + "/\xe9\x9f\xb3";  // 音 both ways
    const std::string noText = base + "/\xff\xfe";
    for (const std::string& f : {cp932Only, both, bothUtf8, noText}) std::filesystem::create_directories(f + "/sub");
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(base);
    struct Case {
        const char* what;
        std::string typed;
        std::string known;
        std::string expected;
    };
    const Case cases[] = {
        {"CP932 folder typed as it reads", base + "/歌", {}, cp932Only},
        {"a folder inside it", base + "/歌/sub", {}, cp932Only + "/sub"},
        {"UTF-8 comes first", base + "/音", {}, bothUtf8},
        {"relative to the current folder", "歌/sub", {}, cp932Only + "/sub"},
        {"the box as given keeps its bytes", platform::text::pathForDisplay(noText), noText, noText},
        {"the CP932 twin as given", base + "/音", both, both},
        {"text changed from what was given", base + "/歌", noText, cp932Only},
        {"nothing there: the text's bytes", base + "/gone/歌", {}, base + "/gone/歌"},
        // Edited over a folder that reads as no text: the part left as it was keeps its bytes.
        {"a folder added after one given", platform::text::pathForDisplay(noText) + "/sub", noText, noText + "/sub"},
        {"the last folder taken off", platform::text::pathForDisplay(noText), noText + "/sub", noText},
        {"a given part edited, the rest as it reads", base + "/歌/sub", noText + "/sub", cp932Only + "/sub"},
        {"the CP932 twin given keeps its bytes", base + "/音/sub", both, both + "/sub"},
        {"nothing typed", "", {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TypedFolder(c.typed, c.known), c.expected) << c.what;
    std::filesystem::current_path(old);
}

TEST(PathUtilFiles, FileLength) {
    TempDir dir;
    std::ofstream(dir.path() / "five") << "12345";
    std::ofstream(dir.path() / "empty");
    EXPECT_EQ(FileLength(dir.str("five")), 5);
    EXPECT_EQ(FileLength(dir.str("empty")), 0);
    EXPECT_EQ(FileLength(dir.str("missing")), -1);
    EXPECT_EQ(FileLength(dir.path().string()), -1);
    EXPECT_EQ(FileLength(""), -1);
}

TEST(PathUtilFiles, MakeDirPathMakesEveryLevel) {
    TempDir dir;
    EXPECT_TRUE(MakeDirPath(dir.str("a/b/c")));
    EXPECT_TRUE(FolderExists(dir.str("a/b/c")));
    EXPECT_TRUE(MakeDirPath(dir.str("a/b/c/")));  // existing levels are fine
    // A level that cannot be made is ignored: the answer is still true.
    std::ofstream(dir.path() / "file") << "x";
    EXPECT_TRUE(MakeDirPath(dir.str("file/sub")));
    EXPECT_FALSE(FolderExists(dir.str("file/sub")));
    // A relative path makes its first level too.
    fs::path old = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_TRUE(MakeDirPath("r1/r2"));
    fs::current_path(old);
    EXPECT_TRUE(FolderExists(dir.str("r1/r2")));
}

TEST(PathUtilFiles, TempFileNameMakesANewFileInTmp) {
    TempDir dir;
    const char* saved = std::getenv("TMP");
    std::string savedValue = saved ? saved : "";
    ::setenv("TMP", ("  " + dir.path().string() + "  ").c_str(), 1);
    std::string a = TempFileName("VAKUROT");
    std::string b = TempFileName("VAKUROT");
    if (saved) ::setenv("TMP", savedValue.c_str(), 1); else ::unsetenv("TMP");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).parent_path(), dir.path());
    EXPECT_TRUE(fs::path(a).filename().string().starts_with("VAK"));
    EXPECT_EQ(GetExtension(a), "TMP");
    EXPECT_EQ(FileLength(a), 0);

    ::setenv("TMP", dir.str("missing").c_str(), 1);
    std::string none = TempFileName("X");
    if (saved) ::setenv("TMP", savedValue.c_str(), 1); else ::unsetenv("TMP");
    EXPECT_EQ(none, "");
}
