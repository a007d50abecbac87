// The settings dialog and the folder chooser offscreen with real clicks: the mode panel and
// the body's keys, placement, fonts, band keys, hints and volume control, the play-list check
// with the bad-data window, the intro monitor with the recording MIDI device, the save key read
// back by Python's configparser, and the chooser's answers.
#include "jukebox/windows/tests/window_fixture.h"
#include "platform/testing/file_opens.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/scoped_start_folders.h"
#include "platform/testing/scroll_bar_keys.h"
#include "jukebox/file_names.h"
#include "jukebox/setup_rules.h"
#include "platform/text/cp932.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <array>
#include <functional>
#include <sys/stat.h>

using namespace jukebox;
using namespace jukebox::windowtest;

namespace {

class SettingsDialog : public SetUpWindow {
protected:
    ProgramWindows& openSetUp() {
        ProgramWindows& w = openAll();
        click("SetUpSpeedButton");
        EXPECT_TRUE(setUp().isVisible());
        return w;
    }
    // The line of TONEK96.INI that starts with `key`, read by its bytes by python3.
    std::string settingsLine(const std::string& key) {
        const char* script =
            "import sys\n"
            "for line in open(sys.argv[1], 'rb').read().split(b'\\r\\n'):\n"
            "    if line.startswith(sys.argv[2].encode()): sys.stdout.buffer.write(line)\n";
        const auto read = testsupport::runTool({"/usr/bin/python3", "-c", script, settingsFilePath(dir).string(), key});
        EXPECT_EQ(read.exitCode, 0) << read.err;
        return read.out;
    }
    // Writes list n with songs whose files exist (`present`) or not.
    void listWith(int n, const std::vector<std::pair<std::string, bool>>& songs) {
        std::vector<std::string> lines;
        for (const auto& [name, present] : songs) {
            const fs::path p = dir / "songs" / (name + ".mid");
            if (present) testsupport::writeBytes(p, song(1, 100));
            lines.push_back(name + "\t" + p.string() + "\t+0\t1");
        }
        ASSERT_TRUE(writeListFile(dir / listFileName(n), lines));
    }
};

// Whether the chooser's current folder has its whole name in its row and the name in view: not the
// whole row, as the column is as wide as the widest name in the tree; of a name wider than the
// view, its start and as much as the view holds beside the branch mark.
bool currentNameInView(const QTreeView& tree) {
    const QModelIndex current = tree.currentIndex();
    const QRect row = tree.visualRect(current);
    const int nameWidth = tree.sizeHintForIndex(current).width();
    const QRect name(row.topLeft(), QSize(std::min(nameWidth, tree.viewport()->width() - tree.indentation()), row.height()));
    return current.isValid() && row.width() >= nameWidth && tree.viewport()->rect().contains(name);
}

}  // namespace

TEST_F(SettingsDialog, OpeningKeepsTheSongAndTheModeButtonsStopIt) {
    songs(2, 4000);
    ProgramWindows& w = openSetUp();
    click("StopSpeedButton");
    setUp().close();
    EXPECT_EQ(textColour("SetUpLabel"), QColor(0, 128, 128));

    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
    click("SetUpSpeedButton");   // the same mode: the song goes on
    EXPECT_TRUE(showing("Song1"));
    EXPECT_TRUE(dlg<QRadioButton>("List0RadioButton")->isChecked());
    EXPECT_EQ(textColour("SetUpLabel"), QColor(0, 255, 0));
    QTest::qWait(30);
    EXPECT_TRUE(showing("Song1"));

    dlgClick("List1RadioButton");   // another mode stops it
    EXPECT_TRUE(w.main().statusLine().isEmpty());
    EXPECT_EQ(w.main().settings().PLAYMOD, 1);
    EXPECT_EQ(find<QLabel>("ModeLabel")->text(), "LS1");

    // The body's mode and order keys move the dialog's buttons.
    QTest::mousePress(find("ModeSpeedButton"), Qt::LeftButton);
    EXPECT_TRUE(dlg<QRadioButton>("List2RadioButton")->isChecked());
    click("RndSpeedButton");
    EXPECT_TRUE(dlg<QPushButton>("Rnd1SpeedButton")->isChecked());
    dlgClick("Rnd2SpeedButton");
    EXPECT_EQ(w.main().settings().RNDMODE, 2);
    EXPECT_EQ(find<QLabel>("InfoLabel")->text(), "RND");
    dlgClick("Cyc1SpeedButton");
    EXPECT_EQ(w.main().settings().CYCMODE, 1);
    EXPECT_TRUE(dlg("SingleBitBtn")->isEnabled()) << "single play is there";
    EXPECT_TRUE(setUp().notebook()->isTabEnabled(1)) << "the list editor is there";
    dlgClick("CloseBitBtn");
    EXPECT_FALSE(setUp().isVisible());
    EXPECT_EQ(textColour("SetUpLabel"), QColor(0, 128, 128));
}

TEST_F(SettingsDialog, AdjustMovesTheWindowsOnlyWithFixedPlacement) {
    settings.FIXDPOS = 0;   // top left
    settings.AUTOVOL = 1;
    fakeVolume();
    ProgramWindows& w = openSetUp();
    click("VolLabel");
    w.main().move(300, 300);
    w.vol().move(310, 310);
    dlg<QScrollBar>("AdjustHScrollBar")->setValue(50);
    EXPECT_EQ(dlg<QLabel>("AdjustHPanel")->text(), "50");
    EXPECT_EQ(w.main().settings().ADJUSTH, 50);
    EXPECT_EQ(w.main().pos(), QPoint(300, 300));
    EXPECT_EQ(w.vol().pos(), QPoint(310, 310));

    dlgClick("PosCheckBox");
    EXPECT_EQ(w.main().settings().POSCTRL, 1);
    EXPECT_EQ(w.main().pos(), QPoint(50, 0));
    dlg<QScrollBar>("AdjustHScrollBar")->setValue(80);
    dlg<QScrollBar>("AdjustVScrollBar")->setValue(20);
    EXPECT_EQ(w.main().pos(), QPoint(80, 20));
    EXPECT_EQ(w.vol().pos(), w.main().volWindowPlace(w.vol().frameGeometry().size(), {}));
    EXPECT_EQ(w.vol().x(), w.main().frameGeometry().width() - w.vol().frameGeometry().width() + 80);

    // Another place in the 3 x 3 group, items down the columns: 8 is bottom right.
    qobject_cast<QRadioButton*>(dlg("FixdRadioGroup")->findChildren<QRadioButton*>()[8])->click();
    EXPECT_EQ(w.main().settings().FIXDPOS, 8);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w.main().x(), screen.width() - w.main().frameGeometry().width() - 80);
}

