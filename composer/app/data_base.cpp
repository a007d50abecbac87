/*
 * Implements the database window: a main window with a hand-painted record list, a vertical scroll
 * bar, menus and a tool bar. Its commands are routed first to this window's target and then to the
 * application's. The list view only forwards painting, clicks and wheel turns back to CDataBase.
 * CDataBase keeps database_.top (the first row shown) and database_.current (the highlighted row),
 * and repaints through repaintList after each change. OpenData allocates the table and reads the
 * last file and the find settings from the ini file. A close saves, writes those settings back and
 * frees the table, and the window answers the database's questions as its host.
 */
#include "composer/app/data_base.h"

#include "composer/app/db_dialogs.h"
#include "composer/app/main_frame.h"
#include "composer/app/qor_app.h"
#include "composer/app/toolbar_pictures.h"
#include "composer/document/db_list.h"
#include "composer/document/file_names.h"
#include "composer/frame/command_ids.h"
#include "composer/frame/private_messages.h"
#include "platform/events/events.h"
#include "platform/text/cp932.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolBar>
#include <QWheelEvent>

#include <cstdio>

namespace qor {

namespace ui = platform::ui;
namespace text = platform::text;
using platform::events::PostedEvent;

namespace {

// Fill of the header row.
constexpr ui::Rgb kHeaderGreen{0, 128, 0};
// Fill of the current row; every other drawn row is white.
constexpr ui::Rgb kCurrentGrey{192, 192, 192};

// The font the list is written in: the system font of the time, 16 pixels a line.
ui::Font listFont() {
    ui::Font f;
    f.family = "System";
    f.height = 16;
    return f;
}

// The menu text and prompt of one command; key stays empty for commands without a shortcut, and
// defineCommands tests that.
struct DbCommandText {
    int id;
    const char* label;
    const char* prompt;
    QKeySequence key = {};
};

// The Insert entry has no text and appears in none of the menus or tool buttons built below, so it
// only gives the key to its command.
const DbCommandText kDbCommandTexts[] = {
    {dbcmd::kNew, "新規作成(&Nｼ)", "新しいデータベースを作成\n新規作成", QKeySequence(Qt::CTRL | Qt::Key_N)},
    {dbcmd::kOpen, "開く(&Oﾋ)...", "既存のデータベースを開く\n開く", QKeySequence(Qt::CTRL | Qt::Key_O)},
    {dbcmd::kSave, "上書き保存(&Sｳ)", "データベースを上書きして保存\n上書き保存", QKeySequence(Qt::CTRL | Qt::Key_S)},
    {dbcmd::kSaveAs, "名前を付けて保存(&Aﾅ)...", "データベースを新しい名前で保存\n名前を付けて保存"},
    {dbcmd::kExit, "終了(&Xﾘ)", "データベースを閉じてキルネに戻る\n終了"},
    {dbcmd::kFirst, "最初の位置(&Tﾄ)", "最初のレコードへ移動\n最初の位置"},
    {dbcmd::kLast, "最後の位置(&Eｻ)", "最後の空きレコードへ移動\n最後の位置"},
    {dbcmd::kFindConditions, "検索条件(&Cｼ)...", "検索条件を設定して後方へ検索\n検索条件"},
    {dbcmd::kFindBackward, "前方検索(&Zｾ)", "前のレコードを検索\n前方検索"},
    {dbcmd::kFindForward, "後方検索(&Fｺ)", "後のレコードを検索\n後方検索"},
    {dbcmd::kDelete, "削除(&Dｻ)", "レコードを削除"},
    {dbcmd::kCorrect, "内容の訂正(&Rﾃ)...", "レコードの内容を訂正\n内容の訂正"},
    {dbcmd::kNewRecord, "新規登録(&Aﾄ)...", "現在の位置に新しいレコードを登録\n新規登録"},
    {dbcmd::kSend, "発送(&Dﾊ)", "レコードの曲をキルネで開く\n発送"},
    {dbcmd::kPlay, "開始(&Sｶ)", "レコードの曲を演奏\n開始"},
    {dbcmd::kStop, "停止(&Sﾃ)", "演奏を停止\n停止"},
    {cmd::kHelpFinder, "ﾄﾋﾟｯｸの検索(&Hﾄ)", "ﾍﾙﾌﾟ ﾄﾋﾟｯｸの一覧\nﾍﾙﾌﾟ ﾄﾋﾟｯｸ"},
    {cmd::kHelpUsing, "ヘルプの使い方(&Uﾍ)", "ﾍﾙﾌﾟの使い方\nﾍﾙﾌﾟ"},
    {cmd::kAppAbout, "バージョン情報(&Aﾊ)...", "ﾌﾟﾛｸﾞﾗﾑ情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},
    {cmd::kHelp, "ヘルプ", "ヘルプの目次を表示", QKeySequence(Qt::Key_F1)},
    {cmd::kContextHelp, "ヘルプ", "ヘルプの目次を表示", QKeySequence(Qt::SHIFT | Qt::Key_F1)},
    {dbcmd::kInsertKey, "", "", QKeySequence(Qt::Key_Insert)},
};

}  // namespace

// --- the list ------------------------------------------------------------------------------------

DbListView::DbListView(CDataBase& owner) : CanvasWidget(&owner), owner_(owner) {
    setObjectName(QStringLiteral("databaseList"));
    setFocusPolicy(Qt::StrongFocus);
}

void DbListView::paintCanvas(ui::Canvas& canvas) { owner_.DrawList(canvas); }

void DbListView::mousePressEvent(QMouseEvent* event) {
    // Only y is passed on, because a click picks a row and not a column.
    if (event->button() == Qt::LeftButton) owner_.OnListClick(event->position().toPoint().y());
    CanvasWidget::mousePressEvent(event);
}

void DbListView::wheelEvent(QWheelEvent* event) {
    // One notch is 120 units of angle delta, and each notch moves three rows, wheel up moving the
    // top back. Example: a delta of 240 gives ScrollBy(-6); a delta below 120 gives zero notches
    // and does nothing.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0) owner_.ScrollBy(-notches * 3);
    event->accept();
}

// --- the window ----------------------------------------------------------------------------------

CDataBase::CDataBase(CQorApp& app, std::filesystem::path iniPath)
    : app_(app), iniPath_(std::move(iniPath)), database_(*this) {
    setObjectName(QStringLiteral("CDataBase"));
    setWindowIcon(QIcon(QPixmap::fromImage(ui::toQImage(ProgramIcon()))));
    // Closing this window while it is up never ends the program (closeEvent hides it instead), and
    // while it is up it counts as the visible window, so a dialog closing over it ends nothing.

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    // No margins or spacing, so the list and the bar meet edge to edge.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The view is built with the window as parent, because its constructor takes the owner, and is
    // then moved into the central widget.
    list_ = new DbListView(*this);
    list_->setParent(central);
    scroll_ = new QScrollBar(Qt::Vertical, central);
    scroll_->setObjectName(QStringLiteral("databaseScrollBar"));
    scroll_->setTracking(false);  // the thumb scrolls the list when it is let go
    scroll_->setSingleStep(1);
    scroll_->setPageStep(kDbPageRows);
    row->addWidget(list_, 1);
    row->addWidget(scroll_);
    setCentralWidget(central);

    // Arrows and trough clicks ask ScrollTop for the next top row, and ScrollTop may decline.
    // Either way the thumb is set back to top, so it never shows a position the list did not take.
    connect(scroll_, &QScrollBar::actionTriggered, this, [this](int action) {
        std::optional<ScrollRequest> request;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: request = ScrollRequest::LineUp; break;
        case QAbstractSlider::SliderSingleStepAdd: request = ScrollRequest::LineDown; break;
        case QAbstractSlider::SliderPageStepSub: request = ScrollRequest::PageUp; break;
        case QAbstractSlider::SliderPageStepAdd: request = ScrollRequest::PageDown; break;
        default: return;  // the thumb being dragged changes nothing until it is let go
        }
        if (auto next = ScrollTop(*request, database_.top, database_.Count())) scrollTo(*next);
        scroll_->setSliderPosition(database_.top);
    });
    // A settled value is read as a thumb position, and ScrollTop decides whether the list moves to
    // it.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
        if (auto next = ScrollTop(ScrollRequest::ThumbPosition, database_.top, database_.Count(), value)) scrollTo(*next);
    });

    commands_ = new ui::CommandTable(this);
    // An id without a handler on this window's target can still be served by the application's
    // target, which comes second.
    commands_->setRoute([this] { return std::vector<ui::CommandTarget*>{&target_, &app_.Target()}; });
    defineCommands();
    buildMenusAndToolBar();
    setWindowTitle(ui::toQString(database_.Title()));
    // Enable states are set once here; after that, repaintList, ResetPlayState and the play-end
    // event refresh them.
    commands_->updateAll();
}

