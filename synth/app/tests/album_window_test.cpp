// Albums through the main window offscreen, with real clicks: the two album-name dialogs, adding
// files by the open dialog and by a drop, titles, deleting, emptying, and the album file across
// a restart and a failed write.

#include "synth/app/tests/window_rig.h"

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

void drop(QWidget& target, const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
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
    rig.dialogs.answerFile(QString::fromStdString(other));
    clickButton(w, "107");
    drop(w, {song});
    EXPECT_EQ(rig.player->state(), PlayState::PlayingSong);
    clickButton(w, "110");
    EXPECT_EQ(albumItems(w), (QStringList{QString::fromStdString(other), QString::fromStdString(song)}));

    // Selecting a file shows its title.
    clickRow(w, 0);
    EXPECT_EQ(textOf(w, "titleLabel"), QStringLiteral("no title"));
    clickRow(w, 1);
    EXPECT_EQ(textOf(w, "titleLabel"), QStringLiteral("One note"));
    EXPECT_EQ(textOf(w, "102"), QString::fromStdString(song));
    clickRow(w, 0);

    // Delete the selected (first) file.
    clickButton(w, "105");
    EXPECT_EQ(albumItems(w), (QStringList{QString::fromStdString(song)}));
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

TEST(KvxAlbumWindow, TextTheAlbumFileCannotHoldIsRefused) {
    WindowRig rig;
    MainWindow& w = *rig.window;
    const std::size_t before = rig.player->albums.album(0)->files.size();
    const auto odd = rig.dir.path() / "data" / "[live].fm";
    testsupport::writeBytes(odd, testsupport::readBytes(rig.song.song));
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("このファイルはアルバムに記録できません"));
    drop(w, {odd.string()});
    EXPECT_EQ(rig.player->albums.album(0)->files.size(), before);
    EXPECT_EQ(w.listMode(), ListMode::Albums);
    EXPECT_EQ(rig.player->state(), PlayState::Idle);

    // The same from the open dialog.
    clickButton(w, "1");
    rig.dialogs.answerFile(QString::fromStdString(odd.string()));
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("このファイルはアルバムに記録できません"));
    clickButton(w, "107");
    EXPECT_EQ(rig.player->albums.album(0)->files.size(), before);

    // A name with a bracket: the dialog says so and stays until a good name or Cancel.
    clickButton(w, "601");
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("アルバム名に使えない文字が含まれています"));
    bool stayed = false;
    withDialog([&] { clickButton(w, "107"); }, [&](QWidget& d) {
        typeName("602", QStringLiteral("[best]"))(d);
        stayed = d.isVisible();
        clickButton(d, "2");
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(rig.player->albums.count(), 3);
    EXPECT_EQ(rig.dialogs.pending(), 0u);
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
    const QString why = QString::fromStdString("Can not open " + albumFile.string() + "!");
    rig.dialogs.answerMessage(Answer::Ok, QStringLiteral("kvx95.ini"));
    rig.dialogs.answerMessage(Answer::Ok, why);
    EXPECT_FALSE(rig.window->shutDown());
    fs::permissions(rig.config(), fs::perms::owner_all);
    EXPECT_EQ(testsupport::readFile(albumFile), old);
    EXPECT_EQ(rig.dialogs.pending(), 0u);
}
