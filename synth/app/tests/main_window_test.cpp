// The main window offscreen: its controls where they belong, the two caption sets, list
// selection, Return and keypad Enter, drops, the warnings, playing a song and the settings file
// at exit; and the document viewer's text and scrolling.

#include "synth/app/tests/window_rig.h"

#include "synth/app/document_view.h"
#include "synth/app/settings_file.h"
#include "platform/testing/run_tool.h"
#include "platform/text/cp932.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

using namespace synth;
using namespace synth::app;
using namespace synth::app::testing;
using platform::ui::Answer;

namespace {

QString text(QWidget* w) {
    if (auto* b = qobject_cast<QPushButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return {};
}

QWidget* named(MainWindow& w, const char* name) { return w.findChild<QWidget*>(QString::fromLatin1(name)); }

QStringList listItems(MainWindow& w) {
    QStringList out;
    auto* list = w.findChild<QListWidget*>(QStringLiteral("101"));
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

}  // namespace

TEST(KvxMainWindow, ControlsSitWhereTheLayoutPutsThem) {
    WindowRig rig;
    struct Place {
        const char* name;
        int x, y, w, h;
    };
    const Place places[] = {
        {"heading", 2, 2, 120, 16},   {"listLabel", 2, 44, 430, 16}, {"102", 20, 20, 430, 22},
        {"101", 20, 62, 430, 322},    {"1", 470, 10, 110, 28},       {"110", 470, 50, 110, 28},
        {"103", 470, 100, 110, 28},   {"104", 470, 140, 110, 28},    {"107", 470, 190, 110, 28},
        {"105", 470, 230, 110, 28},   {"109", 470, 270, 110, 28},    {"300", 470, 320, 110, 28},
        {"601", 470, 360, 110, 28},   {"titleLabel", 2, 384, 430, 16},
    };
    for (const Place& p : places) {
        QWidget* w = named(*rig.window, p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), QRect(p.x, p.y, p.w, p.h)) << p.name;
        EXPECT_EQ(w->font().pixelSize(), 16) << p.name;
        EXPECT_TRUE(w->font().fixedPitch()) << p.name;
    }
    EXPECT_EQ(named(*rig.window, "1")->parentWidget()->size(), QSize(600, 400));
    EXPECT_TRUE(static_cast<QPushButton*>(named(*rig.window, "1"))->isDefault());
    EXPECT_FALSE(named(*rig.window, "110")->isEnabled());
    // Colours: cyan labels and a green title on grey, the path field white on dark red, the
    // list white on dark blue.
    EXPECT_EQ(named(*rig.window, "heading")->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    EXPECT_EQ(named(*rig.window, "heading")->palette().color(QPalette::Window), QColor(127, 127, 127));
    EXPECT_EQ(named(*rig.window, "titleLabel")->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(named(*rig.window, "102")->palette().color(QPalette::Base), QColor(127, 0, 0));
    EXPECT_EQ(named(*rig.window, "102")->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(named(*rig.window, "101")->palette().color(QPalette::Base), QColor(0, 0, 127));
    EXPECT_EQ(rig.window->windowTitle(), QStringLiteral("KVX95"));
    // The size of the settings (618 x 448 by default).
    EXPECT_EQ(rig.window->size(), QSize(618, 448));

    // The menu "menu1" with its four menus and the exit entry.
    QStringList menus;
    for (QAction* a : rig.window->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"ファイル(&F)", "変換(&C)", "設定(&S)", "ヘルプ(&H)"}));
    EXPECT_EQ(rig.window->menuAction(400)->text(), QStringLiteral("終了(&X)"));
    for (int id : {106, 120, 121, 122, 123, 124, 140, 160, 180, 190, 195, 300, 301, 350})
        EXPECT_NE(rig.window->menuAction(id), nullptr) << id;

    // The screenshot for people to look at.
    if (const char* shot = std::getenv("KVXWIN_SCREENSHOT")) {
        rig.window->show();
        QTest::qWait(50);
        rig.window->grab().save(QString::fromLocal8Bit(shot));
    }
}

TEST(KvxMainWindow, CaptionSetsFollowTheListMode) {
    WindowRig rig;
    MainWindow& w = *rig.window;
    const std::pair<const char*, const char*> albumCaptions[] = {
        {"heading", "アルバム"}, {"listLabel", "アルバムリスト"}, {"1", "選択"},      {"110", "演奏中止"},
        {"103", "ドキュメント"}, {"104", "鍵盤(ﾃｽﾄ中)"},        {"107", "ｱﾙﾊﾞﾑ作成"}, {"105", "ｱﾙﾊﾞﾑ削除"},
        {"109", "ｱﾙﾊﾞﾑ名変更"}, {"300", "ヘルプ"},              {"601", "最新情報"},
    };
    for (const auto& [name, caption] : albumCaptions) EXPECT_EQ(text(named(w, name)), QString::fromUtf8(caption)) << name;
    EXPECT_EQ(listItems(w), (QStringList{"ＫＶＸ９５のサンプル２７曲", "(株)コルグ社提供の３曲", "その他のデータ(名前は変更してね)"}));
    EXPECT_EQ(text(named(w, "102")), QStringLiteral("ＫＶＸ９５のサンプル２７曲"));

    w.command(1);  // opens the album
    EXPECT_EQ(w.listMode(), ListMode::Files);
    const std::pair<const char*, const char*> fileCaptions[] = {
        {"heading", "演奏ファイル"}, {"listLabel", "ファイルリスト[ＫＶＸ９５のサンプル２７曲]"},
        {"1", "演奏"},               {"107", "追加"},
        {"105", "削除"},             {"109", "全削除"},
        {"601", "ｱﾙﾊﾞﾑに戻る"},      {"110", "演奏中止"},
    };
    for (const auto& [name, caption] : fileCaptions) EXPECT_EQ(text(named(w, name)), QString::fromUtf8(caption)) << name;
    // Only names ending in "fm" (either case) are sample songs.
    QStringList files = listItems(w);
    files.sort();
    const QString folder = QString::fromStdString(rig.dir.shown("data/MUSICSAM"));
    EXPECT_EQ(files, (QStringList{folder + "/B.FM", folder + "/a.fm"}));
    // The album's current file is its first.
    EXPECT_EQ(text(named(w, "102")), listItems(w).front());

    w.command(601);  // back to the albums
    EXPECT_EQ(w.listMode(), ListMode::Albums);
    EXPECT_EQ(text(named(w, "1")), QStringLiteral("選択"));
    EXPECT_EQ(text(named(w, "titleLabel")), QString());
    EXPECT_EQ(text(named(w, "102")), QStringLiteral("ＫＶＸ９５のサンプル２７曲"));
    EXPECT_EQ(listItems(w).size(), 3);
}

TEST(KvxMainWindow, SelectingAFileShowsItsPathAndTitle) {
    WindowRig rig;
    MainWindow& w = *rig.window;
    w.command(1);
    auto* list = w.findChild<QListWidget*>(QStringLiteral("101"));
    for (int row = 0; row < list->count(); ++row) {
        list->setCurrentRow(row);
        const QString path = list->item(row)->text();
        EXPECT_EQ(text(named(w, "102")), path);
        EXPECT_EQ(text(named(w, "titleLabel")), path.endsWith("a.fm") ? QStringLiteral("One note") : QStringLiteral("no title"));
        EXPECT_EQ(QString::fromStdString(rig.player->statusLine), path);
        EXPECT_EQ(rig.player->albums.album(0)->currentFile, row);
    }
    // In the album list a selection makes the album current.
    w.command(601);
    list->setCurrentRow(1);
    EXPECT_EQ(rig.player->albums.currentAlbum, 1);
    EXPECT_EQ(text(named(w, "102")), QStringLiteral("(株)コルグ社提供の３曲"));
}

// Return and keypad Enter did nothing in the main window, as no dialog manager took them to its
// default button: in the list with the focus they now press it, as a double click does: "選択"
// opens the highlighted album, "演奏" plays the highlighted file.
TEST(KvxMainWindow, EnterInAListPressesItsDefaultButton) {
    WindowRig rig;
    MainWindow& w = *rig.window;
    w.show();
    w.activateWindow();
    auto* list = w.findChild<QListWidget*>(QStringLiteral("101"));
    const std::filesystem::path korgSong = rig.dir.path() / "data" / "korg" / "k.fm";
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "keypad Enter");
        ASSERT_EQ(w.listMode(), ListMode::Albums);
        list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
        // The KORG album and its file, then the sample album's second file.
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, key, modifiers);
        ASSERT_EQ(w.listMode(), ListMode::Files);
        EXPECT_EQ(listItems(w), QStringList{QString::fromStdString(platform::text::pathForDisplay(korgSong))});
        EXPECT_EQ(rig.player->state(), PlayState::Idle) << "opening the album plays nothing";
        QTest::keyClick(list, key, modifiers);
        EXPECT_EQ(rig.player->currentPath, korgSong.native());
        EXPECT_EQ(rig.player->state(), PlayState::PlayingSong);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle(); }, 20000));

        w.command(601);
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, key, modifiers);
        ASSERT_EQ(w.listMode(), ListMode::Files);
        QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentRow(), 1);
        QTest::keyClick(list, key, modifiers);
        EXPECT_EQ(platform::text::pathForDisplay(rig.player->currentPath), list->item(1)->text().toStdString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle(); }, 20000));
        QTest::keyClick(list, Qt::Key_Up);  // back to the first file for the next round
        w.command(601);
    }
}