TEST_F(SettingsDialog, FontsBandKeysHintsAndVolumeControl) {
    settings.TIMBAND = "06091213172";   // 11 characters
    settings.PROGRM = {0, 1, 0, 0, 1, 0};
    settings.AUTOVOL = 1;
    fakeVolume();
    ProgramWindows& w = openSetUp();
    for (int band = 0; band < 6; ++band)
        for (int list = 0; list < 2; ++list) {
            const std::string name = "Pro" + std::to_string(band) + std::to_string(list) + "SpeedButton";
            EXPECT_EQ(dlg<QPushButton>(name.c_str())->text(), "??..??");
            EXPECT_EQ(dlg<QPushButton>(name.c_str())->isChecked(), settings.PROGRM[std::size_t(band)] == list) << name;
        }
    w.main().settings().TIMBAND = "060912131722";
    setUp().ShowBandCaptions();
    EXPECT_EQ(dlg<QPushButton>("Pro00SpeedButton")->text(), "06..09");
    EXPECT_EQ(dlg<QPushButton>("Pro51SpeedButton")->text(), "22..06");
    dlgClick("Pro31SpeedButton");
    EXPECT_EQ(w.main().settings().PROGRM[3], 1);
    EXPECT_TRUE(dlg<QPushButton>("Pro31SpeedButton")->styleSheet().contains("red"));
    EXPECT_TRUE(dlg<QPushButton>("Pro30SpeedButton")->styleSheet().contains("black"));

    // Font and size reach every list.
    setUp().notebook()->setCurrentIndex(3);
    dlgClick("MinchyoRadioButton");
    dlg<QScrollBar>("FontScrollBar")->setValue(14);
    EXPECT_EQ(dlg<QLabel>("FontPanel")->text(), "14");
    EXPECT_EQ(w.main().settings().USEFONT, 1);
    EXPECT_EQ(w.main().settings().FONTSIZ, 14);
    std::vector<QWidget*> lists = {findIn(&w.view(), "ViewListBox"), findIn(&w.arts(), "ArtistListBox"),
                                   findIn(&w.arts(), "PickUpListBox"), findIn(&w.arts(), "DataListBox"),
                                   findIn(&w.bad(), "BadListBox")};
    for (const char* edit : {"EasyDirEdit", "EditorEdit", "List0DirEdit", "List1DirEdit"}) lists.push_back(dlg(edit));
    for (QWidget* list : lists) {
        EXPECT_EQ(list->font().family(), "IPAMincho") << list->objectName().toStdString();
        EXPECT_EQ(list->font().pointSize(), 14) << list->objectName().toStdString();
    }
    dlgClick("GoticRadioButton");
    EXPECT_EQ(findIn(&w.bad(), "BadListBox")->font().family(), "IPAGothic");

    // Hints of every other window at once.
    setUp().notebook()->setCurrentIndex(0);
    dlgClick("Hint2CheckBox");
    EXPECT_EQ(w.main().settings().USEHNT2, 0);
    for (QWidget* key : {findIn(&w.view(), "SelBitBtn"), findIn(&w.remote(), "PlayBitBtn"), findIn(&w.arts(), "OkBitBtn"),
                         findIn(&w.vol(), "VolUpSpeedButton"), dlg("SingleBitBtn")})
        EXPECT_TRUE(key->toolTip().isEmpty()) << key->objectName().toStdString();
    dlgClick("HintCheckBox");
    EXPECT_TRUE(find("PlaySpeedButton")->toolTip().isEmpty());

    // Volume control off: the body's volume controls go, the name and no volume window stay.
    click("VolLabel");
    dlgClick("VolCheckBox");
    EXPECT_EQ(w.main().settings().AUTOVOL, 0);
    EXPECT_TRUE(find("NameLabel")->isVisible());
    EXPECT_FALSE(find("VolScrollBar")->isVisible());
    EXPECT_FALSE(w.vol().isVisible());
    volumeDevice.reset();
    saveShot(setUp(), "setup_general.png");
    setUp().notebook()->setCurrentIndex(3);
    saveShot(setUp(), "setup_customise.png");
}

TEST_F(SettingsDialog, VolumeControlOnWithoutADeviceSaysSo) {
    auto device = fakeVolume();
    device->withVolume.clear();
    ProgramWindows& w = openSetUp();
    dlgClick("VolCheckBox");
    EXPECT_EQ(w.main().settings().AUTOVOL, 1);
    EXPECT_TRUE(showing(".. 音量制御できません"));
    EXPECT_TRUE(find("NameLabel")->isVisible());
}

TEST_F(SettingsDialog, ThePlayListCheckShowsExactlyTheMissingFiles) {
    ProgramWindows& w = openSetUp();
    setUp().notebook()->setCurrentIndex(3);
    dlgClick("CheckBitBtn");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), "List0 または List1 を指定してください");

    dlgClick("Play0RadioButton");
    dlgClick("CheckBitBtn");   // no list file
    EXPECT_EQ(messages.back(), "指定リストはパスチェックできません");
    listWith(0, {});
    dlgClick("CheckBitBtn");
    EXPECT_EQ(messages.back(), "このリストには登録データがありません");
    listWith(0, {{"One", true}, {"Two", true}, {"Three", true}});
    dlgClick("CheckBitBtn");
    EXPECT_EQ(messages.back(), "ＭＩＤＩファイルの存在チェックは良好です");
    EXPECT_FALSE(w.bad().isVisible());

    listWith(1, {{"Here", true}, {"Lost", false}, {"Also here", true}, {"Gone", false}});
    dlgClick("Play1RadioButton");
    const std::size_t before = messages.size();
    dlgClick("CheckBitBtn");
    EXPECT_EQ(messages.size(), before);
    ASSERT_TRUE(w.bad().isVisible());
    EXPECT_EQ(w.bad().windowTitle(), "ＭＩＤＩファイルが存在しないデータ");
    QListWidget* bad = findIn<QListWidget>(&w.bad(), "BadListBox");
    ASSERT_EQ(bad->count(), 2);
    EXPECT_EQ(bad->item(0)->text().toStdString(), "Lost → " + shown(dir / "songs" / "Lost.mid"));
    EXPECT_EQ(bad->item(1)->text().toStdString(), "Gone → " + shown(dir / "songs" / "Gone.mid"));
    // The list keeps a margin of 10 pixels when the window is resized.
    w.bad().resize(500, 300);
    EXPECT_EQ(bad->geometry(), QRect(10, 10, 480, 280));
    saveShot(w.bad(), "bad_data.png");
}

TEST_F(SettingsDialog, TheIntroMonitorPlaysEachSongForTheChosenSeconds) {
    settings.PLAYMOD = 5;
    settings.RNDMODE = 2;
    settings.CYCMODE = 1;
    songs(3, 4000);
    ProgramWindows& w = openSetUp();
    setUp().notebook()->setCurrentIndex(3);
    dlgClick("Play0RadioButton");
    dlg<QScrollBar>("IntroScrollBar")->setValue(10);
    EXPECT_EQ(dlg<QLabel>("IntroPanel")->text(), "10");
    dlgClick("IntroBitBtn");
    const Settings& s = w.main().settings();
    EXPECT_EQ(s.PLAYMOD, 0);
    EXPECT_EQ(s.RNDMODE, 0);
    EXPECT_EQ(s.CYCMODE, 0);
    EXPECT_TRUE(dlg<QRadioButton>("List0RadioButton")->isChecked());
    EXPECT_TRUE(dlg<QPushButton>("Rnd0SpeedButton")->isChecked());
    EXPECT_TRUE(dlg<QPushButton>("Cyc0SpeedButton")->isChecked());
    EXPECT_EQ(find<QLabel>("ModeLabel")->text(), "LS0");
    EXPECT_EQ(find<QLabel>("InfoLabel")->text(), "NOR");
    for (int i = 1; i <= 3; ++i) {
        const std::string title = "Song" + std::to_string(i);
        ASSERT_TRUE(waitUntil([&] { return showing(title.c_str()); })) << title;
        EXPECT_TRUE(w.main().introTimer().enabled());
        EXPECT_EQ(w.main().introTimer().interval(), 10000);
        w.main().playback().IntroTimerTimer();   // the ten seconds are up
    }
    EXPECT_TRUE(showing(".. Intro Play End"));
    EXPECT_EQ(resetsAndPrograms(), (std::vector<Bytes>{program(1), program(2), program(3)}));
}

