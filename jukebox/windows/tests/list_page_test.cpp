// The list editor pages offscreen with real clicks on generated lists: delete over a multiple
// selection, modify, ageing, copy and move, automatic add through the folder chooser, a list
// that cannot be read, audition into the recording MIDI device, and the text-file key.
#include "jukebox/file_names.h"
#include "jukebox/list_line.h"
#include "jukebox/windows/list_page.h"
#include "jukebox/windows/tests/window_fixture.h"
#include "platform/testing/byte_dialog_keys.h"
#include "platform/testing/run_tool.h"
#include "platform/text/cp932.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using namespace jukebox;
using namespace jukebox::windowtest;

namespace {

class ListEditorPage : public SetUpWindow {
protected:
    QListWidget* names() { return dlg<QListWidget>("List0ListBox"); }
    // Everything open, the settings dialog on the list 0 page (a click on its tab).
    void openPage(int page = 1) {
        openAll();
        click("SetUpSpeedButton");
        QTabBar* tabs = setUp().notebook()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        ASSERT_EQ(setUp().notebook()->currentIndex(), page);
    }
    void clickRow(int row, Qt::KeyboardModifiers keys = {}) {
        QListWidget* list = names();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, list->visualItemRect(list->item(row)).center());
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int i = 0; i < names()->count(); ++i) out.push_back(names()->item(i)->text().toStdString());
        return out;
    }
    // List n's file, as lines (CR LF ends each).
    void list(int n, const std::vector<std::string>& lines) { ASSERT_TRUE(writeListFile(dir / listFileName(n), lines)); }
    std::string file(int n) { return testsupport::readFile(dir / listFileName(n)); }
    static std::string line(const std::string& name, const std::string& feel = "1", const std::string& vol = "+0") {
        return name + "\t/m/" + name + ".mid\t" + vol + "\t" + feel;
    }
    static std::string crlf(const std::vector<std::string>& lines) {
        std::string out;
        for (const auto& l : lines) out += l + "\r\n";
        return out;
    }
};

}  // namespace

TEST_F(ListEditorPage, DeletesExactlyTheThreeSelectedRowsThatAreNotNeighbours) {
    list(0, {line("A"), line("B"), line("C"), line("D"), line("E"), line("F")});
    openPage();
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
    clickRow(0);
    clickRow(2, Qt::ControlModifier);
    clickRow(5, Qt::ControlModifier);
    dlgClick("Del0Button");
    EXPECT_EQ(rows(), (std::vector<std::string>{"B", "D", "E"}));
    EXPECT_EQ(file(0), crlf({line("B"), line("D"), line("E")}));
    EXPECT_TRUE(dlg<QLineEdit>("Name0Edit")->text().isEmpty());
}

