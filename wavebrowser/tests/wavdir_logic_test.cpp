// The folder form's logic: adding a folder, refusing empty and duplicate ones, and its folder list.
#include "wavebrowser/wavdir_logic.h"

#include "wavebrowser/tests/fakes.h"
#include "wavebrowser/tests/test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace pelnix;
using namespace pelnix::testing;

namespace {

class PelnixWavDirLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        logic.load();
        logic.setFolderDialog([this] {
            WavDirLogic wavdir(logic, boxes);
            wavdir.load(start);
            for (const std::string& f : path) wavdir.folderChanged(f);
            pok = wavdir.pok();
            if (!wavdir.okClicked()) wavdir.cancelClicked();
        });
    }
    std::string list() const { return readFile(home.path() / "pelnix.dat"); }
    // Choosing `folder` is refused as a folder without WAVE files: the box, and nothing listed.
    void expectRefusedLikeAnEmptyFolder(const fs::path& folder) {
        boxes.shown.clear();
        start = folder.string();
        logic.listChosen(0);
        EXPECT_EQ(pok, "");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "このディレクトリの下にはwaveファイルはありません");
        EXPECT_FALSE(fs::exists(home.path() / "pelnix.dat"));
    }

    TempDir home;
    RecordingPlayer player;
    ScriptedBoxes boxes;
    MainFormLogic logic{FolderListFile(home.path()), player, boxes};
    std::string start;               // the folder the dialog opens on
    std::vector<std::string> path;   // folders the user goes to, in order
    std::string pok;                 // what `pok` showed before "&Ok"
};

TEST_F(PelnixWavDirLogicTest, OkAddsTheFolderCreatesTheListAndListsIt) {
    makeToneFolder(home.path() / "snd", 3);
    start = home.path().string();
    path = {(home.path() / "snd").string()};
    ASSERT_FALSE(fs::exists(home.path() / "pelnix.dat"));

    logic.listChosen(0);
    EXPECT_EQ(pok, "OK");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(list(), home.stored("snd") + "\r\n");
    EXPECT_EQ(logic.listCount(), 2);
    EXPECT_EQ(logic.listItemText(1), home.shown("snd"));
    EXPECT_EQ(logic.listIndex(), 1);
    EXPECT_EQ(logic.captionText(2), "tone02");
    EXPECT_EQ(logic.counterText(), "1 /  3");
    EXPECT_EQ(logic.rememberedPosition(), 1);
}

TEST_F(PelnixWavDirLogicTest, FolderWithoutWaveFilesIsRefusedAndTheDialogStays) {
    fs::create_directories(home.path() / "nothing");
    start = (home.path() / "nothing").string();
    logic.listChosen(0);
    EXPECT_EQ(pok, "");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(boxes.shown[0].text, "このディレクトリの下にはwaveファイルはありません");
    EXPECT_FALSE(fs::exists(home.path() / "pelnix.dat"));
    EXPECT_EQ(logic.listCount(), 1);
}

// A link loop and (for an ordinary user) a folder one may not enter that holds WAVE files are
// refused as folders without WAVE files are; nothing is thrown.
TEST_F(PelnixWavDirLogicTest, ALinkLoopIsRefusedLikeAnEmptyFolder) {
    fs::create_symlink("loop", home.path() / "loop");
    expectRefusedLikeAnEmptyFolder(home.path() / "loop");
}

TEST_F(PelnixWavDirLogicTest, AFolderOneMayNotEnterIsRefusedLikeAnEmptyFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "root enters a folder without rights";
    makeToneFolder(home.path() / "locked", 1);
    fs::permissions(home.path() / "locked", fs::perms::owner_write);
    expectRefusedLikeAnEmptyFolder(home.path() / "locked");
    fs::permissions(home.path() / "locked", fs::perms::owner_all);
}

