// The song database window, driven with real clicks and keys: it replaces the main frame and
// gives it back, the record dialog's loop and limits, the menu rules, the list's clicks and
// scrolling, the search dialog, play and stop through the recording MIDI device, "発送", and
// the last database coming back after a restart, also when it and its songs are named in CP932
// bytes on disk.
#include "composer/app/data_base.h"
#include "composer/app/db_dialogs.h"
#include "composer/app/tests/app_fixture.h"
#include "composer/app/tests/python_ini.h"
#include "composer/document/db_list.h"
#include "composer/document/file_names.h"
#include "platform/files/files.h"
#include "platform/testing/file_opens.h"
#include "platform/text/cp932.h"
#include "platform/ui/control_ids.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace qor::testing {
namespace {

using platform::text::toCp932;
using platform::ui::Answer;
using Step = std::function<void(QDialog&)>;

DbRecord record(const std::string& file, const std::string& category, const std::string& memo) {
    DbRecord r;
    r.SetField(DbField::FileName, toCp932(file));
    r.SetField(DbField::Category, toCp932(category));
    r.SetField(DbField::Memo, toCp932(memo));
    return r;
}

// A record of the song file `song`, whose path the record keeps in CP932 as the program does.
DbRecord songRecord(const fs::path& song, const std::string& category, const std::string& memo) {
    DbRecord r = record({}, category, memo);
    r.SetField(DbField::FileName, StoredPath(song).value_or("(no CP932 form)"));
    return r;
}

QLineEdit* box(QDialog& d, int id) { return platform::ui::findControl<QLineEdit>(&d, id); }

// Types `text` as the user does: ASCII from the keyboard, the rest committed by the input method.
void typeText(QWidget* w, const QString& text) {
    QString pending;
    auto commit = [&] {
        if (pending.isEmpty()) return;
        QInputMethodEvent event;
        event.setCommitString(pending);
        QApplication::sendEvent(w, &event);
        pending.clear();
    };
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            commit();
            QTest::keyClick(w, c.toLatin1());
        } else {
            pending += c;
        }
    }
    commit();
}

// Types `text` into control `id`, replacing what it held.
void typeInto(QDialog& d, int id, const QString& text) {
    QLineEdit* e = box(d, id);
    ASSERT_TRUE(e) << id;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    typeText(e, text);
}

class QorDatabaseWindow : public AppTest {
protected:
    CDataBase& db() { return *app->DatabaseWindow(); }
    SongDatabase& table() { return db().Database(); }
    bool dbEnabled(int id) { return db().Commands().query(id).enabled(); }

    // Starts the composer and brings the database window up from the tools menu.
    void openDatabase() {
        if (!app) start();
        clickMenuItem(cmd::kDatabase);
        ASSERT_TRUE(pumpUntil([&] { return db().isVisible(); }));
    }

