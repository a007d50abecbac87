// Settings across runs, the history menu, the options dialog and the toolbar's customise dialog
// offscreen with real clicks; sound settings programs replaced by stub scripts.
#include "waveextract/main_form.h"
#include "waveextract/option_form.h"

#include "platform/testing/argv_recorder.h"
#include "platform/testing/file_opens.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/toolbar_customize.h"
#include "waveextract/common_util.h"
#include "waveextract/finds_list.h"
#include "waveextract/form_util.h"
#include "waveextract/settings_store.h"
#include "waveextract/small_forms.h"
#include "waveextract/tests/windows_test_support.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using namespace waveextract;
using platform::ui::Answer;
using platform::ui::ScriptedDialogs;
using waveextract::testing::bytes;
using waveextract::testing::failTest;
using waveextract::testing::keepPicture;
using waveextract::testing::q;
using waveextract::testing::whenShown;

namespace {

QStringList toolbarKeys(const QToolBar* bar) {
    QStringList keys;
    for (const QAction* a : bar->actions()) keys << (a->isSeparator() ? QStringLiteral("-") : (a->isVisible() ? QString() : QStringLiteral("!")) + a->objectName());
    return keys;
}

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"SUITE_RUNTIME_DIR", "SUITE_CONFIG_HOME"}) {
            fs::create_directories(dir_ / name);
            fs::permissions(dir_ / name, fs::perms::owner_all, fs::perm_options::replace);  // whatever the umask
            ::setenv(name, (dir_ / name).c_str(), 1);
        }
        fs::create_directories(dir_ / "start");
        fs::create_directories(dir_ / "other folder");
        fs::current_path(dir_ / "start");
        const auto made = testsupport::runTool({"sox", "-n", "-r", "8000", "-b", "16", "-c", "1", (dir_ / "tone.wav").string(),
                                                "synth", "0.05", "sine", "440"});
        ASSERT_EQ(made.exitCode, 0) << "sox is needed: " << made.err;
        // The WAVE inside a larger file, so that the finder has something to find.
        testsupport::writeFile(dir_ / "Sounds.DAT", "head" + testsupport::readFile(dir_ / "tone.wav") + "tail");
    }
    void TearDown() override {
        form_.reset();
        store_.reset();
        fs::current_path(oldCwd_);
        ::setenv("PATH", oldPath_.c_str(), 1);
        for (const char* name : {"SUITE_RUNTIME_DIR", "SUITE_CONFIG_HOME"}) ::unsetenv(name);
    }

    // One run of the main form over the user's store in SUITE_CONFIG_HOME.
    MainForm& run(const std::string& commandLine = {}) {
        form_.reset();
        store_ = std::make_unique<SettingsStore>();
        form_ = std::make_unique<MainForm>(table_, *store_);
        EXPECT_EQ(form_->Load(commandLine), CommonUtil::AppStartup::Outcome::Continue);
        QApplication::setActiveWindow(form_.get());
        return *form_;
    }
    QString historyText(int i) const {
        QAction* a = form_->command(QStringLiteral("M_F_FILEHIST_%1").arg(i));
        return a ? a->text() : QStringLiteral("<none>");
    }

    testsupport::TempDir dir_;
    fs::path oldCwd_ = fs::current_path();
    std::string oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    FoundTable table_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<MainForm> form_;
};

