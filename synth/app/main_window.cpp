/*
 * Builds and runs the main window: a scroll area around a fixed 600 x 400 client holding the
 * table-driven controls, a menu bar, and the links to the player, album store, document viewer and
 * keyboard window. Buttons, menu actions and list double-clicks all go through command(id). The
 * list shows either albums or the current album's files; cmdPlay and backToAlbums switch the mode
 * through player_.settings.listMode, then rerun fillList and applyCaptions. filling_ is set around
 * programmatic list changes so they skip selectionChanged, and outsideFile_ holds a shown file
 * that is not an album row.
 */
#include "synth/app/main_window.h"

#include "platform/events/events.h"
#include "platform/mci/mci_types.h"
#include "platform/shell/help_window.h"
#include "platform/text/cp932.h"
#include "platform/ui/button_keys.h"
#include "platform/ui/dropped_files.h"
#include "platform/ui/program_end.h"
#include "platform/ui/qt_bridge.h"
#include "synth/app/album_dialogs.h"
#include "synth/app/document_viewer.h"
#include "synth/app/qt_style.h"
#include "synth/app/settings_dialog.h"
#include "synth/app/settings_file.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace synth::app {

using platform::ui::pathText;
using platform::ui::toQString;

namespace {

// Sets the two palette roles and turns on automatic background fill; without autoFillBackground
// the widget would not paint the background colour.
void colour(QWidget* w, QPalette::ColorRole background, const QColor& back, QPalette::ColorRole text,
            const QColor& fore) {
    QPalette p = w->palette();
    p.setColor(background, back);
    p.setColor(text, fore);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The three labels get fixed names and every other control its id in decimal, so the play button
// is named "1" and the stop button "110".
QString objectNameOf(int id) {
    switch (id) {
    case kHeadingLabelId: return QStringLiteral("heading");
    case kListLabelId: return QStringLiteral("listLabel");
    case kTitleLabelId: return QStringLiteral("titleLabel");
    default: return QString::number(id);
    }
}

// The list control (101). The focus entering it chooses nothing: Qt makes the first row current
// when a list without a current row takes the focus, which would replace a file shown from
// outside the album.
class ListBox : public QListWidget {
public:
    using QListWidget::QListWidget;

    // A click on the row already current, which moves nothing: the user picks it all the same
    // (the file list opens on the album's current file without its having been picked).
    std::function<void(int)> pickedAgain;

protected:
    // Remembers the current row before the base handler can move it. Only a left click that lands
    // on a valid row equal to that row, with the row still current afterwards, reports
    // pickedAgain, since currentRowChanged stays silent in that case.
    void mousePressEvent(QMouseEvent* event) override {
        const int before = currentRow();
        QListWidget::mousePressEvent(event);
        const QModelIndex at = indexAt(event->position().toPoint());
        if (pickedAgain && event->button() == Qt::LeftButton && at.isValid() && at.row() == before &&
            currentRow() == before)
            pickedAgain(before);
    }

    // Saves the current index and blocks the selection model's signals while the base handler
    // runs. If the index moved, the saved one is put back with NoUpdate so the selection is left
    // as it was.
    void focusInEvent(QFocusEvent* event) override {
        const QModelIndex current = currentIndex();
        const QSignalBlocker quiet(selectionModel());
        QListWidget::focusInEvent(event);
        if (currentIndex() != current) selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
};

// The About box "AboutBox".
void aboutBox(QWidget* parent) {
    // Runs modally on the stack; the layout, label and button are children of the box and go with
    // it when the function returns.
    QDialog box(parent);
    box.setObjectName(QStringLiteral("AboutBox"));
    box.setWindowTitle(QStringLiteral("KVX95について"));
    box.setMinimumSize(153 * 3 / 2, 91 * 13 / 8);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(QStringLiteral("KVX95 Ver1.70"), &box), 0, Qt::AlignCenter);
    auto* ok = new QPushButton(QStringLiteral("了解"), &box);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    box.exec();
}

}  // namespace

// Order matters: the controls and menus must exist before fillList, applyCaptions and
// playStateChanged, which use list_, path_, titleLabel_, the stop button and the menus. The album
// store gets these message boxes only when it has none.
MainWindow::MainWindow(Player& player, MessageBoxes& boxes, DocumentViewer& viewer, KeyboardWindow& keyboard,
                       QWidget* parent)
    : QMainWindow(parent), player_(player), boxes_(boxes), viewer_(viewer), keyboard_(keyboard) {
    if (!player_.albums.boxes) player_.albums.boxes = &boxes_;
    setObjectName(QStringLiteral("KVX95"));
    setWindowTitle(QStringLiteral("KVX95"));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("client"));
    // Both scroll bars are always shown; an arrow click scrolls 8 pixels across or 16 down.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->horizontalScrollBar()->setSingleStep(8);
    scroll_->verticalScrollBar()->setSingleStep(16);
    client_ = new QWidget;
    // The client keeps the fixed content size, so a window smaller than 600 x 400 scrolls rather
    // than squeezing the controls.
    client_->setFixedSize(kContentWidth, kContentHeight);
    colour(client_, QPalette::Window, kWindowGrey, QPalette::WindowText, Qt::black);
    scroll_->setWidget(client_);
    colour(scroll_->viewport(), QPalette::Window, kWindowGrey, QPalette::WindowText, Qt::black);
    setCentralWidget(scroll_);
    buildControls();
    buildMenu();
    setAcceptDrops(true);
    // Files dropped on the document viewer take the same route as those dropped here; the
    // destructor clears this callback so the viewer cannot call into a destroyed window.
    viewer_.onDrop = [this](const QList<QUrl>& urls) {
        std::vector<std::string> paths;
        for (const QUrl& u : urls) paths.push_back(platform::ui::localFileBytes(u));
        dropFiles(paths);
    };
    const PlayerSettings& s = player_.settings;
    // Place and size come from the stored settings; shutDown writes them back.
    move(s.mainLeft, s.mainTop);
    resize(s.mainWidth, s.mainHeight);
    fillList();
    applyCaptions();
    playStateChanged(PlayState::Idle);
}