    // Clicks `id` in the database window's menu bar; each modal dialog that shows (the record
    // dialog shows again and again) takes the next step, which must close it or leave it to the
    // next step.
    void clickDbMenu(int id, std::vector<Step> steps = {}) {
        QAction* item = db().Commands().action(id);
        ASSERT_TRUE(item);
        QMenuBar* bar = db().menuBar();
        QMenu* menu = nullptr;
        for (QAction* a : bar->actions())
            if (a->menu() && a->menu()->actions().contains(item)) menu = a->menu();
        ASSERT_TRUE(menu) << "no menu holds " << id;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); }));
        ASSERT_TRUE(item->isEnabled()) << "command " << id << " is greyed";
        runSteps([&] { QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center()); }, std::move(steps));
    }

    void clickToolButton(int id, std::vector<Step> steps = {}) {
        QAction* item = db().Commands().action(id);
        auto* button = qobject_cast<QToolButton*>(db().ToolBar().widgetForAction(item));
        ASSERT_TRUE(button) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        runSteps([&] { QTest::mouseClick(button, Qt::LeftButton); }, std::move(steps));
    }

    void runSteps(const std::function<void()>& action, std::vector<Step> steps) {
        std::size_t next = 0;
        bool handling = false;
        std::set<QDialog*> seen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || handling || next >= steps.size()) return;
            // The record dialog shows again without a moment in between: its end frees the step.
            if (seen.insert(dialog).second)
                QObject::connect(dialog, &QDialog::finished, &watch, [&handling] { handling = false; });
            handling = true;
            steps[next++](*dialog);
        });
        watch.start(10);
        action();
        EXPECT_TRUE(pumpUntil([&] { return next == steps.size() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(next, steps.size()) << "dialogs shown";
    }

    // The record dialog filled with the three texts and OK.
    static Step enter(const QString& category, const QString& memo, const QString& file) {
        return [=](QDialog& d) {
            typeInto(d, dbctl::kCategory, category);
            typeInto(d, dbctl::kMemo, memo);
            typeInto(d, dbctl::kFileName, file);
            clickControl(&d, 1);
        };
    }
    static Step ok() {
        return [](QDialog& d) { clickControl(&d, 1); };
    }

    void clickRow(int row) {
        const int h = db().List().LineHeight();
        QTest::mouseClick(&db().List(), Qt::LeftButton, {}, QPoint(20, (row - table().top + 1) * h + h / 2));
    }

    void fill(int n) {
        for (int i = 0; i < n; ++i)
            table().InsertRecord(record("/songs/" + std::to_string(i + 1) + ".qor", "分類" + std::to_string(i + 1),
                                        "memo " + std::to_string(i + 1)),
                                 i);
        db().List().invalidate();
        db().Commands().updateAll();
    }

    platform::ui::Rgb pixel(int x, int y) { return db().List().image().pixel(x, y); }
};

TEST_F(QorDatabaseWindow, ReplacesTheMainFrameAndGivesItBackWithTheProgramRunning) {
    start();
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    EXPECT_TRUE(enabled(cmd::kDatabase));
    openDatabase();
    EXPECT_FALSE(frame().isVisible());
    EXPECT_EQ(app->MainWindow(), &db());
    EXPECT_EQ(app->MainFrameServices(), nullptr);
    EXPECT_EQ(db().windowTitle(), QStringLiteral("キルネＤＢ - UNTITLED"));

    clickDbMenu(dbcmd::kExit);
    ASSERT_TRUE(pumpUntil([&] { return frame().isVisible(); }));
    EXPECT_FALSE(db().isVisible());
    EXPECT_EQ(app->MainWindow(), &frame());
    EXPECT_EQ(lastClosed.count(), 0);
    EXPECT_FALSE(table().IsAllocated());

    // The window's own close box does the same.
    openDatabase();
    db().close();
    ASSERT_TRUE(pumpUntil([&] { return frame().isVisible(); }));
    EXPECT_EQ(lastClosed.count(), 0);
}

TEST_F(QorDatabaseWindow, ThreeRecordsEnteredInARowAndTheEmptyRowCurrent) {
    openDatabase();
    // An empty database: the header and the empty row numbered 1; the rules of an empty list.
    for (int id : {dbcmd::kFirst, dbcmd::kLast, dbcmd::kDelete, dbcmd::kCorrect, dbcmd::kSend, dbcmd::kFindForward,
                   dbcmd::kFindBackward, dbcmd::kStop})
        EXPECT_FALSE(dbEnabled(id)) << id;
    for (int id : {dbcmd::kNew, dbcmd::kOpen, dbcmd::kSave, dbcmd::kSaveAs, dbcmd::kExit, dbcmd::kFindConditions,
                   dbcmd::kNewRecord, dbcmd::kPlay})
        EXPECT_TRUE(dbEnabled(id)) << id;

    clickDbMenu(dbcmd::kNewRecord, {enter("演歌", "one", "/s/1.qor"), enter("pop", "two", "/s/2.qor"),
                                    enter("rock", "three", "/s/3.qor"), ok()});
    ASSERT_EQ(table().Count(), 3);
    EXPECT_EQ(table().Record(0).Category(), toCp932("演歌"));
    EXPECT_EQ(table().Record(1).Memo(), "two");
    EXPECT_EQ(table().Record(2).FileName(), "/s/3.qor");
    EXPECT_EQ(table().current, 3);
    EXPECT_TRUE(table().IsModified());

    // Row 4, the empty one, is the current row: grey beyond the text; the header is green.
    const int h = db().List().LineHeight();
    const int x = db().List().width() - 3;
    EXPECT_EQ(pixel(x, h / 2), platform::ui::Rgb(0, 128, 0));
    EXPECT_EQ(pixel(x, 4 * h + h / 2), platform::ui::Rgb(192, 192, 192));
    EXPECT_EQ(pixel(x, 3 * h + h / 2), platform::ui::colors::white);
    EXPECT_TRUE(dbEnabled(dbcmd::kFirst));
    EXPECT_FALSE(dbEnabled(dbcmd::kLast));

    // A click below the empty row changes nothing; a click on row 2 selects it.
    QTest::mouseClick(&db().List(), Qt::LeftButton, {}, QPoint(20, 5 * h + 2));
    EXPECT_EQ(table().current, 3);
    clickRow(1);
    EXPECT_EQ(table().current, 1);
    EXPECT_EQ(pixel(x, 2 * h + h / 2), platform::ui::Rgb(192, 192, 192));

    // Correct it, then delete it after the question.
    clickDbMenu(dbcmd::kCorrect, {enter("jazz", "two", "/s/2.qor")});
    EXPECT_EQ(table().Record(1).Category(), "jazz");
    dialogs.answerMessage(Answer::No, QStringLiteral("ﾚｺｰﾄﾞNo2を削除します。"));
    clickDbMenu(dbcmd::kDelete);
    EXPECT_EQ(table().Count(), 3);
    EXPECT_EQ(dialogs.shown().back().message.defaultButton, 1) << "a stray Return deleted the record";
    dialogs.answerMessage(Answer::Yes, QStringLiteral("ﾚｺｰﾄﾞNo2を削除します。"));
    clickDbMenu(dbcmd::kDelete);
    EXPECT_EQ(table().Count(), 2);
    EXPECT_EQ(table().Record(1).Category(), "rock");
    EXPECT_EQ(table().current, 1);

    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    db().close();
}

TEST_F(QorDatabaseWindow, NewRecordGoesInBeforeTheCurrentRow) {
    openDatabase();
    fill(10);
    clickRow(4);  // record 5
    ASSERT_EQ(table().current, 4);
    clickToolButton(dbcmd::kNewRecord, {enter("new", "", "/new.qor"), ok()});
    ASSERT_EQ(table().Count(), 11);
    EXPECT_EQ(table().Record(4).FileName(), "/new.qor");
    EXPECT_EQ(table().Record(5).FileName(), "/songs/5.qor");
    EXPECT_EQ(table().current, 5);
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    db().close();
}

TEST_F(QorDatabaseWindow, RecordDialogLimitsAndCancel) {
    openDatabase();
    std::string tenWide;
    for (int i = 0; i < 10; ++i) tenWide += "曲";
    const QString longName = QStringLiteral("/") + QString(128, QLatin1Char('a')) + QStringLiteral("/") + QString(130, QLatin1Char('a'));
    dialogs.answerMessage(Answer::Ok, QStringLiteral("分類は半角で数えて20文字以内にして下さい。"));
    dialogs.answerMessage(Answer::Ok, QStringLiteral("メモは半角で数えて40文字以内にして下さい。"));
    dialogs.answerMessage(Answer::Ok, QStringLiteral("ファイル名は半角で数えて259文字以内にして下さい。"));
    dialogs.answerMessage(Answer::Ok, QStringLiteral("ファイル名は半角で数えて259文字以内、その中のフォルダやファイルの名前は255文字以内にして下さい。"));
    dialogs.answerMessage(Answer::Ok, QStringLiteral("ファイル名は半角で数えて259文字以内、その中のフォルダやファイルの名前は255文字以内にして下さい。"));
    dialogs.answerMessage(Answer::Ok, QStringLiteral("分類には使えない文字が含まれています。"));
    clickDbMenu(dbcmd::kNewRecord,
                {[&](QDialog& d) {
                     typeInto(d, dbctl::kCategory, QString(21, QLatin1Char('c')));  // 21 bytes: refused
                     clickControl(&d, 1);
                     EXPECT_TRUE(d.isVisible());
                     typeInto(d, dbctl::kCategory, QString::fromStdString(tenWide));  // 20 bytes: taken
                     typeInto(d, dbctl::kMemo, QString(41, QLatin1Char('m')));
                     clickControl(&d, 1);
                     EXPECT_TRUE(d.isVisible());
                     typeInto(d, dbctl::kMemo, QString(40, QLatin1Char('m')));
                     typeInto(d, dbctl::kFileName, longName);  // 260 bytes: refused, not cut
                     clickControl(&d, 1);
                     EXPECT_TRUE(d.isVisible());
                     // A name of 256 bytes fits the field and names nothing on disk; a paste of a
                     // line box's length is refused at once.
                     typeInto(d, dbctl::kFileName, QStringLiteral("/") + QString(256, QLatin1Char('n')));
                     clickControl(&d, 1);
                     EXPECT_TRUE(d.isVisible());
                     QApplication::clipboard()->setText(QString(32767, QLatin1Char('/')));
                     box(d, dbctl::kFileName)->selectAll();
                     QTest::keyClick(box(d, dbctl::kFileName), Qt::Key_V, Qt::ControlModifier);
                     clickControl(&d, 1);
                     EXPECT_TRUE(d.isVisible());
                     typeInto(d, dbctl::kCategory, QStringLiteral("é♪"));  // no CP932 form for the note
                     clickControl(&d, 1);
                     EXPECT_TRUE(d.isVisible());
                     typeInto(d, dbctl::kCategory, QString::fromStdString(tenWide));
                     typeInto(d, dbctl::kFileName, longName.left(259));
                     clickControl(&d, 1);
                 },
                 ok()});
    ASSERT_EQ(table().Count(), 1);
    EXPECT_EQ(table().Record(0).Category(), toCp932(tenWide));
    EXPECT_EQ(table().Record(0).Memo(), std::string(40, 'm'));
    EXPECT_EQ(table().Record(0).FileName().size(), 259u);

    // Cancel without typing closes at once; after typing it asks, and No keeps the dialog.
    clickRow(0);
    clickDbMenu(dbcmd::kCorrect, {[](QDialog& d) { clickControl(&d, 2); }});
    dialogs.answerMessage(Answer::No, QStringLiteral("データの編集を破棄しますか？"));
    dialogs.answerMessage(Answer::Yes, QStringLiteral("データの編集を破棄しますか？"));
    clickDbMenu(dbcmd::kCorrect, {[](QDialog& d) {
                    typeInto(d, dbctl::kMemo, QStringLiteral("changed"));
                    clickControl(&d, 2);
                    EXPECT_TRUE(d.isVisible());
                    clickControl(&d, 2);
                }});
    EXPECT_EQ(table().Record(0).Memo(), std::string(40, 'm'));
    EXPECT_EQ(dialogs.shown().back().message.defaultButton, 1) << "a stray Return threw the edit away";

    // "参照" puts the chosen song's path into the file name box.
    const fs::path song = writeSong("browse.qor");
    dialogs.answerFileBytes(song.native(), -1, QStringLiteral("ファイル名の取得"));
    clickDbMenu(dbcmd::kCorrect, {[](QDialog& d) {
                    clickControl(&d, dbctl::kBrowse);
                    clickControl(&d, 1);
                }});
    EXPECT_EQ(table().Record(0).FileName(), folder.stored("browse.qor"));
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    db().close();
}

// The file name's 259 bytes were counted on the path the step had found: a path typed within them
// by its characters but not by its bytes (each kanji takes two however it is stored) was looked
// for on disk first, a folder listed for the twins of ≒, over the record's path and over a song
// picked alike. It is refused before any folder is read.
TEST_F(QorDatabaseWindow, AFileNamePastTheFieldByItsBytesIsRefusedBeforeAnyFolderIsRead) {
    testsupport::TempDir typable(testsupport::typableTempFolder());
    const auto [listed, typed] = testsupport::pathPastItsBytes(typable.path(), kDbFileNameMax);
    testsupport::FileOpens opens(listed);
    ASSERT_TRUE(opens.active());
    openDatabase();
    const fs::path song = writeSong("picked.qor");
    const QString refused = QStringLiteral("ファイル名は半角で数えて259文字以内にして下さい。");
    dialogs.answerMessage(Answer::Ok, refused);
    dialogs.answerFileBytes(song.native(), -1, QStringLiteral("ファイル名の取得"));
    dialogs.answerMessage(Answer::Ok, refused);
    dialogs.answerMessage(Answer::Yes, QStringLiteral("データの編集を破棄しますか？"));
    clickDbMenu(dbcmd::kNewRecord, {[&](QDialog& d) {
                    typeInto(d, dbctl::kFileName, QString::fromStdString(typed));
                    clickControl(&d, 1);
                    EXPECT_TRUE(d.isVisible());
                    EXPECT_EQ(opens.take(), 0) << "over the record's path";
                    clickControl(&d, dbctl::kBrowse);
                    typeInto(d, dbctl::kFileName, QString::fromStdString(typed));
                    clickControl(&d, 1);
                    EXPECT_TRUE(d.isVisible());
                    EXPECT_EQ(opens.take(), 0) << "over the song picked";
                    clickControl(&d, 2);
                }});
    EXPECT_EQ(table().Count(), 0);
    db().close();
}

TEST_F(QorDatabaseWindow, ScrollingByALineKeepsTheHeader) {
    openDatabase();
    fill(40);
    db().List().repaintNow();
    const int h = db().List().LineHeight();
    const int x = db().List().width() - 3;
    db().ScrollBar().triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(table().top, 1);
    EXPECT_EQ(db().ScrollBar().value(), 1);
    EXPECT_EQ(pixel(x, h / 2), platform::ui::Rgb(0, 128, 0));
    // Row 1 on screen is now record 2; record 1 (current) is scrolled away, so no grey shows.
    EXPECT_EQ(pixel(x, h + h / 2), platform::ui::colors::white);
    db().ScrollBar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(table().top, 11);
    db().ScrollBar().triggerAction(QAbstractSlider::SliderPageStepSub);
    db().ScrollBar().triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(table().top, 0);
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    db().close();
}

TEST_F(QorDatabaseWindow, SearchConditionsHistoryAndBothDirections) {
    openDatabase();
    fill(6);
    table().ReplaceRecord(record("/x.qor", "ラ演歌", ""), 4);
    // The first use: empty text, partial match, category.
    dialogs.answerMessage(Answer::Ok, QStringLiteral("検索条件と一致するレコードはありません。"));
    clickDbMenu(dbcmd::kFindConditions, {[](QDialog& d) {
                    auto* combo = platform::ui::findControl<QComboBox>(&d, dbctl::kFindText);
                    EXPECT_EQ(combo->count(), 0);
                    EXPECT_TRUE(combo->currentText().isEmpty());
                    EXPECT_TRUE(platform::ui::findControl<QAbstractButton>(&d, dbctl::kPartial)->isChecked());
                    EXPECT_TRUE(platform::ui::findControl<QAbstractButton>(&d, dbctl::kItemCategory)->isChecked());
                    typeText(combo->lineEdit(), QStringLiteral("演演"));
                    clickControl(&d, 1);
                }});
    EXPECT_EQ(table().current, 0);
    clickDbMenu(dbcmd::kFindConditions, {[](QDialog& d) {
                    auto* combo = platform::ui::findControl<QComboBox>(&d, dbctl::kFindText);
                    EXPECT_EQ(combo->currentText(), QStringLiteral("演演"));
                    combo->lineEdit()->selectAll();
                    typeText(combo->lineEdit(), QStringLiteral("演歌"));
                    clickControl(&d, 1);
                }});
    EXPECT_EQ(table().current, 4);
    EXPECT_EQ(table().top, 4);
    EXPECT_EQ(db().FindSettings().historyCount, 2);
    EXPECT_TRUE(dbEnabled(dbcmd::kFindBackward));

    // Exact, in the memo: nothing toward the end, then found toward the beginning.
    dialogs.answerMessage(Answer::Ok, QStringLiteral("検索条件と一致するレコードはありません。"));
    clickDbMenu(dbcmd::kFindConditions, {[](QDialog& d) {
                    auto* combo = platform::ui::findControl<QComboBox>(&d, dbctl::kFindText);
                    EXPECT_EQ(combo->count(), 2);
                    combo->lineEdit()->selectAll();
                    typeText(combo->lineEdit(), QStringLiteral("memo 2"));
                    clickControl(&d, dbctl::kExact);
                    clickControl(&d, dbctl::kItemMemo);
                    clickControl(&d, 1);
                }});
    EXPECT_EQ(table().current, 4);  // toward the end, nothing
    clickToolButton(dbcmd::kFindBackward);
    EXPECT_EQ(table().current, 1);
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    db().close();
    // The history went to qor.ini.
    const DbFindSettings saved = ReadFindSettings(iniPath);
    EXPECT_EQ(saved.history[0], "memo 2");
    EXPECT_EQ(saved.way, kDbExactMatch);
    EXPECT_EQ(saved.item, kDbFindMemo);
}

// The search box was turned back from the text it showed: a search text kept in bytes no CP932
// reading has (ff fe), shown as stand-ins, was refused when taken again, preset or from the list.
TEST_F(QorDatabaseWindow, ASearchTextTakenAgainKeepsItsBytes) {
    start();
    DbFindSettings settings;
    settings.key = "\xFF\xFE";
    settings.history[0] = "\xFF\xFE";
    settings.history[1] = "abc";
    settings.historyCount = 2;
    for (const bool fromList : {false, true}) {
        SCOPED_TRACE(fromList ? "chosen from the list" : "preset");
        CDbFindDlg dialog(settings, &frame());
        dialog.SetText(fromList ? "abc" : settings.key);
        withModalDialog([&] { dialog.exec(); }, [&](QDialog& d) {
            auto* combo = platform::ui::findControl<QComboBox>(&d, dbctl::kFindText);
            if (fromList) {
                combo->setFocus();
                QTest::keyClick(combo, Qt::Key_Down);
                EXPECT_EQ(combo->currentText(), combo->itemText(0));
            }
            clickControl(&d, 1);
            if (d.isVisible()) d.reject();
        });
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Text(), "\xFF\xFE");
    }
}

