// The dialog, shell, help, drop, start-up and form routines on real (offscreen) windows, with
// scripted dialogs and stub programs.
#include "waveextract/app_startup.h"
#include "waveextract/common_dialog.h"
#include "waveextract/form_util.h"
#include "waveextract/help.h"
#include "waveextract/settings_store.h"
#include "waveextract/shell_starters.h"

#include "platform/shell/help_window.h"
#include "platform/testing/build_paths.h"
#include "platform/testing/real_program.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "waveextract/tests/windows_test_support.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace waveextract;
using platform::ui::Answer;
using platform::ui::ScriptedDialogs;
using waveextract::testing::bytes;
using waveextract::testing::failTest;
using waveextract::testing::kept;
using waveextract::testing::q;
using testsupport::TempDir;

namespace {

// Checks two things. An open dialog whose default name is A.WAV shows the filter pair that matches
// that name, and its folder is the folder of that name. A save dialog opens in the folder of the
// last saved file, or, after Cancel, in the folder of the name the dialog object still holds.
TEST(DialogUtilWindows, OpenDialogShowsTheFittingFilterAndSaveDialogReopensInTheLastFolder) {
    // The file is handed over by its name as a window shows it, which needs a folder that reads
    // back as it is named.
    TempDir dir(testsupport::typableTempFolder());
    // Two subfolders, so each save can be seen to open in a folder other than the temporary root.
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    // The queued answers are used in order, and each dialog shown is recorded, so shown()[i] is
    // the i-th dialog of this test.
    ScriptedDialogs script(failTest());
    CommonDialog dialog;
    // Five description|pattern pairs: EXE, DLL, RES/LIB/SCR, WAV, and all files. The ';' inside
    // the third description and its pattern does not split pairs; only '|' does.
    const QString filter = QStringLiteral("実行ﾌｧｲﾙ|*.EXE|DLL|*.DLL|ﾘｿｰｽ;ﾗｲﾌﾞﾗﾘ|*.RES;*.LIB;*.SCR|Waveﾌｧｲﾙ|*.WAV|*.*|*.*");
    // Answers the open dialog with x.exe in folder "one", given as bytes.
    script.answerFileBytes(bytes(dir / "one" / "x.exe"), -1, QStringLiteral("開く"));
    ASSERT_TRUE(DialogUtil::ShowOpenDialog(dialog, QStringLiteral("開く"), filter, q(dir / "A.WAV")));
    // A.WAV matches *.WAV, the fourth pair, which is 3 counting from zero.
    EXPECT_EQ(script.shown()[0].file.filterIndex, 3) << "the WAVE pair, fourth";
    EXPECT_EQ(script.shown()[0].file.folder, q(dir.path()));
    // The answered x.exe matches *.EXE, so the index read back from the answer is 0, not the
    // preselected 3.
    EXPECT_EQ(dialog.FilterIndex, 0) << "the chosen A.EXE fits the first pair";

    // Queues four answers for shown[1] to shown[4]. In order: a save to one/a.wav, Cancel, Cancel,
    // and a save to b.wav in the root.
    script.answerFileBytes(bytes(dir / "one" / "a.wav")).cancelFile().cancelFile().answerFileBytes(bytes(dir / "b.wav"));
    // Clears the name the open dialog left, so the first save starts with no name held.
    dialog.FileName.clear();
    ASSERT_TRUE(DialogUtil::ShowSaveDialog(dialog, QStringLiteral("保存"), QStringLiteral("*.WAV|*.WAV")));
    // Meets the first Cancel. The empty filter is checked below through shown[2].
    EXPECT_FALSE(DialogUtil::ShowSaveDialog(dialog, QStringLiteral("保存"), {}));
    // The previous save landed in "one", so the cancelled dialog opened there.
    EXPECT_EQ(script.shown()[2].file.folder, q(dir / "one"));
    EXPECT_EQ(script.shown()[2].file.title, QStringLiteral("保存"));
    // An empty filter still gives the dialog one filter pair.
    EXPECT_EQ(script.shown()[2].file.filters.size(), 1u) << "an empty filter is \"All(*.*)|*.*\"";
    // After Cancel the folder is that of the name the control still holds.
    dialog.FileName = q(dir / "two" / "c.wav");
    // An empty title falls back to the standard Japanese save title checked next.
    EXPECT_FALSE(DialogUtil::ShowSaveDialog(dialog, {}, {}));
    EXPECT_EQ(script.shown()[3].file.title, QStringLiteral("ファイルの保存"));
    EXPECT_TRUE(DialogUtil::ShowSaveDialog(dialog, {}, {}));
    // After a Cancel, the folder comes from FileName, here the folder "two".
    EXPECT_EQ(script.shown()[4].file.folder, q(dir / "two"));
    // The last successful save was b.wav in the root, so that is the folder remembered.
    EXPECT_EQ(DialogUtil::RememberedSaveFolder(), q(dir.path()));
}

TEST(DialogUtilWindows, OtherDialogs) {
    TempDir dir;
    ScriptedDialogs script(failTest());
    CommonDialog dialog;
    // The printer dialog's flags carry 0x100000 and so never fit the caller's 16-bit variable.
    script.answerPrint(0x10000Du).answerPrint(std::nullopt);
    std::int16_t flags = 7;
    EXPECT_TRUE(DialogUtil::ShowPrintDialog(dialog, flags));
    // 0x10000D does not fit in 16 bits, so even on OK the caller's value 7 is left as it was.
    EXPECT_EQ(flags, 7);
    EXPECT_EQ(script.shown()[0].print.flags, 1048588u);
    // The second queued answer is a Cancel, so the call returns false.
    EXPECT_FALSE(DialogUtil::ShowPrintDialog(dialog, flags));

    script.answerColor(platform::ui::Rgb{1, 2, 3}).answerColor(std::nullopt);
    EXPECT_EQ(DialogUtil::ChooseColor(dialog, {9, 9, 9}), (platform::ui::Rgb{1, 2, 3}));
    // On Cancel the colour passed in, {9, 9, 9}, is returned.
    EXPECT_EQ(DialogUtil::ChooseColor(dialog, {9, 9, 9}), (platform::ui::Rgb{9, 9, 9}));

    QPlainTextEdit source, target;
    QFont f(QStringLiteral("IPAGothic"));
    f.setPixelSize(21);
    f.setItalic(true);
    source.setFont(f);
    // CopyFont must carry the pixel size and the italic flag, not just the family.
    DialogUtil::CopyFont(&source, &target);
    EXPECT_EQ(target.font().pixelSize(), 21);
    EXPECT_TRUE(target.font().italic());

    const std::string memo = bytes(dir / "memo.txt");
    // Both answers name the same memo.txt, so the load reads back exactly what the save wrote. The
    // third argument is the title each dialog is expected to show.
    script.answerFileBytes(memo, -1, QStringLiteral("ファイルの保存")).answerFileBytes(memo, -1, QStringLiteral("ファイルを開く"));
    ASSERT_TRUE(DialogUtil::SaveTextToFile(dialog, QStringLiteral("ﾒﾓ 一行")));
    QString text;
    ASSERT_TRUE(DialogUtil::LoadTextFromFile(dialog, text));
    // The round trip keeps half-width katakana, kanji and the blank.
    EXPECT_EQ(text, QStringLiteral("ﾒﾓ 一行"));
}

// Drives help codes through HelpMenu and ShowHelp, and checks which page the shared help window
// shows. Code 5 closes the window and resets helpWindow() to null.
TEST(HelpWindows, MenuAndCodesDriveTheHelpWindow) {
    // Help pages are read from the source tree's res/help folder.
    ShellUtil::setHelpFolder((testsupport::sourceDir() / "waveextract/res/help").string());
    QWidget form;
    bool aboutShown = false;
    const auto about = [&] { aboutShown = true; };
    // Menu code 2 and help codes 2 and 3 must neither open the window nor call the about callback.
    ShellUtil::HelpMenu(&form, about, 2);
    ShellUtil::ShowHelp(&form, 2);
    ShellUtil::ShowHelp(&form, 3);
    EXPECT_EQ(ShellUtil::helpWindow(), nullptr) << "codes 2 and 3 call nothing";
    ShellUtil::HelpMenu(&form, about, 0);
    ASSERT_NE(ShellUtil::helpWindow(), nullptr);
    EXPECT_EQ(ShellUtil::helpWindow()->currentPage(), QStringLiteral("index"));
    EXPECT_TRUE(ShellUtil::helpWindow()->isVisible());
    ShellUtil::HelpMenu(&form, about, 1);
    EXPECT_EQ(ShellUtil::helpWindow()->currentPage(), QStringLiteral("keywords"));
    ShellUtil::ShowHelp(&form, 4);
    EXPECT_EQ(ShellUtil::helpWindow()->currentPage(), QStringLiteral("helponhelp"));
    EXPECT_FALSE(aboutShown);
    // Menu code 3 is the only code here that calls the about callback.
    ShellUtil::HelpMenu(&form, about, 3);
    EXPECT_TRUE(aboutShown);
    ShellUtil::ShowHelp(&form, 5);
    EXPECT_EQ(ShellUtil::helpWindow(), nullptr);
    ShellUtil::ShowHelp(&form, 5);  // closing twice is harmless
}

// Dropped names used to be trimmed, so a file whose name ends in a blank could not be opened.
TEST(DropWindows, TheFirstDroppedPathArrivesExactly) {
    QWidget form;
    std::vector<std::string> got;
    // The callback receives each accepted dropped name as a std::string.
    ShellUtil::DragAccept(&form, true, [&](const std::string& name) { got.push_back(name); });
    EXPECT_TRUE(form.acceptDrops());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/w/first .wav ")), QUrl::fromLocalFile(QStringLiteral("/w/b.wav")),
                  QUrl::fromLocalFile(QStringLiteral("/w/c.exe"))});
    // The drag must be accepted on entry, or Qt would not deliver the drop.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    // Only the first of the three URLs reaches the callback; the other two are ignored.
    ASSERT_EQ(got.size(), 1u);
    // The name arrives with its inner and trailing blanks intact.
    EXPECT_EQ(got[0], "/w/first .wav ");

    // Turning drops off also stops later drop events from reaching the old callback.
    ShellUtil::DragAccept(&form, false);
    EXPECT_FALSE(form.acceptDrops());
    QDropEvent again(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &again);
    EXPECT_EQ(got.size(), 1u);
}

