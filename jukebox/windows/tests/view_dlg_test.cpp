// The play-list window offscreen with every window of the program: SEL, QUICK, Up and Down
// with the real sequencer playing into the recording MIDI device, the close timer, the remote
// bar's list key, the width bar, the memory key, and the TXT key handing the song's text file
// to a viewer program that records its arguments.
#include "jukebox/windows/tests/window_fixture.h"
#include "platform/testing/build_paths.h"
#include "platform/text/cp932.h"

#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

using namespace jukebox;
using namespace jukebox::windowtest;

namespace {

class ViewWindow : public JukeboxWindow {
protected:
    ViewDlg& view() { return windows->view(); }
    QListWidget* list() { return findIn<QListWidget>(&view(), "ViewListBox"); }
    void select(int row) { list()->setCurrentRow(row); }
    void viewKey(const char* name) { clickIn(&view(), name); }
    // How often program change `p` (song p's start) reached the device.
    int starts(int p) const {
        int n = 0;
        for (const auto& m : resetsAndPrograms()) n += m == program(p);
        return n;
    }
};

}  // namespace

TEST_F(ViewWindow, SelQuickUpAndDownChooseTheSong) {
    settings.INTLOCK = 1;
    songs(4, 4000);
    ProgramWindows& w = openAll();
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
    ASSERT_TRUE(view().isVisible());
    EXPECT_EQ(list()->count(), 4);
    EXPECT_EQ(list()->item(0)->text(), "M +0 Song1");
    EXPECT_EQ(view().windowTitle(), "LIST-0 (NOR/END) 4曲");
    EXPECT_EQ(findIn<QLabel>(&view(), "SelMidiPanel")->text(), "1");
    saveShot(view(), "view_playing.png");

    select(2);
    viewKey("SelBitBtn");
    ASSERT_TRUE(waitUntil([&] { return showing("Song3"); }));
    EXPECT_EQ(w.main().playback().PlayIndex(), 2);
    EXPECT_EQ(findIn<QLabel>(&view(), "SelMidiPanel")->text(), "3");
    EXPECT_EQ(list()->currentRow(), 2);

    // SEL on the entry that plays starts it again.
    viewKey("SelBitBtn");
    ASSERT_TRUE(waitUntil([&] { return starts(3) == 2; }));
    EXPECT_TRUE(showing("Song3"));

    viewKey("UpBitBtn");
    ASSERT_TRUE(waitUntil([&] { return showing("Song2"); }));
    viewKey("DownBitBtn");
    ASSERT_TRUE(waitUntil([&] { return showing("Song3"); }));

    select(0);
    viewKey("QuikBitBtn");
    EXPECT_FALSE(view().isVisible());
    EXPECT_FALSE(view().ViewShownFlag());
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
    EXPECT_EQ(w.main().playback().PlayIndex(), 0);
    click("StopSpeedButton");
}

TEST_F(ViewWindow, SelOnTheFirstEntryWhileItsResetFilePlays) {
    settings.SENDRST = 1;
    songs(3, 4000);
    ProgramWindows& w = openAll();
    click("PlaySpeedButton");
    ASSERT_TRUE(showing(".. No.1"));
    select(0);
    viewKey("SelBitBtn");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); })) << w.main().statusLine().toStdString();
    EXPECT_EQ(w.main().playback().PlayIndex(), 0);
    EXPECT_EQ(starts(1), 1);
    click("StopSpeedButton");
}