// Once edited, the search text went through the one step against nothing: 版 typed after a text
// with a byte that is no text (89 cc ff 89 cc) was refused, and A typed after NEC's 纊 (ed 40)
// searched for IBM's code of it, missed the record 纊曲A and kept that text in qor.ini. The edit
// goes through the step against the text the box was filled from, preset or chosen from the list.
TEST_F(QorDatabaseWindow, AnEditedSearchTextKeepsTheBytesItWasFilledFrom) {
    start();
    DbFindSettings settings;
    settings.history[0] = "\xED\x40\x8B\xC8";      // 纊曲, the preset
    settings.history[1] = "\x89\xCC\xFF\x89\xCC";  // 歌 ff 歌
    settings.historyCount = 2;
    ASSERT_TRUE(WriteFindSettings(iniPath, settings));
    openDatabase();
    fill(3);
    DbRecord nec = record("/songs/nec.qor", "", "");
    nec.SetField(DbField::Category, "\xED\x40\x8B\xC8" "A");
    DbRecord odd = record("/songs/odd.qor", "", "");
    odd.SetField(DbField::Category, "\x89\xCC\xFF\x89\xCC\x94\xC5");
    table().InsertRecord(nec, 1);
    table().InsertRecord(odd, 3);
    db().List().invalidate();
    db().Commands().updateAll();
    clickRow(0);
    struct Case {
        const char* what;
        int downKeys;  // in the list, from the preset
        QString typed;
        int found;
    };
    const Case cases[] = {
        {"A typed after the preset", 0, QStringLiteral("A"), 1},
        {"版 typed after a text chosen from the list", 3, QStringLiteral("版"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clickDbMenu(dbcmd::kFindConditions, {[&](QDialog& d) {
                        auto* combo = platform::ui::findControl<QComboBox>(&d, dbctl::kFindText);
                        combo->setFocus();
                        for (int k = 0; k < c.downKeys; ++k) QTest::keyClick(combo, Qt::Key_Down);
                        QTest::keyClick(combo->lineEdit(), Qt::Key_End);
                        typeText(combo->lineEdit(), c.typed);
                        clickControl(&d, 1);
                        if (d.isVisible()) d.reject();
                    }});
        EXPECT_EQ(table().current, c.found);
    }
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    db().close();
    EXPECT_EQ(ReadIniBytesWithPython(iniPath, "DB Find Data", "DB Find0"), "\x89\xCC\xFF\x89\xCC\x94\xC5");
    EXPECT_EQ(ReadIniBytesWithPython(iniPath, "DB Find Data", "DB Find1"), "\xED\x40\x8B\xC8" "A");
    EXPECT_EQ(ReadIniBytesWithPython(iniPath, "DB Find Data", "DB Find2"), "\xED\x40\x8B\xC8");
}

// With DB Find0 and DB Find2 but no DB Find1 in qor.ini, the list showed the first entry and an
// empty row: the second could never be chosen. Every entry is listed, the one chosen is searched,
// and the history goes back numbered from DB Find0.
TEST_F(QorDatabaseWindow, TheSearchHistoryListsEveryEntryPastAMissingNumber) {
    testsupport::writeFile(iniPath,
                           "[DB Find Data]\r\nDB Find0=" + toCp932("分類2") + "\r\nDB Find2=" + toCp932("分類5") + "\r\n");
    openDatabase();
    fill(6);
    clickRow(0);
    clickDbMenu(dbcmd::kFindConditions, {[](QDialog& d) {
                    auto* combo = platform::ui::findControl<QComboBox>(&d, dbctl::kFindText);
                    ASSERT_EQ(combo->count(), 2);
                    EXPECT_EQ(combo->itemText(0).toStdString(), "分類2");
                    EXPECT_EQ(combo->itemText(1).toStdString(), "分類5");
                    combo->setFocus();
                    QTest::keyClick(combo, Qt::Key_Down);
                    QTest::keyClick(combo, Qt::Key_Down);
                    EXPECT_EQ(combo->currentText().toStdString(), "分類5");
                    clickControl(&d, 1);
                    if (d.isVisible()) d.reject();
                }});
    EXPECT_EQ(table().current, 4);
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    db().close();
    const auto keys = testsupport::runTool({"/usr/bin/python3", "-c",
                                            "import configparser, sys\n"
                                            "c = configparser.RawConfigParser()\n"
                                            "c.optionxform = str\n"
                                            "c.read(sys.argv[1], encoding='cp932')\n"
                                            "print(' '.join(k for k in c['DB Find Data'] if k[7:].isdigit()))\n",
                                            iniPath.string()});
    ASSERT_EQ(keys.exitCode, 0) << keys.err;
    EXPECT_EQ(keys.out, "DB Find0 DB Find1\n");
    EXPECT_EQ(ReadIniWithPython(iniPath, "DB Find Data", "DB Find0"), toCp932("分類5"));
    EXPECT_EQ(ReadIniWithPython(iniPath, "DB Find Data", "DB Find1"), toCp932("分類2"));
}

// The list's entries were told apart by their text: with 纊曲A kept as the first entry in NEC's
// code (ed 40) and as the third in IBM's (fa 5c), choosing the third searched with the first
// one's bytes and found the other record. A box filled by choosing an entry is matched against
// that entry, however it was chosen and however OK is given.
TEST_F(QorDatabaseWindow, AnEntryChosenFromTheListIsSearchedByItsOwnBytes) {
    const std::string nec = "\xED\x40\x8B\xC8" "A";  // 纊曲A
    const std::string ibm = "\xFA\x5C\x8B\xC8" "A";  // 纊曲A
    start();
    DbFindSettings settings;
    settings.history[0] = nec;
    settings.history[1] = "abc";
    settings.history[2] = ibm;
    settings.historyCount = 3;
    settings.key = nec;
    using Choose = std::function<void(QComboBox*)>;
    const Choose downKeys = [](QComboBox* combo) {
        for (int k = 0; k < 3; ++k) QTest::keyClick(combo, Qt::Key_Down);
    };
    const Choose popupClick = [](QComboBox* combo) {
        QTest::keyClick(combo, Qt::Key_F4);
        ASSERT_TRUE(pumpUntil([&] { return combo->view()->isVisible(); }));
        QAbstractItemView* list = combo->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(combo->model()->index(2, 0)).center());
        ASSERT_TRUE(pumpUntil([&] { return !combo->view()->isVisible(); }));
    };
    using Ok = std::function<void(QDialog&, QComboBox*)>;
    const Ok okClicked = [](QDialog& d, QComboBox*) { clickControl(&d, 1); };
    const Ok returnKey = [](QDialog&, QComboBox* combo) { QTest::keyClick(combo->lineEdit(), Qt::Key_Return); };
    struct Case {
        const char* what;
        Choose choose;
        Ok ok;
        QString typed;
        std::string text;
    };
    const Case cases[] = {
        {"Down keys, OK", downKeys, okClicked, {}, ibm},
        {"Down keys, Return", downKeys, returnKey, {}, ibm},
        {"a click in the open list, OK", popupClick, okClicked, {}, ibm},
        {"a click in the open list, Return", popupClick, returnKey, {}, ibm},
        {"Down keys, a character typed, Return", downKeys, returnKey, QStringLiteral("B"), ibm + "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDbFindDlg dialog(settings, &frame());
        dialog.SetText(settings.key);
        withModalDialog([&] { dialog.exec(); }, [&](QDialog& d) {
            auto* combo = platform::ui::findControl<QComboBox>(&d, dbctl::kFindText);
            combo->setFocus();
            c.choose(combo);
            EXPECT_EQ(combo->currentIndex(), 2);
            if (!c.typed.isEmpty()) {
                QTest::keyClick(combo->lineEdit(), Qt::Key_End);
                typeText(combo->lineEdit(), c.typed);
            }
            c.ok(d, combo);
            if (d.isVisible()) d.reject();
        });
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Text(), c.text);
    }

    // Through the window: the search finds the record of the entry's bytes, and qor.ini keeps them.
    ASSERT_TRUE(WriteFindSettings(iniPath, settings));
    openDatabase();
    fill(3);
    DbRecord necRecord = record("/songs/nec.qor", "", "");
    necRecord.SetField(DbField::Category, nec);
    DbRecord ibmRecord = record("/songs/ibm.qor", "", "");
    ibmRecord.SetField(DbField::Category, ibm);
    table().InsertRecord(necRecord, 1);
    table().InsertRecord(ibmRecord, 3);
    db().List().invalidate();
    db().Commands().updateAll();
    clickRow(0);
    clickDbMenu(dbcmd::kFindConditions, {[&](QDialog& d) {
                    auto* combo = platform::ui::findControl<QComboBox>(&d, dbctl::kFindText);
                    combo->setFocus();
                    downKeys(combo);
                    clickControl(&d, 1);
                    if (d.isVisible()) d.reject();
                }});
    EXPECT_EQ(table().current, 3);
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    db().close();
    EXPECT_EQ(ReadIniBytesWithPython(iniPath, "DB Find Data", "DB Find0"), ibm);
    EXPECT_EQ(ReadIniBytesWithPython(iniPath, "DB Find Data", "DB Find1"), nec);
    EXPECT_EQ(ReadIniBytesWithPython(iniPath, "DB Find Data", "DB Find2"), "abc");
}

TEST_F(QorDatabaseWindow, PlayAndStopThroughTheMainFramesPlayer) {
    openDatabase();
    const fs::path song = writeSong("play.qor", 40);
    table().InsertRecord(songRecord(song, "test", ""), 0);
    table().InsertRecord(record("/gone.qor", "deleted", ""), 1);
    table().DeleteRecord(1);
    db().List().invalidate();

    clickToolButton(dbcmd::kPlay);
    ASSERT_TRUE(db().IsPlaying());
    EXPECT_FALSE(dbEnabled(dbcmd::kPlay));
    // The song's first note, 60, reaches the recording device.
    EXPECT_TRUE(pumpUntil([&] {
        for (const auto& m : capture->messages())
            if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[1] == 60 && m.bytes[2] > 0) return true;
        return false;
    }));
    clickToolButton(dbcmd::kStop);
    EXPECT_FALSE(db().IsPlaying());
    EXPECT_TRUE(frame().GetPlayerObject().IsPlayerIdle());
    EXPECT_FALSE(frame().GetPlayerObject().IsDeviceOpen());

    // Played to its end, the window learns it through WM_PLAYEND.
    const fs::path shortSong = writeSong("short.qor", 2);
    table().ReplaceRecord(songRecord(shortSong, "short", ""), 0);
    clickDbMenu(dbcmd::kPlay);
    ASSERT_TRUE(db().IsPlaying());
    EXPECT_TRUE(pumpUntil([&] { return !db().IsPlaying(); }, 20000));
    EXPECT_TRUE(frame().GetPlayerObject().IsPlayerIdle());

    // The empty row holds no file name, although the deleted record's bytes are still there.
    clickRow(1);
    ASSERT_EQ(table().current, 1);
    dialogs.answerMessage(Answer::Ok, QStringLiteral("ファイル名がありません。"));
    clickDbMenu(dbcmd::kPlay);
    EXPECT_FALSE(db().IsPlaying());

    // A file that is no song part: the player's message, over the database window.
    clickRow(0);
    table().ReplaceRecord(record("/no/such.qor", "", ""), 0);
    dialogs.answerMessage(Answer::Ok, QStringLiteral("/no/such.qor"));
    clickDbMenu(dbcmd::kPlay);
    EXPECT_FALSE(db().IsPlaying());

    // Started here and stopped from the main frame while the database window was away: the
    // window comes back ready to play again.
    table().ReplaceRecord(songRecord(song, "test", ""), 0);
    clickDbMenu(dbcmd::kPlay);
    ASSERT_TRUE(db().IsPlaying());
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    db().close();
    ASSERT_TRUE(pumpUntil([&] { return frame().isVisible(); }));
    EXPECT_TRUE(frame().Commands().execute(cmd::kStop));
    openDatabase();
    EXPECT_FALSE(db().IsPlaying());
    EXPECT_TRUE(dbEnabled(dbcmd::kPlay));
    db().close();
}