// Drops were accepted with the proposed action, a move when the source proposed one (Shift):
// a source that honours a move deletes the file. They are taken as a copy, or not at all.
TEST(DropWindows, DropsAreTakenAsACopyOnly) {
    // offered is what the drag source allows. taken says whether every event in the sequence is
    // accepted and the callback is called once.
    struct Case {
        Qt::DropActions offered;
        Qt::KeyboardModifiers modifiers;
        bool taken;
    };
    // With Shift, Qt proposes a move when copy is also offered. A source that offers only a move
    // is refused outright.
    const Case cases[] = {
        {Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, true},  // proposes a move
        {Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::NoModifier, true},
        {Qt::MoveAction, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.offered));
        QWidget form;
        std::vector<std::string> got;
        ShellUtil::DragAccept(&form, true, [&](const std::string& name) { got.push_back(name); });
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/w/a.wav"))});
        QDragEnterEvent enter(QPoint(5, 5), c.offered, &data, Qt::LeftButton, c.modifiers);
        // Guards the first case: without this, a Copy proposal would make the test prove nothing
        // about moves.
        if (c.modifiers == Qt::ShiftModifier) {
            ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
        }
        QApplication::sendEvent(&form, &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken);
        // The move events are checked too, because a widget can refuse a drag there even after
        // accepting it on entry.
        QDragMoveEvent move(QPoint(6, 6), c.offered, &data, Qt::LeftButton, c.modifiers);
        QApplication::sendEvent(&form, &move);
        EXPECT_EQ(move.isAccepted(), c.taken);
        QDropEvent drop(QPointF(6, 6), c.offered, &data, Qt::LeftButton, c.modifiers);
        QApplication::sendEvent(&form, &drop);
        EXPECT_EQ(drop.isAccepted(), c.taken);
        EXPECT_EQ(got.size(), c.taken ? 1u : 0u);
        // Every accepted event must carry CopyAction, whatever was proposed.
        if (c.taken) {
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
            EXPECT_EQ(move.dropAction(), Qt::CopyAction);
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        }
    }
}