MainWindow::~MainWindow() { viewer_.onDrop = nullptr; }

// Null for an id with no control in the table, such as cmd::kOpen, which is only a menu item.
QWidget* MainWindow::control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// The stop action is kept outside actions_ because setStopEntry creates and deletes it with the
// play state; this returns null while it is absent.
QAction* MainWindow::menuAction(int id) const {
    if (id == cmd::kStop) return stopAction_;
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// Makes one widget per table entry as a child of client_, at the entry's rectangle, and records it
// in controls_ under the entry's id, negative for the labels. Captions are set later by
// applyCaptions.
void MainWindow::buildControls() {
    const QFont font = playerFont();
    for (const MainControl& c : mainControls()) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(client_);
            colour(label, QPalette::Window, kGrey, QPalette::WindowText, kLabelText);
            w = label;
            break;
        }
        case ControlKind::TitleLabel: {
            titleLabel_ = new QLabel(client_);
            colour(titleLabel_, QPalette::Window, kGrey, QPalette::WindowText, kTitleText);
            w = titleLabel_;
            break;
        }
        case ControlKind::PathField:
            path_ = new QLineEdit(client_);
            colour(path_, QPalette::Base, kPathBackground, QPalette::Text, Qt::white);
            w = path_;
            break;
        case ControlKind::List: {
            auto* box = new ListBox(client_);
            list_ = box;
            list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            colour(list_, QPalette::Base, kListBackground, QPalette::Text, Qt::white);
            // filling_ keeps programmatic list changes from reaching selectionChanged; row -1
            // arrives when the list is cleared.
            connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
                if (!filling_ && row >= 0) selectionChanged(row);
            });
            box->pickedAgain = [this](int row) {
                if (!filling_) selectionChanged(row);
            };
            // A double-click picks the row and then plays; in the album list that play opens the
            // album's file list instead.
            connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
                selectionChanged(list_->row(item));
                command(cmd::kPlay);
            });
            w = list_;
            break;
        }
        case ControlKind::DefaultButton:
        case ControlKind::Button: {
            // Return presses the button with the focus; no button takes over the default one's
            // place, as auto-default buttons do in a dialog.
            auto* button = platform::ui::returnButton(new QPushButton(client_));
            button->setDefault(c.kind == ControlKind::DefaultButton);
            button->setAutoDefault(false);
            const int id = c.id;
            connect(button, &QPushButton::clicked, this, [this, id] { command(id); });
            w = button;
            break;
        }
        }
        w->setObjectName(objectNameOf(c.id));
        w->setFont(font);
        w->setGeometry(c.place.x, c.place.y, c.place.width, c.place.height);
        controls_[c.id] = w;
    }
}