CDataBase::~CDataBase() = default;

void CDataBase::defineCommands() {
    for (const DbCommandText& t : kDbCommandTexts) {
        // A command without a key is defined without a shortcut.
        if (t.key.isEmpty())
            commands_->define(t.id, QString::fromUtf8(t.label), QString::fromUtf8(t.prompt));
        else
            commands_->define(t.id, QString::fromUtf8(t.label), QString::fromUtf8(t.prompt), t.key);
    }
    // After a new or an opened file, both the title and the rows change; the save commands only
    // update the title.
    auto refresh = [this] {
        updateTitle();
        repaintList();
    };
    target_.onCommand(dbcmd::kNew, [this, refresh] {
        database_.FileNew();
        refresh();
    });
    target_.onCommand(dbcmd::kOpen, [this, refresh] {
        database_.FileOpen();
        refresh();
    });
    target_.onCommand(dbcmd::kSave, [this] {
        database_.FileSave();
        updateTitle();
    });
    target_.onCommand(dbcmd::kSaveAs, [this] {
        database_.FileSaveAs();
        updateTitle();
    });
    target_.onCommand(dbcmd::kExit, [this] { close(); });
    target_.onCommand(dbcmd::kFirst, [this] {
        // Shows record 0 at the top and selects it.
        database_.top = database_.current = 0;
        repaintList();
    });
    target_.onCommand(dbcmd::kLast, [this] {
        // Count() is one past the last record, so Last selects the empty row after the records and
        // shows it at the top.
        database_.top = database_.current = database_.Count();
        repaintList();
    });
    target_.onCommand(dbcmd::kFindConditions, [this] { findConditions(); });
    target_.onCommand(dbcmd::kFindBackward, [this] { search(SearchDirection::TowardBeginning); });
    target_.onCommand(dbcmd::kFindForward, [this] { search(SearchDirection::TowardEnd); });
    target_.onCommand(dbcmd::kDelete, [this] { deleteRecord(); });
    target_.onCommand(dbcmd::kCorrect, [this] { correctRecord(); });
    target_.onCommand(dbcmd::kNewRecord, [this] { newRecords(); });
    target_.onCommand(dbcmd::kSend, [this] { send(); });
    target_.onCommand(dbcmd::kPlay, [this] { play(); });
    target_.onCommand(dbcmd::kStop, [this] {
        // Stop acts only on a song this window started.
        if (!playing_) return;
        app_.MainFrame()->GetPlayerObject().StopRepeat();
        playing_ = false;
    });
    // These commands take their enabled state from DbCommandEnabled, using the position, the
    // search key and the play state; the others get no update handler here.
    for (int id : {dbcmd::kFirst, dbcmd::kLast, dbcmd::kFindBackward, dbcmd::kFindForward, dbcmd::kDelete,
                   dbcmd::kCorrect, dbcmd::kSend, dbcmd::kPlay, dbcmd::kStop})
        target_.onUpdate(id, [this](ui::CommandState& s) { s.enable(DbCommandEnabled(s.id(), database_, find_.key, playing_)); });
}