TEST_F(ViewWindow, CloseTimerListKeyWidthBarAndMemory) {
    settings.INTLOCK = 1;
    settings.AUTOCLS = 1;
    settings.CLSTIME = 10;
    songs(2, 4000);
    ProgramWindows& w = openAll();
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
    ASSERT_TRUE(view().isVisible());
    EXPECT_TRUE(view().closeTimer().isActive());
    EXPECT_EQ(view().closeTimer().interval(), 10000);
    view().CloseTimerTimer();
    EXPECT_FALSE(view().isVisible());
    EXPECT_FALSE(view().ViewShownFlag());

    // The remote bar's list key shows it without a close timer, and a second press closes it.
    QPushButton* listKey = findIn<QPushButton>(&w.remote(), "ViewBitBtn");
    listKey->click();
    EXPECT_TRUE(view().isVisible());
    EXPECT_FALSE(view().closeTimer().isActive());
    listKey->click();
    EXPECT_FALSE(view().isVisible());

    // After Stop the window is not taken as shown: one press shows it.
    listKey->click();
    click("StopSpeedButton");
    EXPECT_FALSE(view().isVisible());
    EXPECT_EQ(list()->count(), 0);
    listKey->click();
    EXPECT_TRUE(view().isVisible());

    // The width bar widens the window and the list; past 300 the version shows.
    QScrollBar* bar = findIn<QScrollBar>(&view(), "HSizeScrollBar");
    QLabel* version = findIn<QLabel>(&view(), "T96Label");
    const int narrow = view().width();
    const int listWidth = list()->width();
    saveShot(view(), "view_narrow.png");
    bar->setValue(301);
    EXPECT_EQ(view().width(), narrow + 301);
    EXPECT_EQ(list()->width(), listWidth + 301);
    EXPECT_EQ(version->text(), "TONEK96 Ver 1.00");
    EXPECT_TRUE(view().rect().contains(version->geometry()));
    saveShot(view(), "view_wide.png");
    bar->setValue(300);
    EXPECT_TRUE(version->text().isEmpty());

    // M stores the place and the width setting in the position file.
    bar->setValue(120);
    view().move(50, 60);
    viewKey("PosMemBitBtn");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ウィンドウ位置情報を保存しました");
    auto saved = readPositions(dir / "TONEK96.POS");
    ASSERT_TRUE(saved && *saved);
    EXPECT_EQ((*saved)->VIWHPOS, view().x());
    EXPECT_EQ((*saved)->VIWVPOS, view().y());
    EXPECT_EQ((*saved)->VIWSIZE, 120);

    // The next Play puts the window there.
    view().move(0, 0);
    bar->setValue(0);
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
    EXPECT_EQ(bar->value(), 120);
    EXPECT_EQ(view().pos(), QPoint((*saved)->VIWHPOS, (*saved)->VIWVPOS));
    click("StopSpeedButton");
}

// The message named a position file in a folder named in CP932 (歌, bytes 89 cc) with stand-ins.
TEST_F(ViewWindow, AFailedMemorySaveIsReported) {
    positionFile = dir / "\x89\xCC" / "folder" / "TONEK96.POS";
    ProgramWindows& w = openAll();
    w.view().showWindow();
    viewKey("PosMemBitBtn");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("を保存できません")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(shown(dir) + "/歌/folder/TONEK96.POS"))) << messages[0].toStdString();
}