TEST_F(SettingsDialog, TheSaveKeyWritesEveryKeyInOrder) {
    settings.TIMBAND = "051015182023";
    ProgramWindows& w = openSetUp();
    // Some values set through the dialog.
    dlgClick("PosCheckBox");
    dlgClick("ViewCheckBox");   // INTLOCK 0 (as the fixture starts) -> 1
    dlg<QScrollBar>("AdjustVScrollBar")->setValue(33);
    dlg<QLineEdit>("EasyDirEdit")->setText("/music/easy");
    dlg<QLineEdit>("EditorEdit")->setText("/usr/bin/mousepad -x");
    dlgClick("Pro21SpeedButton");
    qobject_cast<QRadioButton*>(dlg("ResetRadioGroup")->findChildren<QRadioButton*>()[2])->click();
    setUp().notebook()->setCurrentIndex(3);
    qobject_cast<QRadioButton*>(dlg("StartRadioGroup")->findChildren<QRadioButton*>()[2])->click();
    dlg<QScrollBar>("CloseScrollBar")->setValue(45);
    dlgClick("CloseCheckBox");
    dlgClick("EasyRadioButton");
    setUp().notebook()->setCurrentIndex(0);
    dlgClick("SaveBitBtn");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "各種の設定を保存しました");

    const fs::path file = dir / "TONEK96.INI";
    const char* script =
        "import configparser, sys\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='cp932')\n"
        "for k, v in c['TONEK96'].items(): print(k + '=' + v)\n";
    const auto read = testsupport::runTool({"/usr/bin/python3", "-c", script, file.string()});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const std::string expected =
        "TIMBAND=051015182023\nDELUXED=0\nATSTART=2\nFIXDPOS=4\nADJUSTH=0\nADJUSTV=33\nPLAYMOD=5\nCYCMODE=0\n"
        "RNDMODE=0\nEASYDIR=/music/easy/\nLST0DIR=\nLST1DIR=\nEDTPATH=/usr/bin/mousepad -x\nPOSCTRL=1\nVIWFRNT=0\n"
        "INTLOCK=1\nAUTOVOL=0\nUSEHNT1=1\nUSEHNT2=1\nPROGRM0=0\nPROGRM1=0\nPROGRM2=1\nPROGRM3=0\nPROGRM4=0\n"
        "PROGRM5=0\nSENDRST=2\nCNVTRCP=CVS.EXE % -Flog -O#\nCNVTMCP=CVS.EXE % -Flog -O#\nCNVTR36=CVS.EXE % -Flog -O#\n"
        "CNVTSNG=SNG2S.EXE % /O#\nCNVTMM2=MM2S.EXE % /O#\nCNVTMMC=MM2S.EXE % /O#\nCNVTSEQ=MM2S.EXE % /O#\n"
        "INITVOL=BFFFBFFF\nUSEFONT=0\nFONTSIZ=11\nAUTOCLS=1\nCLSTIME=45\n";
    EXPECT_EQ(read.out, expected);

    // A failed save is reported, and the file stays as it was.
    const std::string before = testsupport::readFile(file);
    ::chmod(file.c_str(), 0444);
    ::chmod(dir.c_str(), 0555);
    dlg<QScrollBar>("AdjustVScrollBar")->setValue(44);
    dlgClick("SaveBitBtn");
    ::chmod(dir.c_str(), 0755);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].contains("TONEK96.INI")) << messages[1].toStdString();
    EXPECT_EQ(testsupport::readFile(file), before);
    EXPECT_EQ(w.main().settings().ADJUSTV, 44);
}

TEST_F(SettingsDialog, TheChooserShowsItsStartFolderAmongManyOthers) {
    // The chooser once opened with its start folder selected but scrolled out of view.
    for (int i = 0; i < 120; ++i) fs::create_directories(dir / ("folder" + std::to_string(1000 + i)));
    const fs::path start = dir / "folder1110";
    ProgramWindows& w = openAll();
    bool seen = false;
    withChooser([&](SelDirDlg& chooser) {
        auto* tree = findIn<QTreeView>(&chooser, "SelDirectoryListBox");
        auto shown = [&] { return tree->currentIndex().data().toString() == "folder1110" && currentNameInView(*tree); };
        seen = waitUntil(shown, 3000);
        // Still there once every folder of the tree has been read.
        QTest::qWait(300);
        seen = seen && shown();
        clickIn(&chooser, "OkBitBtn");
    }, [&] { EXPECT_EQ(w.chooseFolderFrom(named(start)), named(start)); });
    EXPECT_TRUE(seen);
}

TEST_F(SettingsDialog, TheChooserAnswersAndBrowseFillsTheFolderFields) {
    fs::create_directories(dir / "a b" / "c");
    ProgramWindows& w = openAll();
    // A chosen folder without its final separator.
    withChooser([&](SelDirDlg& chooser) {
        EXPECT_EQ(chooser.windowTitle(), "フォルダの選択");
        EXPECT_EQ(chooser.currentFolder().toStdString(), shown(dir / "a b"));
        ASSERT_TRUE(chooser.goToNative((dir / "a b" / "c").native()));
        EXPECT_EQ(findIn<QLabel>(&chooser, "DirPanel")->text().toStdString(), shown(dir / "a b" / "c"));
        saveShot(chooser, "chooser.png");
        clickIn(&chooser, "OkBitBtn");
    }, [&] { EXPECT_EQ(w.chooseFolderFrom(named(dir / "a b")), named(dir / "a b" / "c")); });
    // The root; a start folder that is not there opens where it last stood.
    withChooser([&](SelDirDlg& chooser) {
        EXPECT_EQ(chooser.currentFolder().toStdString(), shown(dir / "a b" / "c"));
        chooser.goToNative("/");
        clickIn(&chooser, "OkBitBtn");
    }, [&] { EXPECT_EQ(w.chooseFolderFrom("/no/such/folder"), "/"); });
    // CANS, and the close box, answer empty.
    withChooser([&](SelDirDlg& chooser) { clickIn(&chooser, "CansBitBtn"); },
                [&] { EXPECT_EQ(w.chooseFolderFrom(named(dir / "a b")), ""); });
    withChooser([&](SelDirDlg& chooser) { chooser.close(); },
                [&] { EXPECT_EQ(w.chooseFolderFrom(named(dir / "a b")), ""); });
    EXPECT_TRUE(w.ChosenFolder.empty());

    // Browse: the folder goes into the field last pressed, with one final separator.
    click("SetUpSpeedButton");
    QLineEdit* list1 = dlg<QLineEdit>("List1DirEdit");
    QTest::mouseClick(list1, Qt::LeftButton);
    withChooser([&](SelDirDlg& chooser) {
        chooser.goToNative((dir / "a b").native());
        clickIn(&chooser, "OkBitBtn");
    }, [&] { dlgClick("RefBitBtn"); });
    EXPECT_EQ(list1->text().toStdString(), shown(dir / "a b") + "/");
    EXPECT_EQ(w.main().settings().LST1DIR, named(dir / "a b") + "/");
    // The document tool from the file dialog.
    platform::ui::ScriptedDialogs files([](const std::string& m) { ADD_FAILURE() << m; });
    files.answerFile("/usr/bin/my viewer", -1, "ドキュメント閲覧ツールを選択してください");
    QTest::mouseClick(dlg("EditorEdit"), Qt::LeftButton);
    dlgClick("RefBitBtn");
    EXPECT_EQ(w.main().settings().EDTPATH, "/usr/bin/my viewer");
}

// The chooser first stood at Qt's text of the home folder: with HOME named in CP932 (歌 89 cc),
// a folder that is not there, so Browse opened at the root. It stands at the home folder, by its
// bytes, and OK puts that folder in the field.
TEST_F(SettingsDialog, TheChooserFirstStandsAtTheHomeFolderByItsBytes) {
    const fs::path home = dir / "\x89\xcc";
    fs::create_directories(home / "sub");
    testsupport::ScopedHome inHome(home);
    openAll();
    click("SetUpSpeedButton");
    QLineEdit* list1 = dlg<QLineEdit>("List1DirEdit");
    QTest::mouseClick(list1, Qt::LeftButton);
    std::string at;
    QString panel;
    std::vector<std::string> below;  // the folder's name, then its folders'
    withChooser([&](SelDirDlg& chooser) {
        at = chooser.currentNative();
        panel = findIn<QLabel>(&chooser, "DirPanel")->text();
        auto* tree = findIn<QTreeView>(&chooser, "SelDirectoryListBox");
        const QModelIndex current = tree->currentIndex();
        below.push_back(current.data().toString().toStdString());
        tree->expand(current);
        for (int r = 0; r < tree->model()->rowCount(current); ++r)
            below.push_back(tree->model()->index(r, 0, current).data().toString().toStdString());
        clickIn(&chooser, "OkBitBtn");
    }, [&] { dlgClick("RefBitBtn"); });
    EXPECT_EQ(at, home.native());
    EXPECT_EQ(panel.toStdString(), shown(home));
    EXPECT_TRUE(panel.endsWith(QStringLiteral("/歌"))) << panel.toStdString();
    EXPECT_EQ(below, (std::vector<std::string>{"歌", "sub"}));
    EXPECT_EQ(list1->text().toStdString(), shown(home) + "/");
    EXPECT_EQ(windows->main().settings().LST1DIR, named(home) + "/");
}