// Runs each starter test in its own typable temporary folder. It builds shell stubs that record
// their arguments, and afterwards restores PATH and the working folder that the tests change.
class Starters : public ::testing::Test {
protected:
    // A stub that writes its arguments, one a line, to "args" beside itself.
    fs::path stub(const fs::path& path, const std::string& extra = {}) {
        // extra runs before the loop. The whole loop is redirected once, so each run replaces
        // "args" with exactly its own arguments, one per line.
        testsupport::writeFile(path, "#!/bin/sh\n" + extra + "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                         (path.parent_path() / "args").string() + "\"\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // setenv and current_path change the whole process, so later tests would inherit them unless
    // they are put back here.
    void TearDown() override {
        ::setenv("PATH", oldPath_.c_str(), 1);
        fs::current_path(oldCwd_);
    }
    // Commands are text, as a user sets them: the tools lie in a folder a command can name.
    TempDir dir_{testsupport::typableTempFolder()};
    // Captured when the fixture is built, before any test changes it; an unset PATH is kept as
    // empty.
    std::string oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    fs::path oldCwd_ = fs::current_path();
};

TEST_F(Starters, ArgumentsArriveWholeAndNothingRunsFromTheCurrentFolder) {
    ScriptedDialogs script(failTest());
    // A blank in the folder name forces the command to quote the program path.
    fs::create_directories(dir_ / "my tools");
    const fs::path tool = stub(dir_ / "my tools" / "tool");
    // The second quoted word holds backslash-escaped quotes. The stub must receive `a "quoted"
    // name.wav` as one argument and `plain` as another.
    ShellUtil::RunAndWait("\"" + tool.native() + "\" \"a \\\"quoted\\\" name.wav\" plain");
    EXPECT_EQ(testsupport::readFile(dir_ / "my tools" / "args"), "a \"quoted\" name.wav\nplain\n");

    // A stub of the looked-up name in the current folder never runs, even with "." on PATH.
    fs::create_directories(dir_ / "work");
    // A stub under the looked-up name, in the folder that becomes current with "." at the front of
    // PATH.
    stub(dir_ / "work" / "vakurot-stub");
    fs::current_path(dir_ / "work");
    ::setenv("PATH", (".:" + oldPath_).c_str(), 1);
    // Three messages are expected in order. First, RunAndWait's "not found" with the name. Second,
    // ActivateOrRun's "not found" with the window title and the name. Third, "no program set" for
    // a blank command.
    script.answerMessage(Answer::Ok, QStringLiteral("ファイルが見つかりません。\nvakurot-stub"))
        .answerMessage(Answer::Ok, QStringLiteral("ファイルが見つかりません。\n窓\nvakurot-stub"))
        .answerMessage(Answer::Ok, QStringLiteral("実行プログラムが設定されていません．"));
    ShellUtil::RunAndWait("vakurot-stub");
    ShellUtil::ActivateOrRun("vakurot-stub", QStringLiteral("窓"));
    ShellUtil::ActivateOrRun("  ", QStringLiteral("窓"));
    // No args file means the stub in the current folder never ran.
    EXPECT_FALSE(fs::exists(dir_ / "work" / "args"));
    EXPECT_EQ(script.shown()[0].message.icon, platform::ui::MessageIcon::Warning);
    // The same "not found" is a warning from RunAndWait but an error from ActivateOrRun.
    EXPECT_EQ(script.shown()[1].message.icon, platform::ui::MessageIcon::Error);
}

// A file that is there and cannot run was "not found", or told in English: in Japanese, why, and
// the file as it reads, in both boxes. The command that named it followed as well, so the path
// stood in the box twice.
TEST_F(Starters, AFileThatCannotRunIsToldSoInBothBoxes) {
    ScriptedDialogs script(failTest());
    // Written without chmod, so it exists but lacks execute permission.
    testsupport::writeFile(dir_ / "plain", "echo hi\n");
    // Executable, but with no #! line, so it is not in a runnable format.
    const fs::path script2 = dir_ / "no hash bang";
    testsupport::writeFile(script2, "echo hi\n");
    ::chmod(script2.c_str(), 0755);
    // The folder as messages display it, to build the expected texts.
    const std::string shown = platform::text::pathForDisplay(dir_.path().native());
    script.answerMessage(Answer::Ok).answerMessage(Answer::Ok);
    // Commands are passed as CP932 bytes; "?" stands in when the path has no CP932 form.
    ShellUtil::RunAndWait(platform::text::cp932PathOf((dir_ / "plain").native()).value_or("?"));
    ShellUtil::ActivateOrRun("\"" + platform::text::cp932PathOf(script2.native()).value_or("?") + "\"", QStringLiteral("窓"));
    ASSERT_EQ(script.shown().size(), 2u);
    // The permission reason, then the path once.
    EXPECT_EQ(script.shown()[0].message.text.toStdString(),
              "ファイルを実行できません。実行が許可されていません。\n" + shown + "/plain");
    // The format reason with its #! hint, then the path and the window title. The command is not
    // repeated.
    EXPECT_EQ(script.shown()[1].message.text.toStdString(),
              "ファイルを実行できません。実行できる形式ではありません（スクリプトなら1行目に #! の行が要ります）。\n" + shown +
                  "/no hash bang\n窓");
    EXPECT_EQ(script.shown()[1].message.icon, platform::ui::MessageIcon::Error);
}

TEST_F(Starters, ActivateOrRunBringsOurWindowForwardOrStarts) {
    ScriptedDialogs script(failTest());
    QWidget window;
    // The title begins with the searched text and contains ﾊﾟﾈﾙ.
    window.setWindowTitle(QStringLiteral("ｺﾝﾄﾛｰﾙ ﾊﾟﾈﾙ - 設定"));
    window.showMinimized();
    const fs::path tool = stub(dir_ / "tool");
    // A matching window exists, so it is restored and raised, and the tool is not started.
    ShellUtil::ActivateOrRun("\"" + tool.native() + "\"", QStringLiteral("ｺﾝﾄﾛｰﾙ ﾊﾟﾈﾙ"));
    EXPECT_FALSE(window.isMinimized());
    // FindAppWindow matches any part of the title; an empty search finds nothing.
    EXPECT_EQ(ShellUtil::FindAppWindow(QStringLiteral("ﾊﾟﾈﾙ")), &window);
    EXPECT_EQ(ShellUtil::FindAppWindow({}), nullptr);
    // Once hidden, the window no longer matches, so the next call starts the tool.
    window.hide();
    ShellUtil::ActivateOrRun("\"" + tool.native() + "\" started", QStringLiteral("ｺﾝﾄﾛｰﾙ ﾊﾟﾈﾙ"));
    QElapsedTimer clock;
    clock.start();
    while (testsupport::readFile(dir_ / "args") != "started\n" && clock.elapsed() < 30000) QApplication::processEvents();
    EXPECT_EQ(testsupport::readFile(dir_ / "args"), "started\n");
}

TEST_F(Starters, RunAndWaitKeepsTimersRunningUntilTheProgramEnds) {
    // The stub ends only once a file appears, which the window timer below makes.
    const fs::path go = dir_ / "go";
    // The stub loops until "go" exists, so it can end only if this process's timers keep firing
    // while RunAndWait waits.
    const fs::path tool = stub(dir_ / "waiter", "while [ ! -e \"" + go.string() + "\" ]; do sleep 0.01; done\n");
    int ticks = 0;
    QTimer timer;
    // If RunAndWait blocked the event loop, the third tick would never come, "go" would never be
    // written, and the call would never return.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 3) testsupport::writeFile(go, "");
    });
    timer.start(5);
    ShellUtil::RunAndWait("\"" + tool.native() + "\" done");
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(testsupport::readFile(dir_ / "args"), "done\n");
}