// The viewer once got one command line pasted from EDTPATH and the file name, cut at 256
// characters, so a name with blanks split into several arguments and ';' or '$' reached a
// command parser.
TEST_F(ViewWindow, TxtHandsTheTextFileToTheViewerAsOneArgument) {
    const fs::path folder = dir / "my songs; $(x)" / "a.b";
    fs::create_directories(folder);
    const fs::path midi = folder / "first song.mid";
    const Bytes bytes = song(1, 4000);
    testsupport::writeBytes(midi, bytes);
    testsupport::writeFile(folder / "first song.txt", "words");
    ASSERT_TRUE(writeListFile(dir / "TONEK.DT0", {"Song1\t" + midi.string() + "\t+0\t1"}));
    // The viewer stands in a folder with a blank in its name.
    fs::create_directories(dir / "tool box");
    fs::create_symlink(testsupport::builtProgram("platform_shell_probe"), dir / "tool box" / "viewer");
    const fs::path argsOut = dir / "args.bin";
    ::setenv("PROBE_ARGS_OUT", argsOut.c_str(), 1);

    settings.EDTPATH = named(dir / "tool box" / "viewer");
    settings.INTLOCK = 1;
    ProgramWindows& w = openAll();
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
    QPushButton* txt = findIn<QPushButton>(&view(), "TxtBitBtn");
    EXPECT_TRUE(txt->isEnabled());
    EXPECT_FALSE(findIn<QPushButton>(&view(), "DocBitBtn")->isEnabled());
    viewKey("TxtBitBtn");
    EXPECT_FALSE(txt->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !testsupport::readFile(argsOut).empty(); }));
    EXPECT_EQ(testsupport::readFile(argsOut), (folder / "first song.txt").string() + '\0');

    // With options: the program and its options split, the file one more argument.
    fs::remove(argsOut);
    w.main().settings().EDTPATH = "\"" + named(dir / "tool box" / "viewer") + "\" -r";
    txt->setEnabled(true);
    viewKey("TxtBitBtn");
    ASSERT_TRUE(waitUntil([&] { return !testsupport::readFile(argsOut).empty(); }));
    EXPECT_EQ(testsupport::readFile(argsOut), "-r" + std::string(1, '\0') + (folder / "first song.txt").string() + '\0');
    ::unsetenv("PROBE_ARGS_OUT");

    // A viewer that is not there: the display line says so, and nothing else happens.
    w.main().settings().EDTPATH = "/no/such/viewer";
    txt->setEnabled(true);
    viewKey("TxtBitBtn");
    EXPECT_TRUE(showing(".. 閲覧ツールがない"));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(w.main().playback().PlayIndex(), 0);
    click("StopSpeedButton");
}

// A viewer that is there and cannot run was "not there" (no x bit) or "cannot start" without a
// word of why (a script without "#!"). The box says why, naming the file as it reads.
TEST_F(ViewWindow, AViewerThatCannotRunIsToldSo) {
    const fs::path midi = dir / "first.mid";
    testsupport::writeBytes(midi, song(1, 4000));
    testsupport::writeFile(dir / "first.txt", "words");
    ASSERT_TRUE(writeListFile(dir / "TONEK.DT0", {"Song1\t" + midi.string() + "\t+0\t1"}));
    const fs::path viewer = dir / "\x89\xcc" / "viewer";
    testsupport::writeFile(viewer, "echo hi\n");
    settings.EDTPATH = named(viewer);
    openAll();
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
    QPushButton* txt = findIn<QPushButton>(&view(), "TxtBitBtn");
    viewKey("TxtBitBtn");
    EXPECT_TRUE(showing(".. 閲覧ツールを起動できない")) << mainForm().statusLine().toStdString();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].toStdString(), "ファイルを実行できません。実行が許可されていません。\n" + shown(viewer));

    fs::permissions(viewer, fs::perms::owner_all);
    txt->setEnabled(true);
    viewKey("TxtBitBtn");
    EXPECT_TRUE(showing(".. 閲覧ツールを起動できない")) << mainForm().statusLine().toStdString();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].toStdString(),
              "ファイルを実行できません。実行できる形式ではありません（スクリプトなら1行目に #! の行が要ります）。\n" + shown(viewer));
    click("StopSpeedButton");
}

