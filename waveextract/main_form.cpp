/*
 * Implements the program's main window. It builds the menus, toolbar, list and status bar, opens a
 * file, fills the FoundTable through ScanWaveData, and enables commands according to state.
 * Commands are QActions kept by object name in commands_ and looked up through command(); menu
 * items, toolbar buttons and popup items share the same handlers. Playback, properties, batch work
 * and options go to optional seams, and a missing seam greys its commands. selected_ holds the
 * positive row every command acts on (0 means none), and menuctl recomputes enabling from state_,
 * the table's count and selected_. Load runs the start-up before the window is shown; Unload saves
 * settings only once.
 */
#include "waveextract/main_form.h"

#include "platform/text/cp932.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program_end.h"
#include "platform/ui/qt_bridge.h"
#include "waveextract/common_util.h"
#include "waveextract/finds_list.h"
#include "waveextract/form_util.h"
#include "waveextract/help.h"
#include "waveextract/option_form.h"
#include "waveextract/path_util.h"
#include "waveextract/settings_store.h"
#include "waveextract/shell_util.h"
#include "waveextract/small_forms.h"
#include "waveextract/texts.h"
#include "waveextract/toolbar_pictures.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <cstdio>
#include <filesystem>
#include <utility>

namespace waveextract {
namespace {

using platform::ui::MessageIcon;

// Shown with the missing path on a second line.
const QString kFileMissing = QStringLiteral("ﾌｧｲﾙが見つかりせん");
const QString kNoResources = QStringLiteral("ﾌｧｲﾙ中にﾘｿｰｽが見つかりせん");

// One toolbar button: key is also the action's object name and the string toolbarClick dispatches
// on; description goes to the status panel while the pointer is over the button.
struct ToolButtonSpec {
    const char* key;
    const char* description;
    const char* tip;
    int image;
};

// The toolbar in order; a null key is a separator.
const ToolButtonSpec kToolButtons[] = {
    {"new", "Vakurotを初期化します", "ｸﾘｱ", 1},
    {"open", "ﾌｧｲﾙを開きます", "開く", 2},
    {"save", "取り出したリソースを保存します", "保存", 3},
    {nullptr, nullptr, nullptr, 0},
    {"play", "取り出したリソースを再生します", "再生開始", 7},
    {"pause", "再生を中断します", "中断", 8},
    {"stop", "再生を停止します", "停止", 9},
    {nullptr, nullptr, nullptr, 0},
    {"property", "リソース情報を表示します", "ﾌﾟﾛﾊﾟﾃｨ", 10},
    {nullptr, nullptr, nullptr, 0},
    {"largeicon", "大きいアイコンで表示します", "大きいｱｲｺﾝ", 11},
    {"smallicon", "小さいアイコンで表示します", "小さいｱｲｺﾝ", 12},
    {"list", "リスト形式で表示します", "一覧", 13},
    {"report", "詳細形式で表示します", "詳細", 14},
};

// Index i is list view mode i, matching the menu items M_VS_(i+3) and M_PS1_i.
const char* const kViewKeys[] = {"largeicon", "smallicon", "list", "report"};
const char* const kViewCaptions[] = {"大きいｱｲｺﾝ(&G)", "小さいｱｲｺﾝ(&M)", "一覧(&L)", "詳細(&D)"};

}  // namespace

// The hooks set at the end of the constructor are what startup_ calls during Load's two phases.
MainForm::MainForm(FoundTable& table, SettingsStore& store, MainFormSeams seams)
    : table_(table), store_(store), seams_(std::move(seams)), dialog_(this), startup_(std::string(kProgramName)),
      recent_(store) {
    setObjectName(QStringLiteral("frmmain"));
    setWindowTitle(platform::ui::toQString(kFullTitle));
    setWindowIcon(findIcon());
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);
    line_ = new EtchedLine(client_);
    line_->setObjectName(QStringLiteral("Line1"));
    toolbar_ = new QToolBar(client_);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setMovable(false);
    list_ = new FindsList(table_, client_);
    statusBar_ = new QStatusBar(client_);
    statusBar_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar_->setSizeGripEnabled(false);
    panel1_ = new QLabel(platform::ui::toQString(kReadyText), statusBar_);
    panel1_->setObjectName(QStringLiteral("panel1"));
    panel1_->setFrameShape(QFrame::NoFrame);
    panel2_ = new QLabel(statusBar_);
    panel2_->setObjectName(QStringLiteral("panel2"));
    panel2_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel2_->setMinimumWidth(110);
    statusBar_->addWidget(panel1_, 1);
    statusBar_->addPermanentWidget(panel2_);
    buildMenus();
    buildToolbar();
    // Resize events of the client area reach eventFilter, which relays out the window.
    client_->installEventFilter(this);
    // The views share one selection: whatever moves the highlight (a click, a key, a right
    // press) makes its row the one every command acts on.
    connect(list_->iconView()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { highlightMoved(); });
    // Both views' viewports are filtered so that presses reach listPressed before the view handles
    // them.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list_->iconView()),
                                    static_cast<QAbstractItemView*>(list_->detailsView())}) {
        view->viewport()->installEventFilter(this);
        connect(view, &QAbstractItemView::clicked, this, [this] { itemClicked(); });
        connect(view, &QAbstractItemView::doubleClicked, this, [this] {
            // A double-click plays only while the run menu's play command is enabled, that is,
            // with a chosen find and a play seam.
            if (QAction* play = command(QStringLiteral("M_RS_0")); play->isEnabled()) play->trigger();
        });
    }
    resize(560, 400);
    hooks_.showSplash = [this] {
        if (seams_.showSplash) seams_.showSplash();
    };
    hooks_.applyViewMode = [this] { SetListViewMode(viewMode_); };
    hooks_.readRecent = [this] {
        recent_.IniName = std::string(kAppKey);
        recent_.setForm(objectName().toStdString(), [this](const std::vector<std::string>& texts) { showHistory(texts); });
        // The maximum is set before ReadRecent runs, and showHistory is the callback that rebuilds
        // the menu from what is read.
        recent_.setMax(historySize_);
        recent_.ReadRecent();
    };
    hooks_.restoreToolbar = [this] {
        ViewUtil::ToolbarState(toolbar_, objectName(), 0, store_);
        watchToolbarButtons();
    };
}