void CDataBase::buildMenusAndToolBar() {
    auto add = [this](const char* title, std::initializer_list<int> ids) {
        QMenu* m = menuBar()->addMenu(QString::fromUtf8(title));
        ui::addCommands(m, *commands_, ids);
        commands_->watchMenu(m);
    };
    add("ﾌｧｲﾙ(&Fﾌ)", {dbcmd::kNew, dbcmd::kOpen, dbcmd::kSave, dbcmd::kSaveAs, 0, dbcmd::kExit});
    add("ﾚｺｰﾄﾞ(&Rﾚ)", {dbcmd::kFirst, dbcmd::kLast, 0, dbcmd::kFindConditions, dbcmd::kFindBackward, dbcmd::kFindForward, 0,
                       dbcmd::kDelete, dbcmd::kCorrect, dbcmd::kNewRecord, 0, dbcmd::kSend});
    add("演奏(&Lｴ)", {dbcmd::kPlay, dbcmd::kStop});
    add("ﾍﾙﾌﾟ(&Hﾍ)", {cmd::kHelpFinder, cmd::kHelpUsing, 0, cmd::kAppAbout});

    toolBar_ = addToolBar(QStringLiteral("ツールバー"));
    // The tool bar's object name is the view-toolbar command id as text.
    toolBar_->setObjectName(QString::number(cmd::kViewToolBar));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(kMainPictureSize.width, kMainPictureSize.height));
    const ui::Bitmap strip = DatabaseToolBarStrip();
    ui::addToolButtons(toolBar_, *commands_,
                       {dbcmd::kNew, dbcmd::kOpen, dbcmd::kSave, 0, dbcmd::kFindConditions, dbcmd::kFindBackward,
                        dbcmd::kFindForward, dbcmd::kFirst, dbcmd::kLast, dbcmd::kCorrect, dbcmd::kNewRecord, dbcmd::kSend, 0,
                        dbcmd::kPlay, dbcmd::kStop},
                       [&strip](int index) { return ui::stripIcon(strip, index, kMainPictureSize); });
    // No tool tips on this tool bar.
    for (QAction* a : toolBar_->actions()) a->setToolTip(QString());
    // Turns off the main window's right-click menu.
    setContextMenuPolicy(Qt::NoContextMenu);
}