// Return and keypad Enter in the path field did nothing: only the list passed them on to the
// default button. In a dialog a single-line field sends them to the default button: "選択" opens
// the album the field names, "演奏" plays the file it shows.
TEST(KvxMainWindow, EnterInThePathFieldPressesTheDefaultButton) {
    WindowRig rig;
    MainWindow& w = *rig.window;
    w.show();
    w.activateWindow();
    auto* pathField = w.findChild<QLineEdit*>(QStringLiteral("102"));
    auto* list = w.findChild<QListWidget*>(QStringLiteral("101"));
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "keypad Enter");
        ASSERT_EQ(w.listMode(), ListMode::Albums);
        list->setCurrentRow(1);
        pathField->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pathField->hasFocus(); }, 5000));
        QTest::keyClick(pathField, key, modifiers);
        ASSERT_EQ(w.listMode(), ListMode::Files) << "選択 opens the album";
        EXPECT_EQ(rig.player->albums.currentAlbum, 1);
        EXPECT_EQ(rig.player->state(), PlayState::Idle) << "opening the album plays nothing";

        // The KORG album's only file, then the sample album's second one.
        ASSERT_TRUE(pathField->hasFocus());
        const std::string korgSong = pathField->text().toStdString();
        QTest::keyClick(pathField, key, modifiers);
        EXPECT_EQ(platform::text::pathForDisplay(rig.player->currentPath), korgSong);
        EXPECT_EQ(rig.player->state(), PlayState::PlayingSong);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle(); }, 20000));

        w.command(601);
        list->setCurrentRow(0);
        w.command(1);
        list->setCurrentRow(1);
        pathField->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(pathField->text(), list->item(1)->text());
        QTest::keyClick(pathField, key, modifiers);
        EXPECT_EQ(platform::text::pathForDisplay(rig.player->currentPath), list->item(1)->text().toStdString());
        EXPECT_EQ(rig.player->state(), PlayState::PlayingSong);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle(); }, 20000));
        w.command(601);
    }
}