MainForm::~MainForm() = default;

// operator[] means a second action under the same name replaces the map entry, while both actions
// stay in the menu.
QAction* MainForm::addCommand(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (!key.isEmpty()) action->setShortcut(key);
    menu->addAction(action);
    commands_[name] = action;
    return action;
}

// Returns nullptr for an unknown name; callers that dereference the result rely on the name having
// been registered.
QAction* MainForm::command(const QString& name) const {
    const auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : it->second;
}

void MainForm::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    fileMenu_ = file;
    file->setObjectName(QStringLiteral("M_F"));
    connect(addCommand(file, QStringLiteral("M_FS_0"), QStringLiteral("ｸﾘｱ(&C)")), &QAction::triggered, this, [this] { ClearList(); });
    connect(addCommand(file, QStringLiteral("M_FS_1"), QStringLiteral("ﾌｧｲﾙを開く(&O)..."), QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, [this] { toolbarClick(QStringLiteral("open")); });
    connect(addCommand(file, QStringLiteral("M_FS_2"), QStringLiteral("保存(&S)..."), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, [this] { SaveFind(); });
    file->addSeparator();
    connect(addCommand(file, QStringLiteral("M_FS_4"), QStringLiteral("Vakuroの終了(&X)")), &QAction::triggered, this, [this] { close(); });
    file->addSeparator();
    // The recent-file list fills the history items; an item without a file stays greyed.
    QAction* first = addCommand(file, QStringLiteral("M_F_FILEHIST_0"), QStringLiteral("&0 無題"));
    first->setEnabled(false);
    connect(first, &QAction::triggered, this, [this] {
        ClearList();
        OpenAndScan(recent_.Value(0));
    });

    QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    view->setObjectName(QStringLiteral("M_V"));
    QAction* bar = addCommand(view, QStringLiteral("M_VS_0"), QStringLiteral("ﾂｰﾙﾊﾞｰ(&T)"));
    QAction* status = addCommand(view, QStringLiteral("M_VS_1"), QStringLiteral("ｽﾃｰﾀｽﾊﾞｰ(&S)"));
    for (QAction* a : {bar, status}) {
        a->setCheckable(true);
        // Both start checked; OptionSettings(0) sets them to the stored visibility.
        a->setChecked(true);
    }
    connect(bar, &QAction::triggered, this, [this] { ShowBars(0); });
    connect(status, &QAction::triggered, this, [this] { ShowBars(1); });
    view->addSeparator();
    for (int i = 0; i < 4; ++i) {
        // Named M_VS_3 to M_VS_6, so ShowBars and SetListViewMode reach them by mode plus 3.
        QAction* a = addCommand(view, QStringLiteral("M_VS_%1").arg(i + 3), QString::fromUtf8(kViewCaptions[i]));
        a->setCheckable(true);
        a->setChecked(i == 0);
        connect(a, &QAction::triggered, this, [this, i] { ShowBars(i + 3); });
    }

    QMenu* run = menuBar()->addMenu(QStringLiteral("実行(&R)"));
    run->setObjectName(QStringLiteral("M_R"));
    connect(addCommand(run, QStringLiteral("M_RS_0"), QStringLiteral("再生開始(&P)"), QKeySequence(Qt::Key_F5)),
            &QAction::triggered, this, [this] { runSeam(seams_.play); });
    connect(addCommand(run, QStringLiteral("M_RS_1"), QStringLiteral("中断(&P)")), &QAction::triggered, this,
            [this] { runSeam(seams_.pause); });
    connect(addCommand(run, QStringLiteral("M_RS_2"), QStringLiteral("停止(&S)")), &QAction::triggered, this,
            [this] { runSeam(seams_.stop); });
    run->addSeparator();
    connect(addCommand(run, QStringLiteral("M_RS_4"), QStringLiteral("ﾌﾟﾛﾊﾟﾃｨ(&P)..."), QKeySequence(Qt::Key_F7)),
            &QAction::triggered, this, [this] { runSeam(seams_.property); });

    QMenu* tools = menuBar()->addMenu(QStringLiteral("ﾂｰﾙ(&T)"));
    tools->setObjectName(QStringLiteral("M_T"));
    connect(addCommand(tools, QStringLiteral("M_TS_0"), QStringLiteral("一括検索(&B)..."), QKeySequence(Qt::Key_F11)),
            &QAction::triggered, this, [this] { runSeam(seams_.batchSearch); });
    connect(addCommand(tools, QStringLiteral("M_TS_1"), QStringLiteral("一括保存(&A)..."), QKeySequence(Qt::Key_F12)),
            &QAction::triggered, this, [this] { runSeam(seams_.batchSave); });
    tools->addSeparator();
    connect(addCommand(tools, QStringLiteral("M_TS_3"), QStringLiteral("ｵﾌﾟｼｮﾝ(&O)...")), &QAction::triggered, this,
            [this] { runSeam(seams_.options); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    help->setObjectName(QStringLiteral("M_H"));
    connect(addCommand(help, QStringLiteral("M_HS_0"), QStringLiteral("目次(&C)"), QKeySequence(Qt::Key_F1)), &QAction::triggered,
            this, [this] { ShellUtil::HelpMenu(this, seams_.about, 0); });
    connect(addCommand(help, QStringLiteral("M_HS_1"), QStringLiteral("ｷｰﾜｰﾄﾞで検索(&S)...")), &QAction::triggered, this,
            [this] { ShellUtil::HelpMenu(this, seams_.about, 1); });
    help->addSeparator();
    QAction* about = addCommand(help, QStringLiteral("M_HS_3"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."));
    // About is greyed when no About seam exists, since HelpMenu would do nothing for it.
    about->setEnabled(static_cast<bool>(seams_.about));
    connect(about, &QAction::triggered, this, [this] { ShellUtil::HelpMenu(this, seams_.about, 3); });

    // The hidden popup menu M_P of the list.
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("M_P"));
    QMenu* views = popup_->addMenu(QStringLiteral("表示(&V)"));
    views->setObjectName(QStringLiteral("M_PS"));
    for (int i = 0; i < 4; ++i) {
        // The popup's view items are checked only in listPressed, just before the menu opens.
        QAction* a = addCommand(views, QStringLiteral("M_PS1_%1").arg(i), QString::fromUtf8(kViewCaptions[i]));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { ShowBars(i + 3); });
    }
    connect(addCommand(popup_, QStringLiteral("M_PS2_0"), QStringLiteral("再生(&P)")), &QAction::triggered, this,
            [this] { command(QStringLiteral("M_RS_0"))->trigger(); });
    QAction* saveToFile = addCommand(popup_, QStringLiteral("M_PS2_1"), QStringLiteral("ﾌｧｲﾙに保存(&S)..."),
                                     QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(saveToFile, &QAction::triggered, this, [this] { SaveFind(); });
    // A shortcut only works in a shown widget: the window carries Ctrl+R for the hidden menu.
    addAction(saveToFile);
    // The separator is registered as M_PS2_2 so that offerPopupItems can enable it with the items
    // around it.
    commands_[QStringLiteral("M_PS2_2")] = popup_->addSeparator();
    connect(addCommand(popup_, QStringLiteral("M_PS2_3"), QStringLiteral("ﾌﾟﾛﾊﾟﾃｨ(&P)")), &QAction::triggered, this,
            [this] { command(QStringLiteral("M_RS_4"))->trigger(); });
}

void MainForm::buildToolbar() {
    viewButtons_ = new QActionGroup(this);
    viewButtons_->setExclusive(true);
    for (const ToolButtonSpec& spec : kToolButtons) {
        // A null key adds a separator and no action.
        if (!spec.key) {
            toolbar_->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(spec.key);
        QAction* a = toolbar_->addAction(toolbarIcon(spec.image), QString::fromUtf8(spec.tip));
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(spec.tip));
        a->setProperty("description", QString::fromUtf8(spec.description));
        commands_[key] = a;
        // Images 11 to 14 are the four view buttons; they are checkable and exclusive within
        // viewButtons_.
        if (spec.image >= 11) {
            a->setCheckable(true);
            viewButtons_->addAction(a);
        }
        connect(a, &QAction::triggered, this, [this, key] { toolbarClick(key); });
    }
    toolbar_->setMouseTracking(true);
    toolbar_->installEventFilter(this);
    watchToolbarButtons();
    // Captured after every button exists, as the layout CustomizeToolbar can go back to.
    defaultToolbar_ = platform::ui::toolbarEntries(toolbar_);
}

void MainForm::watchToolbarButtons() {
    // The buttons are made anew whenever the layout changes.
    for (QAction* a : toolbar_->actions()) {
        QWidget* button = toolbar_->widgetForAction(a);
        // The "watched" flag keeps a button from getting the filter twice across repeated calls.
        if (!button || button->property("watched").toBool()) continue;
        button->setProperty("watched", true);
        button->setMouseTracking(true);
        button->installEventFilter(this);
    }
}

void MainForm::CustomizeToolbar() {
    ViewUtil::CustomizeToolbar(toolbar_, defaultToolbar_, store_);
    watchToolbarButtons();
    LayoutMain();
}

void MainForm::showHistory(const std::vector<std::string>& texts) {
    // Deletes history items numbered from texts.size() up and stops at the first missing number;
    // item 0 is never deleted. With two texts and items 1 to 4 present, item 1 stays and items 2,
    // 3 and 4 go.
    for (int i = 1;; ++i) {
        const QString name = QStringLiteral("M_F_FILEHIST_%1").arg(i);
        QAction* item = command(name);
        if (!item) break;
        if (i < static_cast<int>(texts.size())) continue;
        commands_.erase(name);
        delete item;
    }
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
        const QString name = QStringLiteral("M_F_FILEHIST_%1").arg(i);
        QAction* item = command(name);
        if (!item) {
            // A new item is appended at the end of the file menu, after the items already there.
            item = addCommand(fileMenu_, name, QString());
            connect(item, &QAction::triggered, this, [this, i] {
                ClearList();
                OpenAndScan(recent_.Value(i));
            });
        }
        item->setText(QString::fromStdString(texts[static_cast<std::size_t>(i)]));
        // An entry whose recent value is empty keeps its text but stays greyed.
        item->setEnabled(!recent_.Value(i).empty());
        item->setVisible(true);
    }
}

void MainForm::OptionSettings(int mode) {
    // Mode 0 loads and applies the options, mode -1 saves them, and other modes do nothing.
    if (mode == 0) {
        std::error_code error;
        // The current folder is the default start folder; on error current_path gives an empty
        // path.
        const OptionValues values = LoadOptions(store_, std::filesystem::current_path(error).string());
        viewMode_ = values.dispmode;
        toolbar_->setVisible(values.toolbar);
        statusBar_->setVisible(values.statusbar);
        command(QStringLiteral("M_VS_0"))->setChecked(values.toolbar);
        command(QStringLiteral("M_VS_1"))->setChecked(values.statusbar);
        startFolder_ = PathUtil::LongPathName(values.dir);
        folderExchange() = startFolder_;
        ShellUtil::ChangeToFolder(CommonUtil::AddBackslash(values.dir, PathStyle::Native));
    } else if (mode == -1) {
        // isVisibleTo(client_) gives the bars' own visibility even when the window itself is
        // hidden or minimised.
        const OptionValues values{viewMode_, startFolder_, toolbar_->isVisibleTo(client_),
                                  statusBar_->isVisibleTo(client_)};
        if (!SaveOptions(store_, values)) saveFailed(QStringLiteral("設定を保存できません。"));
    }
}

void MainForm::toolbarClick(const QString& key) {
    if (key == QLatin1String("new")) {
        ClearList();
    } else if (key == QLatin1String("open")) {
        // The list is cleared before the dialog opens, so cancelling leaves it empty.
        ClearList();
        const QString filter = QStringLiteral("実行ﾌｧｲﾙ|*.EXE|DLL|*.DLL|ﾘｿｰｽ;ﾗｲﾌﾞﾗﾘ|*.RES;*.LIB;*.SCR|Waveﾌｧｲﾙ|*.WAV|*.*|*.*");
        // Files copied from old Windows disks keep names in CP932 bytes: the scan takes the bytes.
        // The folder of the file opened last, by its bytes: its name may not read as text.
        const bool chosen = DialogUtil::ShowOpenDialog(dialog_, QStringLiteral("開く"), filter, currentFile_, openedFolder_);
        if (chosen) OpenAndScan(dialog_.NativeFileName);
    } else if (key == QLatin1String("save")) {
        SaveFind();
    } else if (key == QLatin1String("play")) {
        runSeam(seams_.play);
    } else if (key == QLatin1String("pause")) {
        runSeam(seams_.pause);
    } else if (key == QLatin1String("stop")) {
        runSeam(seams_.stop);
    } else if (key == QLatin1String("property")) {
        runSeam(seams_.property);
    } else {
        // Any other key is matched against the four view keys; an unknown key does nothing.
        for (int i = 0; i < 4; ++i)
            if (key == QLatin1String(kViewKeys[i])) ShowBars(i + 3);
    }
}

void MainForm::runSeam(const std::function<void()>& seam) {
    if (seam) seam();
}

CommonUtil::AppStartup::Outcome MainForm::Load(const std::string& commandLine) {
    // The settings make the start folder current: a relative name is taken before that.
    std::error_code error;
    // The command-line file is made absolute against the folder that is current before
    // OptionSettings changes it.
    const std::string file = CommandLineFile(commandLine, std::filesystem::current_path(error).string());
    OptionSettings(0);
    const auto outcome = startup_.Phase1(this, store_, hooks_, [this](const std::string& name) {
        ClearList();
        OpenAndScan(name);
    });
    // Any outcome other than Continue returns before the list is set up or the window is shown.
    if (outcome != CommonUtil::AppStartup::Outcome::Continue) return outcome;
    list_->SetListColumns();
    ClearList();
    menuctl(0);
    show();
    // Laid out after show() so that the client area has its real size.
    LayoutMain();
    startup_.Phase2(hooks_);
    // The command-line file is opened only after both start-up phases.
    if (!file.empty()) OpenAndScan(file);
    return outcome;
}

void MainForm::menuctl(int state) {
    // state_ only takes 0 to 3; any other value is still passed to the free menuctl together with
    // the previous states.
    if (state >= 0 && state <= 3) state_ = state;
    menuStates_ = waveextract::menuctl(state, table_.count() > 0, selected_ > 0, menuStates_);
    const MenuStates& s = menuStates_;
    auto set = [this](const char* name, bool on) { command(QString::fromLatin1(name))->setEnabled(on); };
    // A command is enabled only when the state allows it and its seam exists.
    auto offered = [](bool on, const auto& seam) { return on && static_cast<bool>(seam); };
    set("M_FS_0", s.clear);
    set("M_FS_1", s.open);
    set("M_FS_2", s.save);
    set("M_RS_0", offered(s.play, seams_.play));
    set("M_RS_1", offered(s.pause, seams_.pause));
    set("M_RS_2", offered(s.stop, seams_.stop));
    set("M_RS_4", offered(s.property, seams_.property));
    set("M_TS_0", offered(s.batchSearch, seams_.batchSearch));
    set("M_TS_1", offered(s.batchSave, seams_.batchSave));
    set("M_TS_3", offered(s.options, seams_.options));
    set("new", s.newButton);
    set("save", s.saveButton);
    set("play", offered(s.playButton, seams_.play));
    set("pause", offered(s.pauseButton, seams_.pause));
    set("stop", offered(s.stopButton, seams_.stop));
    set("property", offered(s.propertyButton, seams_.property));
    // The panel text is taken as UTF-8 bytes.
    panel1_->setText(QString::fromUtf8(s.panel1.data(), static_cast<qsizetype>(s.panel1.size())));
    offerPopupItems();
    if (list_->isVisible()) list_->shownView()->setFocus();
}

void MainForm::updateCaption() {
    setWindowTitle(QString::fromStdString(CommonUtil::SetCaption(kFullTitle, currentFile_.toStdString(), PathStyle::Native)));
}

// Always returns true.
bool MainForm::ClearList() {
    currentFile_.clear();
    updateCaption();
    list_->SetListColumns();
    // Any open device is closed before the selection is dropped.
    if (seams_.closeDevice) seams_.closeDevice();
    selected_ = 0;
    panel1_->setText(platform::ui::toQString(kReadyText));
    menuctl(0);
    return true;
}

void MainForm::BeginDirectorySearch() {
    // A fixed marker shows in the caption in place of a file name.
    currentFile_ = QStringLiteral("(Directory Search)");
    updateCaption();
    if (seams_.closeDevice) seams_.closeDevice();
    table_.clear();
    selected_ = 0;
    list_->SetListColumns();
    // State 1 with an empty table.
    menuctl(1);
}

void MainForm::EndDirectorySearch() {
    // An empty result leaves the list as SetListColumns left it.
    if (table_.count() > 0) list_->FillListItems();
}

void MainForm::showMessage(const QString& text, int icon) {
    platform::ui::messageBox(this, text, platform::ui::toQString(kFullTitle), platform::ui::MessageButtons::Ok,
                             static_cast<MessageIcon>(icon));
}

void MainForm::saveFailed(const QString& text) {
    const std::string& cause = store_.failure();
    // The cause tells a read-only file from a link into a missing folder: on standard error once
    // however many saves it failed, whether the user quit or a signal ended the program.
    if (!cause.empty() && causesSaid_.insert(cause).second)
        std::fprintf(stderr, "%s: %s\n", std::string(kProgramName).c_str(), cause.c_str());
    QString said = text + QLatin1Char('\n') + platform::ui::pathText(store_.path().native());
    // A box the user sees carries it too; while the program ends the box's text goes to standard
    // error, which has it already.
    if (!platform::ui::programEnding()) said += QLatin1Char('\n') + QString::fromStdString(cause);
    showMessage(said, static_cast<int>(MessageIcon::Warning));
}

bool MainForm::OpenAndScan(const QString& file) { return OpenAndScan(file.toStdString()); }

bool MainForm::OpenAndScan(const std::string& name) {
    // An empty or nonexistent name skips ResolveShortcut; an empty resolution gets the same
    // message.
    const std::string resolved = name.empty() || !PathUtil::IsExist(name) ? std::string() : ShellUtil::ResolveShortcut(name);
    if (resolved.empty()) {
        showMessage(kFileMissing + QLatin1Char('\n') + platform::ui::pathText(name), static_cast<int>(MessageIcon::Question));
        return false;
    }
    // The table is cleared before the scan, so every failure below leaves it empty with no row
    // selected.
    table_.clear();
    selected_ = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ScanOutcome outcome = ScanWaveData(table_, resolved);
    QApplication::restoreOverrideCursor();
    if (outcome.error) {
        // Only the error: the file was not searched to its end, so "no resources" would be false.
        showMessage(QString::fromStdString(ScanErrorMessage(*outcome.error, resolved)), static_cast<int>(MessageIcon::Warning));
        return false;
    }
    // Zero or negative entry counts both count as nothing found.
    if (outcome.entryCount <= 0) {
        showMessage(kNoResources + QLatin1Char('\n') + platform::ui::pathText(resolved), static_cast<int>(MessageIcon::Information));
        return false;
    }
    list_->FillListItems();
    // The display form of the path, used by the caption.
    currentFile_ = platform::ui::pathText(resolved);
    // One spelling per file, so that the list holds it once however it was named.
    const std::string absolute = PathUtil::AbsoluteFilePath(resolved);
    recent_.Add(absolute);
    // The next open dialog starts in the folder of this file.
    openedFolder_ = std::filesystem::path(absolute).parent_path().native();
    updateCaption();
    menuctl(1);
    // Reported after the list and menus are updated.
    if (outcome.findsDropped) showMessage(platform::ui::toQString(kFindsLeftOutText), static_cast<int>(MessageIcon::Information));
    return true;
}

void MainForm::SaveFind() {
    // Cancelling the dialog returns without saving.
    if (!DialogUtil::ShowSaveDialog(dialog_, QStringLiteral("保存"), QStringLiteral("*.WAV|*.WAV"))) return;
    const std::string target = dialog_.NativeFileName;
    Padding padding = Padding::ZeroFill;
    // Padding at or above kLargePaddingBytes asks first; smaller padding is zero-filled without a
    // question.
    if (const std::int64_t zeros = PaddingBytes(table_, selected_); zeros >= kLargePaddingBytes) {
        const QString question = QString::fromStdString(PaddingQuestion(table_.entry(selected_)->FileName, zeros));
        // いいえ is the default: Return must not fill the disk with zeros.
        if (platform::ui::messageBox(this, question, platform::ui::toQString(kFullTitle), platform::ui::MessageButtons::YesNo,
                                     MessageIcon::Question, 1) != platform::ui::Answer::Yes)
            padding = Padding::SourceOnly;
    }
    // On failure the message names the selected entry's file, or an empty name when no entry is
    // selected.
    if (const auto saved = ExtractWave(table_, selected_, target, padding); !saved) {
        const FoundEntry* entry = table_.entry(selected_);
        showMessage(QString::fromStdString(ExtractErrorMessage(saved.error(), entry ? entry->FileName : std::string(), target)),
                    static_cast<int>(MessageIcon::Error));
        return;
    }
    // On success the caption shows the saved file's name.
    currentFile_ = dialog_.FileName;
    updateCaption();
    panel1_->setText(platform::ui::toQString(kReadyText));
}

void MainForm::ShowBars(int item) {
    // Item 0 toggles the toolbar, item 1 the status bar, and 3 to 6 pick view modes 0 to 3; any
    // other item only relayouts.
    if (item == 0 || item == 1) {
        QAction* check = command(QStringLiteral("M_VS_%1").arg(item));
        QWidget* bar = item == 0 ? static_cast<QWidget*>(toolbar_) : statusBar_;
        // The new visibility is the opposite of the bar's current visibility within the client
        // area.
        const bool show = !bar->isVisibleTo(client_);
        check->setChecked(show);
        bar->setVisible(show);
    } else if (item >= 3 && item <= 6) {
        viewMode_ = item - 3;
        SetListViewMode(viewMode_);
    }
    LayoutMain();
}

void MainForm::SetListViewMode(int mode) {
    // All four menu checks are cleared first; a mode outside 0 to 3 leaves them all unchecked but
    // is still passed to the list.
    for (int i = 3; i <= 6; ++i) command(QStringLiteral("M_VS_%1").arg(i))->setChecked(false);
    if (mode >= 0 && mode <= 3) {
        command(QString::fromLatin1(kViewKeys[mode]))->setChecked(true);
        command(QStringLiteral("M_VS_%1").arg(mode + 3))->setChecked(true);
    }
    list_->setViewMode(mode);
}

void MainForm::LayoutMain() {
    // A minimised window keeps its old layout, because the client size is not meaningful then.
    if (isMinimized()) return;
    const int width = client_->width();
    const int height = client_->height();
    const bool toolbarShown = toolbar_->isVisibleTo(client_);
    line_->setVisible(toolbarShown);
    const int toolbarHeight = toolbar_->sizeHint().height();
    if (toolbarShown) {
        line_->setGeometry(0, 0, width, 2);
        line_->draw(width);
        toolbar_->setGeometry(0, 3, width, toolbarHeight);
    } else {
        // A hidden toolbar sits just above the top so that listTop comes out as 0. With a height
        // of 26 the hidden bar is at y -26 and listTop is 0; when shown it is at y 3 and listTop
        // is 29.
        toolbar_->setGeometry(0, -toolbarHeight, width, toolbarHeight);
    }
    const int statusHeight = statusBar_->sizeHint().height();
    // A hidden status bar sits just below the bottom, so the list reaches the bottom edge.
    const int statusTop = statusBar_->isVisibleTo(client_) ? height - statusHeight : height;
    statusBar_->setGeometry(0, statusTop, width, statusHeight);
    const int listTop = toolbar_->y() + toolbar_->height();
    list_->setGeometry(0, listTop, width, std::max(0, statusTop - listTop));
    // The mode is reapplied after the geometry changes.
    SetListViewMode(viewMode_);
}

void MainForm::ToolTipToStatus(QPoint point) {
    for (QAction* a : toolbar_->actions()) {
        const QString description = a->property("description").toString();
        QWidget* button = toolbar_->widgetForAction(a);
        if (description.isEmpty() || !button) continue;
        // The button's geometry is in toolbar coordinates; eventFilter maps the point into the
        // same space.
        const QRect r = button->geometry();
        // Edges included, as the original compared them.
        if (point.x() >= r.left() && point.x() <= r.left() + r.width() && point.y() >= r.top() &&
            point.y() <= r.top() + r.height()) {
            panel1_->setText(description);
            return;
        }
    }
    // Leave passes (-1, -1), which matches no button and restores the ready text.
    panel1_->setText(platform::ui::toQString(kReadyText));
}

void MainForm::offerPopupItems() {
    const bool offered = table_.count() > 0 && selected_ > 0;
    // Play and property also need their seams.
    command(QStringLiteral("M_PS2_0"))->setEnabled(offered && seams_.play);
    command(QStringLiteral("M_PS2_1"))->setEnabled(offered);
    command(QStringLiteral("M_PS2_2"))->setEnabled(offered);
    command(QStringLiteral("M_PS2_3"))->setEnabled(offered && seams_.property);
}

void MainForm::listPressed(QPoint point, Qt::MouseButton button, QPoint global) {
    // Every press resets clickTaken_, so the click that follows is handled unless the highlight
    // moves first.
    lastMouseDown_ = point;
    clickTaken_ = false;
    if (button != Qt::RightButton) return;
    // The popup's view checks are synced to the current mode before it opens.
    for (int i = 0; i < 4; ++i) command(QStringLiteral("M_PS1_%1").arg(i))->setChecked(i == viewMode_);
    // The menu acts on the row under the pointer, which is highlighted as a click would; a
    // press beside the rows leaves none, so the menu's play, save and property have nothing.
    if (const int row = list_->SelectedIndex(point); row > 0) list_->selectEntry(row);
    else list_->clearHighlight();
    offerPopupItems();
    popup_->popup(global);
}

// The device is closed before the row changes; entryClicked is told only about a positive row.
void MainForm::chooseRow(int row) {
    if (seams_.closeDevice) seams_.closeDevice();
    selected_ = row;
    if (selected_ > 0 && seams_.entryClicked) seams_.entryClicked(selected_);
    menuctl(1);
}

void MainForm::highlightMoved() {
    const int row = list_->highlightedEntry();
    // A highlight that stays on the selected row changes nothing.
    if (row == selected_) return;
    // A press on a new row moves the highlight before its click arrives: the click then has
    // nothing left to do.
    clickTaken_ = true;
    if (row > 0) {
        chooseRow(row);
    } else {
        // Nothing highlighted: a sound that plays goes on, but no command has a find to act on.
        selected_ = 0;
        // In state 1 all the menus are recomputed; otherwise only the popup items are.
        if (state_ == 1) menuctl(1);
        else offerPopupItems();
    }
}

void MainForm::itemClicked() {
    // A click on the highlighted row opens its find again (after the end of a play, say).
    if (!std::exchange(clickTaken_, false)) chooseRow(list_->highlightedEntry());
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        LayoutMain();
    } else if (event->type() == QEvent::MouseButtonPress &&
               (watched == list_->iconView()->viewport() || watched == list_->detailsView()->viewport())) {
        auto* press = static_cast<QMouseEvent*>(event);
        listPressed(press->position().toPoint(), press->button(), press->globalPosition().toPoint());
        // The right press is consumed, so the view never handles it; listPressed has already set
        // the highlight.
        if (press->button() == Qt::RightButton) return true;
    } else if (event->type() == QEvent::MouseMove && (watched == toolbar_ || watched->parent() == toolbar_)) {
        auto* move = static_cast<QMouseEvent*>(event);
        ToolTipToStatus(static_cast<QWidget*>(watched)->mapTo(toolbar_, move->position().toPoint()));
    } else if (event->type() == QEvent::Leave && watched == toolbar_) {
        ToolTipToStatus(QPoint(-1, -1));
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainForm::Unload() {
    // Called from closeEvent and from the program-end handler; the flag makes saving happen only
    // once.
    if (unloaded_) return;
    unloaded_ = true;
    if (seams_.closeDevice) seams_.closeDevice();
    // CloseMainForm saves the rectangle, then runs this callback, then closes the help window.
    CommonUtil::CloseMainForm(this, store_, [this] {
        if (seams_.unload) seams_.unload();
        OptionSettings(-1);
        if (!recent_.SaveRecent()) saveFailed(QStringLiteral("ﾌｧｲﾙ履歴を保存できません。"));
    });
}

void MainForm::closeEvent(QCloseEvent* event) {
    Unload();
    // The close is always accepted after Unload.
    event->accept();
}

}  // namespace waveextract
