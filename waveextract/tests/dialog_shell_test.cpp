// The plain parts of the dialog and shell routines: which filter fits a file, shortcut files,
// text files and the settings store.
#include "waveextract/dialog_util.h"
#include "waveextract/settings_store.h"
#include "waveextract/shell_util.h"
#include "waveextract/text_file.h"

#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace waveextract;
using testsupport::TempDir;

namespace {

const char* const kOpenFilter = "実行ﾌｧｲﾙ|*.EXE|DLL|*.DLL|ﾘｿｰｽ;ﾗｲﾌﾞﾗﾘ|*.RES;*.LIB;*.SCR|Waveﾌｧｲﾙ|*.WAV|*.*|*.*";

TEST(SetFilterIndex, PicksThePairThatFitsTheExtension) {
    struct Case {
        const char* file;
        const char* filter;
        std::optional<int> index;
    };
    const Case cases[] = {
        {"C:\\WAV\\A.WAV", kOpenFilter, 4},
        {"/w/a.wav", kOpenFilter, 4},
        {"A.EXE", kOpenFilter, 0},
        {"A.DLL", kOpenFilter, 2},
        {"A.LIB", kOpenFilter, 3},
        {"A.TXT", kOpenFilter, 5},  // the "*.*|*.*" pair
        {"A.txt", "Text|*.TXT|ALL(*.*)|*.*", 0},
        {"A.BIN", "Text(*.txt)|*.txt|All(*.*)|*.*|Doc|*.doc", 2},  // "All(*.*)" without regard to case
        {"A.BIN", "Text|*.txt|Any|*.*", 2},                       // the first "*.*"
        {"A.BIN", "Text|*.txt|Doc|*.doc", std::nullopt},
        {"NOEXT", kOpenFilter, std::nullopt},
        {"", kOpenFilter, std::nullopt},
        {"A.WAV", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DialogUtil::FilterIndexFor(c.file, c.filter), c.index) << c.file << " in " << c.filter;
}

TEST(SetFilterIndex, SaveFolderFollowsTheLastName) {
    DialogUtil::SaveFolder folder;
    EXPECT_EQ(folder.folder(), "");
    folder.remember("/a/b/c.wav");
    EXPECT_EQ(folder.folder(), "/a/b");
    folder.remember("/x.wav");
    EXPECT_EQ(folder.folder(), "/");
}

// A shortcut's bytes: `head` filler bytes, then a zero byte, the target, two zero bytes and
// `tail` filler bytes (none of them zero).
std::string shortcutBytes(std::size_t head, const std::string& target, std::size_t tail) {
    return std::string(head, 'x') + std::string(1, '\0') + target + std::string(2, '\0') + std::string(tail, 'y');
}

TEST(ResolveShortcut, ReadsTheTargetFromTheLastBytes) {
    TempDir dir;
    const std::string target = dir.write("target.wav", "RIFF").string();
    // Filler that makes the file `size` bytes long with the target right after its first byte.
    auto sized = [&](std::size_t size) { return shortcutBytes(0, target, size - target.size() - 3); };
    struct Case {
        const char* name;
        std::string bytes;
        bool found;
    };
    const Case cases[] = {
        {"whole1499.lnk", sized(1499), true},
        {"whole1500.lnk", sized(1500), true},
        {"tail1501.lnk", sized(1501), false},  // the zero before the target is outside the last 1500 bytes
        {"long.LNK", shortcutBytes(4000, target, 100), true},
        {"zeros.lnk", std::string(1, '\0') + target + std::string(5, '\0'), false},
        {"nopair.lnk", std::string("x") + std::string(1, '\0') + target + "y" + std::string(1, '\0') + "z", false},
        {"empty.lnk", "", false},
    };
    for (const auto& c : cases) {
        const std::string path = dir.write(c.name, c.bytes).string();
        EXPECT_EQ(ShellUtil::ResolveShortcut(path), c.found ? target : "") << c.name;
    }
}

// A shortcut keeps its target in CP932. The target was read as text and looked for under that
// text's UTF-8 name, so one in a folder named in CP932 bytes (歌) was never found; one named in
// UTF-8 (曲) is kept as its CP932 form and found as well.
TEST(ResolveShortcut, TheTargetIsTheFileItsCp932BytesName) {
    TempDir dir;
    const std::string folder = platform::text::cp932PathOf(dir.path().native()).value_or("(no CP932 form)");
    const struct {
        fs::path file;
        std::string kept;  // the target as the shortcut keeps it
    } cases[] = {
        {dir.write("\x89\xcc/a.wav", "RIFF"), folder + "/\x89\xcc/a.wav"},
        {dir.write("曲/b.wav", "RIFF"), folder + "/" + platform::text::toCp932("曲") + "/b.wav"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.write("s.lnk", shortcutBytes(10, c.kept, 10)).string();
        EXPECT_EQ(ShellUtil::ResolveShortcut(path), c.file.native()) << c.file;
    }
}

TEST(ResolveShortcut, TargetsThatAreNoReadableFileGiveNothingAtOnce) {
    TempDir dir;
    const fs::path fifo = dir / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink("loop.wav", dir / "loop.wav");
    for (const fs::path& target : {dir / "missing.wav", dir / "folder", fifo, dir / "loop.wav"}) {
        const std::string path = dir.write("s.lnk", shortcutBytes(10, target.string(), 10)).string();
        EXPECT_EQ(ShellUtil::ResolveShortcut(path), "") << target;
    }
    // A shortcut that is itself a FIFO is not waited on either.
    const fs::path fifoLink = dir / "pipe.lnk";
    ASSERT_EQ(::mkfifo(fifoLink.c_str(), 0600), 0);
    EXPECT_EQ(ShellUtil::ResolveShortcut(fifoLink.string()), "");
    // Nor is one that is a link loop.
    fs::create_symlink("loop.lnk", dir / "loop.lnk");
    EXPECT_EQ(ShellUtil::ResolveShortcut((dir / "loop.lnk").string()), "");
    EXPECT_EQ(ShellUtil::ResolveShortcut(""), "");
    EXPECT_EQ(ShellUtil::ResolveShortcut("/no/such/a.exe"), "/no/such/a.exe") << "other extensions come back unchanged";
    EXPECT_EQ(ShellUtil::ResolveShortcut("/w/a.lnk.wav"), "/w/a.lnk.wav");
}

TEST(ShellUtil, HelpCodesAndChangeToFolder) {
    EXPECT_EQ(ShellUtil::HelpActionFor(0), ShellUtil::HelpAction::Contents);
    EXPECT_EQ(ShellUtil::HelpActionFor(1), ShellUtil::HelpAction::KeywordSearch);
    EXPECT_EQ(ShellUtil::HelpActionFor(2), ShellUtil::HelpAction::None);
    EXPECT_EQ(ShellUtil::HelpActionFor(3), ShellUtil::HelpAction::None);
    EXPECT_EQ(ShellUtil::HelpActionFor(4), ShellUtil::HelpAction::HelpOnHelp);
    EXPECT_EQ(ShellUtil::HelpActionFor(5), ShellUtil::HelpAction::Close);

    TempDir dir;
    const fs::path old = fs::current_path();
    ShellUtil::ChangeToFolder((dir / "a.wav").string());
    EXPECT_EQ(fs::current_path(), fs::canonical(dir.path()));
    ShellUtil::ChangeToFolder("");
    ShellUtil::ChangeToFolder("/no/such/folder/a.wav");
    EXPECT_EQ(fs::current_path(), fs::canonical(dir.path())) << "errors end it silently";
    fs::current_path(old);
    EXPECT_EQ(ShellUtil::BytesToText(std::vector<std::uint8_t>{0xC3, 0xBD, 0xC4}), "ﾃｽﾄ");
}

TEST(TextFile, WritesCp932AndReadsItBack) {
    TempDir dir;
    const std::string path = (dir / "memo.txt").string();
    ASSERT_TRUE(DialogUtil::WriteTextFile(path, "ﾃｽﾄ 日本語"));
    EXPECT_EQ(testsupport::readFile(path), "\xC3\xBD\xC4 \x93\xFA\x96\x7B\x8C\xEA\r\n");
    EXPECT_EQ(DialogUtil::ReadTextFile(path), "ﾃｽﾄ 日本語");

    testsupport::writeFile(dir / "big.txt", std::string(DialogUtil::kMaxTextFileBytes + 1, 'a'));
    const auto big = DialogUtil::ReadTextFile((dir / "big.txt").string());
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().kind, platform::files::FileError::Kind::TooLarge);
}

// The file used to be emptied before it was written, so a failed write lost it.
TEST(TextFile, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    const fs::path file = dir.write("memo.txt", "old text\r\n");
    if (::geteuid() != 0) {
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(DialogUtil::WriteTextFile(file.string(), "new"));
        fs::permissions(dir.path(), fs::perms::owner_all);
    } else {  // root ignores folder permissions: a full disk stands in for it
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 4;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto written = DialogUtil::WriteTextFile(file.string(), "a longer new text");
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(testsupport::readFile(file), "old text\r\n");
}

TEST(SettingsStore, KeepsTextsPerSectionInTheRegistryFile) {
    TempDir dir;
    SettingsStore store(dir / "registry.txt");
    EXPECT_EQ(store.GetSetting("rect", "frmmain", "none"), "none");
    ASSERT_TRUE(store.SaveSetting("rect", "frmmain", "1440,1080,6720,5040"));
    ASSERT_TRUE(store.SaveSetting("option", "dir", "/ﾃﾞｰﾀ"));
    SettingsStore again(dir / "registry.txt");
    EXPECT_EQ(again.GetSetting("rect", "frmmain"), "1440,1080,6720,5040");
    EXPECT_EQ(again.GetSetting("OPTION", "DIR"), "/ﾃﾞｰﾀ");
    const std::string file = testsupport::readFile(dir / "registry.txt");
    EXPECT_NE(file.find("[VAKUROT\\rect]"), std::string::npos) << file;
    EXPECT_NE(file.find("sz:\"/\xC3\xDE\xB0\xC0\""), std::string::npos) << "CP932 in the file: " << file;
}

}  // namespace