TEST_F(ListEditorPage, ModifyWritesTheClickedSongOnceAndASecondModifyDoesNothing) {
    list(0, {line("Beta"), line("Gamma", "2", "-1")});
    openPage();
    clickRow(1);
    QLineEdit* name = dlg<QLineEdit>("Name0Edit");
    EXPECT_EQ(name->text(), "Gamma");
    EXPECT_EQ(dlg<QLineEdit>("Path0Edit")->text(), "/m/Gamma.mid");
    EXPECT_EQ(dlg<QLabel>("Vol0Panel")->text(), "-1");
    name->clear();
    QTest::keyClicks(name, QStringLiteral("Alpha "));
    name->insert(QStringLiteral("ｱｲｳ"));  // as an input method gives it
    auto* feel = dlg<QGroupBox>("Feel0RadioGroup");
    QList<QRadioButton*> feels = feel->findChildren<QRadioButton*>();
    ASSERT_EQ(feels.size(), 4);
    EXPECT_TRUE(feels[2]->isChecked());
    QTest::mouseClick(feels[0], Qt::LeftButton, {}, QPoint(6, feels[0]->height() / 2));
    QScrollBar* vol = dlg<QScrollBar>("Vol0ScrollBar");
    for (int i = 0; i < 4; ++i)  // the bar's right arrow
        QTest::mouseClick(vol, Qt::LeftButton, {}, QPoint(vol->width() - 4, vol->height() / 2));
    EXPECT_EQ(dlg<QLabel>("Vol0Panel")->text(), "+3");
    EXPECT_EQ(vol->value(), 3);
    dlgClick("Edit0Button");
    // The line moves to its sorted place; the rows follow.
    const std::string modified = platform::text::toCp932("Alpha ｱｲｳ\t/m/Gamma.mid\t+3\t0");
    EXPECT_EQ(file(0), crlf({modified, line("Beta")}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha ｱｲｳ", "Beta"}));
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(dlg<QLabel>("Vol0Panel")->text(), "+0");

    // A name typed without a click on a row is not written anywhere.
    QTest::keyClicks(name, QStringLiteral("Lost"));
    dlgClick("Edit0Button");
    EXPECT_EQ(file(0), crlf({modified, line("Beta")}));

    // A feel that is not a number: a message naming the line, and no fields.
    list(0, {"Odd\t/m/odd.mid\t+1\tM"});
    setUp().listPage(0).open();
    clickRow(0);
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().contains("Odd\t/m/odd.mid\t+1\tM")) << messages.back().toStdString();
    EXPECT_TRUE(name->text().isEmpty());
    QTest::keyClicks(name, QStringLiteral("Changed"));
    dlgClick("Edit0Button");
    EXPECT_EQ(file(0), crlf({"Odd\t/m/odd.mid\t+1\tM"}));
}

TEST_F(ListEditorPage, ThreePressesOfCtrlRemoveANewSongMark) {
    list(0, {"!1 " + line("Fresh"), line("Known")});
    openPage();
    const std::vector<std::vector<std::string>> expected = {
        {"!2 Fresh", "Known"}, {"!3 Fresh", "Known"}, {"Fresh", "Known"}};
    for (const auto& after : expected) {
        dlgClick("Ctrl0Button");
        EXPECT_EQ(rows(), after);
    }
    EXPECT_EQ(file(0), crlf({line("Fresh"), line("Known")}));
}

TEST_F(ListEditorPage, CopyAndMoveGoToTheOtherListAndAFailedCopyDeletesNothing) {
    list(0, {line("A"), line("B"), line("C")});
    testsupport::writeFile(dir / listFileName(1), line("X"));  // no final line end
    openPage();
    clickRow(1);
    dlgClick("Copy0BitBtn");
    dlgClick("Copy0BitBtn");
    EXPECT_EQ(file(1), crlf({line("X"), line("B"), line("B")}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"A", "B", "C"}));

    clickRow(0);
    clickRow(2, Qt::ControlModifier);
    dlgClick("Move0BitBtn");
    EXPECT_EQ(rows(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(file(0), crlf({line("B")}));
    EXPECT_EQ(file(1), crlf({line("X"), line("B"), line("B"), line("A"), line("C")}));

    // The other list cannot be read: reported, and the move deletes nothing.
    fs::remove(dir / listFileName(1));
    fs::create_directories(dir / listFileName(1));
    messages.clear();
    clickRow(0);
    dlgClick("Move0BitBtn");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(shown(dir / listFileName(1))))) << messages[0].toStdString();
    EXPECT_EQ(rows(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(file(0), crlf({line("B")}));

    // The list 1 page works the same way round.
    fs::remove(dir / listFileName(1));
    list(1, {line("Y")});
    QTabBar* tabs = setUp().notebook()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QListWidget* names1 = dlg<QListWidget>("List1ListBox");
    QTest::mouseClick(names1->viewport(), Qt::LeftButton, {}, names1->visualItemRect(names1->item(0)).center());
    dlgClick("Copy1BitBtn");
    EXPECT_EQ(file(0), crlf({line("B"), line("Y")}));
}

TEST_F(ListEditorPage, AutomaticAddAddsTheMissingFilesAndCountsThem) {
    const fs::path folder = dir / "new songs";
    fs::create_directories(folder);
    for (const char* name : {"one.mid", "TWO.MID", "Three.Mid", "readme.txt", "held.mid"})
        testsupport::writeBytes(folder / name, song(1, 100));
    testsupport::writeFile(folder / "曲😀.mid", "");
    list(0, {"Held\t" + temp.stored("new songs/HELD.MID") + "\t+0\t1"});
    settings.LST0DIR = temp.stored("new songs") + "/";
    openPage();
    withChooser([&](SelDirDlg& chooser) {
        EXPECT_EQ(chooser.currentFolder().toStdString(), shown(folder));
        clickIn(&chooser, "OkBitBtn");
    }, [&] { dlgClick("Auto0Button"); });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].toStdString(), "ＭＩＤＩデータの自動追加を完了し 3 曲を追加しました\n"
                                         "（パスをリストに書けないファイル 1 個は追加しませんでした）");
    EXPECT_EQ(rows(), (std::vector<std::string>{"!1 one.mid", "!1 Three.Mid", "!1 TWO.MID", "Held"}));

    // Again: nothing is missing, the file's content stays.
    const std::string before = file(0);
    withChooser([&](SelDirDlg& chooser) { clickIn(&chooser, "OkBitBtn"); }, [&] { dlgClick("Auto0Button"); });
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].startsWith("ＭＩＤＩデータの自動追加を完了し 0 曲を追加しました"));
    EXPECT_EQ(file(0), before);

    // Manual add: a path no line can carry gets a notice and changes nothing.
    platform::ui::ScriptedDialogs files([](const std::string& m) { ADD_FAILURE() << m; });
    files.answerFileBytes((folder / "曲😀.mid").native(), -1, "ＭＩＤＩファイルを選択してください");
    files.answerFileBytes((folder / "one.mid").native());
    dlgClick("Man0Button");
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2].toStdString(), kUnlistablePathMessage);
    EXPECT_EQ(file(0), before);
    dlgClick("Man0Button");
    EXPECT_EQ(rows().size(), 5u) << "a file added by hand twice is there twice";
}

