// Albums through the main window offscreen, with real clicks: the two album-name dialogs, adding
// files by the open dialog and by a drop, titles, deleting, emptying, and the album file across
// a restart and a failed write.

#include "synth/app/tests/window_rig.h"

#include "platform/testing/byte_dialog_keys.h"
#include "platform/testing/box_keys.h"
#include "platform/testing/real_dialogs.h"
#include "platform/testing/run_tool.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "platform/ui/qt_bridge.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <tuple>

using namespace synth;
using namespace synth::app;
using namespace synth::app::testing;
using platform::ui::Answer;

namespace {

QStringList albumItems(MainWindow& w) {
    QStringList out;
    for (int i = 0; i < listOf(w)->count(); ++i) out << listOf(w)->item(i)->text();
    return out;
}

void clickButton(QWidget& parent, const char* name) {
    auto* b = parent.findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

void clickRow(MainWindow& w, int row) {
    QListWidget* list = listOf(w);
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

QString textOf(MainWindow& w, const char* name) {
    QWidget* c = w.findChild<QWidget*>(QString::fromLatin1(name));
    if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
    if (auto* l = qobject_cast<QLabel*>(c)) return l->text();
    return {};
}

// Runs `act` on the modal dialog that `open` brings up; the dialog's object name.
QString withDialog(const std::function<void()>& open, const std::function<void(QWidget&)>& act) {
    QString seen;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        seen = modal->objectName();
        act(*modal);
    });
    open();
    return seen;
}

// Types `name` into the dialog's edit and presses "終了".
std::function<void(QWidget&)> typeName(const char* edit, const QString& name) {
    return [edit, name](QWidget& dialog) {
        auto* e = dialog.findChild<QLineEdit*>(QString::fromLatin1(edit));
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        e->insert(name);  // as an input method commits it: key events carry no kana
        clickButton(dialog, "1");
    };
}

// A file manager's drop: the URLs carry the paths' bytes percent-encoded.
void drop(QWidget& target, const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& p : paths) urls << QUrl::fromEncoded("file://" + QByteArray::fromStdString(p).toPercentEncoding("/"));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &dropped);
}

// The main window with a dialog drawn over its middle, as people see it.
void saveScreenshot(MainWindow& w, QWidget& dialog, const char* name) {
    const char* folder = std::getenv("KVXWIN_SCREENSHOT_DIR");
    if (!folder) return;
    dialog.adjustSize();
    QPixmap shot = w.grab();
    QPainter p(&shot);
    const QPixmap d = dialog.grab();
    p.drawPixmap((shot.width() - d.width()) / 2, (shot.height() - d.height()) / 2, d);
    p.end();
    shot.save(QString::fromLocal8Bit(folder) + "/" + name);
}

}  // namespace