TEST_F(QorDatabaseWindow, SendOpensTheSongInTheComposer) {
    openDatabase();
    const fs::path song = writeSong("send.qor");
    table().InsertRecord(songRecord(song, "", ""), 0);
    db().Commands().updateAll();
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    clickToolButton(dbcmd::kSend);
    ASSERT_TRUE(pumpUntil([&] { return frame().isVisible(); }));
    EXPECT_FALSE(db().isVisible());
    EXPECT_EQ(app->FindOpenDocument(song) != nullptr, true);
    EXPECT_EQ(app->MainWindow(), &frame());
}

TEST_F(QorDatabaseWindow, ClosingWithChangesAndCancelKeepsTheWindow) {
    openDatabase();
    fill(2);
    dialogs.answerMessage(Answer::Cancel, QStringLiteral("UNTITLED\nデータは変更されました。保存しますか？"));
    db().close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(db().isVisible());
    EXPECT_FALSE(frame().isVisible());

    // Yes on an untitled database asks for a name first; a cancelled name keeps the window too.
    dialogs.answerMessage(Answer::Yes, QStringLiteral("データは変更されました。"));
    dialogs.cancelFile(QStringLiteral("ファイルの保存"));
    db().close();
    EXPECT_TRUE(db().isVisible());
    EXPECT_EQ(table().Count(), 2);
}