TEST_F(ListEditorPage, AListThatCannotBeReadBlocksItsPageAndStaysAsItWas) {
    // Larger than any list is read: the file is there but cannot be loaded.
    const fs::path big = dir / listFileName(0);
    testsupport::writeFile(big, line("Kept") + "\r\n");
    fs::resize_file(big, kMaxListFileBytes + 1);
    auto digest = [&] { return testsupport::runTool({"sha256sum", big.string()}).out; };
    const std::string before = digest();
    openPage();
    EXPECT_EQ(names()->count(), 0);
    for (const char* key : {"Man0Button", "Auto0Button", "Edit0Button", "Del0Button", "Ctrl0Button", "Move0BitBtn",
                            "Copy0BitBtn"})
        EXPECT_FALSE(dlg(key)->isEnabled()) << key;
    EXPECT_EQ(dlg<QLabel>("Blocked0Label")->text().toStdString(), listUnreadableMessage(0));
    EXPECT_TRUE(dlg<QLabel>("Blocked0Label")->isVisible());
    EXPECT_EQ(digest(), before);

    // List 1 is readable: its page works.
    list(1, {line("Y")});
    QTabBar* tabs = setUp().notebook()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_TRUE(dlg("Del1Button")->isEnabled());
    EXPECT_FALSE(dlg<QLabel>("Blocked1Label")->isVisible());
}

TEST_F(ListEditorPage, AuditionPlaysTheCurrentSongAloneAndTxtShowsItsTextFile) {
    // A folder with a dot in its name; the text file beside the song.
    const fs::path folder = dir / "disc.1";
    fs::create_directories(folder);
    const fs::path second = folder / "second.mid";
    testsupport::writeBytes(dir / "songs" / "first.mid", song(1, 4000));
    testsupport::writeBytes(second, song(2, 4000));
    testsupport::writeFile(folder / "second.TXT", "words");
    list(0, {"First\t" + (dir / "songs" / "first.mid").string() + "\t+0\t1", "Second\t" + second.string() + "\t+2\t1"});
    const fs::path argsOut = dir / "args.bin";
    ::setenv("PROBE_ARGS_OUT", argsOut.c_str(), 1);
    settings.EDTPATH = testsupport::builtProgram("platform_shell_probe");
    openPage();

    clickRow(1);
    QPushButton* txt = dlg<QPushButton>("TxtButton0");
    EXPECT_TRUE(txt->isEnabled());
    EXPECT_FALSE(dlg("DocButton0")->isEnabled());
    saveShot(setUp(), "list0_page.png");
    dlgClick("Mon0Button");
    ASSERT_TRUE(waitUntil([&] { return showing("second.mid"); })) << mainForm().statusLine().toStdString();
    EXPECT_EQ(resetsAndPrograms(), std::vector<Bytes>{program(2)});

    dlgClick("TxtButton0");
    EXPECT_FALSE(txt->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !testsupport::readFile(argsOut).empty(); }));
    EXPECT_EQ(testsupport::readFile(argsOut), (folder / "second.TXT").string() + '\0');
    click("StopSpeedButton");
}