// The chooser read folders through Qt's file system model, which drops every name that is not
// UTF-8: a folder named in CP932 bytes (a Windows program's "テス", 83 65 83 58) was not listed,
// could not be chosen, and a typed name did not reach it. Every folder is listed now, shown
// decoded as the jukebox decodes names, and answered by its bytes; the folder mode plays it.
TEST_F(SettingsDialog, TheChooserListsAndAnswersFoldersNamedInCp932OrUtf8) {
    const std::string tes = "\x83\x65\x83\x58";
    const std::string uta = "\x89\xCC.mid";  // "歌.mid" in CP932 bytes
    testsupport::writeBytes(dir / "music" / tes / uta, song(3, 4000));
    fs::create_directories(dir / "music" / "曲");
    fs::create_directories(dir / "music" / "plain");
    const std::string music = named(dir / "music");
    ProgramWindows& w = openAll();
    // Clicks the folder shown as `shown` under the one the chooser stands at, then OK.
    auto chooseShown = [&](const QString& shown, const std::string& panel) {
        withChooser([&](SelDirDlg& chooser) {
            auto* tree = findIn<QTreeView>(&chooser, "SelDirectoryListBox");
            const QModelIndex at = tree->currentIndex();
            tree->expand(at);
            QStringList names;
            QModelIndex wanted;
            for (int r = 0; r < tree->model()->rowCount(at); ++r) {
                const QModelIndex row = tree->model()->index(r, 0, at);
                names << row.data().toString();
                if (row.data().toString() == shown) wanted = row;
            }
            EXPECT_EQ(names, (QStringList{QStringLiteral("plain"), QStringLiteral("テス"), QStringLiteral("曲")}));
            ASSERT_TRUE(wanted.isValid()) << shown.toStdString();
            tree->scrollTo(wanted);
            // On the name's start: the row runs on to the column's end, out of view in a deep folder.
            const QRect rect = tree->visualRect(wanted);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
            EXPECT_EQ(findIn<QLabel>(&chooser, "DirPanel")->text().toStdString(), panel);
            clickIn(&chooser, "OkBitBtn");
        }, [&] { w.chooseFolderFrom(music); });
    };
    chooseShown(QStringLiteral("テス"), shown(dir / "music") + "/テス");
    EXPECT_EQ(w.ChosenFolder, music + "/" + tes) << "the folder's own bytes";
    chooseShown(QStringLiteral("曲"), shown(dir / "music" / "曲"));
    EXPECT_EQ(w.ChosenFolder, music + "/" + platform::text::toCp932("曲"));

    // A start folder typed as text reaches the CP932-named folder.
    withChooser([&](SelDirDlg& chooser) {
        EXPECT_EQ(chooser.currentNative(), (dir / "music" / tes).string());
        EXPECT_EQ(chooser.currentFolder().toStdString(), shown(dir / "music") + "/テス");
        clickIn(&chooser, "OkBitBtn");
    }, [&] { EXPECT_EQ(w.chooseFolderFrom(music + "/" + platform::text::toCp932("テス/")), music + "/" + tes); });

    // The folder mode plays the song in it, named in CP932 too.
    w.main().settings().PLAYMOD = 5;
    w.main().settings().EASYDIR = "";
    withChooser([&](SelDirDlg& chooser) {
        ASSERT_TRUE(chooser.goToNative((dir / "music" / tes).string()));
        clickIn(&chooser, "OkBitBtn");
    }, [&] { click("PlaySpeedButton"); });
    ASSERT_TRUE(waitUntil([&] { return showing("歌.mid /No.1"); })) << mainForm().statusLine().toStdString();
    click("StopSpeedButton");
}

// Two folders that show alike, "テス" named in CP932 bytes and in UTF-8: the chooser listed both,
// but either choice played the UTF-8 folder's song, since the jukebox's name of the chosen
// folder reached the UTF-8 one first. The folder chosen is the folder used: by the folder mode
// straight from the chooser, and through 参照, the field and the settings file.
TEST_F(SettingsDialog, OfTwoFoldersThatShowAlikeTheChosenOneIsUsed) {
    const std::string tes = "\x83\x65\x83\x58";
    testsupport::writeBytes(dir / "twins" / tes / "cp932.mid", song(3, 4000));
    testsupport::writeBytes(dir / "twins" / "テス" / "utf8.mid", song(5, 4000));
    settings.PLAYMOD = 5;
    settings.EASYDIR = "";
    ProgramWindows& w = openAll();
    // Starts the chooser with `start`, clicks row `row` of the two rows "テス", then OK.
    auto chooseRow = [&](int row, const std::function<void()>& start) {
        withChooser([&](SelDirDlg& chooser) {
            ASSERT_TRUE(chooser.goToNative((dir / "twins").string()));
            auto* tree = findIn<QTreeView>(&chooser, "SelDirectoryListBox");
            const QModelIndex at = tree->currentIndex();
            tree->expand(at);
            ASSERT_EQ(tree->model()->rowCount(at), 2);
            for (int r = 0; r < 2; ++r) EXPECT_EQ(tree->model()->index(r, 0, at).data().toString(), "テス");
            const QModelIndex wanted = tree->model()->index(row, 0, at);
            tree->scrollTo(wanted);
            // On the name's start: the row runs on to the column's end, out of view in a deep folder.
            const QRect rect = tree->visualRect(wanted);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
            clickIn(&chooser, "OkBitBtn");
        }, start);
    };
    struct Row {
        int row;  // the rows are sorted by their bytes: CP932 first
        std::string native;
        const char* plays;
    };
    const Row rows[] = {{0, tes, "cp932.mid /No.1"}, {1, "テス", "utf8.mid /No.1"}, {0, tes, "cp932.mid /No.1"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.plays);
        w.main().settings().EASYDIR = "";
        chooseRow(r.row, [&] { click("PlaySpeedButton"); });
        ASSERT_TRUE(waitUntil([&] { return showing(r.plays); })) << mainForm().statusLine().toStdString();
        click("StopSpeedButton");
    }

    // Through 参照: the field reads the same for both; the setting follows the choice.
    click("SetUpSpeedButton");
    QTest::mouseClick(dlg<QLineEdit>("EasyDirEdit"), Qt::LeftButton);
    const fs::path settingsFile = settingsFilePath(dir);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.plays);
        chooseRow(r.row, [&] { dlgClick("RefBitBtn"); });
        EXPECT_EQ(dlg<QLineEdit>("EasyDirEdit")->text().toStdString(), shown(dir / "twins") + "/テス/");
        EXPECT_EQ(nativePath(w.main().settings().EASYDIR), dir / "twins" / r.native / "");
        dlgClick("SaveBitBtn");
        auto saved = loadSettings(settingsFile);
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(nativePath(saved->EASYDIR), dir / "twins" / r.native / "");
        click("PlaySpeedButton");
        ASSERT_TRUE(waitUntil([&] { return showing(r.plays); })) << mainForm().statusLine().toStdString();
        click("StopSpeedButton");
    }
}