TEST(KvxAlbumWindow, AlbumsAreMadeFilledEditedAndFoundAgain) {
    WindowRig rig;
    MainWindow& w = *rig.window;
    w.show();
    const std::string song = rig.song.song.string();
    const std::string other = (rig.dir.path() / "data" / "MUSICSAM" / "B.FM").string();

    // A new album: the dialog's edit 602, then the album shows selected in the list.
    const QString made = withDialog([&] { clickButton(w, "107"); }, [&](QWidget& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("アルバムの作成"));
        saveScreenshot(w, d, "album_new.png");
        typeName("602", QStringLiteral("ドライブ用"))(d);
    });
    EXPECT_EQ(made, QStringLiteral("TAVIMDLG6"));
    EXPECT_EQ(albumItems(w).last(), QStringLiteral("ドライブ用"));
    EXPECT_EQ(listOf(w)->currentRow(), 3);
    EXPECT_EQ(textOf(w, "102"), QStringLiteral("ドライブ用"));

    // Its file list: one file through the open dialog, one dropped (which plays).
    clickButton(w, "1");
    ASSERT_EQ(w.listMode(), ListMode::Files);
    rig.dialogs.answerFileBytes(other);
    clickButton(w, "107");
    drop(w, {song});
    EXPECT_EQ(rig.player->state(), PlayState::PlayingSong);
    clickButton(w, "110");
    EXPECT_EQ(albumItems(w), (QStringList{platform::ui::pathText(other), platform::ui::pathText(song)}));

    // Selecting a file shows its title.
    clickRow(w, 0);
    EXPECT_EQ(textOf(w, "titleLabel"), QStringLiteral("no title"));
    clickRow(w, 1);
    EXPECT_EQ(textOf(w, "titleLabel"), QStringLiteral("One note"));
    EXPECT_EQ(textOf(w, "102"), platform::ui::pathText(song));
    clickRow(w, 0);

    // Delete the selected (first) file.
    clickButton(w, "105");
    EXPECT_EQ(albumItems(w), (QStringList{platform::ui::pathText(song)}));
    EXPECT_EQ(listOf(w)->currentRow(), 0);

    // Rename the album from the album list: edit 603 starts with the old name.
    clickButton(w, "601");
    const QString renamed = withDialog([&] { clickButton(w, "109"); }, [&](QWidget& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("603"))->text(), QStringLiteral("ドライブ用"));
        saveScreenshot(w, d, "album_rename.png");
        typeName("603", QStringLiteral("夜の曲"))(d);
    });
    EXPECT_EQ(renamed, QStringLiteral("TAVIMDLG7"));
    EXPECT_EQ(albumItems(w)[3], QStringLiteral("夜の曲"));

    // A second album, filled and emptied ("全削除": No keeps the files, Yes clears them), then deleted.
    withDialog([&] { clickButton(w, "107"); }, typeName("602", QStringLiteral("捨てる")));
    clickButton(w, "1");
    drop(w, {other});
    clickButton(w, "110");
    rig.dialogs.answerMessage(Answer::No, QStringLiteral("本当にファイルをすべて削除しますか？"));
    clickButton(w, "109");
    EXPECT_EQ(albumItems(w).size(), 1);
    rig.dialogs.answerMessage(Answer::Yes, QStringLiteral("本当にファイルをすべて削除しますか？"));
    clickButton(w, "109");
    EXPECT_TRUE(albumItems(w).isEmpty());
    EXPECT_EQ(textOf(w, "titleLabel"), QString());
    clickButton(w, "601");
    clickRow(w, 4);
    clickButton(w, "105");  // empty: no question
    EXPECT_EQ(albumItems(w).size(), 4);
    // The placeholder album goes too.
    clickRow(w, 2);
    clickButton(w, "105");
    EXPECT_EQ(albumItems(w), (QStringList{"ＫＶＸ９５のサンプル２７曲", "(株)コルグ社提供の３曲", "夜の曲"}));
    EXPECT_EQ(rig.player->albums.currentAlbum, 2);

    // A new start finds the same albums and files.
    rig.restart();
    MainWindow& again = *rig.window;
    EXPECT_EQ(albumItems(again), (QStringList{"ＫＶＸ９５のサンプル２７曲", "(株)コルグ社提供の３曲", "夜の曲"}));
    EXPECT_EQ(rig.player->albums.album(2)->files, (std::vector<std::string>{song}));
    EXPECT_EQ(listOf(again)->currentRow(), 2);
}