TEST(FormWindows, WindowRectRestoresADefaultAndKeepsWhatWasSaved) {
    TempDir dir;
    SettingsStore store(dir / "registry.txt");
    // Screen size in twips, 9600 × 7200.
    const QSize screen(9600, 7200);
    QWidget form;
    form.setObjectName(QStringLiteral("frmtest"));
    form.setGeometry(10, 10, 100, 100);
    // Code 0 loads. With nothing saved, the default is 15 % of the screen as the margin (1440 =
    // 9600 × 0.15, 1080 = 7200 × 0.15) and 70 % as the size (6720, 5040).
    CommonUtil::WindowRect(&form, 0, store, screen);
    EXPECT_EQ(CommonUtil::formRectOf(&form), (CommonUtil::FormRect{1440, 1080, 6720, 5040}));
    form.setGeometry(30, 40, 200, 150);
    // Code -1 saves in twips at 15 per pixel: 30, 40, 200, 150 px become 450, 600, 3000, 2250.
    CommonUtil::WindowRect(&form, -1, store);
    EXPECT_EQ(store.GetSetting("rect", "frmtest"), "450,600,3000,2250");
    QWidget next;
    next.setObjectName(QStringLiteral("frmtest"));
    // The stored entry is keyed by objectName, so a new widget with the same name gets it back.
    CommonUtil::WindowRect(&next, 0, store, screen);
    EXPECT_EQ(next.geometry(), QRect(30, 40, 200, 150)) << "the rectangle comes back at the next load";

    next.setGeometry(0, 0, 50, 50);
    // A minimised form's geometry is not saved over the stored one.
    next.showMinimized();
    CommonUtil::WindowRect(&next, -1, store);
    EXPECT_EQ(store.GetSetting("rect", "frmtest"), "450,600,3000,2250") << "a minimised form keeps the one saved before";
    // Code 7 also leaves the stored entry unchanged.
    CommonUtil::WindowRect(&next, 7, store);
    EXPECT_EQ(store.GetSetting("rect", "frmtest"), "450,600,3000,2250");

    // A fixed-border form keeps its size; KeepOnScreen hands back what it applied.
    QWidget fixed;
    fixed.setObjectName(QStringLiteral("frmfixed"));
    // Border style 3 keeps the form's own 300 × 200 size instead of the 6720 × 5040 default.
    CommonUtil::setBorderStyle(&fixed, 3);
    fixed.setGeometry(0, 0, 300, 200);
    CommonUtil::WindowRect(&fixed, 0, store, screen);
    EXPECT_EQ(fixed.size(), QSize(300, 200));
    // Left -3000 lies off the 9600-twip screen. KeepOnScreen writes back 2550, which is (9600 -
    // 4500) / 2, and moves the form to 2550 / 15 = 170 px.
    CommonUtil::FormRect offscreen{-3000, 0, 4500, 3000};
    CommonUtil::KeepOnScreen(&fixed, offscreen, screen);
    EXPECT_EQ(offscreen, (CommonUtil::FormRect{2550, 0, 4500, 3000}));
    EXPECT_EQ(fixed.geometry(), QRect(170, 0, 300, 200));
}