// --- opening and closing ---------------------------------------------------------------------------

void CDataBase::OpenData() {
    // Reset comes before Allocate, so each opening starts from an empty table.
    database_.Reset();
    database_.Allocate();
    // The last database names the window only when it reads.
    const std::filesystem::path last = ReadFileSetting(iniPath_);
    // The untitled name stands for no file, and then nothing is read.
    if (last != std::filesystem::path(kDbUntitled)) database_.ReadDatabase(last);
    find_ = ReadFindSettings(iniPath_);
    // A song started here and stopped from the main frame meanwhile no longer plays.
    playing_ = app_.MainFrame()->GetPlayerObject().GetPlayerState() == kPlayingFile;
    updateTitle();
    repaintList();
}

void CDataBase::closeEvent(QCloseEvent* event) {
    // A close while hidden or without a table goes to QMainWindow unchanged.
    if (!isVisible() || !database_.IsAllocated()) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The window stays (hidden) for the next time; the program goes on with the main frame.
    event->ignore();
    // When SaveIfModified returns false, the close is dropped and the table stays as it is.
    if (!database_.SaveIfModified()) return;
    auto written = WriteFileSetting(iniPath_, database_.FileName());
    // The find settings are written only after the file setting succeeded, so the error shown is
    // the first one.
    if (written) written = WriteFindSettings(iniPath_, find_);
    if (!written) app_.ShowFailure("設定ファイルに書き込めませんでした。\n" + PathShown(iniPath_), written.error().message);
    database_.Free();
    app_.ActivateMainFrame();
}

void CDataBase::ResetPlayState() {
    playing_ = false;
    commands_->updateAll();
}

bool CDataBase::event(QEvent* event) {
    // Every posted event is consumed here, but only WM_PLAYEND acts: it passes its wParam to the
    // player, clears playing_ and refreshes the enable states.
    if (event->type() == PostedEvent::eventType()) {
        auto* m = static_cast<PostedEvent*>(event);
        if (m->number() == WM_PLAYEND) {
            app_.MainFrame()->GetPlayerObject().OnPlayEnded(static_cast<std::uint32_t>(m->wParam()));
            playing_ = false;
            commands_->updateAll();
        }
        return true;
    }
    return QMainWindow::event(event);
}

// --- painting --------------------------------------------------------------------------------------

void CDataBase::repaintList() {
    // Every change of rows or position ends here: the list is redrawn and then the enable states
    // follow.
    list_->invalidate();
    list_->repaintNow();
    commands_->updateAll();
}

void CDataBase::updateTitle() { setWindowTitle(ui::toQString(database_.Title())); }