TEST_F(QorDatabaseWindow, TheLastDatabaseComesBackAfterARestart) {
    openDatabase();
    fill(12);
    const fs::path file = folder.path() / "songs.qdx";
    dialogs.answerFileBytes(file.native(), -1, QStringLiteral("ファイルの保存"));
    clickDbMenu(dbcmd::kSaveAs);
    EXPECT_EQ(db().windowTitle(), QStringLiteral("キルネＤＢ - ") + PathText(file));
    EXPECT_EQ(fs::file_size(file), 8u + 12u * 322u);
    EXPECT_FALSE(table().IsModified());

    if (const char* dir = std::getenv("QOR_DB_SCREENSHOTS")) {
        const QString d = QString::fromLocal8Bit(dir);
        db().resize(900, 420);
        QCoreApplication::processEvents();
        db().List().repaintNow();
        db().grab().save(d + QStringLiteral("/database_window.png"));
        CDbRecordDlg recordDialog(table().Record(2), &db());
        recordDialog.show();
        recordDialog.grab().save(d + QStringLiteral("/record_dialog.png"));
        recordDialog.hide();
        DbFindSettings find;
        AddToHistory(find, toCp932("演歌"));
        AddToHistory(find, "pop");
        CDbFindDlg findDialog(find, &db());
        findDialog.SetText("pop");
        findDialog.show();
        findDialog.grab().save(d + QStringLiteral("/find_dialog.png"));
        findDialog.hide();
    }
    db().close();
    ASSERT_TRUE(pumpUntil([&] { return frame().isVisible(); }));

    app.reset();
    start();
    openDatabase();
    EXPECT_EQ(table().Count(), 12);
    EXPECT_EQ(table().FileName(), file);
    EXPECT_EQ(table().Record(11).FileName(), "/songs/12.qor");

    // A file that is no database is refused and does not take the database's name.
    const fs::path song = writeSong("song.qor");
    dialogs.answerFileBytes(song.native(), 1, QStringLiteral("ファイルを開く"));
    dialogs.answerMessage(Answer::Ok, QStringLiteral("キルネのデータベースファイルではありません。"));
    clickDbMenu(dbcmd::kOpen);
    EXPECT_EQ(table().FileName(), file);
    EXPECT_EQ(table().Count(), 12);
    db().close();
}