// Return on a button reached by Tab did nothing (Space pressed it): every button but the default
// one was built without auto-default, and nothing else took the key. As in a dialog, Return
// presses the button with the focus, and only that one.
// 演奏中止 pressed by key greys itself; Qt handed the focus on to ドキュメント, so the next
// Return opened the document window the user never chose.
TEST(KvxMainWindow, StopPressedByKeyLeavesTheFocusOnTheWindow) {
    WindowRig rig;
    MainWindow& w = *rig.window;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.command(1);
    w.dropFiles({rig.song.song.string()});
    ASSERT_EQ(rig.player->state(), PlayState::PlayingSong);
    QWidget* stop = named(w, "110");
    stop->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stop->hasFocus(); }, 5000));
    QTest::keyClick(stop, Qt::Key_Space);
    EXPECT_EQ(rig.player->state(), PlayState::Idle);
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &w);
    EXPECT_FALSE(rig.viewer->isVisible());
}

TEST(KvxMainWindow, EnterPressesTheFocusedButton) {
    struct Case {
        const char* button;
        std::function<bool(WindowRig&)> pressed;
    };
    const auto helpShown = [](WindowRig&) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("help_window") && top->isVisible()) return true;
        return false;
    };
    const Case cases[] = {
        {"300", helpShown},
        {"103", [](WindowRig& rig) { return rig.viewer->isVisible(); }},
        {"104", [](WindowRig& rig) { return rig.keyboard->isVisible(); }},
        {"1", [](WindowRig& rig) { return rig.window->listMode() == ListMode::Files; }},
    };
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key == Qt::Key_Return ? "Return on " : "keypad Enter on ") + c.button);
            WindowRig rig;
            MainWindow& w = *rig.window;
            w.show();
            w.activateWindow();
            auto* pathField = w.findChild<QLineEdit*>(QStringLiteral("102"));
            pathField->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return pathField->hasFocus(); }, 5000));
            // Tab from the path field, as a user reaches the button.
            QWidget* target = named(w, c.button);
            for (int tabs = 0; tabs < 20 && QApplication::focusWidget() != target; ++tabs)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), target);
            ASSERT_FALSE(c.pressed(rig));
            QTest::keyClick(target, key, modifiers);
            EXPECT_TRUE(c.pressed(rig));
            if (std::string_view(c.button) != "1") {
                EXPECT_EQ(w.listMode(), ListMode::Albums) << "the default button stays up";
            }
            EXPECT_EQ(rig.player->state(), PlayState::Idle);
        }
    }
}