TEST_F(PelnixWavDirLogicTest, FolderAlreadyListedIsRefusedAndKeptOnce) {
    makeToneFolder(home.path() / "snd", 1);
    start = (home.path() / "snd").string();
    logic.listChosen(0);
    logic.listChosen(0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(boxes.shown[0].text, "そのディレクトリは既に登録されてます。");
    EXPECT_EQ(list(), home.stored("snd") + "\r\n");
    EXPECT_EQ(logic.listCount(), 2);
}

TEST_F(PelnixWavDirLogicTest, JapaneseFolderIsKeptAsCp932) {
    const fs::path japanese = home.path() / "\xe9\x9f\xb3\xe8\xa1\xa8";  // 音表; 表 ends in a 0x5C byte in CP932
    makeToneFolder(japanese, 1);
    start = japanese.string();
    logic.listChosen(0);
    EXPECT_EQ(list(), home.stored() + "/\x89\xb9\x95\x5c\r\n");
    EXPECT_EQ(logic.listItemText(1), home.shown("音表"));
    EXPECT_EQ(logic.captionText(0), "tone00");
}

// The wave dash was kept as the CP932 code it shares with the fullwidth tilde, so the list led to
// a folder of that other name, which was not there.
TEST_F(PelnixWavDirLogicTest, FolderNameWithoutACp932FormIsRefused) {
    for (const char* name : {"\xf0\x9f\x8e\xb5", "\xe3\x80\x9c"}) {  // a musical note emoji, a wave dash
        SCOPED_TRACE(name);
        boxes.shown.clear();
        const fs::path folder = home.path() / name;
        makeToneFolder(folder, 1);
        start = folder.string();
        logic.listChosen(0);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("pelnix.dat"), std::string::npos);
        EXPECT_FALSE(fs::exists(home.path() / "pelnix.dat"));
    }
}

// A folder named in CP932 bytes on disk was refused as having no CP932 form: its bytes were
// converted to CP932 once more. The list keeps its bytes, and choosing it again lists its files.
TEST_F(PelnixWavDirLogicTest, FolderNamedInCp932BytesIsKeptInItsBytesAndListedAgain) {
    const fs::path cp932 = home.path() / "\x83\x65\x83\x58";  // テス in CP932 bytes
    makeToneFolder(cp932, 2);
    start = cp932.string();
    logic.listChosen(0);
    EXPECT_EQ(pok, "OK");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(list(), home.stored() + "/\x83\x65\x83\x58\r\n");
    EXPECT_EQ(logic.listItemText(1), home.shown("テス"));
    EXPECT_EQ(logic.captionText(1), "tone01");

    // Read again from the list file, as the next start does.
    MainFormLogic again{FolderListFile(home.path()), player, boxes};
    again.load();
    again.listChosen(1);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    EXPECT_EQ(again.counterText(), "1 /  2");
    EXPECT_EQ(again.captionText(0), "tone00");
}

// The refusal named a CP932 folder in replacement characters; it names it as the folder list shows it.
TEST_F(PelnixWavDirLogicTest, AFolderWithoutACp932FormIsRefusedByItsDecodedName) {
    const fs::path folder = home.path() / "\x83\x65\x83\x58" / "\xf0\x9f\x8e\xb5";  // テス in CP932 bytes, an emoji
    makeToneFolder(folder, 1);
    start = folder.string();
    logic.listChosen(0);
    EXPECT_EQ(pok, "OK");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(boxes.shown[0].text, "このディレクトリ名(" + home.shown("テス/\xf0\x9f\x8e\xb5") +
                                       ")はデータファイル[pelnix.dat]に書けません。");
    EXPECT_FALSE(fs::exists(home.path() / "pelnix.dat"));
}

