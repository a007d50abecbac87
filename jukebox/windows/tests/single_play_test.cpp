// Single play and automatic conversion offscreen with real clicks: the single-play key, the
// conversion target chooser, a converter of the tests' own in the settings folder (it records
// its arguments and holds until the test lets it go), the finished notice, the polls, and the
// result playing alone into the recording MIDI device; the refusals and failures.
#include "jukebox/auto_convert.h"
#include "jukebox/file_names.h"
#include "jukebox/windows/sel_cnv_dlg.h"
#include "jukebox/windows/tests/window_fixture.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace jukebox;
using namespace jukebox::windowtest;

namespace {

class SinglePlay : public SetUpWindow {
protected:
    void SetUp() override {
        SetUpWindow::SetUp();
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out0");
        settings.LST0DIR = temp.stored("out0") + "/";
    }
    // The converter under the name the templates give, in the settings folder.
    fs::path installConverter(const char* name) {
        const fs::path target = dir / name;
        fs::copy_file(testsupport::builtProgram("tonek96_fake_converter"), target, fs::copy_options::overwrite_existing);
        fs::permissions(target, fs::perms::owner_all);
        return target;
    }
    void openSetUp() {
        openAll();
        click("SetUpSpeedButton");
        ASSERT_TRUE(setUp().isVisible());
    }
    // Picks `file` (by its bytes) with the single-play key; `inChooser` runs while the target
    // chooser is up.
    void pick(const fs::path& file, const std::function<void(SelCnvDlg&)>& inChooser = {}) {
        platform::ui::ScriptedDialogs files([](const std::string& m) { ADD_FAILURE() << m; });
        files.answerFileBytes(file.native(), -1, QString::fromUtf8(kSinglePlayTitle.data()));
        bool chooserShown = false;
        if (inChooser)
            QTimer::singleShot(0, [&] {
                SelCnvDlg& chooser = setUp().selCnv();
                chooserShown = chooser.isVisible();
                inChooser(chooser);
                if (chooser.isVisible()) chooser.reject();
            });
        dlgClick("SingleBitBtn");
        EXPECT_EQ(chooserShown, static_cast<bool>(inChooser)) << "the target chooser was up";
        ASSERT_EQ(files.shown().size(), 1u);
        EXPECT_EQ(files.shown()[0].file.filters.size(), 4u);
    }
    bool singleKeyEnabled() { return dlg<QPushButton>("SingleBitBtn")->isEnabled(); }
    bool programSeen(int p) { return programCount(p) > 0; }
    int programCount(int p) {
        int n = 0;
        for (const auto& m : capture->messages())
            if (m.bytes == program(p)) ++n;
        return n;
    }
};

TEST_F(SinglePlay, ConvertsInTheBackgroundThenPlaysTheResultAlone) {
    songs(2, 20000);
    const fs::path converter = installConverter("cvs.exe");
    testsupport::writeFile(converter.string() + ".hold", "");
    const fs::path input = dir / "in" / "a b;$(x) #1.RCP";
    testsupport::writeFile(input, "RCP");
    openSetUp();
    EXPECT_TRUE(singleKeyEnabled());
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));

    pick(input, [&](SelCnvDlg& chooser) {
        EXPECT_EQ(chooser.windowTitle(), "コンバート先フォルダの指定");
        EXPECT_EQ(findIn<QLabel>(&chooser, "Dir0Panel")->text().toStdString(), " " + shown(dir / "out0") + "/");
        EXPECT_EQ(findIn<QLabel>(&chooser, "Dir1Panel")->text(), " ");
        saveShot(chooser, "sel_cnv_dlg.png");
        clickIn(&chooser, "List0BitBtn");
    });
    EXPECT_TRUE(showing(".. Auto Convert Start"));
    ASSERT_TRUE(waitUntil([&] { return testsupport::readNulTerminated(converter.string() + ".args").size() == 3; }));
    EXPECT_EQ(testsupport::readNulTerminated(converter.string() + ".args"),
              (std::vector<std::string>{input.string(), "-Flog", "-O" + (dir / "out0").string() + "/"}));

    // The converter runs: the windows answer, one conversion at a time.
    EXPECT_FALSE(singleKeyEnabled());
    click("RndSpeedButton");
    EXPECT_EQ(find<QLabel>("InfoLabel")->text(), "NEW");
    click("SetUpSpeedButton", Qt::RightButton);  // no file dialog: none is scripted
    EXPECT_TRUE(showing(".. Auto Convert Start"));

    fs::remove(converter.string() + ".hold");
    ASSERT_TRUE(waitUntil([&] { return programSeen(42); }, 10000));
    EXPECT_EQ(mainForm().playback().order(), std::vector<std::string>{temp.stored("out0/a b;$(x) #1.MID")});
    EXPECT_TRUE(mainForm().playback().SinglePlayFlag());
    EXPECT_TRUE(showing("a b;$(x) #1.MID"));
    EXPECT_TRUE(singleKeyEnabled());
}