TEST(KvxMainWindow, SeveralDroppedFilesOnlyShowAnError) {
    WindowRig rig;
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("1個しか受け付けられません"));
    const std::size_t before = rig.player->albums.album(0)->files.size();
    rig.window->dropFiles({"/tmp/x.fm", "/tmp/y.fm"});
    EXPECT_EQ(rig.player->albums.album(0)->files.size(), before);
    EXPECT_EQ(rig.window->listMode(), ListMode::Albums);
    ASSERT_EQ(rig.dialogs.shown().size(), 1u);
    EXPECT_EQ(rig.dialogs.shown()[0].message.icon, platform::ui::MessageIcon::Error);
}

// Menu items and buttons whose work is not built yet were enabled and did nothing.
TEST(KvxMainWindow, CommandsNotBuiltYetAreGreyed) {
    WindowRig rig;
    MainWindow& w = *rig.window;
    auto greyed = [&w] {
        std::vector<int> ids;
        for (QAction* menu : w.menuBar()->actions())
            for (QAction* a : menu->menu()->actions())
                if (!a->isSeparator() && !a->isEnabled()) ids.push_back(a->objectName().mid(5).toInt());
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (!b->isEnabled()) ids.push_back(b->objectName().toInt());
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    };
    // Only stop, until something plays.
    EXPECT_EQ(greyed(), (std::vector<int>{110})) << "album list";
    w.command(1);
    EXPECT_EQ(greyed(), (std::vector<int>{110})) << "file list";
    w.command(601);
    EXPECT_EQ(greyed(), (std::vector<int>{110})) << "album list again";
}

TEST(KvxMainWindow, DeleteWithNothingSelectedOnlyWarns) {
    WindowRig rig;
    auto* list = rig.window->findChild<QListWidget*>(QStringLiteral("101"));
    list->setCurrentRow(-1);
    list->clearSelection();
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("削除する項目を選んで下さい"));
    rig.window->command(105);
    ASSERT_EQ(rig.dialogs.shown().size(), 1u);
    EXPECT_EQ(rig.dialogs.shown()[0].message.caption, QStringLiteral("確認メッセージ"));
    EXPECT_EQ(rig.player->albums.count(), 3);
}

TEST(KvxMainWindow, OpenInTheAlbumListNeverOpensADialog) {
    WindowRig rig;
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("まずアルバムを選択して下さい"));
    rig.window->command(106);
    ASSERT_EQ(rig.dialogs.shown().size(), 1u);
    EXPECT_EQ(rig.dialogs.shown()[0].kind, platform::ui::ScriptedDialogs::Kind::Message);
}

TEST(KvxMainWindow, OpenInTheFileListAppendsTheChosenFile) {
    WindowRig rig;
    rig.window->command(1);
    rig.dialogs.answerFileBytes(rig.song.song.native());
    rig.window->command(106);
    const Album* a = rig.player->albums.album(0);
    EXPECT_EQ(a->files.back(), rig.song.song.string());
    EXPECT_EQ(a->currentFile, static_cast<int>(a->files.size()) - 1);
    EXPECT_EQ(listItems(*rig.window).back(), QString::fromStdString(platform::text::pathForDisplay(rig.song.song)));
    EXPECT_EQ(rig.player->settings.openFolder, rig.song.song.parent_path().string() + "/");
    ASSERT_EQ(rig.dialogs.shown().size(), 1u);
    EXPECT_EQ(rig.dialogs.shown()[0].file.filters.size(), 5u);
}