// TXT閲覧 handed the tool the song's path made UTF-8 with the new extension: a list naming ア.MID in
// CP932 (83 41) gave ア.TXT in UTF-8 where 83 41 .TXT, the name's own bytes, stood beside it; and
// the PATH box showed …/ア.MID, a name not on disk. The text file is found by the bytes the list
// keeps, and the box shows the song file found.
TEST_F(ListEditorPage, ThePathAndTheTextFileAreTheFilesTheListsBytesFind) {
    const fs::path songs = dir / "songs";
    testsupport::writeBytes(songs / "\x83\x41.mid", song(1, 4000));
    testsupport::writeFile(songs / "\x83\x41.TXT", "words");
    testsupport::writeFile(songs / "ア.TXT", "other words");
    list(0, {"A\t" + named(songs) + "/\x83\x41.MID\t+0\t1"});
    const fs::path argsOut = dir / "args.bin";
    ::setenv("PROBE_ARGS_OUT", argsOut.c_str(), 1);
    settings.EDTPATH = testsupport::builtProgram("platform_shell_probe");
    openPage();
    clickRow(0);
    EXPECT_EQ(dlg<QLineEdit>("Path0Edit")->text().toStdString(), shown(songs / "\x83\x41.mid"));
    ASSERT_TRUE(dlg("TxtButton0")->isEnabled());
    dlgClick("TxtButton0");
    ASSERT_TRUE(waitUntil([&] { return !testsupport::readFile(argsOut).empty(); }));
    ::unsetenv("PROBE_ARGS_OUT");
    EXPECT_EQ(testsupport::readFile(argsOut), (songs / "\x83\x41.TXT").native() + '\0');
}

// The page's TXT key told a viewer that is there and cannot run as "not there": the box says
// why, naming the file as it reads.
TEST_F(ListEditorPage, TxtWithAViewerThatCannotRunSaysWhy) {
    testsupport::writeBytes(dir / "songs" / "first.mid", song(1, 4000));
    testsupport::writeFile(dir / "songs" / "first.TXT", "words");
    list(0, {"First\t" + (dir / "songs" / "first.mid").string() + "\t+0\t1"});
    const fs::path viewer = dir / "\x89\xcc" / "viewer";
    testsupport::writeFile(viewer, "words, not a program");
    settings.EDTPATH = named(viewer);
    openPage();
    clickRow(0);
    dlgClick("TxtButton0");
    EXPECT_TRUE(showing(".. 閲覧ツールを起動できない")) << mainForm().statusLine().toStdString();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].toStdString(), "ファイルを実行できません。実行が許可されていません。\n" + shown(viewer));
}