// A folder whose name is neither UTF-8 nor CP932 (bytes ff fe), chosen with 参照, reached the
// setting as "??": the name decoded for the field was turned back into text. The field keeps
// the chosen bytes behind the name it shows; the settings file holds them, the dialog shows
// them again when it opens, and the folder mode plays from there. A typed name still counts.
TEST_F(SettingsDialog, AFolderNamedInOtherBytesKeepsThemThroughBrowseAndTheSettingsFile) {
    const std::string odd = "\xFF\xFE";
    testsupport::writeBytes(dir / odd / "x.mid", song(4, 4000));
    ProgramWindows& w = openSetUp();
    QLineEdit* easy = dlg<QLineEdit>("EasyDirEdit");
    QTest::mouseClick(easy, Qt::LeftButton);
    withChooser([&](SelDirDlg& chooser) {
        ASSERT_TRUE(chooser.goToNative((dir / odd).string()));
        clickIn(&chooser, "OkBitBtn");
    }, [&] { dlgClick("RefBitBtn"); });
    const std::string chosen = named(dir / odd) + "/";
    EXPECT_EQ(w.main().settings().EASYDIR, chosen);
    dlgClick("SaveBitBtn");
    const std::string file = testsupport::readFile(settingsFilePath(dir));
    const auto at = file.find("EASYDIR=" + chosen);
    ASSERT_NE(at, std::string::npos) << file;
    EXPECT_NE(std::string_view("\r\n").find(file.at(at + 8 + chosen.size())), std::string_view::npos) << "the whole value";
    auto saved = loadSettings(settingsFilePath(dir));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->EASYDIR, chosen);

    // Shown again from the setting, it stays the same bytes.
    const QString shown = easy->text();
    setUp().close();
    click("SetUpSpeedButton");
    EXPECT_EQ(easy->text(), shown);
    EXPECT_EQ(w.main().settings().EASYDIR, chosen);
    dlgClick("EasyRadioButton");
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("x.mid /No.1"); })) << mainForm().statusLine().toStdString();
    click("StopSpeedButton");

    // A name typed over it is the folder named.
    easy->setFocus();
    easy->selectAll();
    QTest::keyClicks(easy, QStringLiteral("/tmp/"));
    QTest::sendKeyEvent(QTest::Click, easy, Qt::Key_unknown, QStringLiteral("曲"), Qt::NoModifier);
    EXPECT_EQ(w.main().settings().EASYDIR, platform::text::toCp932("/tmp/曲/"));
}

// A folder field over 曲 and bytes ff fe, clicked, End, "sub" typed: 設定保存 wrote the text it
// showed, 曲 in UTF-8 and two U+FFFD, a folder never reached again, and said it was saved. The
// part left as loaded keeps its bytes; an edit that cannot be stored is refused by name, and the
// file stays as it was.
TEST_F(SettingsDialog, AFolderFieldEditedOverOtherBytesKeepsThemOrSaveRefuses) {
    const std::string tk = dir.string() + "/tk/\x8B\xC8\xFF\xFE/";
    fs::create_directories(tk);
    settings.LST0DIR = tk;
    settings.LST1DIR = tk;
    settings.EASYDIR = tk;
    settings.EDTPATH = tk + "view -x";
    struct Case {
        const char* field;
        const char* caption;
        QString typed;
        const char* key;              // the setting's line in the file
        std::optional<std::string> saved;  // nullopt: refused
    };
    const Case cases[] = {
        {"List0DirEdit", "LIST No.0 Init Folder", QStringLiteral("sub"), "LST0DIR=", tk + "sub/"},
        {"EasyDirEdit", "EasyMode Play Folder", QStringLiteral("sub/"), "EASYDIR=", tk + "sub/"},
        {"EditorEdit", "Document Tool Path", QStringLiteral(" -y"), "EDTPATH=", tk + "view -x -y"},
        {"List1DirEdit", "LIST No.1 Init Folder", QStringLiteral("\U0001F3B5"), "LST1DIR=", std::nullopt},
        {"List0DirEdit", "LIST No.0 Init Folder", QStringLiteral("\uFFFD"), "LST0DIR=", std::nullopt},
    };
    const fs::path file = settingsFilePath(dir);
    openSetUp();
    dlgClick("SaveBitBtn");  // the file as loaded
    messages.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        setUp().close();
        click("SetUpSpeedButton");
        const std::string before = testsupport::readFile(file);
        auto* edit = dlg<QLineEdit>(c.field);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_End);
        // A character past the keyboard's arrives as one key's text, as an input method sends it.
        if (c.typed.front().unicode() < 0x80) QTest::keyClicks(edit, c.typed);
        else QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, c.typed, Qt::NoModifier);
        ASSERT_TRUE(edit->text().endsWith(c.typed));
        dlgClick("SaveBitBtn");
        ASSERT_EQ(messages.size(), 1u);
        if (c.saved) {
            EXPECT_EQ(messages[0], "各種の設定を保存しました");
            EXPECT_EQ(settingsLine(c.key), c.key + *c.saved);
        } else {
            EXPECT_EQ(messages[0], QString::fromUtf8(c.caption) + " の書き換えた所にシフトJISで表せない文字があるため、設定を保存できません。");
            EXPECT_EQ(testsupport::readFile(file), before);
        }
        EXPECT_EQ(testsupport::readFile(file).find("\xEF\xBF\xBD"), std::string::npos);
        messages.clear();
    }
}