// Each item's object name is "menu_" plus its id, and its action is recorded in actions_ for
// greyCommandsNotBuilt and menuAction. The stop item is not made here; setStopEntry adds it above
// the exit item.
void MainWindow::buildMenu() {
    auto add = [this](QMenu* menu, int id, const char* text) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QStringLiteral("menu_%1").arg(id));
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
        actions_[id] = a;
        return a;
    };
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menu1"));
    fileMenu_ = bar->addMenu(QStringLiteral("ファイル(&F)"));
    add(fileMenu_, cmd::kOpen, "開く(&O)...");
    fileMenu_->addSeparator();
    exitAction_ = add(fileMenu_, cmd::kExit, "終了(&X)");
    convertMenu_ = bar->addMenu(QStringLiteral("変換(&C)"));
    add(convertMenu_, cmd::kMmlToFm, "ﾏｸﾛﾌｧｲﾙ (*.MML) -> KVXﾃﾞｰﾀ (*.FM) (&A)...");
    add(convertMenu_, cmd::kMidToFm, "MIDIﾃﾞｰﾀ (*.MID) -> KVXﾃﾞｰﾀ (*.FM) (&B)...");
    add(convertMenu_, cmd::kFmToWav, "KVXﾃﾞｰﾀ (*.FM) -> ｳｪｰﾌﾞﾃﾞｰﾀ (*.WAV) (&C)...");
    add(convertMenu_, cmd::kRcpToMid, "RCPﾃﾞｰﾀ (*.RCP) -> MIDIﾃﾞｰﾀ (*.MID) (&D)...");
    add(convertMenu_, cmd::kRcpToFm, "RCPﾃﾞｰﾀ (*.RCP) -> KVXﾃﾞｰﾀ (*.FM) (&E)...");
    settingsMenu_ = bar->addMenu(QStringLiteral("設定(&S)"));
    add(settingsMenu_, cmd::kPlaySettings, "演奏状態の設定(&P)...");
    add(settingsMenu_, cmd::kPcmDirs, "音色波形データのディレクトリ(&D)...");
    add(settingsMenu_, cmd::kModuleMaker, "MIDI音源メーカーの種類(&M)...");
    add(settingsMenu_, cmd::kMidSettings, "MIDIファイルからの変換時の設定(&I)...");
    add(settingsMenu_, cmd::kWavSettings, "WAVEファイルへの変換時の設定(&W)...");
    QMenu* help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    add(help, cmd::kHelp, "目次(&C)");
    add(help, cmd::kMmlHelp, "MMLマニュアル(&M)");
    help->addSeparator();
    add(help, cmd::kAbout, "KVX95について(&A)...");
}

// Sets each control's caption for the current mode and album name. Only Label-kind labels and
// buttons take text: the title label is a QLabel too but fails the kind test, and the path field
// and list are neither type.
void MainWindow::applyCaptions() {
    const ListMode mode = listMode();
    const std::string albumName = player_.albums.album_name(player_.albums.currentAlbum);
    for (const MainControl& c : mainControls()) {
        QWidget* w = controls_[c.id];
        const QString text = toQString(mainCaption(c, mode, albumName));
        if (auto* label = qobject_cast<QLabel*>(w); label && c.kind == ControlKind::Label) label->setText(text);
        if (auto* button = qobject_cast<QPushButton*>(w)) button->setText(text);
    }
    // Rerun here because commandBuilt takes the mode as well as the id.
    greyCommandsNotBuilt();
}