// A name reached with the keyboard showed none of its fields: only a click loaded them, so a
// keyboard user could not modify a song. A key that moves the current name or changes the
// selection loads the current name as a click does; the focus arriving in the list loads
// nothing, and neither does a reload.
TEST_F(ListEditorPage, KeysThatMoveToANameShowItsFieldsAndModifyWritesThatSong) {
    const fs::path c = dir / "songs" / "c.mid";
    testsupport::writeFile(dir / "songs" / "c.TXT", "words");
    const std::string lineC = "C\t" + c.string() + "\t+3\t0";
    list(0, {line("A"), line("B", "2", "-1"), lineC, line("D", "3"), "Odd\t/m/odd.mid\t+1\tM"});
    openPage();
    QListWidget* list = names();
    QLineEdit* name = dlg<QLineEdit>("Name0Edit");
    setUp().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&setUp()));
    list->setFocus();
    ASSERT_EQ(list->currentRow(), 0) << "the focus stands at the first name";
    EXPECT_TRUE(name->text().isEmpty()) << "the focus alone loads nothing";

    struct Step {
        const char* what;
        Qt::Key key;
        const char* name;  // empty: no fields
        std::string path;
        const char* vol;
        int feel;
        bool txt;
        std::size_t messages;  // messages so far
    };
    const Step steps[] = {
        {"Space on the row the focus stands at", Qt::Key_Space, "A", "/m/A.mid", "+0", 1, false, 0},
        {"Down", Qt::Key_Down, "B", "/m/B.mid", "-1", 2, false, 0},
        {"Down to a song with a text file", Qt::Key_Down, "C", shown(c), "+3", 0, true, 0},
        {"Up", Qt::Key_Up, "B", "/m/B.mid", "-1", 2, false, 0},
        {"End on a line whose feel is no number", Qt::Key_End, "", "", "+0", -1, false, 1},
        {"Home", Qt::Key_Home, "A", "/m/A.mid", "+0", 1, false, 1},
        {"Page Down", Qt::Key_PageDown, "", "", "+0", -1, false, 2},
        {"Page Up", Qt::Key_PageUp, "A", "/m/A.mid", "+0", 1, false, 2},
        {"Down past the first", Qt::Key_Down, "B", "/m/B.mid", "-1", 2, false, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        QTest::keyClick(list, s.key);
        EXPECT_EQ(name->text().toStdString(), s.name);
        EXPECT_EQ(dlg<QLineEdit>("Path0Edit")->text().toStdString(), s.path);
        EXPECT_EQ(dlg<QLabel>("Vol0Panel")->text().toStdString(), s.vol);
        EXPECT_EQ(dlg<QGroupBox>("Feel0RadioGroup")->findChild<QButtonGroup*>()->checkedId(), s.feel);
        EXPECT_EQ(dlg("TxtButton0")->isEnabled(), s.txt);
        EXPECT_EQ(messages.size(), s.messages);
    }

    // 修正 after the keys rewrites the song they reached.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("Bee"));
    dlgClick("Edit0Button");
    EXPECT_EQ(file(0), crlf({line("A"), "Bee\t/m/B.mid\t-1\t2", lineC, line("D", "3"), "Odd\t/m/odd.mid\t+1\tM"}));
    EXPECT_TRUE(name->text().isEmpty()) << "the row placed after a modify shows no fields";
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(name->text(), "C");

    // A click on another name loads it once (one message for a bad line), a click on the
    // current name loads it again.
    clickRow(4);
    EXPECT_EQ(messages.size(), 3u);
    clickRow(0);
    name->clear();
    clickRow(0);
    EXPECT_EQ(name->text(), "A");

    // A reload leaves no fields, and the next key loads the row it reaches.
    dlgClick("Ctrl0Button");
    EXPECT_TRUE(name->text().isEmpty());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_TRUE(name->text().isEmpty()) << "Odd";
    EXPECT_EQ(messages.size(), 4u);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(name->text(), "D");
    EXPECT_EQ(dlg<QGroupBox>("Feel0RadioGroup")->findChild<QButtonGroup*>()->checkedId(), 3);
}

// 手動追加's file dialog started in the working folder when the list's folder is kept in its own
// bytes: the folder setting was read as CP932 text, which names no folder when the bytes are
// UTF-8 (kept so beside a CP932 twin) or no text at all. It starts in the folder the setting
// reaches on disk, by its bytes.
TEST_F(ListEditorPage, ManualAddStartsInTheFolderTheListsSettingReaches) {
    const std::string hyo = "\x95\x5C";  // 表: its second byte is '\\'
    fs::create_directories(dir / hyo);
    fs::create_directories(dir / "テス");
    fs::create_directories(dir / "\x83\x65\x83\x58");  // テス in CP932 beside it
    fs::create_directories(dir / "caf\xE9");           // Latin-1
    fs::create_directories(dir / "曲");
    struct Row {
        const char* what;
        std::string setting;  // LST0DIR, as the settings hold it
        std::string folder;   // where the dialog starts
    };
    const Row rows[] = {
        {"a folder named in CP932", dir.string() + "/" + hyo + "/", dir.string() + "/" + hyo + "/"},
        {"a UTF-8 folder beside its CP932 twin", dir.string() + "/テス/", dir.string() + "/テス/"},
        {"a name in other bytes", dir.string() + "/caf\xE9/", dir.string() + "/caf\xE9/"},
        {"a UTF-8 folder the setting names in CP932", named(dir) + platform::text::toCp932("/曲/"), dir.string() + "/曲/"},
    };
    list(0, {});
    openPage();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        mainForm().settings().LST0DIR = r.setting;
        platform::ui::ScriptedDialogs files([](const std::string& m) { ADD_FAILURE() << m; });
        files.cancelFile("ＭＩＤＩファイルを選択してください");
        dlgClick("Man0Button");
        ASSERT_EQ(files.shown().size(), 1u);
        EXPECT_EQ(files.shown()[0].file.nativeFolder, r.folder);
    }
    EXPECT_EQ(file(0), "");
}