// Every file plays, dropped or given on the command line (the same path) or taken by the open
// dialog; a path the album file could not give back is said once and left out of the album, and
// no row of the file list is highlighted while the path field shows it.
TEST(KvxAlbumWindow, EveryFilePlaysAndTheAlbumKeepsWhatReadsBack) {
    namespace fs = std::filesystem;
    testsupport::TempDir out;
    const fs::path wave = out / "out.wav";
    WindowRig rig(PlayerSettings::defaults(""), platform::audio::OutputTarget::waveFile(wave, platform::audio::Pacing::Unpaced));
    MainWindow& w = *rig.window;
    w.show();
    clickRow(w, 2);  // the placeholder album, empty
    clickButton(w, "1");
    ASSERT_EQ(w.listMode(), ListMode::Files);

    const fs::path home = rig.dir / "ホーム";
    const std::string deep = std::string(140, 'd');
    const struct {
        fs::path file;
        bool recorded;
        bool byDialog;
    } cases[] = {
        {home / "ユーザー" / "ミュージック" / "m.fm", true, false},
        {home / "Café.fm", false, false},
        {home / deep / deep / "long.fm", false, false},  // over 300 bytes
        {home / "[live].fm", false, true},
        {home / "ゾウ.fm", true, true},
        // A song copied from an old Windows disk: 歌/音声.fm named in CP932 bytes. The album
        // refused it, converting its bytes to CP932 once more; it keeps them.
        {home / "\x89\xcc" / "\x89\xb9\x90\xba.fm", true, false},
    };
    std::vector<std::string> recorded;
    for (const auto& c : cases) {
        const std::string path = c.file.string();
        fs::create_directories(c.file.parent_path());
        testsupport::writeBytes(c.file, testsupport::readBytes(rig.song.song));
        fs::remove(wave);
        if (c.byDialog) rig.dialogs.answerFileBytes(path);
        if (!c.recorded) rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("このファイルはアルバムに記録できません"));
        if (c.byDialog)
            clickButton(w, "107");
        else
            drop(w, {path});
        EXPECT_EQ(rig.dialogs.pending(), 0u) << path;
        const QString shown = platform::ui::pathText(path);
        EXPECT_EQ(textOf(w, "102"), shown);
        EXPECT_EQ(textOf(w, "titleLabel"), QStringLiteral("One note")) << path;
        if (c.recorded) recorded.push_back(path);
        // The open dialog only adds a file the album takes; the song starts by "演奏".
        if (c.byDialog && c.recorded) clickButton(w, "1");
        EXPECT_EQ(rig.player->currentPath, path);
        ASSERT_EQ(rig.player->state(), PlayState::PlayingSong) << path << "\n" << rig.player->msgbuf.text();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle(); }, 20000)) << path;
        const auto level = testsupport::runTool(
            {"/usr/bin/python3", "-c",
             "import sys, wave, array\nw = wave.open(sys.argv[1])\n"
             "print(max(abs(v) for v in array.array('h', w.readframes(w.getnframes()))))",
             wave.string()});
        ASSERT_EQ(level.exitCode, 0) << level.err;
        EXPECT_GT(std::stoi(level.out), 1000) << path;
        EXPECT_EQ(rig.player->albums.album(2)->files, recorded) << path;
        EXPECT_EQ(listOf(w)->count(), static_cast<int>(recorded.size()));
        // The highlight agrees with the path field: the file's own row, or no row for a file the
        // album could not take (the previous song stayed highlighted, another song than the one
        // shown). "演奏" plays what the path field shows.
        QListWidget* list = listOf(w);
        if (c.recorded) {
            ASSERT_NE(list->currentItem(), nullptr) << path;
            EXPECT_EQ(list->currentItem()->text(), shown);
            EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{list->currentItem()}) << path;
        } else {
            EXPECT_EQ(list->currentRow(), -1) << path;
            EXPECT_TRUE(list->selectedItems().isEmpty()) << path;
        }
        clickButton(w, "1");
        EXPECT_EQ(rig.player->currentPath, path);
        EXPECT_EQ(rig.player->state(), PlayState::PlayingSong) << path;
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle(); }, 20000)) << path;
        EXPECT_EQ(textOf(w, "102"), shown);
    }

    // From no highlighted row, the keyboard brings the highlight back to the album's files, and
    // the path field and "演奏" follow it: focus into the list chooses nothing, Down takes the
    // first file, Down again the next.
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("このファイルはアルバムに記録できません"));
    drop(w, {(home / "Café.fm").string()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle(); }, 20000));
    QListWidget* list = listOf(w);
    ASSERT_EQ(list->currentRow(), -1);
    w.activateWindow();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(textOf(w, "102"), platform::ui::pathText((home / "Café.fm").native()));
    for (const int row : {0, 1}) {
        QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentRow(), row);
        EXPECT_EQ(list->selectedItems(), QList<QListWidgetItem*>{list->currentItem()}) << row;
        EXPECT_EQ(textOf(w, "102"), platform::ui::pathText(recorded[static_cast<std::size_t>(row)]));
    }
    clickButton(w, "1");
    EXPECT_EQ(rig.player->currentPath, recorded[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle(); }, 20000));

    // The album file gives back what the album took; python3's cp932 codec reads it as it reads
    // (and gives it back in CP932, where the test folder's own name keeps its bytes).
    rig.restart();
    EXPECT_EQ(rig.player->albums.album(2)->files, recorded);
    const auto read = testsupport::runTool(
        {"python3", "-c",
         "import sys\nline = open(sys.argv[1], 'rb').read().decode('cp932').split('\\r\\n')[3]\n"
         "sys.stdout.buffer.write(line.encode('cp932') + b'\\n')",
         (rig.config() / kAlbumFileName).string()});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, platform::text::cp932PathOf(rig.dir.path().native()).value_or("(no CP932 form)") +
                            platform::text::toCp932("/ホーム/歌/音声.fm\n"));
    EXPECT_EQ(rig.dialogs.pending(), 0u);
}