// The stop button is left out because playStateChanged alone decides whether it is enabled.
void MainWindow::greyCommandsNotBuilt() {
    const ListMode mode = listMode();
    for (const auto& [id, action] : actions_) action->setEnabled(commandBuilt(id, mode));
    for (const MainControl& c : mainControls())
        if (c.kind == ControlKind::Button && c.id != cmd::kStop) controls_[c.id]->setEnabled(commandBuilt(c.id, mode));
}

// Rebuilds the list for the current mode with filling_ set, so neither clear() nor setCurrentRow
// reaches selectionChanged. The album list selects the stored current album, if valid, and shows
// its name in the path field. The file list selects the album's current file, if any, and shows
// its path and title. With no current album in file mode, the path field is emptied.
void MainWindow::fillList() {
    // A file shown from outside the album is forgotten, since the rebuilt list shows only the
    // album.
    outsideFile_.reset();
    filling_ = true;
    list_->clear();
    AlbumStore& albums = player_.albums;
    if (listMode() == ListMode::Albums) {
        for (int i = 0; i < albums.count(); ++i) list_->addItem(toQString(albums.album_name(i)));
        if (albums.valid(albums.currentAlbum)) list_->setCurrentRow(albums.currentAlbum);
        path_->setText(toQString(albums.album_name(albums.currentAlbum)));
    } else if (const Album* a = albums.album(albums.currentAlbum)) {
        for (const std::string& f : a->files) list_->addItem(pathText(f));
        if (a->currentFile >= 0) list_->setCurrentRow(a->currentFile);
        const auto current = albums.album_file(albums.currentAlbum, a->currentFile);
        path_->setText(pathText(current.value_or("")));
        if (current) showFileTitle(*current);
    } else {
        path_->clear();
    }
    filling_ = false;
}

void MainWindow::showFileTitle(const std::string& path) {
    // The status line holds the path while the title is looked up.
    player_.statusLine = platform::text::pathForDisplay(path);
    titleLabel_->setText(toQString(selectedFileTitle(path, player_.msgbuf)));
    redrawViewer();
}

// In the album list a picked row becomes the current album both in the store and in the saved
// settings. In the file list a row past the album's files is ignored; otherwise the row becomes
// the album's current file and any outside file is dropped.
void MainWindow::selectionChanged(int row) {
    AlbumStore& albums = player_.albums;
    if (listMode() == ListMode::Albums) {
        albums.currentAlbum = row;
        player_.settings.currentAlbum = row;
        path_->setText(toQString(albums.album_name(row)));
        return;
    }
    Album* a = albums.album(albums.currentAlbum);
    if (!a || row >= static_cast<int>(a->files.size())) return;
    outsideFile_.reset();
    a->currentFile = row;
    // The current row may move without the selection: the highlight follows it, so that it shows
    // the file the path field shows.
    if (QListWidgetItem* item = list_->item(row); item && !item->isSelected()) {
        filling_ = true;
        item->setSelected(true);
        filling_ = false;
    }
    // The file picked last is the current path: the open dialogs offer it.
    const std::string& path = a->files[static_cast<std::size_t>(row)];
    player_.currentPath = path;
    path_->setText(pathText(path));
    showFileTitle(path);
}