void CDataBase::DrawList(ui::Canvas& canvas) {
    canvas.setFont(listFont());
    const ui::TextMetrics metrics = canvas.textMetrics();
    // Row height is the font height plus 2. It is stored on the view so that OnListClick maps y to
    // rows with the height of the last paint.
    const int h = metrics.height + 2;
    list_->lineHeight_ = h;
    // Column x positions are derived from the font's average character width.
    const DbColumns columns = ColumnsFor(metrics.averageCharWidth);
    const int width = list_->width();
    canvas.setBackgroundMode(ui::BackgroundMode::Transparent);
    canvas.setTextColor(ui::colors::black);
    canvas.setPen(ui::Pen{});

    // Each row gets a line along its bottom pixel and a vertical line one pixel left of each
    // column start.
    auto gridLines = [&](int y) {
        canvas.line({0, y + h - 1}, {width, y + h - 1});
        for (int x : {columns.category, columns.memo, columns.fileName}) canvas.line({x - 1, y}, {x - 1, y + h - 1});
    };
    // Record fields are held as CP932 and converted to UTF-8 only for drawing.
    auto write = [&](int x, int y, std::string_view cp932) { canvas.textOut(x, y, text::toUtf8(cp932)); };

    // The header.
    canvas.fillRect({0, 0, width, h}, kHeaderGreen);
    canvas.textOut(0, 1, "  No");
    canvas.textOut(columns.category, 1, "分類");
    canvas.textOut(columns.memo, 1, "メモ");
    canvas.textOut(columns.fileName, 1, "ファイル名");
    gridLines(0);

    // Without a table, only the header is drawn and the scroll bar is left untouched.
    if (!database_.IsAllocated()) return;
    const int count = database_.Count();
    const int rows = RowsShown(list_->height(), h, database_.top, count);
    for (int n = database_.top; n < database_.top + rows; ++n) {
        // The +1 keeps the first line free for the header. Example: with h = 18 and top = 10,
        // record index 12 is drawn at y = (12 − 10 + 1) × 18 = 54.
        const int y = (n - database_.top + 1) * h;
        canvas.fillRect({0, y, width, y + h}, n == database_.current ? kCurrentGrey : ui::colors::white);
        char number[16];
        // The number shown is 1-based, right-aligned in five places.
        std::snprintf(number, sizeof number, "%5d", n + 1);
        canvas.textOut(0, y + 1, number);
        // A row at or past count, which is the empty row, shows only its number and grid.
        if (n < count) {
            const DbRecord& r = database_.Record(n);
            write(columns.category, y + 1, r.Category());
            write(columns.memo, y + 1, r.Memo());
            write(columns.fileName, y + 1, r.FileName());
        }
        gridLines(y);
    }
    // The scroll bar follows without scrolling anything itself.
    const QSignalBlocker quiet(scroll_);
    // The range ends at count, not count − 1, so the thumb can reach the empty row after the last
    // record.
    scroll_->setRange(0, count);
    scroll_->setValue(database_.top);
    scroll_->setSliderPosition(database_.top);
}

void CDataBase::OnListClick(int y) {
    if (!database_.IsAllocated()) return;
    // HitRow gives no row for the header or below the rows; the click then changes nothing.
    const auto row = HitRow(y, list_->LineHeight(), database_.top, database_.Count());
    if (!row) return;
    database_.current = *row;
    repaintList();
}

void CDataBase::ScrollBy(int lines) {
    // The top is clamped to 0..Count(), the empty row being the last possible top; an unchanged
    // top causes no repaint.
    const int next = std::clamp(database_.top + lines, 0, database_.Count());
    if (next != database_.top) scrollTo(next);
}

void CDataBase::scrollTo(int newTop) {
    database_.top = newTop;
    repaintList();
}

// --- records ---------------------------------------------------------------------------------------

void CDataBase::newRecords() {
    // One dialog serves the whole run: each accepted, non-empty record is inserted at current, the
    // fields are cleared and the dialog opens again. Cancel or an empty record ends the run.
    CDbRecordDlg dialog(DbRecord{}, this);
    while (dialog.exec() == QDialog::Accepted) {
        const DbRecord r = dialog.GetRecord();
        if (r.Empty()) break;
        database_.InsertRecord(r, database_.current);  // a full table takes nothing, silently
        repaintList();
        dialog.ClearRecord();
        // The next record goes in after this one (at most on the empty row).
        database_.current = std::min(database_.current + 1, database_.Count());
    }
    repaintList();
}

void CDataBase::correctRecord() {
    // The empty row (current == Count()) has no record to correct.
    if (database_.current >= database_.Count()) return;
    CDbRecordDlg dialog(database_.Record(database_.current), this);
    if (dialog.exec() != QDialog::Accepted) return;
    database_.ReplaceRecord(dialog.GetRecord(), database_.current);
    repaintList();
}

void CDataBase::deleteRecord() {
    // The empty row has no record to delete.
    if (database_.current >= database_.Count()) return;
    // The number in the question is 1-based, like the list.
    const QString question = QStringLiteral("ﾚｺｰﾄﾞNo%1を削除します。\nよろしいですか？").arg(database_.current + 1);
    // A stray Return keeps the record: the question opens on No.
    if (ui::messageBox(this, question, AppCaption(), ui::MessageButtons::YesNo, ui::MessageIcon::Question, 1) != ui::Answer::Yes)
        return;
    database_.DeleteRecord(database_.current);
    repaintList();
}