TEST_F(QorDatabaseWindow, ADatabaseAndASongNamedInCp932OnDiskOpenByTheirBytes) {
    // 歌/歌.QDX and 歌/テスト.QOR, every name in CP932 bytes.
    const fs::path songs = folder.path() / "\x89\xCC";
    fs::create_directories(songs);
    const fs::path song = writeSong("\x89\xCC/\x83\x65\x83\x58\x83\x67.QOR");
    const fs::path file = songs / "\x89\xCC.QDX";
    const std::vector<DbRecord> records{record("/songs/other.qor", "", "")};
    ASSERT_TRUE(platform::files::writeFileAtomic(file, EncodeDatabase(records)));

    openDatabase();
    dialogs.answerFileBytes(file.native(), -1, QStringLiteral("ファイルを開く"));
    clickDbMenu(dbcmd::kOpen);
    EXPECT_EQ(table().FileName().native(), file.native());
    EXPECT_EQ(table().Count(), 1);
    EXPECT_EQ(db().windowTitle(), QStringLiteral("キルネＤＢ - ") + PathText(file));

    // "参照" picks the song by its bytes; the record keeps its path in CP932, which "発送" opens.
    dialogs.answerFileBytes(song.native(), -1, QStringLiteral("ファイル名の取得"));
    clickDbMenu(dbcmd::kCorrect, {[&](QDialog& d) {
                    clickControl(&d, dbctl::kBrowse);
                    EXPECT_EQ(box(d, dbctl::kFileName)->text(), PathText(song));
                    clickControl(&d, 1);
                }});
    EXPECT_EQ(table().Record(0).FileName(), folder.stored("\x89\xCC/\x83\x65\x83\x58\x83\x67.QOR"));
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    clickToolButton(dbcmd::kSend);
    ASSERT_TRUE(pumpUntil([&] { return frame().isVisible(); }));
    EXPECT_NE(app->FindOpenDocument(song), nullptr);

    // qor.ini names the database in CP932, and the next start reads it again.
    app.reset();
    start();
    openDatabase();
    EXPECT_EQ(table().FileName().native(), file.native());
    EXPECT_EQ(table().Count(), 1);
    db().close();
}