// A dropped file the album cannot store plays with no row highlighted, and "演奏" plays it again.
// When the focus came back into the list (a window manager gives the window its focus back when
// the box closes), Qt made the first row current, and the path field and "演奏" took that song
// instead. The focus entering the list chooses nothing; a click or a key leaves the outside file.
TEST(KvxAlbumWindow, TheFileFromOutsideTheAlbumOutlastsTheFocusComingBack) {
    WindowRig rig;
    MainWindow& w = *rig.window;
    w.show();
    w.activateWindow();
    clickButton(w, "1");  // the sample album's files
    ASSERT_EQ(w.listMode(), ListMode::Files);
    QListWidget* list = listOf(w);
    const std::string outside = (rig.dir.path() / "Café.fm").string();
    std::filesystem::copy_file(rig.song.song, outside);
    const auto waitIdle = [&] { return QTest::qWaitFor([&] { return rig.player->idle(); }, 20000); };

    // The second file clicked, then the outside file dropped.
    const auto takeOutsideFile = [&] {
        clickRow(w, 1);
        rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("このファイルはアルバムに記録できません"));
        drop(w, {outside});
        EXPECT_EQ(rig.dialogs.pending(), 0u);
        EXPECT_EQ(rig.player->currentPath, outside);
        ASSERT_TRUE(waitIdle());
    };
    // No row highlighted, the path field shows the outside file, and `play` plays it.
    const auto keptOutsideFile = [&](const char* after, const std::function<void()>& play) {
        SCOPED_TRACE(after);
        EXPECT_EQ(list->currentRow(), -1);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_EQ(textOf(w, "102").toStdString(), platform::text::pathForDisplay(outside));
        rig.player->currentPath.clear();
        play();
        EXPECT_EQ(rig.player->currentPath, outside);
        EXPECT_TRUE(waitIdle());
    };
    const auto playButton = [&] { clickButton(w, "1"); };
    auto* pathField = w.findChild<QLineEdit*>(QStringLiteral("102"));

    takeOutsideFile();
    for (const auto reason : {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::ShortcutFocusReason, Qt::OtherFocusReason}) {
        pathField->setFocus(reason);
        list->setFocus(reason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
        keptOutsideFile("the focus moved into the list", playButton);
    }
    // The window manager activates another window and then this one again: the list, focus
    // widget of the window, takes the focus back.
    list->setFocus(Qt::TabFocusReason);
    rig.viewer->show();
    rig.viewer->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.viewer->isActiveWindow(); }, 5000));
    ASSERT_FALSE(list->hasFocus());
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
    keptOutsideFile("the window activated again", [&] { QTest::keyClick(list, Qt::Key_Return); });

    // A key leaves it: Down takes the first file.
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), 0);
    EXPECT_EQ(textOf(w, "102").toStdString(), list->item(0)->text().toStdString());
    playButton();
    EXPECT_EQ(platform::text::pathForDisplay(rig.player->currentPath), list->item(0)->text().toStdString());
    ASSERT_TRUE(waitIdle());

    // So does a click.
    takeOutsideFile();
    clickRow(w, 1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(textOf(w, "102").toStdString(), list->item(1)->text().toStdString());
    playButton();
    EXPECT_EQ(platform::text::pathForDisplay(rig.player->currentPath), list->item(1)->text().toStdString());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(rig.dialogs.pending(), 0u);
}

