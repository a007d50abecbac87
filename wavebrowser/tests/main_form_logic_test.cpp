// The main form's logic: start, choosing folders, paging, playing, and what happens to folders
// that are empty or cannot be read.
#include "wavebrowser/main_form_logic.h"

#include "wavebrowser/tests/fakes.h"
#include "wavebrowser/tests/test_support.h"
#include "wavebrowser/texts.h"
#include "wavebrowser/wavdir_logic.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace pelnix;
using namespace pelnix::testing;

namespace {

class PelnixMainFormLogicTest : public ::testing::Test {
protected:
    fs::path folder(const std::string& name) const { return home.path() / name; }
    void writeList(const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& l : lines) bytes += l + "\r\n";
        writeFile(home.path() / "pelnix.dat", bytes);
    }
    std::string list() const { return readFile(home.path() / "pelnix.dat"); }
    std::vector<std::string> captions() const {
        std::vector<std::string> c;
        for (int i = 0; i < kSlotsPerPage; ++i) c.push_back(logic.captionText(i));
        return c;
    }
    std::vector<std::string> items() const {
        std::vector<std::string> v;
        for (int i = 0; i < logic.listCount(); ++i) v.push_back(logic.listItemText(i));
        return v;
    }

    TempDir home;
    RecordingPlayer player;
    ScriptedBoxes boxes;
    MainFormLogic logic{FolderListFile(home.path()), player, boxes};
};

std::vector<std::string> toneCaptions(int first, int count) {
    std::vector<std::string> c(kSlotsPerPage);
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "tone%02d", first + i);
        c[static_cast<std::size_t>(i)] = name;
    }
    return c;
}

TEST_F(PelnixMainFormLogicTest, FirstStartShowsOnlyNewDirectory) {
    logic.load();
    EXPECT_EQ(items(), std::vector<std::string>{"New Directory ..."});
    EXPECT_EQ(logic.listIndex(), -1);
    EXPECT_FALSE(logic.previousEnabled());
    EXPECT_FALSE(logic.nextEnabled());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PelnixMainFormLogicTest, PagesOfTwelveForwardAndBack) {
    makeToneFolder(folder("forty"), 40);
    writeList({folder("forty").string()});
    logic.load();
    logic.listChosen(1);
    EXPECT_EQ(captions(), toneCaptions(0, 12));
    EXPECT_EQ(logic.counterText(), "1 /  40");
    EXPECT_FALSE(logic.previousEnabled());
    EXPECT_TRUE(logic.nextEnabled());

    struct Step { bool next; std::vector<std::string> captions; std::string counter; bool previousOn, nextOn; };
    const Step steps[] = {
        {true, toneCaptions(12, 12), " 13 / 40", true, true},
        {true, toneCaptions(24, 12), " 25 / 40", true, true},
        {true, toneCaptions(36, 4), " 37 / 40", true, false},
        {false, toneCaptions(24, 12), " 25 / 40", true, true},
        {false, toneCaptions(12, 12), " 13 / 40", true, true},
        {false, toneCaptions(0, 12), " 1 / 40", false, true},
    };
    for (const Step& s : steps) {
        if (s.next) logic.nextPage(); else logic.previousPage();
        EXPECT_EQ(captions(), s.captions) << s.counter;
        EXPECT_EQ(logic.counterText(), s.counter);
        EXPECT_EQ(logic.previousEnabled(), s.previousOn) << s.counter;
        EXPECT_EQ(logic.nextEnabled(), s.nextOn) << s.counter;
    }
    // The page buttons are off at the ends: the events do nothing there.
    logic.previousPage();
    EXPECT_EQ(logic.page(), 1);
}

TEST_F(PelnixMainFormLogicTest, TwelveFilesFillOnePageThirteenMakeASecond) {
    makeToneFolder(folder("twelve"), 12);
    makeToneFolder(folder("thirteen"), 13);
    writeList({folder("twelve").string(), folder("thirteen").string()});
    logic.load();

    logic.listChosen(1);
    EXPECT_EQ(captions(), toneCaptions(0, 12));
    EXPECT_FALSE(logic.previousEnabled());
    EXPECT_FALSE(logic.nextEnabled());

    logic.listChosen(2);
    EXPECT_TRUE(logic.nextEnabled());
    logic.nextPage();
    EXPECT_EQ(captions(), toneCaptions(12, 1));
    EXPECT_EQ(logic.counterText(), " 13 / 13");
    EXPECT_TRUE(logic.previousEnabled());
    EXPECT_FALSE(logic.nextEnabled());
}