// The tool path's lead byte cut from its trail (…/tk/t 82) paired with a letter typed after it:
// 設定保存 stored t 82 78, which reads tＹ. Two edits around a name in bytes that are no text
// were refused as if its stand-in had been typed. A folder name typed with no CP932 form was
// stored as its UTF-8 bytes, which read back as other characters (ü as ﾃｼ), though no folder
// was named so. Now every name left keeps its bytes, and what would read back otherwise is
// refused by the field's message, the file unchanged; a name there on disk keeps its bytes. A path
// longer than the settings file keeps was refused by its key's name (EDTPATH), which the dialog
// shows nowhere: now by the field's.
TEST_F(SettingsDialog, APathFieldKeepsEveryNameLeftAndStoresNothingThatReadsBackOtherwise) {
    const std::string tk = dir.string() + "/tk/", there = dir.string() + "/there/", alike = dir.string() + "/alike/";
    fs::create_directories(tk + "\xFF");
    fs::create_directories(there + "ü");
    // ≒ in NEC's and JIS's codes, and two stand-in names, each pair with the tool below both.
    for (const char* tool : {"\x87\x90/\x81\xE0/t.sh", "\x81\xE0/t.sh", "\xFF/\xFE/t.sh", "\xFE/t.sh"})
        testsupport::writeFile(alike + tool, "x");
    const auto typeAtEnd = [](QString text) {
        return [text](QLineEdit* edit) {
            QTest::keyClick(edit, Qt::Key_End);
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
        };
    };
    // The longest paste a line box takes, over the whole text.
    const auto pasteOver = [](QString text) {
        return [text](QLineEdit* edit) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(edit->text().size(), text.size());
        };
    };
    QString names;
    while (names.size() + 2 <= 32767) names += QStringLiteral("/a");
    QString longPath;
    while (longPath.size() < 2000) longPath += QStringLiteral("n/");
    // A folder of `bytes` before its final '/', in names of at most 200 bytes.
    const auto folderOf = [](std::size_t bytes) {
        std::string path;
        while (path.size() < bytes) path += "/" + std::string(std::min<std::size_t>(200, bytes - path.size() - 1), 'f');
        return path + "/";
    };
    const std::string tooLongForTheFile = " のパスが長すぎるため、設定を保存できません。設定ファイルに書けるのは 1023 バイトまでです。";
    // Backspace twice after the first name below alike/: that name and its '/' deleted.
    const auto deleteFirstName = [](QLineEdit* edit) {
        QTest::keyClick(edit, Qt::Key_Home);
        const int afterName = static_cast<int>(edit->text().indexOf(QStringLiteral("/alike/"))) + 9;
        for (int i = 0; i < afterName; ++i) QTest::keyClick(edit, Qt::Key_Right);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
    };
    const std::string notHeld = " の書き換えた所にシフトJISで表せない文字があるため、設定を保存できません。";
    struct Case {
        const char* what;
        const char* field;
        const char* caption;
        std::string Settings::*setting;
        std::string loaded;
        std::function<void(QLineEdit*)> keys;
        std::string saved;    // what the file keeps
        std::string refused;  // else why not, after the field's caption
    };
    const Case cases[] = {
        {"a letter typed after a lone lead byte", "EditorEdit", "Document Tool Path", &Settings::EDTPATH, tk + "t\x82",
         typeAtEnd(QStringLiteral("x")), {}, " の読めない文字 � のすぐ後の文字が � とつながって別の文字になるため、設定を保存できません。"},
        {"the lone lead byte deleted, then a letter", "EditorEdit", "Document Tool Path", &Settings::EDTPATH, tk + "t\x82",
         [](QLineEdit* edit) {
             QTest::keyClick(edit, Qt::Key_End);
             QTest::keyClick(edit, Qt::Key_Backspace);
             QTest::keyClicks(edit, QStringLiteral("x"));
         },
         tk + "tx", {}},
        {"two edits around a name in other bytes", "EditorEdit", "Document Tool Path", &Settings::EDTPATH,
         tk + "\xFF/t.sh",
         [](QLineEdit* edit) {
             QTest::keyClick(edit, Qt::Key_End);
             QTest::keyClicks(edit, QStringLiteral("2"));
             QTest::keyClick(edit, Qt::Key_Home);
             const int afterTk = static_cast<int>(edit->text().indexOf(QStringLiteral("/tk/"))) + 3;
             for (int i = 0; i < afterTk; ++i) QTest::keyClick(edit, Qt::Key_Right);
             QTest::keyClicks(edit, QStringLiteral("x"));
         },
         dir.string() + "/tkx/\xFF/t.sh2", {}},
        {"no CP932 form and no such folder", "List0DirEdit", "LIST No.0 Init Folder", &Settings::LST0DIR, tk,
         typeAtEnd(QStringLiteral("ü/")), {}, notHeld},
        {"an emoji and no such folder", "List0DirEdit", "LIST No.0 Init Folder", &Settings::LST0DIR, tk,
         typeAtEnd(QStringLiteral("\U0001F3B5/")), {}, notHeld},
        {"no CP932 form and the folder there", "List0DirEdit", "LIST No.0 Init Folder", &Settings::LST0DIR, there,
         typeAtEnd(QStringLiteral("ü/")), there + "\xC3\xBC/", {}},
        {"one of two ≒ deleted: the one the tool is under", "EditorEdit", "Document Tool Path", &Settings::EDTPATH,
         alike + "\x87\x90/\x81\xE0/t.sh", deleteFirstName, alike + "\x81\xE0/t.sh", {}},
        {"one of two stand-in names deleted: the one the tool is under", "EditorEdit", "Document Tool Path", &Settings::EDTPATH,
         alike + "\xFF/\xFE/t.sh", deleteFirstName, alike + "\xFE/t.sh", {}},
        {"32,767 characters of names pasted", "EditorEdit", "Document Tool Path", &Settings::EDTPATH, tk,
         pasteOver(names + QStringLiteral("/")), {},
         " のパスが長すぎるため、設定を保存できません。パスは 4096 バイト、フォルダやファイルの名前は 255 バイトまでです。"},
        {"32,767 slashes pasted", "List0DirEdit", "LIST No.0 Init Folder", &Settings::LST0DIR, tk, pasteOver(QString(32767, u'/')), {},
         " のパスが長すぎるため、設定を保存できません。パスは 4096 バイト、フォルダやファイルの名前は 255 バイトまでです。"},
        // A path a disk could hold, longer than the settings file keeps.
        {"2,000 bytes pasted", "EditorEdit", "Document Tool Path", &Settings::EDTPATH, tk,
         pasteOver(QStringLiteral("/") + longPath + QStringLiteral("view")), {}, tooLongForTheFile},
        {"1,024 bytes and the final '/' pasted", "List0DirEdit", "LIST No.0 Init Folder", &Settings::LST0DIR, tk,
         pasteOver(QString::fromStdString(folderOf(1024))), {}, tooLongForTheFile},
        {"1,023 bytes and the final '/' pasted", "List0DirEdit", "LIST No.0 Init Folder", &Settings::LST0DIR, tk,
         pasteOver(QString::fromStdString(folderOf(1023))), folderOf(1023), {}},
    };
    ProgramWindows& w = openSetUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUp().close();
        w.main().settings().*c.setting = c.loaded;
        click("SetUpSpeedButton");
        dlgClick("SaveBitBtn");  // the file with the path loaded
        messages.clear();
        const std::string before = testsupport::readFile(settingsFilePath(dir));
        auto* edit = dlg<QLineEdit>(c.field);
        QTest::mouseClick(edit, Qt::LeftButton);
        c.keys(edit);
        dlgClick("SaveBitBtn");
        ASSERT_EQ(messages.size(), 1u);
        const std::string key = c.setting == &Settings::EDTPATH ? "EDTPATH=" : "LST0DIR=";
        if (c.refused.empty()) {
            EXPECT_EQ(messages[0], "各種の設定を保存しました");
            EXPECT_EQ(settingsLine(key), key + c.saved);
        } else {
            EXPECT_EQ(messages[0], QString::fromUtf8(c.caption) + QString::fromStdString(c.refused));
            EXPECT_EQ(testsupport::readFile(settingsFilePath(dir)), before);
        }
    }
}

// The settings file's 1,023 bytes were counted on the path the step had found: a path pasted
// within them by its characters but not by its bytes (each kanji takes two however it is stored)
// was looked for on disk at each change of the field, a folder listed for the twins of ≒, and
// refused after. It is refused before any folder is read, with the same message.
TEST_F(SettingsDialog, APathPastTheFileByItsBytesIsRefusedBeforeAnyFolderIsRead) {
    testsupport::TempDir typable(testsupport::typableTempFolder());
    const auto [listed, kanji] = testsupport::pathPastItsBytes(typable.path(), 1000);
    testsupport::FileOpens opens(listed);
    ASSERT_TRUE(opens.active());
    openSetUp();
    dlgClick("SaveBitBtn");
    const std::string before = testsupport::readFile(settingsFilePath(dir));
    for (const auto& [field, caption] : {std::pair{"List0DirEdit", "LIST No.0 Init Folder"}, std::pair{"EditorEdit", "Document Tool Path"}}) {
        SCOPED_TRACE(field);
        setUp().close();  // opened again, the fields read the settings
        click("SetUpSpeedButton");
        messages.clear();
        auto* edit = dlg<QLineEdit>(field);
        QTest::mouseClick(edit, Qt::LeftButton);
        QApplication::clipboard()->setText(QString::fromStdString(kanji));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(opens.take(), 0);
        dlgClick("SaveBitBtn");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].toStdString(),
                  std::string(caption) + " のパスが長すぎるため、設定を保存できません。設定ファイルに書けるのは 1023 バイトまでです。");
        EXPECT_EQ(testsupport::readFile(settingsFilePath(dir)), before);
    }
}

// A document tool picked with 参照 in a folder named ff fe reached the setting as its shown
// text made CP932, "??" for the name: the tool was never found again. The pick keeps its bytes
// into the file, and the field shows them as they read.
TEST_F(SettingsDialog, ADocumentToolPickedKeepsItsBytes) {
    const fs::path tool = dir / "\xFF\xFE" / "view";
    testsupport::writeBytes(tool, Bytes{'#', '!'});
    ProgramWindows& w = openSetUp();
    platform::ui::ScriptedDialogs files([](const std::string& m) { ADD_FAILURE() << m; });
    files.answerFileBytes(tool.native(), -1, QStringLiteral("ドキュメント閲覧ツールを選択してください"));
    auto* editor = dlg<QLineEdit>("EditorEdit");
    QTest::mouseClick(editor, Qt::LeftButton);
    dlgClick("RefBitBtn");
    EXPECT_EQ(files.pending(), 0u);
    EXPECT_EQ(editor->text().toStdString(), shown(dir) + "/\uFFFD\uFFFD/view");
    EXPECT_EQ(w.main().settings().EDTPATH, named(tool));
    dlgClick("SaveBitBtn");
    EXPECT_NE(testsupport::readFile(settingsFilePath(dir)).find("EDTPATH=" + named(tool) + "\r\n"), std::string::npos);
}