// --- search ----------------------------------------------------------------------------------------

void CDataBase::findConditions() {
    CDbFindDlg dialog(find_, this);
    // The last key is offered only when the history holds one.
    if (find_.historyCount > 0) dialog.SetText(find_.key);
    // Cancel or empty text leaves the find settings as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.Text().empty()) return;
    find_.way = dialog.Way();
    find_.item = dialog.Item();
    AddToHistory(find_, dialog.Text());
    // A newly set condition searches toward the end first.
    search(SearchDirection::TowardEnd);
}

void CDataBase::search(SearchDirection direction) {
    // A negative result means no match, and the position then stays where it was.
    const int found = Search(database_, find_, direction);
    if (found < 0) {
        say(std::string(kDbMessageNoMatch));
        commands_->updateAll();
        return;
    }
    // The found record becomes both top and current, so it is shown first and highlighted.
    database_.top = database_.current = found;
    repaintList();
}

// --- play and open ---------------------------------------------------------------------------------

std::optional<std::filesystem::path> CDataBase::currentFile() {
    // The empty row's entry is empty too: a deletion does not clear the freed entry, so it is
    // never read as a record.
    const std::string_view name =
        database_.current < database_.Count() ? database_.Record(database_.current).FileName() : std::string_view{};
    // An empty name, including the empty row's, is reported and nothing is played or sent.
    if (name.empty()) {
        say("ファイル名がありません。");
        return std::nullopt;
    }
    return NativePath(name);
}

void CDataBase::play() {
    // A second Play while a song plays from here is ignored.
    if (playing_) return;
    auto path = currentFile();
    if (!path) return;
    // The poster lets the player post to this window, where event() handles the end. playing_ is
    // set only when PlayFile reports a start.
    if (app_.MainFrame()->GetPlayerObject().PlayFile(*path, platform::events::posterFor(this))) playing_ = true;
    commands_->updateAll();
}

void CDataBase::send() {
    auto path = currentFile();
    if (!path) return;
    // The window closes only when the application has opened the file. close() goes through
    // closeEvent, which saves and writes the settings.
    if (app_.OpenFromDatabase(*path)) close();
}

// --- DatabaseHost ----------------------------------------------------------------------------------

void CDataBase::say(const std::string& utf8) { ui::messageBox(this, ui::toQString(utf8), AppCaption()); }

DatabaseHost::Answer CDataBase::AskYesNoCancel(const std::string& utf8) {
    // Any answer other than Yes or No, such as closing the box, counts as Cancel.
    switch (ui::messageBox(this, ui::toQString(utf8), AppCaption(), ui::MessageButtons::YesNoCancel, ui::MessageIcon::Question)) {
    case ui::Answer::Yes: return Answer::Yes;
    case ui::Answer::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

void CDataBase::ShowMessage(const std::string& utf8) { say(utf8); }

std::optional<std::filesystem::path> CDataBase::AskSaveName() { return askName(true); }

std::optional<std::filesystem::path> CDataBase::AskOpenName() { return askName(false); }

// Serves both AskSaveName and AskOpenName; only the kind, the title and the must-exist rule
// differ.
std::optional<std::filesystem::path> CDataBase::askName(bool save) {
    ui::FileRequest request;
    request.kind = save ? ui::FileRequest::Kind::Save : ui::FileRequest::Kind::Open;
    request.title = save ? QStringLiteral("ファイルの保存") : QStringLiteral("ファイルを開く");
    request.filters = {{QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ (*.QDX)"), {QStringLiteral("*.qdx")}},
                       {QStringLiteral("すべてのﾌｧｲﾙ (*.*)"), {QStringLiteral("*.*")}}};
    request.defaultExtension = QStringLiteral("*");
    // Open requires an existing file, while Save asks before overwriting one.
    request.mustExist = !save;
    request.confirmOverwrite = true;
    auto answer = ui::dialogs().file(this, request);
    if (!answer) return std::nullopt;
    // The name goes into qor.ini as CP932: a path CP932 cannot hold is refused here.
    std::filesystem::path path(answer->native);
    if (!DbPathBytes(this, path)) return std::nullopt;
    return path;
}

}  // namespace qor