// In the album list, play opens the current album's file list: the mode is stored, the old title
// cleared, and the list and captions rebuilt. In the file list an outside file plays first;
// otherwise the album's current file plays, or an empty path goes to playFile when there is none.
void MainWindow::cmdPlay() {
    AlbumStore& albums = player_.albums;
    if (listMode() == ListMode::Albums) {
        player_.settings.listMode = static_cast<std::int32_t>(ListMode::Files);
        titleLabel_->clear();
        fillList();
        applyCaptions();
        redrawViewer();
        return;
    }
    // A box closed by the end of the program returns into code that would play: nothing new
    // starts once the program is told to end.
    if (platform::ui::programEnding()) return;
    if (outsideFile_) {
        player_.playFile(*outsideFile_);
        return;
    }
    const Album* a = albums.album(albums.currentAlbum);
    const auto file = a ? albums.album_file(albums.currentAlbum, a->currentFile) : std::nullopt;
    player_.playFile(file.value_or(""));
}

// fillList reselects the stored current album as the list's current row.
void MainWindow::backToAlbums() {
    player_.settings.listMode = static_cast<std::int32_t>(ListMode::Albums);
    titleLabel_->clear();
    fillList();
    applyCaptions();
}

// Shows the path and its title even when the file is not stored. Returns false with no valid
// current album, when albumFileStorable refuses the path (after a warning box), or when
// album_add_file fails. In the file list a stored file is appended as a new row and made current
// with filling_ set.
bool MainWindow::appendFile(const std::string& path) {
    AlbumStore& albums = player_.albums;
    path_->setText(pathText(path));
    showFileTitle(path);
    if (!albums.valid(albums.currentAlbum)) return false;
    if (!albumFileStorable(albums, albums.currentAlbum, path)) {
        boxes_.show(BoxIcon::Warning, kFileNotRecorded, kConfirmCaption);
        return false;
    }
    if (!albums.album_add_file(albums.currentAlbum, path)) return false;
    if (listMode() == ListMode::Files) {
        outsideFile_.reset();
        filling_ = true;
        list_->addItem(pathText(path));
        list_->setCurrentRow(list_->count() - 1);
        filling_ = false;
    }
    return true;
}

// currentPath is set first, so the open dialogs offer this file whatever happens next. A file the
// album does not store is shown as an outside file, with the view switched to the file list if
// needed. It is played unless the program is ending, even when playAppended is false.
void MainWindow::takeFile(const std::string& path, bool playAppended) {
    player_.currentPath = path;
    if (appendFile(path)) {
        if (!playAppended) return;
        // In the album list the first CMD_PLAY only opens the album's file list, with the file
        // selected; a file handed over is meant to sound, so the second one plays it.
        if (listMode() == ListMode::Albums) command(cmd::kPlay);
        command(cmd::kPlay);
        return;
    }
    // The album could not take it (the file cannot hold its path, or the store is full): it
    // plays all the same, as the album's file would.
    if (listMode() == ListMode::Albums) {
        player_.settings.listMode = static_cast<std::int32_t>(ListMode::Files);
        fillList();
        applyCaptions();
    }
    showOutsideFile(path);
    if (!platform::ui::programEnding()) player_.playFile(path);
}

// Like takeFile without the playing: a file the album refuses is only shown in the path field and
// title label.
void MainWindow::addFile(const std::string& path) {
    player_.currentPath = path;
    appendFile(path);
}

void MainWindow::showOutsideFile(const std::string& path) {
    // A row left highlighted would be another song than the one the path field shows and "演奏"
    // plays.
    AlbumStore& albums = player_.albums;
    // -1 leaves the album with no current file; outsideFile_, set below, is what cmdPlay then
    // plays.
    if (Album* a = albums.album(albums.currentAlbum)) a->currentFile = -1;
    filling_ = true;
    list_->setCurrentRow(-1);
    list_->clearSelection();
    filling_ = false;
    outsideFile_ = path;
    path_->setText(pathText(path));
    showFileTitle(path);
}

// Deletes by the list's current row. In the album list the list is rebuilt only when album_delete
// returns 0. In the file list it is always rebuilt, and the title is cleared when the album has no
// current file left.
void MainWindow::deleteSelected() {
    AlbumStore& albums = player_.albums;
    const int row = list_->currentRow();
    if (listMode() == ListMode::Albums) {
        if (albums.album_delete(row) == 0) fillList();
        return;
    }
    albums.album_delete_file(albums.currentAlbum, row);
    fillList();
    if (!albums.album_file(albums.currentAlbum, albums.album(albums.currentAlbum)->currentFile)) titleLabel_->clear();
}