// A tool picked deeper than the settings file keeps is refused by the field, the file unchanged.
TEST_F(SettingsDialog, AToolPickedLongerThanTheFileKeepsIsRefusedByTheField) {
    fs::path tool = dir;
    while (tool.native().size() < 1100) tool /= std::string(200, 'd');
    tool /= "view";
    testsupport::writeBytes(tool, Bytes{'#', '!'});
    openSetUp();
    dlgClick("SaveBitBtn");
    const std::string before = testsupport::readFile(settingsFilePath(dir));
    messages.clear();
    platform::ui::ScriptedDialogs files([](const std::string& m) { ADD_FAILURE() << m; });
    files.answerFileBytes(tool.native(), -1, QStringLiteral("ドキュメント閲覧ツールを選択してください"));
    QTest::mouseClick(dlg<QLineEdit>("EditorEdit"), Qt::LeftButton);
    dlgClick("RefBitBtn");
    dlgClick("SaveBitBtn");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].toStdString(),
              "Document Tool Path のパスが長すぎるため、設定を保存できません。設定ファイルに書けるのは 1023 バイトまでです。");
    EXPECT_EQ(testsupport::readFile(settingsFilePath(dir)), before);
}

TEST_F(SettingsDialog, FolderModeWithoutAFolderPlaysTheOneChosen) {
    settings.PLAYMOD = 5;
    settings.EASYDIR = "";
    songs(2, 4000);
    openAll();
    withChooser([&](SelDirDlg& chooser) {
        chooser.goToNative((dir / "songs").native());
        clickIn(&chooser, "OkBitBtn");
    }, [&] { click("PlaySpeedButton"); });
    ASSERT_TRUE(waitUntil([&] { return showing("song1.mid /No.1"); })) << mainForm().statusLine().toStdString();
    click("StopSpeedButton");
}

// No scroll bar of the jukebox took the keyboard: a click left the focus where it was, so the
// arrow keys switched the settings dialog's page (the tab bar had them) or did nothing. A click
// now gives each bar the keys; the arrows, Page Up/Down and Home/End move it, and the program
// follows a move by key as it follows one by mouse.
TEST_F(SettingsDialog, EveryKindOfScrollBarTakesTheKeysAndThePageStays) {
    settings.AUTOVOL = 1;
    fakeVolume();
    ProgramWindows& w = openSetUp();
    auto* notebook = dlg<QTabWidget>("TonekSet");
    const Settings& s = w.main().settings();
    const int narrowView = w.view().width();
    const std::string digits = "0123579BDF";
    struct Row {
        const char* what;
        QWidget* window;
        int page;  // of the settings dialog; -1: another window
        const char* bar;
        int start;
        // After Right, Left, Down, Up, Page Down, Page Up, End, Home, each from `start`.
        std::array<int, 8> after;
        std::function<int()> held;  // what the program made of the bar's value
    };
    const Row rows[] = {
        {"H-ADJ", &setUp(), 0, "AdjustHScrollBar", 100, {101, 99, 101, 99, 110, 90, 200, 0}, [&] { return s.ADJUSTH; }},
        {"V-ADJ", &setUp(), 0, "AdjustVScrollBar", 100, {101, 99, 101, 99, 110, 90, 200, 0}, [&] { return s.ADJUSTV; }},
        {"AUTO VOL of list 0", &setUp(), 1, "Vol0ScrollBar", 0, {1, -1, 1, -1, 5, -5, 5, -5},
         [&] { return dlg<QLabel>("Vol0Panel")->text().toInt(); }},
        {"font size", &setUp(), 3, "FontScrollBar", 11, {12, 10, 12, 10, 13, 9, 14, 8}, [&] { return s.FONTSIZ; }},
        {"auto close", &setUp(), 3, "CloseScrollBar", 30, {35, 25, 35, 25, 40, 20, 60, 10}, [&] { return s.CLSTIME; }},
        {"intro", &setUp(), 3, "IntroScrollBar", 30, {35, 25, 35, 25, 40, 20, 60, 10},
         [&] { return w.main().playback().IntroSeconds(); }},
        {"main VOL", &w.main(), -1, "VolScrollBar", 4, {5, 3, 5, 3, 5, 3, 9, 0},
         [&] { return static_cast<int>(digits.find(s.INITVOL.at(0))); }},
        {"play-list width", &w.view(), -1, "HSizeScrollBar", 100, {110, 90, 110, 90, 150, 50, 600, 0},
         [&] { return w.view().width() - narrowView; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.window->show();
        r.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(r.window));
        if (r.page >= 0) {
            notebook->setCurrentIndex(r.page);
            notebook->tabBar()->setFocus();  // where the focus stood when the arrows went to the page
        }
        auto* bar = findIn<QScrollBar>(r.window, r.bar);
        QTest::mouseClick(bar, Qt::LeftButton);
        ASSERT_TRUE(bar->hasFocus());
        testsupport::pressEachScrollBarKey(bar, r.start, r.after, [&](Qt::Key key, int expected) {
            EXPECT_EQ(r.held(), expected) << key;
            if (r.page >= 0) {
                EXPECT_EQ(notebook->currentIndex(), r.page) << key;
            }
        });
        bar->setValue(r.start);
    }
}

// The keys of the settings dialog never took the focus: a Tab walk passed 参照, 設定保存, Path,
// Intro Mon, the list editor's keys, ♪ and CLOSE by. Every key now joins each page's Tab order
// where it stands in the form, beside the bars and fields; the speed keys (band, order and cycle
// keys) stay out of it; the mode panel under the pages follows.
TEST_F(SettingsDialog, TabReachesEveryKeyInTheFormsOrderAndNoSpeedKey) {
    openSetUp();
    setUp().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&setUp()));
    auto* notebook = dlg<QTabWidget>("TonekSet");
    const QStringList modePanel = {"List0RadioButton", "SingleBitBtn", "CloseBitBtn"};
    const std::pair<int, QStringList> pages[] = {
        {0, QStringList{"PosCheckBox", "FrontCheckBox", "ViewCheckBox", "VolCheckBox", "HintCheckBox", "Hint2CheckBox",
                        "左上", "AdjustHScrollBar", "AdjustVScrollBar", "EasyDirEdit", "List0DirEdit", "List1DirEdit",
                        "EditorEdit", "RefBitBtn", "Non", "SaveBitBtn"} + modePanel},
        // TXT閲覧 and DOC閲覧 wait, disabled, for a song with such a file.
        {1, QStringList{"List0ListBox", "Name0Edit", "Path0Edit", "とても好きです(L)", "Vol0ScrollBar", "Man0Button",
                        "Auto0Button", "Edit0Button", "Del0Button", "Mon0Button", "Ctrl0Button", "Move0BitBtn",
                        "Copy0BitBtn"} + modePanel},
        {3, QStringList{"Compact", "Non", "CloseCheckBox", "CloseScrollBar", "GoticRadioButton", "FontScrollBar",
                        "Play0RadioButton", "CheckBitBtn", "IntroScrollBar", "IntroBitBtn"} + modePanel},
    };
    for (const auto& [page, expected] : pages) {
        notebook->setCurrentIndex(page);
        notebook->tabBar()->setFocus();
        QStringList seen;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            if (!f || f == notebook->tabBar()) break;
            auto* button = qobject_cast<QAbstractButton*>(f);
            seen << (f->objectName().isEmpty() && button ? button->text() : f->objectName());
        }
        EXPECT_EQ(seen.join(", ").toStdString(), expected.join(", ").toStdString()) << page;
    }
}