TEST_F(SinglePlay, RefusalsFailuresAndCancels) {
    const fs::path input = dir / "in" / "b.rcp";
    testsupport::writeFile(input, "RCP");
    openSetUp();
    const auto chooseList0 = [&](SelCnvDlg& chooser) { clickIn(&chooser, "List0BitBtn"); };

    pick(input, chooseList0);
    EXPECT_TRUE(showing(".. コンバータがない"));

    const fs::path converter = installConverter("CVS.EXE");
    testsupport::writeFile(dir / "out0" / "B.Mid", "MThd");
    pick(input, chooseList0);
    EXPECT_TRUE(showing(".. 同名のファイルがある"));
    EXPECT_FALSE(fs::exists(converter.string() + ".args")) << "nothing started";
    fs::remove(dir / "out0" / "B.Mid");

    pick(input, [&](SelCnvDlg& chooser) { clickIn(&chooser, "CansBitBtn"); });
    pick(input, [&](SelCnvDlg& chooser) { chooser.close(); });
    EXPECT_FALSE(fs::exists(converter.string() + ".args")) << "CANS and the close box start nothing";
    EXPECT_TRUE(singleKeyEnabled());

    testsupport::writeFile(converter.string() + ".fail", "");
    pick(input, chooseList0);
    ASSERT_TRUE(waitUntil([&] { return showing(".. Auto Convert End"); }));
    EXPECT_FALSE(singleKeyEnabled()) << "until the polls end";
    ASSERT_TRUE(waitUntil([&] { return showing(".. コンバートに失敗した"); }, 10000));
    EXPECT_TRUE(singleKeyEnabled());
    EXPECT_TRUE(mainForm().playback().order().empty());

    testsupport::writeFile(dir / "in" / "notes.txt", "x");
    pick(dir / "in" / "notes.txt");
    EXPECT_TRUE(showing(".. 対象外ファイルです"));

    // A MIDI file named with more than one dot plays at once.
    testsupport::writeBytes(dir / "in" / "live.v2.mid", song(7, 100));
    pick(dir / "in" / "live.v2.mid");
    ASSERT_TRUE(waitUntil([&] { return programSeen(7); }));
    EXPECT_TRUE(showing("live.v2.mid"));
}