// A song dropped on the album list joins the current album, whose file list opens with it
// selected, and plays.
TEST(KvxMainWindow, SongDroppedOnTheAlbumListOpensTheFileListAndPlays) {
    WindowRig rig;
    const std::string path = rig.song.song.string();
    rig.window->dropFiles({path});
    EXPECT_EQ(rig.window->listMode(), ListMode::Files);
    EXPECT_EQ(rig.player->albums.album(0)->files.back(), path);
    EXPECT_EQ(listItems(*rig.window).back(), QString::fromStdString(platform::text::pathForDisplay(path)));
    EXPECT_EQ(rig.window->findChild<QListWidget*>(QStringLiteral("101"))->currentRow(), listItems(*rig.window).size() - 1);
    EXPECT_EQ(text(named(*rig.window, "102")), QString::fromStdString(platform::text::pathForDisplay(path)));
    EXPECT_EQ(rig.player->currentPath, path);
    EXPECT_EQ(rig.player->state(), PlayState::PlayingSong);
    EXPECT_TRUE(named(*rig.window, "110")->isEnabled());
}

// A song dropped on the file list joins the album and plays; the stop entry and button come and
// go with the play state.
TEST(KvxMainWindow, DroppedSongPlaysAndStops) {
    WindowRig rig;
    const std::string path = rig.song.song.string();
    rig.window->command(1);
    rig.window->dropFiles({path});
    EXPECT_EQ(rig.player->albums.album(0)->files.back(), path);
    EXPECT_EQ(rig.player->currentPath, path);
    ASSERT_EQ(rig.player->state(), PlayState::PlayingSong);
    EXPECT_TRUE(named(*rig.window, "110")->isEnabled());
    QAction* stop = rig.window->menuAction(110);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), QStringLiteral("演奏中止(&A)"));
    const auto fileActions = rig.window->menuAction(400)->associatedObjects();
    QMenu* fileMenu = nullptr;
    for (QObject* o : fileActions)
        if (auto* m = qobject_cast<QMenu*>(o)) fileMenu = m;
    ASSERT_NE(fileMenu, nullptr);
    const auto entries = fileMenu->actions();
    EXPECT_EQ(entries.indexOf(stop) + 1, entries.indexOf(rig.window->menuAction(400)));
    EXPECT_EQ(rig.player->titleLine, "Title : One note");
    EXPECT_EQ(rig.player->viewerStatusLine(), "File  : " + platform::text::pathForDisplay(path));

    rig.window->command(110);
    EXPECT_EQ(rig.player->state(), PlayState::Idle);
    EXPECT_EQ(rig.window->menuAction(110), nullptr);
    EXPECT_FALSE(named(*rig.window, "110")->isEnabled());
    // The output drains its two queued buffers, then clears the stop flag.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.player->idle() && !rig.player->streamer()->active(); }, 5000));

    // Played again, the short song ends by itself.
    rig.window->command(1);
    ASSERT_EQ(rig.player->state(), PlayState::PlayingSong);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.player->state() == PlayState::Idle; }, 10000));
    EXPECT_TRUE(rig.player->idle());
}

TEST(KvxMainWindow, SongToWaveCommandWritesTheFileBesideTheSong) {
    WindowRig rig;
    rig.player->settings.waveBits = 16;
    rig.dialogs.answerFileBytes(rig.song.song.native());
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("WAV出力終了しました"));
    rig.window->command(122);
    const auto wave = rig.song.song.parent_path() / "a.wav";
    EXPECT_TRUE(std::filesystem::exists(wave));
    EXPECT_EQ(rig.player->state(), PlayState::Idle);
    EXPECT_EQ(rig.window->menuAction(110), nullptr);
    EXPECT_TRUE(rig.window->menuBar()->actions()[1]->isEnabled());
    EXPECT_EQ(rig.player->statusLine, "Converting : " + platform::text::pathForDisplay(rig.song.song));
    EXPECT_TRUE(rig.player->msgbuf.text().starts_with("Play time= ")) << rig.player->msgbuf.text();
    EXPECT_EQ(rig.player->settings.viewerShown, 1);
    ASSERT_EQ(rig.dialogs.shown().size(), 2u);
    EXPECT_EQ(rig.dialogs.shown()[1].message.caption, QStringLiteral("OK"));
}