// Not one key of the settings dialog answered the keyboard, and Escape left the dialog open, so
// it could not be closed without the mouse. Each key reached by Tab is pressed by Space and by
// Return; Escape closes the dialog as CLOSE does, from any control.
TEST_F(SettingsDialog, SpaceAndReturnPressTheKeyReachedAndEscapeCloses) {
    ASSERT_TRUE(writeListFile(dir / listFileName(0), {"!1 Old\t/none/old.mid\t+0\t1"}));
    openSetUp();
    setUp().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&setUp()));
    auto* notebook = dlg<QTabWidget>("TonekSet");
    auto* list0 = dlg<QListWidget>("List0ListBox");
    const QString chooseList = QString::fromUtf8(kChooseListMessage.data());
    // Tabs from the page's tab until `key` has the focus.
    auto tabTo = [&](int page, const char* key) {
        setUp().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&setUp()));
        notebook->setCurrentIndex(page);
        notebook->tabBar()->setFocus();
        for (int i = 0; i < 60 && QApplication::focusWidget()->objectName() != key; ++i)
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        return QApplication::focusWidget()->objectName() == key;
    };
    struct Row {
        int page;
        const char* key;
        Qt::Key press;
        std::function<bool()> pressed;
    };
    const Row rows[] = {
        {0, "SaveBitBtn", Qt::Key_Space,
         [&] { return !messages.empty() && messages.back() == QString::fromUtf8(kSettingsSavedMessage.data()); }},
        {3, "CheckBitBtn", Qt::Key_Return, [&] { return !messages.empty() && messages.back() == chooseList; }},
        {3, "IntroBitBtn", Qt::Key_Space, [&] { return !messages.empty() && messages.back() == chooseList; }},
        {1, "Ctrl0Button", Qt::Key_Return, [&] { return list0->count() == 1 && list0->item(0)->text() == "!2 Old"; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        messages.clear();
        ASSERT_TRUE(tabTo(r.page, r.key));
        EXPECT_FALSE(r.pressed());
        QTest::keyClick(static_cast<QWidget*>(nullptr), r.press);
        EXPECT_TRUE(r.pressed());
    }
    EXPECT_TRUE(fs::exists(settingsFilePath(dir)));

    // 参照 opens the folder chooser, ♪ the file dialog.
    bool chooserShown = false;
    QLineEdit* easy = dlg<QLineEdit>("EasyDirEdit");
    notebook->setCurrentIndex(0);
    QTest::mouseClick(easy, Qt::LeftButton);
    ASSERT_TRUE(tabTo(0, "RefBitBtn"));
    withChooser([&](SelDirDlg& chooser) { chooserShown = chooser.isVisible(); },
                [&] { QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return); });
    EXPECT_TRUE(chooserShown);
    {
        platform::ui::ScriptedDialogs files([](const std::string& m) { ADD_FAILURE() << m; });
        files.cancelFile(QString::fromUtf8("ＭＩＤＩファイルを選択してください"));
        ASSERT_TRUE(tabTo(0, "SingleBitBtn"));
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        EXPECT_EQ(files.shown().size(), 1u);
    }

    // CLOSE by Space; Escape from a field, a list and a key, each closing as CLOSE does.
    ASSERT_TRUE(tabTo(0, "CloseBitBtn"));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    EXPECT_FALSE(setUp().isVisible());
    EXPECT_EQ(textColour("SetUpLabel"), QColor(0, 128, 128));
    for (const auto& [page, control] : {std::pair{0, "EasyDirEdit"}, std::pair{1, "List0ListBox"}, std::pair{3, "IntroBitBtn"}}) {
        SCOPED_TRACE(control);
        click("SetUpSpeedButton");
        setUp().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&setUp()));
        EXPECT_EQ(textColour("SetUpLabel"), QColor(0, 255, 0));
        ASSERT_TRUE(tabTo(page, control));
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
        EXPECT_FALSE(setUp().isVisible());
        EXPECT_EQ(textColour("SetUpLabel"), QColor(0, 128, 128));
    }
}

// The folder chooser answered the keyboard only with Escape: it opened with the focus in the
// drive box, where the arrow keys do nothing; Tab went between the box and the tree only, and
// Return on a folder left the chooser open. It opens in the tree now, where the arrows walk the
// folders and Return answers the one reached, as OK; Tab goes box, tree, OK, CANS; Space and
// Return press the key with the focus; Escape answers as CANS.
TEST_F(SettingsDialog, TheChooserAnswersTheKeyboard) {
    fs::create_directories(dir / "k" / "a");
    fs::create_directories(dir / "k" / "b");
    const std::string k = named(dir / "k");
    ProgramWindows& w = openAll();
    auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };

    withChooser([&](SelDirDlg& chooser) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
        EXPECT_EQ(focusName().toStdString(), "SelDirectoryListBox");
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}) QTest::keyClick(static_cast<QWidget*>(nullptr), key);
        EXPECT_EQ(findIn<QLabel>(&chooser, "DirPanel")->text().toStdString(), shown(dir / "k" / "b"));
        QStringList order;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
            order << focusName();
        }
        EXPECT_EQ(order.join(' ').toStdString(), "OkBitBtn CansBitBtn SelDriveComboBox SelDirectoryListBox");
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        EXPECT_FALSE(chooser.isVisible());
    }, [&] { EXPECT_EQ(w.chooseFolderFrom(k), k + "/b"); });

    struct Row {
        const char* what;
        std::vector<Qt::Key> keys;
        std::string answer;
    };
    const Row rows[] = {
        {"Space on OK", {Qt::Key_Tab, Qt::Key_Space}, k},
        {"Return on OK", {Qt::Key_Tab, Qt::Key_Return}, k},
        {"Space on CANS", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}, ""},
        {"Return on CANS", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, ""},
        {"Return in the drive box: OK", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, k},
        {"Escape in the tree", {Qt::Key_Escape}, ""},
        {"Escape on OK", {Qt::Key_Tab, Qt::Key_Escape}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        withChooser([&](SelDirDlg& chooser) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
            for (Qt::Key key : r.keys) QTest::keyClick(static_cast<QWidget*>(nullptr), key);
            EXPECT_FALSE(chooser.isVisible());
        }, [&] { EXPECT_EQ(w.chooseFolderFrom(k), r.answer); });
    }
}

// The chooser's one column was only as wide as the tree, so a folder some ten levels deep was
// indented out of it: not shown, and the first arrow key lost it (no folder current), the next
// went to "/", which OK then answered. Opened on a deep folder it now stands on it with its name
// in view, and the arrows walk from there.
TEST_F(SettingsDialog, TheChooserOpenedOnADeepFolderStandsOnItAndTheArrowsWalkFromThere) {
    struct Row {
        const char* what;
        int levels;
        std::string name;
    };
    const Row rows[] = {
        {"15 levels of short names", 15, "d"},
        {"12 levels of long names", 12, std::string(60, 'n')},
    };
    ProgramWindows& w = openAll();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fs::path deep = dir / r.what;
        for (int i = 0; i < r.levels; ++i) deep /= r.name;
        fs::create_directories(deep / "a");
        fs::create_directories(deep / "b");
        const std::string d = named(deep), ds = shown(deep);  // as settings name it, and as it reads
        withChooser([&](SelDirDlg& chooser) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
            auto* tree = findIn<QTreeView>(&chooser, "SelDirectoryListBox");
            auto* panel = findIn<QLabel>(&chooser, "DirPanel");
            EXPECT_EQ(panel->text().toStdString(), ds);
            EXPECT_TRUE(currentNameInView(*tree));
            // The panel showed the path's start only; it paints its end, where the folder stands.
            const QString shown = chooser.folderShown();
            EXPECT_TRUE(shown.startsWith(QStringLiteral("…")) && shown.size() > 1 && panel->text().endsWith(shown.mid(1)))
                << shown.toStdString();
            QLabel painted(shown);
            painted.setFrameStyle(panel->frameStyle());
            painted.setFont(panel->font());
            painted.resize(panel->size());
            auto picture = [](QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); };
            EXPECT_EQ(picture(*panel), picture(painted));
            const std::pair<Qt::Key, std::string> walk[] = {
                {Qt::Key_Right, ds}, {Qt::Key_Right, ds + "/a"}, {Qt::Key_Down, ds + "/b"},
                {Qt::Key_Up, ds + "/a"}, {Qt::Key_Left, ds}, {Qt::Key_Left, ds}, {Qt::Key_Left, windowtest::shown(deep.parent_path())},
                {Qt::Key_Right, ds}, {Qt::Key_Right, ds}, {Qt::Key_Down, ds + "/a"},
            };
            for (const auto& [key, folder] : walk) {
                QTest::keyClick(static_cast<QWidget*>(nullptr), key);
                EXPECT_EQ(panel->text().toStdString(), folder) << key;
                EXPECT_TRUE(currentNameInView(*tree)) << key;
            }
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        }, [&] { EXPECT_EQ(w.chooseFolderFrom(d), d + "/a"); });
    }
}