// Exactly one path is accepted; zero or several show an error box. The one path is taken and
// played even when the album cannot store it.
void MainWindow::dropFiles(const std::vector<std::string>& paths) {
    if (paths.size() != 1) {
        boxes_.show(BoxIcon::Error, "1個しか受け付けられません");
        return;
    }
    takeFile(paths.front(), true);
}

// Every button, menu action and list double-click lands here; albumList is read once, before any
// case runs.
void MainWindow::command(int id) {
    const bool albumList = listMode() == ListMode::Albums;
    switch (id) {
    case cmd::kPlay:
    case cmd::kPlayAlias: cmdPlay(); break;
    case cmd::kStop: player_.stop(); break;
    case cmd::kDocument:
        viewer_.show();
        viewer_.raise();
        viewer_.activateWindow();
        player_.settings.viewerShown = 1;
        break;
    case cmd::kKeyboard:
        keyboard_.show();
        keyboard_.raise();
        keyboard_.activateWindow();
        player_.settings.keyboardShown = 1;
        break;
    case cmd::kDelete:
        // Both a current row and a selected item are required, because showOutsideFile clears both
        // and a current row can exist without a selection.
        if (list_->currentRow() < 0 || list_->selectedItems().isEmpty()) {
            boxes_.show(BoxIcon::None, "削除する項目を選んで下さい", kConfirmCaption);
            break;
        }
        deleteSelected();
        break;
    case cmd::kOpen:
    case cmd::kAdd:
        if (albumList) {
            if (id == cmd::kOpen)
                boxes_.show(BoxIcon::None, "まずアルバムを選択して下さい", kConfirmCaption);
            else if (dlg_album_new(player_.albums, this))
                fillList();
            break;
        }
        // In the file list both commands open the play dialog. The chosen file's folder, up to and
        // including its last slash, is stored, so "/songs/a.fm" stores "/songs/". takeFile is told
        // not to play, though a file the album refuses still plays.
        if (auto chosen = openPlayDialog(this, player_.settings.openFolder, player_.currentPath, playFilter_)) {
            if (const auto slash = chosen->rfind('/'); slash != std::string::npos)
                player_.settings.openFolder = chosen->substr(0, slash + 1);
            takeFile(*chosen, false);
        }
        break;
    case cmd::kRenameOrClear:
        if (albumList) {
            if (dlg_album_rename(player_.albums, this)) fillList();
        } else if (boxes_.askYesNo(BoxIcon::None, "本当にファイルをすべて削除しますか？", kConfirmCaption, false,
                                   true)) {
            player_.albums.album_clear(player_.albums.currentAlbum);
            fillList();
            titleLabel_->clear();
        }
        break;
    case cmd::kFmToWav:
        // convertToWave runs on this thread; a close asked for during it was held back by
        // closeEvent and is carried out once it returns.
        player_.convertToWave();
        if (closePending_) {
            closePending_ = false;
            close();
        }
        break;
    case cmd::kMmlToFm:
    case cmd::kMidToFm:
    case cmd::kRcpToMid:
    case cmd::kRcpToFm: player_.convert(id); break;
    case cmd::kOption0:
    case cmd::kPlaySettings:
    case cmd::kPcmDirs:
    case cmd::kMidSettings:
    case cmd::kWavSettings:
    case cmd::kModuleMaker: SettingsDialog::run(id, player_.settings, this); break;
    case cmd::kHelp: showHelp("index"); break;
    case cmd::kMmlHelp: showHelp("mml"); break;
    case cmd::kAbout: aboutBox(this); break;
    case cmd::kExit: close(); break;
    // One button with two jobs: in the album list it opens a help page, and in the file list it
    // returns to the album list.
    case cmd::kBackOrNews:
        if (albumList)
            showHelp("mididata");
        else
            backToAlbums();
        break;
    default: break;
    }
}