// Closing the window (終了, or the end of the program at log-out) while a song is being written
// into a WAVE file further up the stack: the writer stops at its next block, leaving a valid file
// of the blocks written, and the window then closes as 終了 closes it, saving the settings.
TEST(KvxMainWindow, ClosingWhileWritingAWaveFileStopsTheWriterThenCloses) {
    WindowRig rig;
    rig.player->settings.waveBits = 16;
    const auto song = writeOneNoteSong(rig.dir.path() / "data" / "MUSICSAM", 255, "long.fm").song;  // 2.6 s
    rig.window->show();
    rig.dialogs.answerFileBytes(song.native());
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("WAV出力終了しました"));
    QTimer::singleShot(0, rig.window.get(), [&] { rig.window->close(); });
    rig.window->command(122);
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_EQ(rig.player->state(), PlayState::Idle);
    EXPECT_NE(rig.player->msgbuf.text().find("WAV file is closed halfway!"), std::string::npos) << rig.player->msgbuf.text();
    const auto seconds = testsupport::runTool({"soxi", "-D", (song.parent_path() / "long.wav").string()});
    ASSERT_EQ(seconds.exitCode, 0) << seconds.err;
    EXPECT_LT(std::stod(seconds.out), 2.0) << seconds.out;
    EXPECT_TRUE(std::filesystem::exists(rig.config() / "kvx95.ini"));
}

TEST(KvxMainWindow, ExitWritesTheSettingsWithTheWindowPlaces) {
    WindowRig rig;
    rig.window->move(30, 40);
    rig.window->resize(700, 500);
    rig.window->command(1);
    rig.window->command(104);
    EXPECT_TRUE(rig.window->shutDown());
    const PlayerSettings saved = loadSettingsFile(rig.dir.path() / "config" / "kvx95.ini", "");
    EXPECT_EQ(saved.mainWidth, 700);
    EXPECT_EQ(saved.mainHeight, 500);
    EXPECT_EQ(saved.listMode, 1);
    EXPECT_EQ(saved.keyboardShown, 1);
    EXPECT_EQ(saved.voicePattern1, rig.song.pattern1);
}

TEST(KvxMainWindow, FailedSettingsWriteIsReportedAtExit) {
    WindowRig rig;
    const auto blocked = rig.dir.path() / "blocked";
    std::filesystem::create_directories(blocked / "kvx95.ini");
    rig.window->setSettingsPath(blocked / "kvx95.ini");
    const QString expected = QString::fromStdString("Can not open " + rig.dir.shown("blocked/kvx95.ini") + "!");
    rig.dialogs.answerMessage(Answer::Ok, expected);
    EXPECT_FALSE(rig.window->shutDown());
    EXPECT_EQ(QString::fromStdString(rig.player->statusLine), expected);
}

TEST(KvxDocumentViewer, DrawsTheThreeTextsAndScrollsByLines) {
    WindowRig rig;
    DocumentViewer& v = *rig.viewer;
    v.resize(600, 300);
    v.show();
    rig.player->statusLine = "Using : kvx.cfg";
    rig.player->titleLine = "Title : None";
    rig.player->msgbuf.set("\tX");
    auto whiteIn = [](const QImage& image, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) == Qt::white) ++n;
        return n;
    };
    QImage image = v.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() - 5, image.height() - 5), QColor(0, 0, 127));
    EXPECT_GT(whiteIn(image, QRect(4, 4, 100, 16)), 0);     // status line
    EXPECT_GT(whiteIn(image, QRect(4, 22, 100, 16)), 0);    // title line
    EXPECT_EQ(whiteIn(image, QRect(4, 40, 60, 16)), 0);     // the tab
    EXPECT_GT(whiteIn(image, QRect(68, 40, 8, 16)), 0);     // "X" at the eighth column

    // Ranges for this client size; one line down moves everything up by 16 pixels.
    const ScrollRanges r = viewerScrollRanges(v.viewport()->width(), v.viewport()->height());
    EXPECT_EQ(v.verticalScrollBar()->maximum(), r.vertical);
    EXPECT_EQ(v.horizontalScrollBar()->maximum(), r.horizontal);
    v.verticalScrollBar()->setValue(1);
    image = v.viewport()->grab().toImage();
    EXPECT_GT(whiteIn(image, QRect(68, 24, 8, 16)), 0);
    EXPECT_EQ(whiteIn(image, QRect(68, 40, 8, 16)), 0);

    // Closing only hides it.
    v.close();
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(rig.player->settings.viewerShown, 0);
}