TEST_F(OptionsTest, AFirstStartTakesTheDefaultsAndASecondRunKeepsEverything) {
    ScriptedDialogs script(failTest());
    MainForm& first = run();
    EXPECT_EQ(first.viewMode(), 0);
    EXPECT_TRUE(first.toolbar()->isVisibleTo(first.centralWidget()));
    EXPECT_TRUE(first.statusBarControl()->isVisibleTo(first.centralWidget()));
    EXPECT_EQ(first.startFolder(), fs::current_path().string());
    EXPECT_EQ(historyText(0), QStringLiteral("&0 "));
    EXPECT_FALSE(first.command(QStringLiteral("M_F_FILEHIST_0"))->isEnabled());
    EXPECT_EQ(historyText(1), QStringLiteral("<none>"));

    ASSERT_TRUE(first.OpenAndScan(bytes(dir_ / "Sounds.DAT")));
    // The menu shortens a path over fifty characters, and the test folder's length is the
    // machine's: expect the form shown, the file's own name at its end. The folder reads as the
    // menu reads it (a test folder named 歌 in CP932 reads so, not as stand-ins).
    const QString shown = QString::fromStdString(
        CommonUtil::ShortenPath(platform::text::pathForDisplay((dir_ / "Sounds.DAT").native()), PathStyle::Native));
    EXPECT_EQ(historyText(0), QStringLiteral("&0 ") + shown);
    EXPECT_TRUE(historyText(0).endsWith(QStringLiteral("/sounds.dat"))) << historyText(0).toStdString();
    first.ShowBars(5);  // list view
    first.ShowBars(1);  // status bar off
    first.setStartFolder((dir_ / "other folder").string());
    first.recent().setMax(2);
    whenShown(QStringLiteral("ToolbarCustomize"), [](QWidget* w) {
        auto* dialog = static_cast<platform::ui::ToolbarCustomizeDialog*>(w);
        keepPicture(dialog, "toolbar_customize.png");
        dialog->list()->item(1)->setCheckState(Qt::Unchecked);  // "open" hidden
        dialog->list()->setCurrentRow(2);                        // "save" up to the front
        QTest::mouseClick(dialog->upButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->upButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    first.CustomizeToolbar();
    const QStringList layout = toolbarKeys(first.toolbar());
    ASSERT_GE(layout.size(), 3);
    EXPECT_EQ(layout.mid(0, 3), (QStringList{"save", "new", "!open"}));
    EXPECT_TRUE(first.command(QStringLiteral("report"))->isChecked() == false && first.command(QStringLiteral("list"))->isChecked())
        << "the pressed view button stays pressed";
    first.setGeometry(40, 60, 500, 380);
    const CommonUtil::FormRect rect = CommonUtil::formRectOf(&first);
    first.close();

    MainForm& second = run();
    EXPECT_EQ(second.viewMode(), 2);
    EXPECT_TRUE(second.command(QStringLiteral("list"))->isChecked());
    EXPECT_TRUE(second.toolbar()->isVisibleTo(second.centralWidget()));
    EXPECT_FALSE(second.statusBarControl()->isVisibleTo(second.centralWidget()));
    EXPECT_FALSE(second.command(QStringLiteral("M_VS_1"))->isChecked());
    EXPECT_EQ(second.startFolder(), (dir_ / "other folder").string());
    EXPECT_EQ(fs::current_path(), dir_ / "other folder");
    EXPECT_EQ(toolbarKeys(second.toolbar()), layout);
    EXPECT_EQ(CommonUtil::formRectOf(&second), rect);
    EXPECT_EQ(second.recent().max(), 2);
    EXPECT_EQ(second.recent().Value(0), (dir_ / "Sounds.DAT").string());

    // The history item reopens its file.
    second.ClearList();
    QAction* item = second.command(QStringLiteral("M_F_FILEHIST_0"));
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(second.currentFile(), q(dir_ / "Sounds.DAT"));
    EXPECT_EQ(second.list()->rowCount(), 1);
}

// The start folder was made current before the command line was looked at, so "Vakurot mix.bin"
// started empty without a word; names are taken from the folder the program was started in,
// their bytes as they are (a CP932 name too), and one that cannot be opened is named.
TEST_F(OptionsTest, CommandLineNamesAreTakenFromTheFolderStartedIn) {
    {
        ScriptedDialogs script(failTest());
        run().setStartFolder((dir_ / "other folder").string());
        form_->close();
    }
    const std::string cp932Name = "\x83\x54\x83\x45\x83\x93\x83\x68.bin";  // サウンド.bin
    fs::copy_file(dir_ / "Sounds.DAT", dir_ / "start" / "mix.bin");
    fs::copy_file(dir_ / "Sounds.DAT", dir_ / "start" / cp932Name);
    fs::create_directories(dir_ / "start" / "sub");
    struct Case {
        std::string argument;
        std::string opened;  // the file whose find is listed; empty: none, and the message
    };
    const Case cases[] = {
        {"mix.bin", (dir_ / "start" / "mix.bin").string()},
        {"sub/../mix.bin", (dir_ / "start" / "sub/../mix.bin").string()},
        {cp932Name, (dir_ / "start" / cp932Name).string()},
        {(dir_ / "Sounds.DAT").string(), (dir_ / "Sounds.DAT").string()},
        {"gone.bin", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        fs::current_path(dir_ / "start");
        ScriptedDialogs script(failTest());
        if (c.opened.empty())
            script.answerMessage(Answer::Ok, QStringLiteral("ﾌｧｲﾙが見つかりせん\n") + q(dir_ / "start" / c.argument));
        MainForm& form = run(c.argument);
        EXPECT_EQ(fs::current_path(), dir_ / "other folder");
        EXPECT_EQ(script.pending(), 0u);
        ASSERT_EQ(form.list()->rowCount(), c.opened.empty() ? 0 : 1);
        if (!c.opened.empty()) {
            EXPECT_EQ(table_.entry(1)->FileName, c.opened);
        }
        form.close();
    }
}

// The recent-file list kept names as typed, so one file stood in it under each spelling it was
// opened by ("other/../fx/sub/../mix.bin" beside "fx/mix.bin"); it keeps the file's absolute
// path with its folder resolved, once, whether named on the command line or in the open dialog.
TEST_F(OptionsTest, OneFileUnderSeveralSpellingsIsOneRecentEntry) {
    const fs::path start = dir_ / "start";
    fs::create_directories(start / "fx" / "sub");
    fs::create_directories(start / "other");
    fs::copy_file(dir_ / "Sounds.DAT", start / "fx" / "mix.bin");
    fs::create_directory_symlink(start / "fx", start / "link");
    // Through a link ".." is the parent of the link's target, not of the link.
    fs::create_directory_symlink(start / "fx" / "sub", start / "deep");
    const std::string one = (fs::canonical(start / "fx") / "mix.bin").string();
    const std::string spellings[] = {
        "fx/mix.bin", "other/../fx/sub/../mix.bin", "./fx//mix.bin", (start / "fx" / "mix.bin").string(),
        "link/mix.bin", "deep/../mix.bin",
    };
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        fs::current_path(start);
        ScriptedDialogs script(failTest());
        MainForm& form = run(spelling);
        ASSERT_EQ(form.list()->rowCount(), 1);
        EXPECT_EQ(form.recent().Count(), 0) << form.recent().Value(1);
        EXPECT_EQ(form.recent().Value(0), one);
        EXPECT_EQ(historyText(1), QStringLiteral("<none>"));
        form.close();
    }
    ScriptedDialogs script(failTest());
    MainForm& form = run();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    script.answerFileBytes(bytes(start / "other/../fx/sub/../mix.bin"), -1, QStringLiteral("開く"));
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(script.pending(), 0u);
    ASSERT_EQ(form.list()->rowCount(), 1);
    EXPECT_EQ(form.recent().Count(), 0);
    EXPECT_EQ(form.recent().Value(0), one);
    form.close();
    EXPECT_EQ(SettingsStore().GetSetting("recent", "frmmaincount"), "0");
}

// Each setting read at start used to read and parse the whole store again (nine reads).
TEST_F(OptionsTest, AStartReadsTheStoreOnce) {
    ScriptedDialogs script(failTest());
    ASSERT_TRUE(run().OpenAndScan(bytes(dir_ / "Sounds.DAT")));
    form_->close();
    const fs::path file = store_->path();
    ASSERT_TRUE(fs::exists(file));
    testsupport::FileOpens opens(file);
    ASSERT_TRUE(opens.active());
    MainForm& second = run();
    EXPECT_EQ(opens.take(), 1);
    EXPECT_EQ(second.recent().Value(0), (dir_ / "Sounds.DAT").string()) << "what the one read holds is used";
}

TEST_F(OptionsTest, TheDialogRefusesBadValuesAndKeepsThemOnCancel) {
    struct Case {
        const char* name;
        QString folder;
        QString size;
        QString message;  // empty: accepted
        bool sizeBox;     // the box that gets the focus
        int kept;         // the history-size value afterwards
    };
    const QString range = QStringLiteral("ﾌｧｲﾙ履歴数が範囲を超えています。( 1< 値 <21)");
    // Folders are typed as they read, which needs a folder whose path can be.
    const testsupport::TempDir typable(testsupport::typableTempFolder());
    fs::create_directories(typable / "other folder");
    typable.write("tone.wav", "RIFF");
    const QString folder = q(typable / "other folder");
    const Case cases[] = {
        {"no folder", QStringLiteral("  "), QStringLiteral("5"), QStringLiteral("ﾃﾞｨﾚｸﾄﾘ名を入力してください"), false, 7},
        {"missing folder", q(typable / "gone"), QStringLiteral("5"), QStringLiteral("ﾃﾞｨﾚｸﾄﾘ名が存在しません"), false, 7},
        {"a file is no folder", q(typable / "tone.wav"), QStringLiteral("5"), QStringLiteral("ﾃﾞｨﾚｸﾄﾘ名が存在しません"), false, 7},
        {"size 0", folder, QStringLiteral("0"), range, true, 7},
        {"size 21", folder, QStringLiteral("21"), range, true, 7},
        {"not a number", folder, QStringLiteral("abc"), range, true, 7},
        {"size 20", folder + QStringLiteral(" "), QStringLiteral("20"), {}, false, 19},
        {"5a reads as 5", folder, QStringLiteral("5a"), {}, false, 4},
    };
    SettingsStore store(dir_ / "registry.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs script(failTest());
        std::string start = "/start";
        int size = 7;
        OptionForm form(store, start, size, {});
        form.show();
        QApplication::setActiveWindow(&form);
        EXPECT_EQ(form.txtrecent()->text(), QStringLiteral("8"));
        EXPECT_EQ(form.txtdir()->text(), QStringLiteral("/start"));
        form.txtdir()->setText(c.folder);
        form.txtrecent()->setText(c.size);
        if (!c.message.isEmpty()) script.answerMessage(Answer::Ok, c.message);
        QTest::mouseClick(form.Command1(0), Qt::LeftButton);
        EXPECT_EQ(size, c.kept);
        if (c.message.isEmpty()) {
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(start, typable.str("other folder"));
        } else {
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(start, "/start");
            EXPECT_EQ(script.shown().at(0).message.icon, platform::ui::MessageIcon::Question);
            EXPECT_TRUE((c.sizeBox ? form.txtrecent() : form.txtdir())->hasFocus());
            // Cancel leaves both values as they were.
            QTest::mouseClick(form.Command1(1), Qt::LeftButton);
            EXPECT_EQ(form.result(), QDialog::Rejected);
            EXPECT_EQ(start, "/start");
            EXPECT_EQ(size, 7);
        }
    }
}

TEST_F(OptionsTest, TheChosenFolderLandsInTheBoxAndThePagesFollowTheTabs) {
    SettingsStore store(dir_ / "registry.txt");
    std::string start = (dir_ / "start").string();
    int size = 5;
    OptionForm form(store, start, size, {});
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ｵﾌﾟｼｮﾝ設定"));
    EXPECT_EQ(form.TabStrip1()->tabText(0), QStringLiteral("システム"));
    keepPicture(&form, "options_page0.png");
    EXPECT_EQ(form.picture1(0)->geometry(), form.picture1(1)->geometry());
    EXPECT_TRUE(form.picture1(0)->isVisible() && form.cmddir()->isVisible());
    whenShown(QStringLiteral("frmdir"), [this](QWidget* w) {
        auto* chooser = static_cast<DirectoryForm*>(w);
        EXPECT_EQ(chooser->path(), (dir_ / "start").string());
        ASSERT_TRUE(chooser->setPath((dir_ / "other folder").string()));
        QTest::mouseClick(chooser->Command1(0), Qt::LeftButton);
    });
    QTest::mouseClick(form.cmddir(), Qt::LeftButton);
    EXPECT_EQ(form.txtdir()->text(), q(dir_ / "other folder"));
    // A cancelled chooser leaves the box alone.
    whenShown(QStringLiteral("frmdir"), [](QWidget* w) { QTest::mouseClick(static_cast<DirectoryForm*>(w)->Command1(1), Qt::LeftButton); });
    QTest::mouseClick(form.cmddir(), Qt::LeftButton);
    EXPECT_EQ(form.txtdir()->text(), q(dir_ / "other folder"));

    QTest::mouseClick(form.TabStrip1(), Qt::LeftButton, Qt::NoModifier, form.TabStrip1()->tabRect(1).center());
    ASSERT_EQ(form.TabStrip1()->currentIndex(), 1);
    // The second page lies over the first: its button is what a click there reaches.
    EXPECT_EQ(form.childAt(form.picture1(1)->mapTo(&form, form.command2(0)->geometry().center())), form.command2(0));
    keepPicture(&form, "options_page1.png");
    int customised = 0;
    OptionForm withToolbar(store, start, size, [&] { ++customised; });
    QTest::mouseClick(withToolbar.command2(2), Qt::LeftButton);
    EXPECT_EQ(customised, 1);
}

// The two pages lie one over the other. Tab used to walk through the keys of the page behind as
// well, and Return then opened the toolbar's dialog or started a sound program unseen.
TEST_F(OptionsTest, TabReachesTheKeysOfThePageShownOnly) {
    ScriptedDialogs script(failTest());
    SettingsStore store(dir_ / "registry.txt");
    std::string start = (dir_ / "start").string();
    int size = 5;
    int customised = 0;
    OptionForm form(store, start, size, [&] { ++customised; });
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QStringList system{QStringLiteral("txtdir"), QStringLiteral("txtrecent"), QStringLiteral("cmddir")};
    const QStringList sound{QStringLiteral("command2_0"), QStringLiteral("command2_1"), QStringLiteral("command2_2")};
    struct Case {
        const char* what;
        int tab;             // clicked first; -1: none
        QWidget* focusFirst; // given the focus before the click; null: left where it is
        const QStringList& reached;
        const QStringList& never;
    };
    const Case cases[] = {
        {"as opened", -1, nullptr, system, sound},
        {"the second tab clicked", 1, nullptr, sound, system},
        {"the first tab clicked again", 0, nullptr, system, sound},
        {"the second tab clicked from the folder box", 1, form.txtdir(), sound, system},
        {"the first tab clicked from a sound key", 0, form.command2(1), system, sound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.focusFirst) c.focusFirst->setFocus();
        if (c.tab >= 0)
            QTest::mouseClick(form.TabStrip1(), Qt::LeftButton, Qt::NoModifier, form.TabStrip1()->tabRect(c.tab).center());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(QApplication::focusWidget()->isVisible()) << QApplication::focusWidget()->objectName().toStdString();
        for (const Qt::KeyboardModifier direction : {Qt::NoModifier, Qt::ShiftModifier}) {
            QStringList walked;
            for (int i = 0; i < 12; ++i) {
                QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab, direction);
                walked << QApplication::focusWidget()->objectName();
            }
            const std::string path = walked.join(QLatin1Char(' ')).toStdString();
            for (const QString& name : c.reached) EXPECT_TRUE(walked.contains(name)) << name.toStdString() << " in " << path;
            for (const QString& name : c.never) EXPECT_FALSE(walked.contains(name)) << name.toStdString() << " in " << path;
        }
    }
    EXPECT_EQ(customised, 0);
    EXPECT_TRUE(form.isVisible());
}

// A tab clicked with the mouse left the focus where it was; the page holding it was hidden and
// Qt handed the focus on to a key of the page brought forward, which Space or Return then
// pressed unseen (a sound settings program started). The tab bar takes the focus when clicked.
TEST_F(OptionsTest, AClickedTabTakesTheFocusSoNoKeyOfAPageIsPressedUnchosen) {
    fs::create_directories(dir_ / "empty");
    ::setenv("PATH", (dir_ / "empty").c_str(), 1);  // a sound program started would say it is missing
    ScriptedDialogs script(failTest());
    SettingsStore store(dir_ / "registry.txt");
    std::string start = (dir_ / "start").string();
    int size = 5;
    int customised = 0;
    OptionForm form(store, start, size, [&] { ++customised; });
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    struct Case {
        const char* what;
        QWidget* focused;  // the key with the focus when the other tab is clicked
    };
    const Case cases[] = {
        {"the folder key, reached by Tab from the history size box", form.cmddir()},
        {"a sound key", form.command2(0)},
        {"the toolbar key", form.command2(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int page = c.focused->parentWidget() == form.picture1(0) ? 0 : 1;
        QTest::mouseClick(form.TabStrip1(), Qt::LeftButton, Qt::NoModifier, form.TabStrip1()->tabRect(page).center());
        if (c.focused == form.cmddir()) {
            QTest::mouseClick(form.txtrecent(), Qt::LeftButton);
            QTest::keyClick(form.txtrecent(), Qt::Key_Tab);
        } else {
            c.focused->setFocus(Qt::TabFocusReason);
        }
        ASSERT_EQ(QApplication::focusWidget(), c.focused);
        QTest::mouseClick(form.TabStrip1(), Qt::LeftButton, Qt::NoModifier, form.TabStrip1()->tabRect(1 - page).center());
        ASSERT_EQ(form.TabStrip1()->currentIndex(), 1 - page);
        ASSERT_EQ(QApplication::focusWidget(), form.TabStrip1())
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        QTest::keyClick(form.TabStrip1(), Qt::Key_Space);
        EXPECT_TRUE(form.isVisible());
    }
    // Return on the tab bar is the dialog's own: its default key, OK.
    QTest::keyClick(form.TabStrip1(), Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(customised, 0);
    EXPECT_TRUE(script.shown().empty());
}

// A folder named in CP932 bytes was missing from the chooser, refused by OK when typed as it
// reads, and stored converted to UTF-8, so that a stored one blocked every other option and the
// next start stayed in the folder it was started in. The chooser lists folders by their bytes,
// the dialog and the store keep them, and the next start opens there; a name that reads as no
// text (ff fe) is chosen and kept by its bytes too.
TEST_F(OptionsTest, AStartFolderNamedInAnyBytesIsChosenKeptAndOpenedIn) {
    const fs::path disk = fs::canonical(dir_.path()) / "disk";
    const std::string song = (disk / "\x89\xcc").string(), noText = (disk / "\xff\xfe").string();
    for (const char* name : {"cfg", "logs", "\x89\xcc", "\xff\xfe"}) fs::create_directories(disk / name);
    const QString noTextShown = QString::fromStdString(platform::text::nameForDisplay("\xff\xfe"));
    struct Case {
        std::string folder;
        QString row;  // as the chooser lists it
    };
    for (const Case& c : {Case{song, QStringLiteral("歌")}, Case{noText, noTextShown}}) {
        SCOPED_TRACE(c.row.toStdString());
        {
            ScriptedDialogs script(failTest());
            MainForm& form = run();
            std::string start = (disk / "cfg").string();
            int size = form.recent().max();
            OptionForm options(*store_, start, size, {}, &form);
            options.show();
            whenShown(QStringLiteral("frmdir"), [&](QWidget* w) {
                auto* chooser = static_cast<DirectoryForm*>(w);
                EXPECT_EQ(chooser->path(), (disk / "cfg").string());
                const auto open = [chooser](int row) {
                    const QRect place = chooser->Dir1()->visualRect(chooser->Dir1()->model()->index(row, 0));
                    QTest::mouseClick(chooser->Dir1()->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
                    QTest::mouseDClick(chooser->Dir1()->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
                };
                open(0);  // into ".."
                QStringList rows;
                for (int i = 0; i < chooser->Dir1()->model()->rowCount(); ++i)
                    rows << chooser->Dir1()->model()->index(i, 0).data().toString();
                EXPECT_EQ(rows.size(), 5) << rows.join(QLatin1Char(' ')).toStdString();
                for (const QString& name : {QStringLiteral(".."), QStringLiteral("cfg"), QStringLiteral("logs"), QStringLiteral("歌"), noTextShown})
                    EXPECT_TRUE(rows.contains(name)) << name.toStdString();
                open(static_cast<int>(rows.indexOf(c.row)));
                EXPECT_TRUE(chooser->isVisible());
                EXPECT_EQ(chooser->path(), c.folder);
                EXPECT_EQ(chooser->Label1()->text(), platform::ui::pathText(c.folder));
                QTest::mouseClick(chooser->Command1(0), Qt::LeftButton);
            });
            QTest::mouseClick(options.cmddir(), Qt::LeftButton);
            EXPECT_EQ(options.txtdir()->text(), platform::ui::pathText(c.folder));
            QTest::mouseClick(options.Command1(0), Qt::LeftButton);
            EXPECT_EQ(options.result(), QDialog::Accepted);
            EXPECT_EQ(start, c.folder);
            form.setStartFolder(start);
            form.close();
        }
        // The next start: the folder as stored, current, and where 開く starts.
        ScriptedDialogs script(failTest());
        MainForm& form = run();
        EXPECT_EQ(form.startFolder(), c.folder);
        EXPECT_EQ(fs::current_path().native(), c.folder);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        script.cancelFile(QStringLiteral("開く"));
        QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].file.nativeFolder, c.folder);

        // The stored folder lets the other options be saved, and stays as it was.
        std::string start = form.startFolder();
        int size = form.recent().max();
        OptionForm options(*store_, start, size, {}, &form);
        options.show();
        EXPECT_EQ(options.txtdir()->text(), platform::ui::pathText(c.folder));
        options.txtrecent()->setText(QStringLiteral("3"));
        QTest::mouseClick(options.Command1(0), Qt::LeftButton);
        EXPECT_EQ(options.result(), QDialog::Accepted);
        EXPECT_EQ(start, c.folder);
        EXPECT_EQ(size, 2);
        form.close();
    }
    // Typed as it reads, a folder named in CP932 bytes is found; the history size is saved beside it.
    // (A whole path is typed, which needs a folder whose path can be.)
    const testsupport::TempDir typable(testsupport::typableTempFolder());
    fs::create_directories(typable / "\x89\xcc");
    ScriptedDialogs script(failTest());
    std::string start = (disk / "cfg").string();
    int size = 5;
    OptionForm options(*store_, start, size, {});
    options.show();
    options.txtdir()->setText(QString::fromStdString(typable.shown("歌")));
    options.txtrecent()->setText(QStringLiteral("4"));
    QTest::mouseClick(options.Command1(0), Qt::LeftButton);
    EXPECT_EQ(options.result(), QDialog::Accepted);
    EXPECT_EQ(start, typable.str("\x89\xcc"));
    EXPECT_EQ(size, 3);
}

TEST_F(OptionsTest, SoundButtonsStartTheirProgramsAndNothingFromTheCurrentFolder) {
    auto stub = [](const fs::path& path) {
        // Written aside and renamed, so the file is whole once it is there.
        const std::string args = path.string() + ".args";
        testsupport::writeFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + args + ".part\" && mv \"" +
                                         args + ".part\" \"" + args + "\"\n");
        ::chmod(path.c_str(), 0755);
    };
    stub(dir_ / "mixer one");
    stub(dir_ / "mixer two");
    SettingsStore store(dir_ / "registry.txt");
    // Kept in CP932, as registry.txt holds them.
    const std::string folder = platform::text::cp932PathOf(dir_.path().native()).value_or("?");
    ASSERT_TRUE(store.SaveSettingBytes("option", "multimedia", "\"" + folder + "/mixer one\" --tab=3"));
    ASSERT_TRUE(store.SaveSettingBytes("option", "sound", "\"" + folder + "/mixer two\" \"a b\""));
    std::string start = (dir_ / "start").string();
    int size = 5;
    OptionForm form(store, start, size, {});
    form.show();
    QTest::mouseClick(form.command2(0), Qt::LeftButton);
    QTest::mouseClick(form.command2(1), Qt::LeftButton);
    for (int i = 0; i < 3000 && !(fs::exists(dir_ / "mixer one.args") && fs::exists(dir_ / "mixer two.args")); ++i) QTest::qWait(10);
    EXPECT_EQ(testsupport::readFile(dir_ / "mixer one.args"), "--tab=3\n");
    EXPECT_EQ(testsupport::readFile(dir_ / "mixer two.args"), "a b\n");

    // Stubs in the current folder named as the defaults and as the old control panel never run.
    stub(dir_ / "start" / "pavucontrol");
    stub(dir_ / "start" / "control");
    fs::create_directories(dir_ / "empty");
    ::setenv("PATH", (".:" + (dir_ / "empty").string()).c_str(), 1);
    SettingsStore defaults(dir_ / "defaults.txt");
    ASSERT_TRUE(defaults.SaveSetting("option", "sound", "control"));
    OptionForm fresh(defaults, start, size, {});
    EXPECT_EQ(fresh.soundCommand(0), "pavucontrol");
    ScriptedDialogs script(failTest());
    script.answerMessage(Answer::Ok, QStringLiteral("ファイルが見つかりません。\npavucontrol"))
        .answerMessage(Answer::Ok, QStringLiteral("ファイルが見つかりません。\ncontrol"));
    QTest::mouseClick(fresh.command2(0), Qt::LeftButton);
    QTest::mouseClick(fresh.command2(1), Qt::LeftButton);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[0].message.icon, platform::ui::MessageIcon::Warning);
    EXPECT_FALSE(fs::exists(dir_ / "start" / "pavucontrol.args"));
    EXPECT_FALSE(fs::exists(dir_ / "start" / "control.args"));
}

// The settings were read as display text before they were split: a program in a folder named in
// CP932 bytes (歌 89 CC) was "not found", an argument in bytes that are no text reached it with
// stand-ins, and where a folder 歌 named in UTF-8 stood beside the CP932 one, its program ran.
TEST_F(OptionsTest, SoundButtonsReachTheirProgramsAndFilesByTheBytesOfTheSettings) {
    const std::string t = (dir_ / "t").native();
    const fs::path one = testsupport::writeArgvRecorder(t + "/\x89\xcc/mixer");
    const fs::path two = testsupport::writeArgvRecorder(t + "/\xff\xfe/\x95\x5c");  // 表: trail byte 5C
    const fs::path twin = testsupport::writeArgvRecorder(t + "/歌/mixer");
    const std::string doc = t + "/\xff\xfe/\x89\xcc.DOC";
    testsupport::writeFile(doc, "words");
    SettingsStore store(dir_ / "registry.txt");
    ASSERT_TRUE(store.SaveSettingBytes("option", "multimedia", "\"" + t + "/\x89\xcc/mixer\" \"" + doc + "\""));
    ASSERT_TRUE(store.SaveSettingBytes("option", "sound", "\"" + t + "/\xff\xfe/\x95\x5c\" --tab=3"));
    std::string start = (dir_ / "start").string();
    int size = 5;
    OptionForm form(store, start, size, {});
    form.show();
    ScriptedDialogs script(failTest());  // no message
    QTest::mouseClick(form.command2(0), Qt::LeftButton);
    QTest::mouseClick(form.command2(1), Qt::LeftButton);
    for (int i = 0; i < 3000 && !(fs::exists(testsupport::recordOf(one)) && fs::exists(testsupport::recordOf(two))); ++i) QTest::qWait(10);
    EXPECT_EQ(testsupport::recordedArgv(one), (std::vector<std::string>{one.native(), doc}));
    EXPECT_EQ(testsupport::recordedArgv(two), (std::vector<std::string>{two.native(), "--tab=3"}));
    EXPECT_FALSE(fs::exists(testsupport::recordOf(twin))) << "the program of the UTF-8 folder ran";
}

// A sound program that is there and cannot run was "not found"; a script without "#!" was told
// in English. The box says in Japanese that it cannot be run, naming it as it reads, once: the
// command that named it followed too.
TEST_F(OptionsTest, ASoundProgramThatCannotRunIsToldSo) {
    const std::string t = (dir_ / "t").native();
    testsupport::writeFile(t + "/\x89\xcc/mixer", "not executable");
    testsupport::writeFile(t + "/\x95\x5c/mixer", "echo hi\n");
    ::chmod((t + "/\x95\x5c/mixer").c_str(), 0755);
    SettingsStore store(dir_ / "registry.txt");
    ASSERT_TRUE(store.SaveSettingBytes("option", "multimedia", "\"" + t + "/\x89\xcc/mixer\" --tab=1"));
    ASSERT_TRUE(store.SaveSettingBytes("option", "sound", t + "/\x95\x5c/mixer"));
    std::string start = (dir_ / "start").string();
    int size = 5;
    OptionForm form(store, start, size, {});
    form.show();
    ScriptedDialogs script(failTest());
    script.answerMessage(Answer::Ok).answerMessage(Answer::Ok);
    QTest::mouseClick(form.command2(0), Qt::LeftButton);
    QTest::mouseClick(form.command2(1), Qt::LeftButton);
    ASSERT_EQ(script.shown().size(), 2u);
    const std::string shown = platform::text::pathForDisplay(t);
    EXPECT_EQ(script.shown()[0].message.text.toStdString(),
              "ファイルを実行できません。実行が許可されていません。\n" + shown + "/歌/mixer");
    EXPECT_EQ(script.shown()[1].message.text.toStdString(),
              "ファイルを実行できません。実行できる形式ではありません（スクリプトなら1行目に #! の行が要ります）。\n" + shown +
                  "/表/mixer");
    EXPECT_EQ(script.shown()[1].message.icon, platform::ui::MessageIcon::Warning);
}

}  // namespace