// The record kept the CP932 of the path as the box read it, not of the file picked: a song whose
// name is neither UTF-8 nor CP932 (ff fe) was refused, and a UTF-8 name whose CP932 reads like
// a CP932-named twin beside it was kept as the twin's path. A record left as it reads keeps its
// bytes, where OK refused the replacement characters it showed.
TEST_F(QorDatabaseWindow, ARecordKeepsThePathThatLeadsBackToTheSongPicked) {
    const fs::path oddBytes = writeSong("\xFF\xFE.QOR");
    writeSong("\x89\xCC.QOR");  // 歌.QOR in CP932 bytes
    const fs::path utf8Twin = writeSong("歌.QOR");
    openDatabase();
    fill(1);
    clickRow(0);
    // Refused, the dialog stays open and is cancelled.
    auto pick = [&](const fs::path& song, bool refused) {
        dialogs.answerFileBytes(song.native(), -1, QStringLiteral("ファイル名の取得"));
        if (refused) {
            dialogs.answerMessage(Answer::Ok, QStringLiteral("ファイル名には使えない文字が含まれています。"));
            dialogs.answerMessage(Answer::Yes, QStringLiteral("データの編集を破棄しますか？"));
        }
        clickDbMenu(dbcmd::kCorrect, {[&](QDialog& d) {
                        clickControl(&d, dbctl::kBrowse);
                        clickControl(&d, 1);
                        if (d.isVisible()) clickControl(&d, 2);
                    }});
    };
    pick(oddBytes, false);
    EXPECT_EQ(table().Record(0).FileName(), folder.stored("\xFF\xFE.QOR"));
    EXPECT_EQ(NativePath(table().Record(0).FileName()), oddBytes);

    // Only the memo changed: the file name stays the bytes it was.
    clickDbMenu(dbcmd::kCorrect, {[&](QDialog& d) {
                    typeInto(d, dbctl::kMemo, QStringLiteral("ff fe"));
                    clickControl(&d, 1);
                }});
    EXPECT_EQ(table().Record(0).Memo(), "ff fe");
    EXPECT_EQ(table().Record(0).FileName(), folder.stored("\xFF\xFE.QOR"));

    pick(utf8Twin, true);
    EXPECT_EQ(table().Record(0).FileName(), folder.stored("\xFF\xFE.QOR"));
    EXPECT_EQ(dialogs.pending(), 0u);
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    db().close();
}