// TXT handed the viewer the song's path made UTF-8 with the new extension: a list naming ア.MID in
// CP932 (83 41) gave ア.TXT in UTF-8 where 83 41 .TXT, the name's own bytes, stood beside it. The
// text file is found by the bytes the list keeps.
TEST_F(ViewWindow, TxtHandsTheTextFileTheListsBytesFind) {
    const fs::path songs = dir / "songs";
    testsupport::writeBytes(songs / "\x83\x41.mid", song(1, 4000));
    testsupport::writeFile(songs / "\x83\x41.TXT", "words");
    testsupport::writeFile(songs / "ア.TXT", "other words");
    ASSERT_TRUE(writeListFile(dir / "TONEK.DT0", {"Song1\t" + named(songs) + "/\x83\x41.MID\t+0\t1"}));
    const fs::path argsOut = dir / "args.bin";
    ::setenv("PROBE_ARGS_OUT", argsOut.c_str(), 1);
    settings.EDTPATH = testsupport::builtProgram("platform_shell_probe");
    settings.INTLOCK = 1;
    openAll();
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
    QPushButton* txt = findIn<QPushButton>(&view(), "TxtBitBtn");
    ASSERT_TRUE(txt->isEnabled());
    viewKey("TxtBitBtn");
    ASSERT_TRUE(waitUntil([&] { return !testsupport::readFile(argsOut).empty(); }));
    ::unsetenv("PROBE_ARGS_OUT");
    EXPECT_EQ(testsupport::readFile(argsOut), (songs / "\x83\x41.TXT").native() + '\0');
    click("StopSpeedButton");
}

// TXT pressed by key disables itself, and Qt handed the focus on to the next key in the chain;
// the window keeps it now.
TEST_F(ViewWindow, TxtPressedByKeyLeavesTheFocusOnTheWindow) {
    const fs::path midi = dir / "first.mid";
    testsupport::writeBytes(midi, song(1, 4000));
    testsupport::writeFile(dir / "first.txt", "words");
    ASSERT_TRUE(writeListFile(dir / "TONEK.DT0", {"Song1\t" + midi.string() + "\t+0\t1"}));
    const fs::path argsOut = dir / "args.bin";
    ::setenv("PROBE_ARGS_OUT", argsOut.c_str(), 1);
    settings.EDTPATH = testsupport::builtProgram("platform_shell_probe");
    openAll();
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
    view().showWindow();
    view().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view()));
    QPushButton* txt = findIn<QPushButton>(&view(), "TxtBitBtn");
    ASSERT_TRUE(txt->isEnabled());
    txt->setFocus(Qt::TabFocusReason);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    EXPECT_FALSE(txt->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !testsupport::readFile(argsOut).empty(); }));
    ::unsetenv("PROBE_ARGS_OUT");
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, &view()) << (focus ? focus->objectName().toStdString() : "nothing");
    click("StopSpeedButton");
}

TEST_F(ViewWindow, HintsAndTheListFontFollowTheSettingsAtCreation) {
    for (int hints : {0, 1}) {
        settings.USEHNT2 = hints;
        settings.USEFONT = hints;
        settings.FONTSIZ = 13;
        ProgramWindows& w = openAll();
        EXPECT_EQ(findIn(&w.view(), "SelBitBtn")->toolTip().isEmpty(), hints == 0);
        EXPECT_EQ(findIn(&w.remote(), "ExitBitBtn")->toolTip().isEmpty(), hints == 0);
        EXPECT_EQ(findIn(&w.arts(), "OkBitBtn")->toolTip().isEmpty(), hints == 0);
        for (QWidget* list : {findIn(&w.view(), "ViewListBox"), findIn(&w.arts(), "ArtistListBox"),
                              findIn(&w.arts(), "DataListBox")}) {
            EXPECT_EQ(list->font().family(), hints ? "IPAMincho" : "IPAGothic");
            EXPECT_EQ(list->font().pointSize(), 13);
        }
        windows.reset();
    }
}

// Escape left the play-list window open. It closes it as CLOSE does: the window is no longer
// taken as shown, so one press of the remote bar's list key shows it again.
TEST_F(ViewWindow, EscapeClosesAsCloseDoes) {
    songs(2, 4000);
    ProgramWindows& w = openAll();
    click("PlaySpeedButton");
    ASSERT_TRUE(waitUntil([&] { return showing("Song1"); }));
    view().showWindow();
    view().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view()));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    EXPECT_FALSE(view().isVisible());
    EXPECT_FALSE(view().ViewShownFlag());
    findIn<QPushButton>(&w.remote(), "ViewBitBtn")->click();
    EXPECT_TRUE(view().isVisible());
    click("StopSpeedButton");
}