// Play a.fm, stop, click B.FM, press 追加: the open dialog offered a.fm, as a selection never
// made its file the current path. Every dialog that offers the current path offers the file
// picked last, here the one clicked (or reached by a key) after a song played.
TEST(KvxAlbumWindow, TheOpenDialogsOfferTheFileClickedLast) {
    WindowRig rig;
    MainWindow& w = *rig.window;
    w.show();
    w.activateWindow();
    clickButton(w, "1");  // the sample album's files
    ASSERT_EQ(w.listMode(), ListMode::Files);
    QListWidget* list = listOf(w);
    ASSERT_EQ(list->count(), 2);
    // The row the list opens on is highlighted; a click on it picks it all the same.
    ASSERT_EQ(list->currentRow(), 0);
    clickRow(w, 0);
    rig.dialogs.cancelFile();
    clickButton(w, "107");
    EXPECT_EQ(rig.dialogs.shown().back().file.fileName.toStdString(), list->item(0)->text().toStdString());
    const std::pair<const char*, std::function<void()>> openers[] = {
        {"追加", [&] { clickButton(w, "107"); }},
        {"開く", [&] { w.menuAction(106)->trigger(); }},
        {"MML", [&] { w.menuAction(120)->trigger(); }},
        {"MIDI", [&] { w.menuAction(121)->trigger(); }},
        {"FM -> WAV", [&] { w.menuAction(122)->trigger(); }},
        {"RCP -> MIDI", [&] { w.menuAction(123)->trigger(); }},
        {"RCP -> FM", [&] { w.menuAction(124)->trigger(); }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        for (const int row : {0, 1}) {
            // The other file played and stopped, then this one clicked.
            const int played = 1 - row;
            clickRow(w, played);
            clickButton(w, "1");
            ASSERT_EQ(platform::text::pathForDisplay(rig.player->currentPath), list->item(played)->text().toStdString());
            clickButton(w, "110");
            ASSERT_TRUE(QTest::qWaitFor([&] { return rig.player->idle(); }, 20000));
            clickRow(w, row);
            rig.dialogs.cancelFile();
            const std::size_t before = rig.dialogs.shown().size();
            open();
            ASSERT_EQ(rig.dialogs.shown().size(), before + 1);
            EXPECT_EQ(rig.dialogs.shown().back().file.fileName.toStdString(), list->item(row)->text().toStdString()) << "row " << row;
        }
    }
    // A key moves the selection as a click does.
    clickRow(w, 0);
    QTest::keyClick(list, Qt::Key_Down);
    rig.dialogs.cancelFile();
    clickButton(w, "107");
    EXPECT_EQ(rig.dialogs.shown().back().file.fileName.toStdString(), list->item(1)->text().toStdString());
    EXPECT_EQ(rig.dialogs.pending(), 0u);
}

// Select a song in a folder named in bytes that are no text and press 追加: the dialog was handed
// the path as it reads, "…/��ff/��.fm", and Return said the file was not found. Handed by its
// bytes, Return adds that song again, from the song's own folder or another one shown.
TEST(KvxAlbumWindow, TheSongSelectedIsAddedAgainByReturnWhateverItsNameReadsAs) {
    namespace fs = std::filesystem;
    WindowRig rig;
    MainWindow& w = *rig.window;
    w.show();
    w.activateWindow();
    clickRow(w, 2);  // the user's album, empty
    clickButton(w, "1");
    ASSERT_EQ(w.listMode(), ListMode::Files);
    const fs::path kv = rig.dir / "kv";
    const std::string odd = "\xff\xfe";
    const fs::path songs[] = {
        kv / (odd + "ff") / (odd + ".fm"),
        kv / (odd + "ff") / "行進曲.fm",
        kv / "\x89\xcc" / "\x8b\xc8.fm",  // 歌/曲.fm in CP932
    };
    std::vector<std::string> added;
    for (const fs::path& song : songs) {
        fs::create_directories(song.parent_path());
        testsupport::writeBytes(song, testsupport::readBytes(rig.song.song));
        rig.dialogs.answerFileBytes(song.native());
        clickButton(w, "107");
        added.push_back(song.native());
    }
    ASSERT_EQ(rig.player->albums.album(2)->files, added);

    for (const bool ownFolder : {false, true}) {
        for (std::size_t row = 0; row < std::size(songs); ++row) {
            const std::string song = songs[row].native();
            SCOPED_TRACE(platform::text::pathForDisplay(song) + (ownFolder ? " from its folder" : " from another folder"));
            rig.player->settings.openFolder = ownFolder ? songs[row].parent_path().native() + "/" : rig.dir.path().native() + "/";
            clickRow(w, static_cast<int>(row));
            ASSERT_EQ(rig.player->currentPath, song);
            testsupport::ByteDialogKeys keys{Qt::Key_Return};
            // Return that reaches nothing leaves the dialog open: close it rather than hang.
            QTimer leftOpen;
            QObject::connect(&leftOpen, &QTimer::timeout, [&] {
                QWidget* d = QApplication::activeModalWidget();
                if (keys.folder.isEmpty() || !d) return;
                leftOpen.stop();
                ADD_FAILURE() << "Return did not take the song";
                d->close();
            });
            leftOpen.start(5);
            {
                testsupport::RealDialogs real(rig.dialogs, testsupport::RealDialogs::kFiles);
                clickButton(w, "107");
            }
            EXPECT_EQ(keys.folder.toStdString(), platform::text::pathForDisplay(ownFolder ? songs[row].parent_path().native()
                                                                                         : rig.dir.path().native()));
            added.push_back(song);
            ASSERT_EQ(rig.player->albums.album(2)->files, added);
            EXPECT_EQ(textOf(w, "102").toStdString(), platform::text::pathForDisplay(song));
        }
    }
    EXPECT_EQ(rig.dialogs.pending(), 0u);

    // The album file holds each song's bytes (a UTF-8 name in its CP932 form, the temporary
    // folder's too), once for each time it was added.
    rig.restart();
    EXPECT_EQ(rig.player->albums.album(2)->files, added);
    const std::string keptKv = rig.dir.stored("kv");
    const auto read = testsupport::runTool(
        {"python3", "-c",
         "import os, sys\ndata = open(sys.argv[1], 'rb').read()\n"
         "print(' '.join(str(data.count(os.fsencode(p))) for p in sys.argv[2:]))",
         (rig.config() / kAlbumFileName).string(), keptKv + "/" + odd + "ff/" + odd + ".fm",
         keptKv + "/" + odd + "ff/\x8d\x73\x90\x69\x8b\xc8.fm", keptKv + "/\x89\xcc/\x8b\xc8.fm"});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "3 3 3\n");
}