TEST(FormWindows, CloseMainFormSavesTheRectangleTheListAndClosesHelp) {
    TempDir dir;
    SettingsStore store(dir / "registry.txt");
    ShellUtil::setHelpFolder((testsupport::sourceDir() / "waveextract/res/help").string());
    QWidget form;
    form.setObjectName(QStringLiteral("frmmain"));
    form.setGeometry(20, 20, 300, 200);
    ShellUtil::ShowHelp(&form, 0);
    ASSERT_NE(ShellUtil::helpWindow(), nullptr);
    bool listSaved = false;
    // The callback stands for saving the list and must be called during the close.
    CommonUtil::CloseMainForm(&form, store, [&] { listSaved = true; });
    EXPECT_TRUE(listSaved);
    // 20, 20, 300, 200 px times 15 gives 300, 300, 4500, 3000.
    EXPECT_EQ(store.GetSetting("rect", "frmmain"), "300,300,4500,3000");
    EXPECT_EQ(ShellUtil::helpWindow(), nullptr);
    EXPECT_TRUE(CommonUtil::IsFormLoaded(QStringLiteral("frmmain")));
    // Form names are matched case by case: "frmMain" is not "frmmain".
    EXPECT_FALSE(CommonUtil::IsFormLoaded(QStringLiteral("frmMain")));
}