TEST_F(PelnixMainFormLogicTest, FolderEndingInItsSeparatorPlaysTheRightFileOnEveryPage) {
    makeToneFolder(folder("root"), 14);
    const std::string rootLike = folder("root").string() + "/";
    writeList({rootLike});
    logic.load();
    logic.listChosen(1);
    logic.nameClicked(0);
    logic.nextPage();
    logic.nameClicked(1);
    logic.previousPage();
    logic.nameClicked(11);
    EXPECT_EQ(player.played, (std::vector<std::string>{rootLike + "tone00.wav", rootLike + "tone13.wav",
                                                       rootLike + "tone11.wav"}));
}

TEST_F(PelnixMainFormLogicTest, ButtonsPlayStopAndShowNames) {
    makeToneFolder(folder("three"), 3);
    writeList({folder("three").string()});
    logic.load();
    logic.listChosen(1);

    logic.nameClicked(2);
    logic.nameClicked(5);  // an empty button plays nothing
    logic.stopClicked();
    EXPECT_EQ(player.played, (std::vector<std::string>{(folder("three") / "tone02.wav").string(), ""}));

    // A file the player refuses is reported with the player's reason.
    player.failWith = "not a RIFF file";
    logic.nameClicked(0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(boxes.shown[0].text, "このファイル(" + platform::text::pathForDisplay(folder("three") / "tone00.wav") +
                                       ")は再生できません。\n(not a RIFF file)");

    logic.nameFocused(1);
    EXPECT_EQ(logic.nameText(), "tone01.wav");
    logic.nameRightPressed(1);
    EXPECT_EQ(logic.nameText(), "tone01");
    logic.nameFocused(7);
    EXPECT_EQ(logic.nameText(), "");
}

// A file whose name is CP932 bytes and that the player refused was named with replacement
// characters in the message, and so was a folder named in CP932 bytes on disk; the player must
// still get the bytes themselves.
TEST_F(PelnixMainFormLogicTest, CannotPlayMessageShowsACp932NameDecoded) {
    struct Case {
        const char* folderOnDisk;
        const char* folderShown;
    };
    const Case cases[] = {{"snd", "snd"}, {"\x89\xcc", "歌"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderShown);
        writeFile(folder(c.folderOnDisk) / "\x89\xb9.wav", "not a RIFF file");
        writeList({folder(c.folderOnDisk).string()});
        player.played.clear();
        boxes.shown.clear();
        logic.load();
        logic.listChosen(1);
        player.failWith = "not a RIFF file";
        logic.nameClicked(0);
        EXPECT_EQ(player.played, std::vector<std::string>{(folder(c.folderOnDisk) / "\x89\xb9.wav").string()});
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  "このファイル(" + platform::text::pathForDisplay(folder(c.folderShown) / "音.wav") + ")は再生できません。\n(not a RIFF file)");
    }
}

TEST_F(PelnixMainFormLogicTest, EmptyFolderIsReportedAndAllItsLinesRemoved) {
    makeToneFolder(folder("full"), 20);
    fs::create_directories(folder("empty"));
    const std::string full = home.stored("full"), empty = home.stored("empty");  // as the list keeps them
    writeList({empty, full, empty});
    logic.load();
    logic.listChosen(2);  // the full folder first: its page and page buttons show
    ASSERT_TRUE(logic.nextEnabled());

    logic.listChosen(1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Critical);
    EXPECT_EQ(boxes.shown[0].text, "このディレクトリ(" + home.shown("empty") +
                                       ")の下にはwaveファイルはありません。\n"
                                       "データファイル[pelnix.dat]からエントリを削除します。");
    EXPECT_EQ(list(), full + "\r\n");
    EXPECT_EQ(items(), (std::vector<std::string>{"New Directory ...", home.shown("full")}));
    EXPECT_EQ(logic.listIndex(), 0);
    // Nothing of the folder chosen before is left on the page.
    EXPECT_EQ(captions(), std::vector<std::string>(kSlotsPerPage));
    EXPECT_EQ(logic.counterText(), "");
    EXPECT_FALSE(logic.nextEnabled());
    logic.nameClicked(0);
    EXPECT_TRUE(player.played.empty());
}