// "全削除" and "ｱﾙﾊﾞﾑ削除" of an album with files ask first, on real boxes: they opened with the
// focus on Yes, and one stray Return emptied or deleted the album. They open on No.
TEST(KvxAlbumWindow, AStrayReturnOnADeletingQuestionDeletesNothing) {
    WindowRig rig;
    MainWindow& w = *rig.window;
    w.show();
    w.activateWindow();
    clickRow(w, 2);  // the user's album
    clickButton(w, "1");
    rig.dialogs.answerFileBytes(rig.song.song.native());
    clickButton(w, "107");
    ASSERT_EQ(rig.player->albums.album(2)->files.size(), 1u);
    // Return on the box that `press` brings up; the box's text.
    const auto returnOnTheBox = [&rig](const std::function<void()>& press) {
        testsupport::BoxKeys keys(Qt::Key_Return);
        testsupport::RealDialogs real(rig.dialogs, testsupport::RealDialogs::kMessages);
        press();
        return keys.texts().value(0);
    };
    EXPECT_TRUE(returnOnTheBox([&] { clickButton(w, "109"); }).contains(QStringLiteral("本当にファイルをすべて削除しますか？")));
    EXPECT_EQ(rig.player->albums.album(2)->files.size(), 1u);
    EXPECT_EQ(listOf(w)->count(), 1);

    clickButton(w, "601");  // back to the albums
    clickRow(w, 2);
    const int albums = rig.player->albums.count();
    EXPECT_TRUE(returnOnTheBox([&] { clickButton(w, "105"); }).contains(QStringLiteral("すべて削除してもいいですか？")));
    EXPECT_EQ(rig.player->albums.count(), albums);
    EXPECT_EQ(albumItems(w).size(), albums);
    EXPECT_EQ(rig.dialogs.pending(), 0u);
}