// A converter that is there and cannot run was "not there" (no x bit), or "started", "ended" and
// "failed" two polls later (a script without "#!", which never started). The display line says
// it cannot start and a box why, naming the file as it reads; the single-play key stays usable.
TEST_F(SinglePlay, AConverterThatCannotRunIsToldSo) {
    const fs::path input = dir / "in" / "b.rcp";
    testsupport::writeFile(input, "RCP");
    const fs::path converter = dir / "CVS.EXE";
    testsupport::writeFile(converter, "echo hi\n");
    openSetUp();
    const auto chooseList0 = [&](SelCnvDlg& chooser) { clickIn(&chooser, "List0BitBtn"); };
    pick(input, chooseList0);
    EXPECT_TRUE(showing(".. コンバータを起動できない")) << mainForm().statusLine().toStdString();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].toStdString(), "ファイルを実行できません。実行が許可されていません。\n" + shown(converter));

    fs::permissions(converter, fs::perms::owner_all);
    pick(input, chooseList0);
    EXPECT_TRUE(showing(".. コンバータを起動できない")) << mainForm().statusLine().toStdString();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].toStdString(),
              "ファイルを実行できません。実行できる形式ではありません（スクリプトなら1行目に #! の行が要ります）。\n" + shown(converter));
    EXPECT_TRUE(singleKeyEnabled());
    QTest::qWait(50);  // the notice of its end that never began finds nothing to wait for
    EXPECT_TRUE(showing(".. コンバータを起動できない")) << mainForm().statusLine().toStdString();
    EXPECT_TRUE(singleKeyEnabled());
}

// A folder named in CP932 bytes lost them on the way to the converter or back: "Other Folders"
// passed the chosen folder on as UTF-8 text (a folder that is not there), so the converter
// failed; a list folder named in CP932 got the song, but the converted file's path was
// converted once more and not found. The chosen folder stays its bytes on the command line and
// the converted song plays.
TEST_F(SinglePlay, ConvertsIntoFoldersNamedInCp932) {
    const std::string tes = "\x83\x65\x83\x58";  // "テス"
    const std::string hyo = "\x95\x5C";          // "表": its second byte is '\\'
    fs::create_directories(dir / tes);
    fs::create_directories(dir / hyo);
    settings.LST1DIR = (dir / hyo).string() + "/";
    const fs::path converter = installConverter("CVS.EXE");
    const fs::path input = dir / "in" / "tune.RCP";
    testsupport::writeFile(input, "RCP");
    openSetUp();
    struct Row {
        const char* what;
        std::function<void(SelCnvDlg&)> choose;
        fs::path folder;
        std::string shown;  // the status line's name of the converted song
    };
    const Row rows[] = {
        {"Other Folders",
         [&](SelCnvDlg& chooser) {
             QTimer::singleShot(0, [&] {
                 SelDirDlg& folders = windows->selDir();
                 EXPECT_TRUE(folders.goToNative((dir / tes).string()));
                 EXPECT_EQ(folders.currentFolder().toStdString(), shown(dir) + "/テス");
                 clickIn(&folders, "OkBitBtn");
             });
             clickIn(&chooser, "OtherBitBtn");
         },
         dir / tes},
        {"List1 Folder Select",
         [&](SelCnvDlg& chooser) {
             EXPECT_EQ(findIn<QLabel>(&chooser, "Dir1Panel")->text().toStdString(), " " + shown(dir) + "/表/");
             clickIn(&chooser, "List1BitBtn");
         },
         dir / hyo},
    };
    int played = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove(converter.string() + ".args");
        pick(input, r.choose);
        ASSERT_TRUE(waitUntil([&] { return fs::exists(converter.string() + ".args"); }));
        ASSERT_TRUE(waitUntil([&] { return testsupport::readNulTerminated(converter.string() + ".args").size() == 3; }));
        EXPECT_EQ(testsupport::readNulTerminated(converter.string() + ".args"),
                  (std::vector<std::string>{input.string(), "-Flog", "-O" + r.folder.string() + "/"}));
        ASSERT_TRUE(waitUntil([&] { return programCount(42) > played; }, 10000)) << mainForm().statusLine().toStdString();
        ++played;
        EXPECT_TRUE(fs::exists(r.folder / "tune.MID"));
        EXPECT_EQ(mainForm().playback().order(), std::vector<std::string>{programPath((r.folder / "tune.MID").string())});
        EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
        EXPECT_TRUE(showing("tune.MID"));
        click("StopSpeedButton");
        fs::remove(r.folder / "tune.MID");
    }
}