TEST(FormWindows, EtchedLineDrawsShadowThenHighlightOnePixelApart) {
    QWidget host;
    host.resize(120, 20);
    EtchedLine line(&host);
    line.setGeometry(0, 4, 120, 2);
    line.draw(120);
    // The highlight line lies one pixel, in twips, below the shadow, and both end at the same X.
    EXPECT_EQ(line.Line2.Y1 - line.Line1.Y1, kTwipsPerPixel);
    EXPECT_EQ(line.Line2.X2, line.Line1.X2);
    const QImage image = line.grab().toImage();
    // Samples the left edge, the middle and the right edge of both rows.
    for (int x : {0, 60, 119}) {
        EXPECT_EQ(image.pixelColor(x, 0).rgb(), line.palette().color(QPalette::Dark).rgb()) << x;
        EXPECT_EQ(image.pixelColor(x, 1).rgb(), line.palette().color(QPalette::Light).rgb()) << x;
    }
    // Without distinct colours, the row checks above could not tell shadow from highlight.
    EXPECT_NE(line.palette().color(QPalette::Dark).rgb(), line.palette().color(QPalette::Light).rgb());
}

TEST(FormWindows, LayoutScrollViewPlacesTheBarsAndFitsThem) {
    QWidget host;
    QWidget view(&host);
    QWidget content(&view);
    content.resize(1000, 800);
    QScrollBar vertical(Qt::Vertical, &host);
    QScrollBar horizontal(Qt::Horizontal, &host);
    vertical.resize(16, 10);
    horizontal.resize(10, 16);
    // The last four arguments are left, top, right and bottom. The area is 300 × 200, and each
    // 16-pixel bar takes its thickness from the view.
    CommonUtil::LayoutScrollView(&content, &view, &vertical, &horizontal, 10, 20, 310, 220);
    // Vertical bar x = 310 - 16 = 294, height = 200 - 16 = 184. Horizontal bar y = 220 - 16 = 204,
    // width = 284.
    EXPECT_EQ(vertical.geometry(), QRect(294, 20, 16, 184));
    EXPECT_EQ(horizontal.geometry(), QRect(10, 204, 284, 16));
    EXPECT_EQ(view.geometry(), QRect(10, 20, 284, 184));
    // Max is the excess; small and large changes a twentieth and a tenth of it.
    EXPECT_EQ(horizontal.maximum(), 716);
    EXPECT_EQ(horizontal.singleStep(), 35);
    EXPECT_EQ(horizontal.pageStep(), 71);
    // Excess is 800 - 184 = 616, giving steps 30 and 61.
    EXPECT_EQ(vertical.maximum(), 616);
    EXPECT_EQ(vertical.singleStep(), 30);
    EXPECT_EQ(vertical.pageStep(), 61);
    content.resize(100, 100);
    CommonUtil::LayoutScrollView(&content, &view, &vertical, &horizontal, 10, 20, 310, 220);
    // Content that fits leaves nothing to scroll, so the maximum is 0.
    EXPECT_EQ(horizontal.maximum(), 0);
}