// The title label follows the file just added or dropped, not the one selected before.
TEST(KvxAlbumWindow, TheTitleFollowsTheFileTaken) {
    WindowRig rig;
    MainWindow& w = *rig.window;
    w.show();
    clickButton(w, "1");  // the sample album: a.fm ("One note") and B.FM (untitled)
    ASSERT_EQ(w.listMode(), ListMode::Files);
    const std::string titled = rig.song.song.string();
    const std::string untitled = (rig.dir.path() / "data" / "MUSICSAM" / "B.FM").string();
    for (const auto& [path, title, byDialog] :
         {std::tuple{untitled, QStringLiteral("no title"), false}, std::tuple{titled, QStringLiteral("One note"), false},
          std::tuple{untitled, QStringLiteral("no title"), true}, std::tuple{titled, QStringLiteral("One note"), true}}) {
        if (byDialog) {
            rig.dialogs.answerFileBytes(path);
            clickButton(w, "107");
        } else {
            drop(w, {path});
            clickButton(w, "110");
        }
        EXPECT_EQ(textOf(w, "titleLabel"), title) << path << " " << byDialog;
    }
}

// Names are refused only for what the album file cannot hold: "データ" holds "ー" (0x81 0x5B)
// and "[" does no harm in a name; "]" would end it.
TEST(KvxAlbumWindow, AlbumNamesTakeWhatTheFileHolds) {
    WindowRig rig;
    MainWindow& w = *rig.window;
    // A refused name leaves the dialog open: Cancel closes it.
    const auto orCancel = [](const char* edit, const QString& name) {
        return [edit, name](QWidget& d) {
            typeName(edit, name)(d);
            if (d.isVisible()) clickButton(d, "2");
        };
    };
    clickRow(w, 2);
    withDialog([&] { clickButton(w, "109"); }, orCancel("603", QStringLiteral("データ")));
    withDialog([&] { clickButton(w, "107"); }, orCancel("602", QStringLiteral("[ゾウ")));
    EXPECT_EQ(albumItems(w).mid(2), (QStringList{"データ", "[ゾウ"}));

    // A name with a closing bracket: the dialog says so and stays until a good name or Cancel.
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("アルバム名に使えない文字が含まれています"));
    bool stayed = false;
    withDialog([&] { clickButton(w, "107"); }, [&](QWidget& d) {
        typeName("602", QStringLiteral("[best]"))(d);
        stayed = d.isVisible();
        clickButton(d, "2");
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(rig.player->albums.count(), 4);
    EXPECT_EQ(rig.dialogs.pending(), 0u);

    rig.restart();
    EXPECT_EQ(albumItems(*rig.window).mid(2), (QStringList{"データ", "[ゾウ"}));
}

// An album file larger than the album store starts the player with one message and is left as it
// was at exit.
TEST(KvxAlbumWindow, AnOverLargeAlbumFileIsSaidOnceAndKept) {
    WindowRig rig;
    rig.window->shutDown();
    const auto albumFile = rig.config() / kAlbumFileName;
    std::string big;
    for (int k = 0; k < 400; ++k) {
        big += "[album " + std::to_string(k) + "]\r\n";
        for (int f = 0; f < 40; ++f) big += "/music/" + std::string(100, 'm') + "/" + std::to_string(f) + ".fm\r\n";
    }
    ASSERT_GT(big.size(), std::size_t{4} * AlbumStore::kPoolBytes);
    testsupport::writeFile(albumFile, big);
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("入る分だけを読み込みました"));
    rig.restart();
    EXPECT_EQ(rig.dialogs.pending(), 0u);
    MainWindow& w = *rig.window;
    w.show();
    EXPECT_TRUE(w.isVisible());
    EXPECT_GT(albumItems(w).size(), 3);
    // Editing goes on as usual.
    clickRow(w, 3);
    rig.dialogs.answerMessage(Answer::Yes, QStringLiteral("すべて削除してもいいですか"));
    clickButton(w, "105");
    withDialog([&] { clickButton(w, "107"); }, typeName("602", QStringLiteral("新しい")));
    EXPECT_EQ(albumItems(w).last(), QStringLiteral("新しい"));
    EXPECT_EQ(rig.dialogs.pending(), 0u);
    EXPECT_TRUE(w.shutDown());
    EXPECT_EQ(testsupport::readFile(albumFile), big);
}