void MainWindow::showHelp(const char* page) {
    // One help window for the program, made on first use; it shows a notice for a missing page.
    if (!help_) help_ = std::make_unique<platform::shell::HelpWindow>(player_.dataFolder() / "help", QStringLiteral("KVX95 ヘルプ"));
    help_->showPage(page);
}

// A null text removes the stop item and schedules its deletion. Otherwise the item is created
// once, placed just above the exit item, and retitled. Its object name follows buildMenu's "menu_"
// plus id pattern for cmd::kStop.
void MainWindow::setStopEntry(const char* text) {
    if (!text) {
        if (stopAction_) {
            fileMenu_->removeAction(stopAction_);
            stopAction_->deleteLater();
            stopAction_ = nullptr;
        }
        return;
    }
    if (!stopAction_) {
        stopAction_ = new QAction(this);
        stopAction_->setObjectName(QStringLiteral("menu_110"));
        connect(stopAction_, &QAction::triggered, this, [this] { command(cmd::kStop); });
        fileMenu_->insertAction(exitAction_, stopAction_);
    }
    stopAction_->setText(QString::fromUtf8(text));
}

// Only the three playing states enable the stop button and title the stop item for playing.
// Writing a wave titles it for stopping the conversion and disables the convert and settings
// menus, and any other state removes it. The screen saver is held off in every state but Idle when
// noScreenSaver is 1.
void MainWindow::playStateChanged(PlayState state) {
    const bool playing = state == PlayState::PlayingSong || state == PlayState::PlayingConverted ||
                         state == PlayState::PlayingWave;
    control(cmd::kStop)->setEnabled(playing);
    if (playing)
        setStopEntry("演奏中止(&A)");
    else if (state == PlayState::WritingWave)
        setStopEntry("変換中止(&A)");
    else
        setStopEntry(nullptr);
    const bool writing = state == PlayState::WritingWave;
    convertMenu_->menuAction()->setEnabled(!writing);
    settingsMenu_->menuAction()->setEnabled(!writing);
    if (state != PlayState::Idle && player_.settings.noScreenSaver == 1)
        screenSaver_.inhibit();
    else
        screenSaver_.release();
    redrawViewer();
}

void MainWindow::show(BoxIcon icon, std::string_view text, std::string_view caption) {
    boxes_.show(icon, text, caption);
}

bool MainWindow::askYesNo(BoxIcon icon, std::string_view text, std::string_view caption, bool systemModal,
                          bool noFirst) {
    return boxes_.askYesNo(icon, text, caption, systemModal, noFirst);
}

void MainWindow::redrawViewer() { viewer_.redraw(); }

void MainWindow::showViewer() {
    viewer_.show();
    player_.settings.viewerShown = 1;
}

// Handles the events already waiting, without blocking.
void MainWindow::pumpOne() { QCoreApplication::processEvents(); }