// The file name box typed over after 参照 was converted as a whole: a song picked in a folder
// named in bytes that are no text (ff fe), its name then edited to another song's, was refused.
// The edit goes through the one step against the path picked, so the folder keeps its bytes.
TEST_F(QorDatabaseWindow, AFileNameEditedAfterItWasPickedKeepsTheFoldersBytes) {
    fs::create_directories(folder.path() / "\xFF\xFE");
    const fs::path picked = writeSong("\xFF\xFE/a.QOR");
    const fs::path other = writeSong("\xFF\xFE/b.QOR");
    openDatabase();
    fill(1);
    clickRow(0);
    dialogs.answerFileBytes(picked.native(), -1, QStringLiteral("ファイル名の取得"));
    clickDbMenu(dbcmd::kCorrect, {[&](QDialog& d) {
                    clickControl(&d, dbctl::kBrowse);
                    QLineEdit* name = box(d, dbctl::kFileName);
                    ASSERT_EQ(name->text(), PathText(picked));
                    QTest::keyClick(name, Qt::Key_End);
                    for (int k = 0; k < 5; ++k) QTest::keyClick(name, Qt::Key_Backspace);
                    typeText(name, QStringLiteral("b.QOR"));
                    clickControl(&d, 1);
                    if (d.isVisible()) d.done(QDialog::Rejected);
                }});
    EXPECT_EQ(NativePath(table().Record(0).FileName()), other);
    EXPECT_EQ(dialogs.pending(), 0u);
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    db().close();
}

// The file name box, a path, went through the step for text once typed over: a song's name typed
// as it reads, where the song on disk is named in NEC's code (纊, ed 40), was kept in IBM's code
// (fa 5c), a path to nothing. It goes through the step for paths, which reaches the song.
TEST_F(QorDatabaseWindow, AFileNameTypedOverReachesTheSongThatReadsSo) {
    const fs::path nec = writeSong("\xED\x40.QOR");
    const auto stored = StoredPath(writeSong("old.QOR"));
    ASSERT_TRUE(stored);
    openDatabase();
    DbRecord r;
    r.SetField(DbField::FileName, *stored);
    table().InsertRecord(r, 0);
    db().List().invalidate();
    db().Commands().updateAll();
    clickRow(0);
    clickDbMenu(dbcmd::kCorrect, {[&](QDialog& d) {
                    QLineEdit* name = box(d, dbctl::kFileName);
                    name->setFocus();
                    QTest::keyClick(name, Qt::Key_End);
                    for (int k = 0; k < 7; ++k) QTest::keyClick(name, Qt::Key_Backspace);
                    typeText(name, QStringLiteral("纊.QOR"));
                    clickControl(&d, 1);
                    if (d.isVisible()) d.done(QDialog::Rejected);
                }});
    EXPECT_EQ(NativePath(table().Record(0).FileName()), nec);
    EXPECT_EQ(dialogs.pending(), 0u);
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    db().close();
}

// The record dialog turned every box back from the text it showed: a category in bytes no CP932
// reading has (ff fe), shown as stand-ins, was refused though untouched, so the record could not
// be corrected at all. A box left as loaded keeps its bytes; a box typed over is converted.
TEST_F(QorDatabaseWindow, ARecordsBoxesLeftAsLoadedKeepTheirBytes) {
    openDatabase();
    DbRecord odd;
    odd.SetField(DbField::FileName, "/songs/\xFF\xFE.qor");
    odd.SetField(DbField::Category, "\xFF\xFE");
    odd.SetField(DbField::Memo, "memo \xFF");
    table().InsertRecord(odd, 0);
    db().List().invalidate();
    db().Commands().updateAll();
    clickRow(0);
    // A dialog that refuses OK is closed, so the checks below tell what was kept.
    const auto okOrClose = [](QDialog& d) {
        clickControl(&d, 1);
        if (d.isVisible()) d.done(QDialog::Rejected);
    };
    clickDbMenu(dbcmd::kCorrect, {okOrClose});
    EXPECT_EQ(table().Record(0).Category(), "\xFF\xFE");
    EXPECT_EQ(table().Record(0).Memo(), "memo \xFF");
    EXPECT_EQ(table().Record(0).FileName(), "/songs/\xFF\xFE.qor");

    clickDbMenu(dbcmd::kCorrect, {[&](QDialog& d) {
                    typeInto(d, dbctl::kMemo, QStringLiteral("新しいメモ"));
                    okOrClose(d);
                }});
    EXPECT_EQ(table().Record(0).Category(), "\xFF\xFE");
    EXPECT_EQ(table().Record(0).Memo(), toCp932("新しいメモ"));
    EXPECT_EQ(table().Record(0).FileName(), "/songs/\xFF\xFE.qor");
    EXPECT_EQ(dialogs.pending(), 0u);
    dialogs.answerMessage(Answer::No, QStringLiteral("データは変更されました。"));
    db().close();
}

// The save dialog kept names as text, so a folder named in CP932 bytes could not be shown or
// saved into; it asks by bytes, and the database goes to the bytes picked (a name typed new made
// in UTF-8 there), which qor.ini leads back to.
TEST_F(QorDatabaseWindow, SaveAsWritesTheDatabaseIntoAFolderNamedInCp932) {
    const fs::path songs = folder.path() / "\x89\xCC";  // 歌
    fs::create_directories(songs);
    const fs::path file = songs / "曲集.qdx";
    openDatabase();
    fill(2);
    dialogs.answerFileBytes(file.native(), -1, QStringLiteral("ファイルの保存"));
    clickDbMenu(dbcmd::kSaveAs);
    const platform::ui::FileRequest& asked = dialogs.shown().back().file;
    EXPECT_EQ(asked.kind, platform::ui::FileRequest::Kind::Save);
    EXPECT_TRUE(asked.confirmOverwrite);
    EXPECT_EQ(table().FileName().native(), file.native());
    EXPECT_EQ(fs::file_size(file), 8u + 2u * 322u);
    EXPECT_FALSE(fs::exists(folder.path() / "歌"));
    db().close();
    ASSERT_TRUE(pumpUntil([&] { return frame().isVisible(); }));

    app.reset();
    start();
    openDatabase();
    EXPECT_EQ(table().FileName().native(), file.native());
    EXPECT_EQ(table().Count(), 2);
    db().close();
}

}  // namespace
}  // namespace qor::testing