TEST(KvxAlbumWindow, FailedAlbumWriteIsReportedAndTheOldFileStays) {
    WindowRig rig;
    rig.restart();  // writes the album file once
    const auto albumFile = rig.config() / kAlbumFileName;
    const std::string old = testsupport::readFile(albumFile);
    ASSERT_FALSE(old.empty());
    withDialog([&] { clickButton(*rig.window, "107"); }, typeName("602", QStringLiteral("新しい")));
    namespace fs = std::filesystem;
    // Read-only file and folder: the folder stops a user, the file's mode stops even root.
    for (const auto& file : {albumFile, rig.config() / "kvx95.ini"})
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(rig.config(), fs::perms::owner_read | fs::perms::owner_exec);
    const QString why = QString::fromStdString("Can not open " + platform::text::pathForDisplay(albumFile) + "!");
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("kvx95.ini"));
    rig.dialogs.answerMessage(Answer::Ok, why);
    EXPECT_FALSE(rig.window->shutDown());
    fs::permissions(rig.config(), fs::perms::owner_all);
    EXPECT_EQ(testsupport::readFile(albumFile), old);
    EXPECT_EQ(rig.dialogs.pending(), 0u);
}

// An album named in bytes that no code reads (ff fe), and one in CP932 whose character has a second
// code (0xED 0x41 and 0xFA 0x5D are both 褜), keep their bytes: untouched, saved with the other
// albums; renamed by typing at the end, with the loaded bytes and the edit. A stand-in typed over
// is refused by the dialog.
TEST(KvxAlbumWindow, AnAlbumNameInOtherBytesKeepsThemAndIsRenamedOverThem) {
    WindowRig rig;
    rig.window->shutDown();
    const auto albumFile = rig.config() / kAlbumFileName;
    testsupport::writeFile(albumFile, "[\xff\xfe]\r\n\r\n[x\xed\x41]\r\n\r\n");
    rig.restart();
    MainWindow& w = *rig.window;
    w.show();
    ASSERT_EQ(albumItems(w).size(), 4);

    // A new album: the file is written with the others as they were.
    withDialog([&] { clickButton(w, "107"); }, typeName("602", QStringLiteral("新")));
    rig.restart();
    EXPECT_EQ(testsupport::readFile(albumFile), "[\xff\xfe]\r\n\r\n[x\xed\x41]\r\n\r\n[\x90\x56]\r\n\r\n");

    // Renamed by End and a key: the loaded bytes stay before the edit.
    MainWindow& again = *rig.window;
    again.show();
    clickRow(again, 2);
    withDialog([&] { clickButton(again, "109"); }, [](QWidget& d) {
        auto* e = d.findChild<QLineEdit*>(QStringLiteral("603"));
        ASSERT_NE(e, nullptr);
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClicks(e, QStringLiteral("a"));
        clickButton(d, "1");
        if (d.isVisible()) clickButton(d, "2");
    });
    // A stand-in typed over the name: refused, and the dialog stays until Cancel.
    clickRow(again, 3);
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("アルバム名に使えない文字が含まれています"));
    bool stayed = false;
    withDialog([&] { clickButton(again, "109"); }, [&](QWidget& d) {
        auto* e = d.findChild<QLineEdit*>(QStringLiteral("603"));
        ASSERT_NE(e, nullptr);
        e->setText(QStringLiteral("\uFFFD"));
        clickButton(d, "1");
        stayed = d.isVisible();
        if (stayed) clickButton(d, "2");
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(rig.dialogs.pending(), 0u);
    EXPECT_TRUE(again.shutDown());
    EXPECT_EQ(testsupport::readFile(albumFile), "[\xff\xfe" "a]\r\n\r\n[x\xed\x41]\r\n\r\n[\x90\x56]\r\n\r\n");
}