// A file named in CP932 bytes could not be picked for single play: the file dialog read names
// as UTF-8, so the path passed on was the text it showed, which reaches the UTF-8 twin beside
// it (or nothing). The dialog keeps names as bytes, and the bytes reach the play and the
// converter.
TEST_F(SinglePlay, PlaysAndConvertsTheFileNamedInCp932BytesThatWasPicked) {
    const TwinSongs twins = writeTwinSongs(dir);
    const fs::path rcp = dir / kTesCp932 / (kTesutoCp932 + ".RCP");
    testsupport::writeFile(rcp, "RCP");
    testsupport::writeFile(dir / "テス" / "テスト.RCP", "RCP");
    const fs::path converter = installConverter("CVS.EXE");
    openSetUp();
    struct Row {
        const char* what;
        fs::path file;
        int program;  // of the song that plays
    };
    const Row rows[] = {
        {"the song named in CP932", twins.cp932, 5},
        {"its UTF-8 twin", twins.utf8, 6},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        pick(r.file);
        ASSERT_TRUE(waitUntil([&] { return programSeen(r.program); })) << mainForm().statusLine().toStdString();
        ASSERT_EQ(mainForm().playback().order().size(), 1u);
        EXPECT_EQ(nativePath(mainForm().playback().order()[0]), r.file);
        click("StopSpeedButton");
    }

    pick(rcp, [&](SelCnvDlg& chooser) { clickIn(&chooser, "List0BitBtn"); });
    ASSERT_TRUE(waitUntil([&] { return testsupport::readNulTerminated(converter.string() + ".args").size() == 3; }));
    EXPECT_EQ(testsupport::readNulTerminated(converter.string() + ".args").front(), rcp.native());
    ASSERT_TRUE(waitUntil([&] { return programSeen(42); }, 10000)) << mainForm().statusLine().toStdString();
    EXPECT_TRUE(fs::exists(dir / "out0" / (kTesutoCp932 + ".MID")));
    EXPECT_EQ(nativePath(mainForm().playback().order().at(0)), dir / "out0" / (kTesutoCp932 + ".MID"));
}

// The conversion target chooser took no key: Tab, Return and Space did nothing, so none of its
// answers could be given from the keyboard. Its keys take the focus in the form's order, Space
// and Return press the one reached, and Escape answers as CANS.
TEST_F(SinglePlay, TheTargetChooserAnswersTheKeyboard) {
    openSetUp();
    SelCnvDlg& chooser = setUp().selCnv();
    struct Row {
        const char* what;
        std::vector<Qt::Key> keys;
        std::string answer;
    };
    const Row rows[] = {
        {"Return on the first key", {Qt::Key_Return}, "0"},
        {"Space on List1", {Qt::Key_Tab, Qt::Key_Space}, "1"},
        {"Return on CANS", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, ""},
        {"Space after the round", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}, "0"},
        {"Escape", {Qt::Key_Escape}, ""},
        {"Escape on List1", {Qt::Key_Tab, Qt::Key_Escape}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QStringList order;
        whenShown(chooser, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
            for (Qt::Key key : r.keys) {
                order << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
                QTest::keyClick(static_cast<QWidget*>(nullptr), key);
            }
            if (chooser.isVisible()) {
                ADD_FAILURE() << "still open";
                chooser.reject();
            }
        });
        EXPECT_EQ(chooser.choose("a", "b"), r.answer);
        if (r.keys.size() == 5) {
            EXPECT_EQ(order.join(' ').toStdString(), "List0BitBtn List1BitBtn OtherBitBtn CansBitBtn List0BitBtn");
        }
    }

    // Other Folders by Return, then Return on the folder in the chooser.
    whenShown(chooser, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
        SelDirDlg& folders = windows->selDir();
        whenShown(folders, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&folders));
            folders.goToNative((dir / "out0").string());
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
            if (folders.isVisible()) folders.reject();
        });
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}) QTest::keyClick(static_cast<QWidget*>(nullptr), key);
        if (chooser.isVisible()) chooser.reject();
    });
    EXPECT_EQ(chooser.choose("a", "b"), temp.stored("out0"));
}

}  // namespace