void MainWindow::pumpUntil(const std::function<bool()>& done) {
    // Two queued buffers play out in under three seconds at the lowest rate; a device that stops
    // sending done messages must not hang the window.
    QElapsedTimer waited;
    waited.start();
    QTimer wake;  // wakes the wait below when no message comes
    // processEvents with WaitForMoreEvents blocks until an event arrives; the timer supplies one
    // about every 50 ms, so done() and the 5000 ms limit keep being checked.
    wake.start(50);
    while (!done() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void MainWindow::songLoaded(const SongImage& song) { keyboard_.songLoaded(song, player_.currentPath, player_.titleLine); }

void MainWindow::keyTimer(bool run) {
    if (run)
        keyboard_.keyTimerStart();
    else
        keyboard_.keyTimerStop();
}

std::optional<std::string> MainWindow::openDialog(std::string_view pattern) {
    return openPatternDialog(this, player_.settings.openFolder, player_.currentPath, pattern);
}

// Qt stacks override cursors, so each call with true needs a matching call with false.
void MainWindow::waitCursor(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MainWindow::currentFileChanged() {
    // The album list keeps its own selection and path field; the file list follows the song.
    if (listMode() != ListMode::Files) return;
    const AlbumStore& albums = player_.albums;
    const Album* a = albums.album(albums.currentAlbum);
    const auto file = a ? albums.album_file(albums.currentAlbum, a->currentFile) : std::nullopt;
    // Nothing changes when the album has no current file, so an outside file stays shown.
    if (!file) return;
    outsideFile_.reset();
    filling_ = true;
    list_->setCurrentRow(a->currentFile);
    filling_ = false;
    path_->setText(pathText(*file));
    showFileTitle(*file);
}

// A done message counts only when its parameter is this window's wave handle; media notices go to
// the player. Every posted event is consumed, matched or not; other events go to QMainWindow.
bool MainWindow::event(QEvent* event) {
    if (event->type() == platform::events::PostedEvent::eventType()) {
        auto* m = static_cast<platform::events::PostedEvent*>(event);
        if (m->number() == kWomDone && reinterpret_cast<const void*>(m->wParam()) == waveHandle_)
            player_.bufferDone();
        else if (m->number() == platform::mci::MM_MCINOTIFY)
            player_.mediaNotice();
        return true;
    }
    return QMainWindow::event(event);
}

// Runs once; later calls return true at once. Playback stops and the window places go into the
// settings before both files are written. Each save is tried even if the other fails, and any
// failure makes the result false. An empty path skips that file.
bool MainWindow::shutDown() {
    if (shutDown_) return true;
    shutDown_ = true;
    player_.stop();
    viewer_.storePlace();
    keyboard_.storePlace();
    PlayerSettings& s = player_.settings;
    s.currentAlbum = player_.albums.currentAlbum;
    s.mainLeft = x();
    s.mainTop = y();
    s.mainWidth = width();
    s.mainHeight = height();
    bool ok = true;
    // The box says which file; why goes to standard error, where it is also read after an end
    // that asked nobody.
    const auto failed = [this, &ok](const SaveFailure& f) {
        ok = false;
        if (!f.cause.empty()) std::fprintf(stderr, "kvxwin: %s\n", f.cause.c_str());
        boxes_.show(BoxIcon::Error, f.text);
    };
    if (!settingsPath_.empty()) {
        if (auto saved = saveSettingsFile(settingsPath_, s); !saved) {
            player_.statusLine = saved.error().text;
            failed(saved.error());
        }
    }
    if (!albumPath_.empty()) {
        // The old album file stays when the new one cannot be written.
        if (auto saved = saveAlbumFile(albumPath_, player_.albums); !saved) failed(saved.error());
    }
    // onShutDown runs after both saves, whether they failed or not.
    if (onShutDown) onShutDown();
    return ok;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (player_.writing()) {
        // The writer is further up this thread's stack: ask it to stop and close when it returns.
        closePending_ = true;
        player_.stop();
        event->ignore();
        return;
    }
    // Otherwise the settings and albums are saved, the other windows hidden and the application
    // quit, so closing the main window ends the program.
    shutDown();
    viewer_.hide();
    keyboard_.hide();
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // The main window takes the keys a dialog manager takes: Return and keypad Enter that no
    // control kept (the path field and the list pass them on; a button takes its own) press the
    // default button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, which is masked off; Return with Shift, Ctrl or Alt
    // goes on to QMainWindow.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // The table makes cmd::kPlay a DefaultButton, so the control is a QPushButton and the cast
    // holds.
    if (QWidget* play = control(cmd::kPlay); play->isEnabled()) static_cast<QPushButton*>(play)->click();
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying URLs are accepted, so dropEvent receives only those.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    // By the URLs' bytes: a file named in CP932 bytes is found.
    for (const QUrl& u : event->mimeData()->urls()) paths.push_back(platform::ui::localFileBytes(u));
    event->acceptProposedAction();
    dropFiles(paths);
}

}  // namespace synth::app