TEST(FormWindows, ConfirmDiscardAsksOnlyWhenChanged) {
    ScriptedDialogs script(failTest());
    // With nothing changed, no box is shown and the result is false.
    EXPECT_FALSE(CommonUtil::ConfirmDiscard(false));
    EXPECT_TRUE(script.shown().empty());
    script.answerMessage(Answer::Yes, QStringLiteral("ファイル内容の更新を無効にしますか?")).answerMessage(Answer::No);
    // Yes in the box returns false; No returns true.
    EXPECT_FALSE(CommonUtil::ConfirmDiscard(true));
    EXPECT_TRUE(CommonUtil::ConfirmDiscard(true));
    EXPECT_EQ(script.shown()[0].message.buttons, platform::ui::MessageButtons::YesNo);
    EXPECT_EQ(script.shown()[0].message.icon, platform::ui::MessageIcon::Question);
}

TEST(FormWindows, CenterAndPlaceSplash) {
    QWidget main, splash;
    main.setGeometry(100, 100, 400, 300);
    splash.setGeometry(0, 0, 200, 100);
    CommonUtil::PlaceSplash(&main, &splash);
    // Centred on main: main's centre (300, 250) minus half of 200 × 100 gives (200, 200).
    EXPECT_EQ(splash.pos(), QPoint(200, 200));
    // The screen size in twips is divided back into pixels to compute the expected centre.
    const QSize screen = CommonUtil::screenTwipsOf(&splash) / kTwipsPerPixel;
    CommonUtil::CenterForm(&splash);
    EXPECT_EQ(splash.pos(), QPoint((screen.width() - 200) / 2, (screen.height() - 100) / 2));
}