// A song named in CP932 bytes could not be added by hand: the file dialog read names as UTF-8,
// so the path added was the text it showed, which reaches the UTF-8 twin beside the song (or
// nothing). The dialog keeps names as bytes, and the line names the file picked.
TEST_F(ListEditorPage, ManualAddKeepsTheBytesOfTheSongPickedAndItPlays) {
    const TwinSongs twins = writeTwinSongs(dir);
    settings.LST0DIR = dir.string() + "/" + kTesCp932 + "/";
    struct Row {
        const char* what;
        fs::path song;
        int program;
    };
    const Row picks[] = {
        {"the song named in CP932", twins.cp932, 5},
        {"its UTF-8 twin", twins.utf8, 6},
    };
    openPage();
    for (const Row& r : picks) {
        SCOPED_TRACE(r.what);
        list(0, {});
        setUp().listPage(0).open();
        platform::ui::ScriptedDialogs files([](const std::string& m) { ADD_FAILURE() << m; });
        files.answerFileBytes(r.song.native());
        dlgClick("Man0Button");
        ASSERT_EQ(rows().size(), 1u);
        const PlayListLine added = splitListLine(file(0).substr(0, file(0).size() - 2));
        EXPECT_EQ(nativePath(added.path), r.song) << "the line leads back to the file picked";
        EXPECT_EQ(added.vol, "+0");
        EXPECT_EQ(added.feel, "1");
        clickRow(0);
        dlgClick("Mon0Button");
        ASSERT_TRUE(waitUntil([&] {
            for (const auto& m : capture->messages())
                if (m.bytes == program(r.program)) return true;
            return false;
        })) << mainForm().statusLine().toStdString();
        click("StopSpeedButton");
    }
    // The song named in CP932 is listed by its own bytes, its title its file name.
    list(0, {});
    setUp().listPage(0).open();
    {
        platform::ui::ScriptedDialogs files([](const std::string& m) { ADD_FAILURE() << m; });
        files.answerFileBytes(picks[0].song.native());
        dlgClick("Man0Button");
    }
    const std::string line = "!1 " + kTesutoCp932 + ".MID\t" + named(picks[0].song) + "\t+0\t1\r\n";
    EXPECT_EQ(file(0), line);
    EXPECT_EQ(rows(), (std::vector<std::string>{"!1 テスト.MID"}));

    // The real dialog, from the list's folder, with keys: End reaches the song, Return picks it.
    struct RealDialogs {
        RealDialogs() { ::unsetenv("SUITE_NO_REAL_DIALOGS"); }
        ~RealDialogs() { ::setenv("SUITE_NO_REAL_DIALOGS", "1", 1); }
    } real;
    testsupport::ByteDialogKeys keys{Qt::Key_End, Qt::Key_Return};
    dlgClick("Man0Button");
    EXPECT_EQ(keys.folder.toStdString(), shown(dir) + "/テス");
    EXPECT_EQ(keys.names, (QStringList{"..", "テスト.MID"}));
    EXPECT_EQ(file(0), line + line);
}

