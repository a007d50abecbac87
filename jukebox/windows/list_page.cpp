/*
 * Builds one list editor page at fixed positions and wires its keys to the edit functions of the
 * song list. songs_ holds list n as read from its file, and the rows of the name list mirror
 * songs_.names() in order. So every change that reorders or removes lines is followed by
 * fillNames, and every failure by a fresh LoadPlayList. A click on a name, or a key that moves to
 * it, loads its fields and sets loadedRow_, loadedPath_ and loadedName_; ModifyClick needs these
 * to still match the current row.
 */
#include "jukebox/windows/list_page.h"

#include "jukebox/file_names.h"
#include "jukebox/list_line.h"
#include "jukebox/playback.h"
#include "jukebox/windows/program_windows.h"
#include "jukebox/windows/window_style.h"
#include "platform/text/cp932.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/wait_cursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <functional>

namespace jukebox {
namespace {

// List lines are CP932 bytes; every name shown in a widget goes through this conversion to UTF-8.
QString pageUtf8(std::string_view cp932) { return QString::fromStdString(platform::text::toUtf8(cp932)); }

// The names of a list. A key that moves the current name or changes the selection counts as a
// click on the current name, as it does in the list boxes the program was written for.
class SongNameList final : public QListWidget {
public:
    SongNameList(std::function<void(int)> keySelected, QWidget* parent)
        : QListWidget(parent), keySelected_(std::move(keySelected)) {}

protected:
    // The row and the selection are taken before the base class handles the key, so only a key
    // that really changed one of them reports the new current row; on an empty list the current
    // row is -1 and nothing is reported.
    void keyPressEvent(QKeyEvent* e) override {
        const int row = currentRow();
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        QListWidget::keyPressEvent(e);
        if (currentRow() >= 0 && (currentRow() != row || selectionModel()->selectedIndexes() != selected))
            keySelected_(currentRow());
    }

private:
    std::function<void(int)> keySelected_;
};

}  // namespace

ListPage::ListPage(int n, ProgramWindows& windows, QWidget* parent) : QWidget(parent), n_(n), windows_(windows) {
    const QString d = QString::number(n);
    setObjectName(QStringLiteral("List%1Page").arg(d));
    // Each object name is a pattern whose %1 is n, so page 1 holds List1ListBox, Name1Edit and so
    // on.
    auto named = [&](QWidget* w, const char* pattern) { w->setObjectName(QString::fromLatin1(pattern).arg(d)); };

    names_ = new SongNameList([this](int row) { nameClicked(row); }, this);
    named(names_, "List%1ListBox");
    names_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    names_->setGeometry(8, 8, 444, 140);
    // Mouse clicks come in through itemClicked and keys through SongNameList; both end in
    // nameClicked with the row.
    connect(names_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { nameClicked(names_->row(item)); });

    blocked_ = new QLabel(this);
    named(blocked_, "Blocked%1Label");
    blocked_->setStyleSheet(QStringLiteral("color: red;"));
    blocked_->setWordWrap(true);
    blocked_->setGeometry(8, 150, 444, 18);
    // Hidden until a load reports that the list file could not be read.
    blocked_->hide();

    auto field = [&](const QString& label, const char* pattern, int y) {
        auto* caption = new QLabel(label, this);
        caption->setGeometry(8, y, 40, 22);
        auto* edit = new QLineEdit(this);
        named(edit, pattern);
        edit->setGeometry(50, y, 402, 22);
        // The filter lets eventFilter show a forbidden cursor over the read-only path and select
        // the whole name on release.
        edit->installEventFilter(this);
        return edit;
    };
    name_ = field(QStringLiteral("曲名"), "Name%1Edit", 170);
    path_ = field(QStringLiteral("PATH"), "Path%1Edit", 196);
    path_->setReadOnly(true);
    path_->setToolTip(QStringLiteral("この欄は表示専用です"));

    auto* feelBox = new QGroupBox(QStringLiteral(" あなたはこの曲が? "), this);
    named(feelBox, "Feel%1RadioGroup");
    feelBox->setGeometry(8, 222, 250, 100);
    feelBox->setToolTip(QString::fromUtf8(kFeelHint.data(), static_cast<int>(kFeelHint.size())));
    // The button ids 0 to 3 are the Feel values, so button(feel) and checkedId map directly
    // between the radios and a song's feel.
    feel_ = new QButtonGroup(feelBox);
    for (int feel = 0; feel < 4; ++feel) {
        const std::string_view label = feelLabel(static_cast<Feel>(feel));
        auto* radio = new QRadioButton(QString::fromUtf8(label.data(), static_cast<int>(label.size())), feelBox);
        radio->setGeometry(8, 18 + feel * 20, 230, 20);
        feel_->addButton(radio, feel);
    }

    auto* volCaption = new QLabel(QStringLiteral("-5  AUTO VOL +5"), this);
    volCaption->setGeometry(266, 224, 120, 18);
    vol_ = platform::ui::keyboardBar(new QScrollBar(Qt::Horizontal, this));
    named(vol_, "Vol%1ScrollBar");
    vol_->setRange(kVolOffsetMin, kVolOffsetMax);
    vol_->setGeometry(266, 244, 140, 18);
    volPanel_ = new QLabel(QStringLiteral("+0"), this);
    named(volPanel_, "Vol%1Panel");
    volPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    volPanel_->setAlignment(Qt::AlignCenter);
    volPanel_->setGeometry(412, 244, 40, 18);
    // The panel follows the bar on every change, from the user or from setValue; nameClicked then
    // puts the line's own text over it.
    connect(vol_, &QScrollBar::valueChanged, this,
            [this](int v) { volPanel_->setText(QString::fromStdString(FormatVolOffset(v))); });

    auto key = [&](const char* pattern, const char* caption, int x, int y, auto action) {
        QPushButton* k = makeKey(QString::fromLatin1(pattern).arg(d), QString::fromUtf8(caption), this, x, y, 62, 24);
        connect(k, &QPushButton::clicked, this, action);
        return k;
    };
    QPushButton* man = key("Man%1Button", "手動追加", 266, 268, [this] { AddManually(); });
    QPushButton* autoAdd = key("Auto%1Button", "自動追加", 330, 268, [this] { AutoClick(); });
    QPushButton* edit = key("Edit%1Button", "修正", 394, 268, [this] { ModifyClick(); });
    QPushButton* del = key("Del%1Button", "削除", 266, 296, [this] { DeleteClick(); });
    key("Mon%1Button", "試聴する", 330, 296, [this] { MonClick(); });
    QPushButton* ctrl = key("Ctrl%1Button", "!CTRL", 394, 296, [this] { CtrlClick(); });
    ctrl->setToolTip(QStringLiteral("新曲マーク(!1,!2,!3)を制御する"));
    txt_ = key("TxtButton%1", "TXT閲覧", 8, 326, [this] { viewCompanion(txt_, TxtFilePath); });
    doc_ = key("DocButton%1", "DOC閲覧", 72, 326, [this] { viewCompanion(doc_, DocFilePath); });
    QPushButton* move = key("Move%1BitBtn", "移動", 266, 324, [this] { MoveClick(); });
    move->setToolTip(QStringLiteral("選んだ曲をもう一方のリストへ移動する"));
    QPushButton* copy = key("Copy%1BitBtn", "複写", 330, 324, [this] { CopyClick(); });
    copy->setToolTip(QStringLiteral("選んだ曲をもう一方のリストへ複写する"));
    // The keys that write list files; LoadPlayList turns exactly these off when the list could not
    // be read. Mon, TXT and DOC are left out.
    changingKeys_ = {man, autoAdd, edit, del, ctrl, move, copy};
    clearFields();
}

std::filesystem::path ListPage::listFile(int n) const {
    const Folders& f = windows_.main().folders();
    // n picks both the folder and the file name, so listFile(1 - n_) is the other page's list, the
    // target of copy and move.
    return fileIn(n == 0 ? f.ListFileFolder0 : f.ListFileFolder1, listFileName(n));
}

void ListPage::clearFields() {
    name_->clear();
    path_->clear();
    // An exclusive QButtonGroup won't let its checked button be unchecked, so exclusivity is
    // lifted just for the uncheck.
    if (QAbstractButton* chosen = feel_->checkedButton()) {
        feel_->setExclusive(false);
        chosen->setChecked(false);
        feel_->setExclusive(true);
    }
    // setValue(0) emits no signal when the value is already 0, so the panel text is also set
    // directly.
    vol_->setValue(0);
    volPanel_->setText(QStringLiteral("+0"));
    txt_->setEnabled(false);
    doc_->setEnabled(false);
    // With the loaded row forgotten, ModifyClick does nothing until a name is loaded again.
    loadedRow_.reset();
    loadedPath_.clear();
    loadedName_.clear();
}

void ListPage::open() {
    clearFields();
    LoadPlayList();
}

void ListPage::LoadPlayList() {
    loadedRow_.reset();
    // The report's listError means the list file could not be read; rejected counts lines turned
    // away, and badLineError picks the message saying they could not be recorded in the bad-line
    // file in the program folder.
    const auto report = songs_.load(n_, listFile(n_), fileIn(windows_.main().folders().ProgramFolder, badLineFileName(n_)));
    fillNames();
    // A list that could not be read is never written over: its changing keys stay off.
    const bool blocked = report.listError.has_value();
    for (QPushButton* k : changingKeys_) k->setEnabled(!blocked);
    blocked_->setVisible(blocked);
    if (blocked) blocked_->setText(QString::fromStdString(listUnreadableMessage(n_)));
    if (report.rejected > 0)
        showMessage(report.badLineError ? badLinesNotRecordedMessage(n_) : badLinesRecordedMessage(n_));
}

void ListPage::fillNames() {
    // Cleared because the same row may now hold a different song.
    clearFields();  // the rows may hold other songs now
    names_->clear();
    for (const std::string& name : songs_.names()) names_->addItem(pageUtf8(name));
}

void ListPage::setListFont(const QFont& font) {
    for (QWidget* w : std::initializer_list<QWidget*>{names_, name_, path_}) w->setFont(font);
}

std::vector<std::size_t> ListPage::selectedRows() const {
    std::vector<std::size_t> rows;
    // Only whole selected rows count; an empty result makes Delete, Copy and Move return at once.
    for (const QModelIndex& index : names_->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    return rows;
}

void ListPage::showMessage(const std::string& text) {
    // Messages go through the main form's callback; when none is set they are dropped.
    if (windows_.main().showMessage) windows_.main().showMessage(QString::fromStdString(text));
}

void ListPage::failed(const EditFailure& failure) {
    if (windows_.main().showError) windows_.main().showError(QString::fromStdString(failure.message));
    clearFields();
    LoadPlayList();
}

// ---- the fields ----

void ListPage::nameClicked(int row) {
    // Cleared first, so a row out of range or a line whose numbers do not parse leaves the page
    // empty and loadedRow_ unset.
    clearFields();
    if (row < 0 || static_cast<std::size_t>(row) >= songs_.size()) return;
    const std::string_view line = songs_.line(static_cast<std::size_t>(row));
    const auto fields = songFields(line);
    if (!fields) {
        // Nothing is loaded, so Modify cannot write this line back changed.
        showMessage(badNumberMessage(line));
        return;
    }
    name_->setText(pageUtf8(fields->name));
    // The path is shown converted for display, while loadedPath_ keeps the stored bytes that
    // Modify writes back.
    path_->setText(QString::fromStdString(songPathShown(fields->path)));  // the file it reaches, as named on disk
    if (QAbstractButton* b = feel_->button(fields->feel)) b->setChecked(true);
    vol_->setValue(fields->vol);
    volPanel_->setText(pageUtf8(fields->volText));
    loadedRow_ = static_cast<std::size_t>(row);
    loadedPath_ = fields->path;
    loadedName_ = fields->name;
    // Each text key is enabled only when companionFile gives a path for it.
    TxtFilePath = companionFile(fields->path, ".TXT");
    DocFilePath = companionFile(fields->path, ".DOC");
    txt_->setEnabled(TxtFilePath.has_value());
    doc_->setEnabled(DocFilePath.has_value());
}

bool ListPage::eventFilter(QObject* watched, QEvent* e) {
    // The forbidden cursor shows while the mouse button is held over the read-only path.
    if (watched == path_ && e->type() == QEvent::MouseButtonPress) QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    if (watched == path_ && e->type() == QEvent::MouseButtonRelease) QApplication::restoreOverrideCursor();
    // On release, after the edit has placed its caret, the whole name is selected so typing
    // replaces it.
    if (watched == name_ && e->type() == QEvent::MouseButtonRelease) name_->selectAll();
    // Returning false lets every event go on to the watched widget as well.
    return false;
}

// ---- keys ----

void ListPage::ModifyClick() {
    // Only fields loaded from the current row (by a click or a key) are written back.
    if (!loadedRow_ || static_cast<int>(*loadedRow_) != names_->currentRow() || name_->text().isEmpty()) return;
    // A name left as loaded keeps its own bytes: one that is no CP932 text (a file named in
    // other bytes) shows with stand-ins that would not convert back.
    const auto name = platform::text::editedToCp932(loadedName_, name_->text().toStdString());
    if (!name) {
        showMessage("曲名にシフトJISで表せない文字があります");
        return;
    }
    // checkedId gives -1 when no feel radio is checked.
    const std::string line = modifiedLine(*name, loadedPath_, vol_->value(), feel_->checkedId());
    // A name with control characters is refused before anything is written.
    if (!CheckListLine(line)) {
        showMessage("曲名に制御文字は使えません");
        return;
    }
    // modifySong writes the list file and gives the row where the changed line landed in sorted
    // order.
    auto placed = modifySong(songs_, *loadedRow_, line, listFile(n_));
    if (!placed) return failed(placed.error());
    // The line moved to its sorted place: the names follow so rows and lines stay in step.
    fillNames();
    // NoUpdate makes the edited song current without selecting it; fillNames has cleared
    // loadedRow_, so a further Modify needs the name loaded again.
    names_->setCurrentRow(static_cast<int>(*placed), QItemSelectionModel::NoUpdate);
}

void ListPage::DeleteClick() {
    const auto rows = selectedRows();
    if (rows.empty()) return;
    // Cleared before deleting because the loaded row index would no longer point to the same song.
    clearFields();
    if (auto done = deleteSongs(songs_, rows, listFile(n_)); !done) return failed(done.error());
    fillNames();
}

void ListPage::CopyClick() {
    const auto rows = selectedRows();
    if (rows.empty()) return;
    // Copying leaves this list unchanged, so no refill; the other page shows the copies once its
    // LoadPlayList runs.
    if (auto done = copySongs(songs_, rows, listFile(1 - n_)); !done) return failed(done.error());
}

void ListPage::MoveClick() {
    const auto rows = selectedRows();
    if (rows.empty()) return;
    clearFields();
    // Move writes both list files, this one without the rows and the other with them.
    if (auto done = moveSongs(songs_, rows, listFile(n_), listFile(1 - n_)); !done) return failed(done.error());
    fillNames();
}

void ListPage::AddManually() {
    const Settings& s = windows_.main().settings();
    platform::ui::FileRequest request;
    request.title = QStringLiteral("ＭＩＤＩファイルを選択してください");
    // The filter is given as "description|pattern" and parsed into the dialog's filter list.
    request.filters = platform::ui::parseFileFilter(QStringLiteral("MIDI File(*.MID)|*.MID"));
    // Songs copied from a Windows disk are named in CP932 bytes, so names stay bytes. The dialog
    // starts in the very folder the list's setting reaches, also one named in such bytes.
    request.nativeFolder = nativePath(n_ == 0 ? s.LST0DIR : s.LST1DIR).native();
    const auto picked = platform::ui::dialogs().file(this, request);
    if (!picked) return;
    if (auto added = addSong(songs_, picked->native, listFile(n_)); !added) {
        // An unlistable path is only reported, without the reload that failed performs.
        if (added.error().message == kUnlistablePathMessage) return showMessage(added.error().message);
        return failed(added.error());
    }
    clearFields();
    LoadPlayList();
}

void ListPage::AutoClick() {
    const Settings& s = windows_.main().settings();
    // An empty folder name means the choice was cancelled.
    const std::string folder = windows_.chooseFolderFrom(n_ == 0 ? s.LST0DIR : s.LST1DIR);
    if (folder.empty()) return;
    AutoAddResult result;
    {
        // The wait cursor lives only in this block, so it is gone before the closing message
        // appears.
        platform::ui::WaitCursor wait;
        auto entries = listFolderCounting(folder);
        if (!entries) {
            failed(EditFailure{fileMessage("フォルダ", pathShown(folder), "を読めません")});
            return;
        }
        result = addMissingSongs(songs_, folder, *entries);
        // When the folder holds no songs the key ends quietly; the list is saved only when
        // something was added, but reloaded either way.
        if (result.found == 0) return;
        if (result.added > 0) {
            if (auto saved = saveList(songs_, listFile(n_)); !saved) return failed(saved.error());
        }
        clearFields();
        LoadPlayList();
    }
    showMessage(autoAddMessage(result));
}

void ListPage::CtrlClick() {
    // The marks are aged and the list file written in one call; the reload shows the new names.
    if (auto done = ageNewSongMarks(songs_, listFile(n_)); !done) return failed(done.error());
    clearFields();
    LoadPlayList();
}

void ListPage::MonClick() {
    const int row = names_->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= songs_.size()) return;
    MainForm& main = windows_.main();
    // Whatever plays is stopped through the main form's stop key, then the song's path is played
    // alone.
    main.click(QStringLiteral("StopSpeedButton"));
    main.playback().playSingleFile(std::string(viewListLine(songs_.line(static_cast<std::size_t>(row))).path));
}

void ListPage::viewCompanion(QPushButton* key, const std::optional<std::filesystem::path>& file) {
    if (file) windows_.main().viewDocument(*file);
    // The key goes grey after each use, with or without a file; loading a name enables it again.
    key->setEnabled(false);
}

}  // namespace jukebox