// A second start raises the first instance, restored from minimised, and ends unseen.
TEST(StartupWindows, ASecondStartRaisesTheFirstAndEnds) {
    TempDir dir;
    ::setenv("SUITE_RUNTIME_DIR", (dir / "run").c_str(), 1);
    SettingsStore store(dir / "registry.txt");
    QWidget form;
    form.setObjectName(QStringLiteral("frmmain"));
    CommonUtil::AppStartup startup("Vakurot");
    int splashes = 0, recents = 0, toolbars = 0, views = 0;
    // The hooks run splash, recent, toolbar and view, in the order StartupHooks takes them.
    const CommonUtil::StartupHooks hooks{[&] { ++splashes; }, [&] { ++recents; }, [&] { ++toolbars; }, [&] { ++views; }};
    // Phase1 with no arguments runs only the splash and recent hooks, and turns on drops.
    ASSERT_EQ(startup.Phase1(&form, store, hooks, {}), CommonUtil::AppStartup::Outcome::Continue);
    EXPECT_EQ(splashes + recents, 2);
    EXPECT_TRUE(form.acceptDrops());
    // Phase2 runs the remaining two hooks.
    startup.Phase2(hooks);
    EXPECT_EQ(toolbars + views, 2);
    form.showMinimized();
    ASSERT_TRUE(form.isMinimized());

    // In the same runtime folder as the first.
    testsupport::RealProgram probe("waveextract_startup_probe", dir.path(),
                                   testsupport::RealProgram::ByteArguments({bytes(dir / "probe-registry.txt")}),
                                   {{QStringLiteral("SUITE_NO_REAL_DIALOGS"), "1"}});
    // The probe gets its own registry path, so any settings access by it would leave a file.
    QProcess& second = probe.process();
    // The first instance answers the request from this event loop.
    QElapsedTimer clock;
    clock.start();
    // The first instance's answer needs this event loop. Short waits alternate with event
    // processing for up to 60 s.
    while (second.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
        QApplication::processEvents();
        second.waitForFinished(10);
    }
    EXPECT_EQ(second.exitCode(), 3) << "3: raised the first and showed nothing";
    // Answering the probe restored the minimised form.
    EXPECT_FALSE(form.isMinimized());
    EXPECT_FALSE(fs::exists(dir / "probe-registry.txt")) << "the second start read or wrote no settings";
    ::unsetenv("SUITE_RUNTIME_DIR");
}

// A SIGTERM (a log-out, kill) used to end the program at once: the playback file stayed in the
// temporary folder and the settings were not saved.
TEST(StartupWindows, SigtermEndsTheProgramAsItsExitCommandDoes) {
    TempDir dir;
    const fs::path wave = dir / "tone.wav";
    ASSERT_EQ(testsupport::runTool({"sox", "-n", "-r", "8000", "-b", "16", "-c", "1", wave.string(), "synth", "0.1", "sine", "440"})
                  .exitCode,
              0)
        << "sox is needed";
    testsupport::RealProgram::Environment env{{QStringLiteral("SUITE_NO_REAL_DIALOGS"), "1"}};
    // Private runtime, config and temporary folders for the program, each set to 0700.
    for (const char* name : {"SUITE_RUNTIME_DIR", "SUITE_CONFIG_HOME", "TMP"}) {
        fs::create_directories(dir / name);
        fs::permissions(dir / name, fs::perms::owner_all, fs::perm_options::replace);  // whatever the umask
        env.push_back({QString::fromLatin1(name), dir / name});
    }
    // Counts files in TMP named VAK*.WAV, which is how the program's playback files are recognised
    // here.
    const auto playbackFiles = [&] {
        int files = 0;
        for (const auto& entry : fs::directory_iterator(dir / "TMP")) {
            const std::string name = entry.path().filename().string();
            files += name.starts_with("VAK") && name.ends_with(".WAV");
        }
        return files;
    };
    testsupport::RealProgram vakurot("Vakurot", dir.path(), testsupport::RealProgram::ByteArguments({bytes(wave)}), env);
    QProcess& program = vakurot.process();
    QElapsedTimer clock;
    clock.start();
    while (playbackFiles() == 0 && program.state() == QProcess::Running && clock.elapsed() < 60000) program.waitForFinished(20);
    ASSERT_EQ(playbackFiles(), 1) << "the program made its playback file";
    // Sent only once the playback file exists, so the test can see it removed.
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(60000));
    // SIGTERM must end the program with a normal exit and code 0, not by the signal.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(playbackFiles(), 0) << "the playback file is removed";
    // The settings are written under the config folder given by SUITE_CONFIG_HOME.
    const fs::path registry = dir / "SUITE_CONFIG_HOME" / "Vakurot" / "registry.txt";
    ASSERT_TRUE(fs::exists(registry)) << "the settings are saved";
    SettingsStore saved(registry);
    EXPECT_EQ(saved.GetSetting("option", "dispmode"), "0");
    // The opened WAVE is saved as the first recent entry, compared with kept(wave).
    EXPECT_EQ(saved.GetSettingBytes("recent", "frmmain0").value_or(""), kept(wave));
    EXPECT_FALSE(saved.GetSetting("rect", "frmmain").empty());
}

}  // namespace