// A song added from a file named in bytes that are no CP932 text shows its name with stand-ins,
// and 修正 refused it for a character Shift JIS could not hold though the name was not touched:
// its offset or feel could not be changed without retyping the name. A name left as loaded
// keeps the line's own bytes, also around an edit; an edit CP932 cannot hold is refused.
TEST_F(ListEditorPage, ModifyKeepsTheBytesOfANameLeftAsLoaded) {
    const fs::path song = dir / "\xff\xfe.mid";
    testsupport::writeFile(song, "not a MIDI file, so the file name is the title");
    struct Case {
        const char* what;
        QString typed;  // added at the end of the name field
        bool written;
    };
    const Case cases[] = {
        {"the name untouched", QString(), true},
        {"the name edited at its end", QStringLiteral("x"), true},
        {"a stand-in typed", QStringLiteral("\uFFFD"), false},
    };
    openPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list(0, {});
        setUp().listPage(0).open();
        {
            platform::ui::ScriptedDialogs files([](const std::string& m) { ADD_FAILURE() << m; });
            files.answerFileBytes(song.native());
            dlgClick("Man0Button");
        }
        const std::string added = file(0);
        ASSERT_EQ(rows().size(), 1u);
        const PlayListLine before = splitListLine(added.substr(0, added.size() - 2));
        ASSERT_NE(before.name.find("\xff\xfe"), std::string::npos) << "the title is the file name, in its bytes";
        clickRow(0);
        QLineEdit* name = dlg<QLineEdit>("Name0Edit");
        EXPECT_TRUE(name->text().contains(QChar::ReplacementCharacter)) << name->text().toStdString();
        name->end(false);
        if (!c.typed.isEmpty()) QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, c.typed, Qt::NoModifier);
        QScrollBar* vol = dlg<QScrollBar>("Vol0ScrollBar");
        vol->setFocus();
        QTest::keyClick(vol, Qt::Key_Right);
        QTest::keyClick(vol, Qt::Key_Right);
        EXPECT_EQ(dlg<QLabel>("Vol0Panel")->text(), "+2");
        messages.clear();
        dlgClick("Edit0Button");
        if (c.written) {
            EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
            EXPECT_EQ(file(0), before.name + c.typed.toStdString() + "\t" + before.path + "\t+2\t" + before.feel + "\r\n");
        } else {
            EXPECT_EQ(messages, (std::vector<QString>{QStringLiteral("曲名にシフトJISで表せない文字があります")}));
            EXPECT_EQ(file(0), added);
        }
    }
}

// A name edited at both ends around bytes that are no text (曲, ff, 曲 edited to 新曲�曲版) was
// refused with 「曲名にシフトJISで表せない文字があります」 as if its stand-in had been typed, and
// the list stayed as it was; edited at one end only, it was taken. Every run left keeps its bytes.
TEST_F(ListEditorPage, ModifyKeepsTheBytesBetweenTwoEdits) {
    const std::string kyoku = "\x8B\xC8";
    list(0, {line(kyoku + "\xFF" + kyoku)});
    openPage();
    clickRow(0);
    QLineEdit* name = dlg<QLineEdit>("Name0Edit");
    ASSERT_EQ(name->text(), QStringLiteral("曲\uFFFD曲"));
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_Home);
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QStringLiteral("新"), Qt::NoModifier);
    QTest::keyClick(name, Qt::Key_End);
    QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QStringLiteral("版"), Qt::NoModifier);
    messages.clear();
    dlgClick("Edit0Button");
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    const std::string edited = "\x90\x56" + kyoku + "\xFF" + kyoku + "\x94\xC5";
    EXPECT_EQ(file(0), crlf({edited + "\t/m/" + kyoku + "\xFF" + kyoku + ".mid\t+0\t1"}));
}

// TXT閲覧 pressed by key disables itself, and Qt handed the focus on to the next key that could
// take it, 移動: the next Return moved the songs chosen to the other list. The window keeps the
// focus now and the Return does nothing.
TEST_F(ListEditorPage, AKeyThatDisablesItselfLeavesTheFocusOnTheWindow) {
    const fs::path first = dir / "songs" / "first.mid";
    testsupport::writeBytes(first, song(1, 4000));
    testsupport::writeFile(dir / "songs" / "first.TXT", "words");
    list(0, {"First\t" + first.string() + "\t+0\t1"});
    list(1, {});
    const fs::path argsOut = dir / "args.bin";
    ::setenv("PROBE_ARGS_OUT", argsOut.c_str(), 1);
    settings.EDTPATH = testsupport::builtProgram("platform_shell_probe");
    openPage();
    setUp().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&setUp()));
    clickRow(0);
    QPushButton* txt = dlg<QPushButton>("TxtButton0");
    ASSERT_TRUE(txt->isEnabled());
    txt->setFocus(Qt::TabFocusReason);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    EXPECT_FALSE(txt->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !testsupport::readFile(argsOut).empty(); }));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, &setUp()) << (focus ? focus->objectName().toStdString() : "nothing");
    const std::string before0 = file(0), before1 = file(1);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) QTest::keyClick(static_cast<QWidget*>(nullptr), key);
    EXPECT_EQ(file(0), before0);
    EXPECT_EQ(file(1), before1);
}