TEST(PelnixDirList, AncestorsThenVisibleSubfolders) {
    TempDir dir;
    for (const char* sub : {"b", "a", ".hidden"}) fs::create_directories(dir.path() / "x" / sub);
    writeFile(dir.path() / "x" / "file.wav", "");
    const std::string x = (dir.path() / "x").string();

    auto entries = dirListEntries(x + "/./a/..//");
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(entries[0].path, "/");
    EXPECT_EQ(entries[0].depth, 0);
    const DirListEntry& current = entries[entries.size() - 3];
    EXPECT_EQ(current.path, x);
    EXPECT_EQ(current.label, "x");
    EXPECT_TRUE(current.open);
    const DirListEntry& a = entries[entries.size() - 2];
    const DirListEntry& b = entries[entries.size() - 1];
    EXPECT_EQ(a.path, x + "/a");
    EXPECT_EQ(b.path, x + "/b");
    EXPECT_EQ(a.depth, current.depth + 1);
    EXPECT_FALSE(a.open);

    auto root = dirListEntries("/");
    EXPECT_EQ(root[0].path, "/");
    ASSERT_GT(root.size(), 1u);
    EXPECT_EQ(root[1].path.rfind("/", 0), 0u);
    EXPECT_EQ(root[1].depth, 1);
}

// The folder list meets a link loop (left out: it leads to no folder) and a folder one may not
// enter (listed; entered, it shows no subfolders and no "OK"), and goes on without an abort.
TEST(PelnixDirList, LinkLoopsAndFoldersOneMayNotEnterDoNotStopTheList) {
    TempDir dir;
    const fs::path x = dir.path() / "x";
    fs::create_directories(x / "a");
    fs::create_directories(x / "locked" / "inner");
    makeTone(x / "locked" / "in.wav", 440);
    fs::create_symlink("loop", x / "loop");
    fs::create_symlink("b2", x / "b1");
    fs::create_symlink("b1", x / "b2");
    fs::permissions(x / "locked", fs::perms::none);

    std::vector<std::string> children;
    for (const DirListEntry& e : dirListEntries(x.string()))
        if (e.depth > 0 && !e.open) children.push_back(e.label);
    EXPECT_EQ(children, (std::vector<std::string>{"a", "locked"}));

    const auto loop = dirListEntries((x / "loop").string());
    ASSERT_FALSE(loop.empty());
    EXPECT_EQ(loop.back().path, (x / "loop").string());

    if (::geteuid() == 0) {
        fs::permissions(x / "locked", fs::perms::owner_all);
        GTEST_SKIP() << "root enters every folder: a folder one may not enter needs an ordinary user";
    }
    const auto locked = dirListEntries((x / "locked").string());
    ASSERT_FALSE(locked.empty());
    EXPECT_EQ(locked.back().path, (x / "locked").string()) << "no subfolder of it is shown";
    fs::permissions(x / "locked", fs::perms::owner_all);
}

TEST(PelnixDirList, PlainFolderPaths) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {{"/", "/"}, {"//", "/"}, {"/a/b/", "/a/b"}, {"/a/./b/../c", "/a/c"}, {"/a//b", "/a/b"}};
    for (const Case& c : cases) EXPECT_EQ(plainFolderPath(c.in), c.out) << c.in;
    EXPECT_EQ(plainFolderPath("rel"), plainFolderPath(fs::current_path().string() + "/rel"));
}

}  // namespace

namespace {

// The drives: the root, then the volumes a user keeps files on by their bytes, each once and
// sorted; the system's own folders are no drives (removable media under /run/media are), but a
// name that only begins like one is.
TEST(PelnixDrives, TheRootAndTheVolumesAUserKeepsFilesOn) {
    const std::vector<std::string> volumes = {
        "/", "/proc", "/sys/fs/cgroup", "/dev/shm", "/run/user/1000", "/run/media/u/USB", "/boot/efi", "/snap/core/1",
        "/home", "/mnt/\x89\xcc", "/devices", "/snapshots", "/home", "/boot",
    };
    EXPECT_EQ(driveRoots(volumes),
              (std::vector<std::string>{"/", "/devices", "/home", "/mnt/\x89\xcc", "/run/media/u/USB", "/snapshots"}));
    EXPECT_EQ(driveRoots({}), std::vector<std::string>{"/"});
}

}  // namespace