// Cancel in the folder dialog went back to the position remembered before an empty folder was
// removed: past the end of the shortened list, or onto another folder.
TEST_F(PelnixMainFormLogicTest, CancelAfterARemovalGoesToNewDirectoryWithoutReopeningTheDialog) {
    makeToneFolder(folder("a"), 2);
    makeToneFolder(folder("c"), 2);
    fs::create_directories(folder("b"));
    writeList({folder("a").string(), folder("b").string(), folder("c").string()});
    logic.load();
    int dialogs = 0;
    logic.setFolderDialog([&] {
        ++dialogs;
        WavDirLogic wavdir(logic, boxes);
        wavdir.load(folder("a").string());
        wavdir.cancelClicked();
    });

    logic.listChosen(3);  // c, remembered at 3
    logic.listChosen(2);  // b is empty and removed: the list is now New Directory, a, c
    ASSERT_EQ(logic.listCount(), 3);
    EXPECT_EQ(logic.rememberedPosition(), 0);

    logic.listChosen(0);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(logic.listIndex(), 0);
    EXPECT_FALSE(logic.folderDialogOpen());
    EXPECT_EQ(player.played.size(), 0u);
}

TEST_F(PelnixMainFormLogicTest, CancelListsTheFolderChosenBefore) {
    makeToneFolder(folder("a"), 15);
    writeList({folder("a").string()});
    logic.load();
    logic.setFolderDialog([&] {
        WavDirLogic wavdir(logic, boxes);
        wavdir.load(home.path().string());
        EXPECT_EQ(wavdir.pok(), "");
        wavdir.cancelClicked();
    });
    logic.listChosen(1);
    logic.nextPage();
    logic.listChosen(0);
    EXPECT_EQ(logic.listIndex(), 1);
    EXPECT_EQ(logic.page(), 1);  // listed again from its first page
    EXPECT_EQ(captions(), toneCaptions(0, 12));
}

// A folder on a disc that is out looked like a folder without WAVE files and was dropped.
TEST_F(PelnixMainFormLogicTest, UnreadableFolderIsKeptUnlessTheUserRemovesIt) {
    makeToneFolder(folder("here"), 1);
    const std::string gone = home.stored("cdrom"), here = home.stored("here");  // as the list keeps them
    writeList({gone, here});
    logic.load();

    boxes.answers = {false};
    logic.listChosen(1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].question);
    EXPECT_EQ(boxes.shown[0].text.rfind("このディレクトリ(" + home.shown("cdrom") + ")は読めません。", 0), 0u)
        << boxes.shown[0].text;
    EXPECT_EQ(list(), gone + "\r\n" + here + "\r\n");
    EXPECT_EQ(logic.listCount(), 3);
    EXPECT_EQ(logic.listIndex(), 0);
    EXPECT_EQ(logic.rememberedPosition(), 0);

    // The next choice is not swallowed.
    logic.listChosen(2);
    EXPECT_EQ(logic.captionText(0), "tone00");

    boxes.answers = {true};
    logic.listChosen(1);
    EXPECT_EQ(list(), here + "\r\n");
    EXPECT_EQ(logic.listCount(), 2);
    EXPECT_EQ(logic.listIndex(), 0);
}

// A folder, a FIFO (never waited on) or a link loop where the list file should be: the box with the
// system's reason, an empty list, and the thing left as it is.
TEST_F(PelnixMainFormLogicTest, ListFileThatCannotBeReadIsReportedAndLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        fs::file_type type;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, fs::file_type::directory, "not a regular file"},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, fs::file_type::fifo, "not a regular file"},
        {"a link loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, fs::file_type::symlink,
         "symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path list = home.path() / "pelnix.dat";
        c.make(list);
        boxes.shown.clear();
        logic.load();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Critical);
        EXPECT_NE(boxes.shown[0].text.find(c.reason), std::string::npos) << boxes.shown[0].text;
        EXPECT_EQ(logic.listCount(), 1);
        EXPECT_EQ(fs::symlink_status(list).type(), c.type);
        fs::remove(list);
    }
}

}  // namespace
