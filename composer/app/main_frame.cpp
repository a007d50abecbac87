/*
 * Main MDI frame of the composer. It owns the player, the command table, the status panes, the
 * palettes and the optional humming window, and it routes commands and palette input to whichever
 * child is active. Commands follow a route rebuilt on each lookup: the humming window in humming
 * mode, then the active view, then the frame's own target, then the application's. Palette key
 * messages posted to the frame are passed on by PostPaletteMessage to the humming window or the
 * active view. Activation, removal and title changes of children reach the frame through the MDI
 * viewport's event filter, and each ends in followActiveChild, which resyncs the menus, the title
 * and the command states.
 */
#include "composer/app/main_frame.h"

#include "composer/app/child_frame.h"
#include "composer/app/progress_wnd.h"
#include "composer/frame/command_ids.h"
#include "composer/app/document_manager.h"
#include "composer/frame/humming_window.h"
#include "composer/app/member_signatures.h"
#include "composer/app/effect_palette_wnd.h"
#include "composer/app/keyboard_palette_wnd.h"
#include "composer/app/zoom_edit_palette_wnd.h"
#include "composer/app/note_chord_palettes.h"
#include "composer/document/file_names.h"
#include "composer/app/palette_bar.h"
#include "composer/frame/private_messages.h"
#include "composer/app/qor_app.h"
#include "composer/frame/score_view_base.h"
#include "platform/events/events.h"
#include "composer/app/toolbar_pictures.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/dropped_files.h"
#include "platform/ui/qt_bridge.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <array>
#include <iterator>

namespace qor {

namespace ui = platform::ui;
using platform::events::PostedEvent;

CMainFrame::CMainFrame(CQorApp& app, FrameOptions options) : app_(app), options_(std::move(options)) {
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(AppCaption());
    setWindowIcon(QIcon(QPixmap::fromImage(ui::toQImage(ProgramIcon()))));

    // Construction: the flags start as listed, the clipboard is empty, the player reads its
    // settings from "MIDI Config".
    player_ = std::make_unique<Player>(*this, timer_, platform::events::posterFor(this), options_.openDevice);
    // Only the three fields copied below are taken from the ini file into the player's settings.
    const MidiConfig config = ReadMidiConfig(options_.iniPath, options_.deviceExists);
    player_->Settings().showLevel = config.showLevel;
    player_->Settings().interrupt = config.interrupt;
    player_->Settings().device = config.device;

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    progress_ = new CProgressWnd(this);  // hidden until the MIDI file export shows it
    setCentralWidget(mdi_);
    // Activation reports go to onSubWindowActivated, which also tells a score child whether the
    // mixer was active before it.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { onSubWindowActivated(w); });
    // The area reports no activation when its active child goes away: the next child is made
    // active, and the title and the menus follow, once the area has let go of the child. Each
    // child's title and state are watched for the frame's caption.
    mdi_->viewport()->installEventFilter(this);

    commands_ = new ui::CommandTable(this);
    // Rebuilt on every lookup, so the route follows the current mode and active view. The humming
    // window comes first in humming mode, then the active view's own target if it has one, then
    // the frame's target, and the application's target last.
    commands_->setRoute([this] {
        std::vector<ui::CommandTarget*> route;
        if (hummingMode_ && humming_) route.push_back(&humming_->Commands());
        if (ScoreViewBase* view = ActiveView())
            if (ui::CommandTarget* t = view->Commands()) route.push_back(t);
        route.push_back(&target_);
        route.push_back(&app_.Target());
        return route;
    });
    // The humming window: made once, hidden until the tool is switched on.
    if (options_.tools.makeHummingWindow) {
        humming_ = options_.tools.makeHummingWindow(*this, options_.iniPath);
        // A missing count-down popup is only logged; the humming window is kept.
        if (humming_ && !humming_->CreateToolWindow(mdi_)) qWarning("qor: the humming window has no count-down popup");
    }
    if (options_.tools.makeMixer) {
        // A factory that yields no mixer clears created_, but the rest of the frame is still
        // built.
        if (auto mixer = options_.tools.makeMixer(*this))
            SetMixer(std::move(*mixer));
        else
            created_ = false;
    }
    // createPalettes registers each palette's switch command on target_ through RegisterPalette.
    // updateAll then sets every command's state once.
    defineCommands();
    defineFrameHandlers();
    buildToolBars();
    buildStatusBar();
    buildMenus();
    createPalettes();
    SyncMenus();
    setAcceptDrops(true);
    // The tool bars are not offered in a context menu: the humming bar shows only in humming mode.
    setContextMenuPolicy(Qt::NoContextMenu);
    commands_->updateAll();
}

CMainFrame::~CMainFrame() {
    // The humming window stops what it runs through the player, so it goes while the player is here.
    if (humming_) {
        humming_->CloseSession();
        delete humming_->FrameWindow();
        humming_ = nullptr;
    }
    StopEverything();
    // SaveSettings sets settingsSaved_ even when its write fails, so after a close that already
    // tried to save, nothing is written again here.
    if (!settingsSaved_) {
        // Destruction writes the settings back; a failure can only be logged here.
        if (auto r = WriteMidiConfig(options_.iniPath, {player_->Settings().showLevel, player_->Settings().interrupt,
                                                        player_->Settings().device});
            !r)
            qWarning("qor: %s", r.error().message.c_str());
    }
    // The timers are children of the frame and are deleted by the base destructor, which runs
    // after player_ is gone. Stopping them here keeps their timeout handler from reaching the
    // player.
    for (auto& [id, t] : windowTimers_) t->stop();
}

void CMainFrame::StopEverything() {
    // The repeat is stopped whenever something could still be sounding, that is while the player
    // is busy or its device is still open.
    if (!player_->IsPlayerIdle() || player_->IsDeviceOpen()) player_->StopRepeat();
    KillWindowTimer(kRepeatTimerId);
}

// --- state -----------------------------------------------------------------------------------

ActiveChild CMainFrame::ActiveChildKind() const {
    QMdiSubWindow* w = mdi_->currentSubWindow();
    if (!w) return ActiveChild::None;
    // A hidden current child counts as none, so commands and palettes behave as if no window were
    // active.
    if (w->isHidden()) return ActiveChild::None;
    if (mixer_.window && w == mixer_.window) return ActiveChild::Mixer;
    // Every other child counts as a score window: the song windows and the humming window, which
    // takes the palettes' input while the tool is on.
    return ActiveChild::Score;
}

CQorChildWnd* CMainFrame::ActiveScoreChild() const {
    // A child that is closing counts as absent, so no command or palette input reaches a view on
    // its way out.
    auto* child = dynamic_cast<CQorChildWnd*>(mdi_->currentSubWindow());
    return child && !child->IsClosing() ? child : nullptr;
}

ScoreViewBase* CMainFrame::ActiveView() const {
    CQorChildWnd* child = ActiveScoreChild();
    return child ? child->View() : nullptr;
}

FrameStatus CMainFrame::Status() const {
    FrameStatus s;
    s.playerIdle = player_->IsPlayerIdle();
    s.hummingMode = hummingMode_;
    s.child = ActiveChildKind();
    if (QMdiSubWindow* w = mdi_->currentSubWindow()) s.childMinimised = w->isMinimized();
    if (ScoreViewBase* view = ActiveView()) {
        s.hasActiveView = true;
        s.activeDocumentLines = view->GetDocument().GetLineCount();
    }
    s.projectOpen = app_.IsProjectOpen();
    s.clipboardLines = clipboard_.GetClipboardCount();
    // Without a humming window this is true; with one, only state 0 counts as idle.
    s.hummingWindowIdle = !humming_ || humming_->GetState() == 0;
    return s;
}

bool CMainFrame::IsInMixer(const QWidget* widget) const {
    // Walks up the parent chain from widget. It returns false at once when there is no mixer
    // window.
    for (; widget && mixer_.window; widget = widget->parentWidget())
        if (widget == mixer_.window) return true;
    return false;
}

bool CMainFrame::IsScoreWindowActive() const { return qor::IsScoreWindowActive(Status()); }

QPrinter* CMainFrame::PrinterSetup() { return &app_.PrinterSetup(); }

bool CMainFrame::IsActiveView(const ScoreViewBase* view) const {
    CQorChildWnd* child = ActiveScoreChild();
    // A minimised child's view is never the active view here, even while that child is current in
    // the area.
    return view && child && !child->isMinimized() && child->View() == view;
}

bool CMainFrame::IsHummingSource(const CQorDoc& doc) const {
    // Compares document addresses, so any view of the source view's document counts.
    return hummingMode_ && hummingSource_ && &hummingSource_->GetDocument() == &doc;
}

// --- humming mode --------------------------------------------------------------------------------

void CMainFrame::SetHummingMode(bool on, bool ask) {
    // Nothing happens without a humming window, or when the mode is already the one asked for.
    if (!humming_ || on == hummingMode_) return;
    if (on) {
        ScoreViewBase* view = ActiveView();
        // Humming needs an active view as its source. A session that opens but is not ready is
        // closed again, and the mode stays off.
        if (!view) return;
        humming_->OpenSession();
        if (!humming_->IsSessionReady()) {
            humming_->CloseSession();
            return;
        }
        hummingSource_ = view;
        const CQorDoc& doc = view->GetDocument();
        // The tool gets the source document's settings and default notes as its song header before
        // the mode is set.
        humming_->SetSongHeader(doc.GetSettings(), doc.GetDefaultNotes());
        hummingMode_ = true;
        hummingBar_->show();
        placeHummingWindow();
    } else {
        // The question is asked only when ask is true and there are results to lose; any answer
        // but Yes leaves the mode on. TransferTranscription passes false after moving the results.
        if (ask && humming_->ResultCount() > 0 &&
            ui::messageBox(this, QStringLiteral("採譜データが失われまが、よろしいですか？"), AppCaption(), ui::MessageButtons::YesNo,
                           ui::MessageIcon::None, 1) !=
                ui::Answer::Yes)
            return;
        hummingMode_ = false;
        // The source view's window comes back to the front.
        for (QWidget* w = hummingSource_; w; w = w->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
                sub->show();
                mdi_->setActiveSubWindow(sub);
                break;
            }
        hummingBar_->hide();
        humming_->CloseSession();
        humming_->FrameWindow()->hide();
        // The palettes showed the tool's lines: they show the score's caret line again.
        if (hummingSource_) hummingSource_->UpdateCaretInfo();
        hummingSource_ = nullptr;
    }
    // Both branches end here, so the menus, the title and the command states show the new mode.
    followActiveChild();
}

void CMainFrame::TransferTranscription() {
    if (!hummingMode_ || !humming_) return;
    // Lines are inserted only when there are results, a source view and an insert hook. The mode
    // is turned off in every case without asking.
    if (humming_->ResultCount() > 0 && hummingSource_ && options_.tools.insertTranscribedLines)
        options_.tools.insertTranscribedLines(*hummingSource_, humming_->ResultLines(), humming_->ResultCount());
    SetHummingMode(false, false);
}

// The humming window at the top left of the MDI client: its client area 278 pixels high, as wide
// as the client less the sizing frame.
void CMainFrame::placeHummingWindow() {
    // The width is the viewport width less 4, but never under 100: a 640-pixel viewport gives 636,
    // and a 90-pixel one gives 100.
    constexpr int kSizingFrame = 4;
    QWidget* window = humming_->FrameWindow();
    const int width = std::max(mdi_->viewport()->width() - kSizingFrame, 100);
    window->show();
    // The window is sized to its contents before setGeometry, so it keeps its own height while
    // only the width is forced.
    window->adjustSize();
    window->setGeometry(0, 0, width, window->height());
    window->raise();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Keeps the humming window's width in step with the area while the mode is on.
    if (hummingMode_ && humming_) placeHummingWindow();
}

// --- title and menus ---------------------------------------------------------------------------

void CMainFrame::SetBaseTitle(const QString& title) {
    baseTitle_ = title;
    UpdateFrameTitle();
}

void CMainFrame::UpdateFrameTitle() {
    // An empty base title falls back to the program caption.
    QString title = baseTitle_.isEmpty() ? AppCaption() : baseTitle_;
    QMdiSubWindow* active = mdi_->currentSubWindow();
    if (active && !active->isHidden() && active->isMaximized()) {
        // A maximised child has no caption of its own: its title follows the frame's in
        // brackets, once (the area adds the same when it shows the child's buttons in the menu
        // bar, and then leaves a title that has it).
        title += QStringLiteral(" - [") + active->windowTitle() + QLatin1Char(']');
    } else if (CQorChildWnd* child = ActiveScoreChild(); child && documents_) {
        title += QStringLiteral(" - ") + documents_->TitleOf(child->GetDocument());
    }
    if (title != windowTitle()) setWindowTitle(title);
}

void CMainFrame::onSubWindowActivated(QMdiSubWindow* window) {
    if (window) {
        // Only a real change of child counts, so activating the same child again does not repeat
        // OnMdiActivate. fromMixer is true when the mixer was the child before.
        if (window != lastActive_) {
            const bool fromMixer = lastActive_ && mixer_.window && lastActive_ == mixer_.window;
            if (auto* child = dynamic_cast<CQorChildWnd*>(window))
                child->OnMdiActivate(fromMixer);
            else if (humming_ && window == humming_->FrameWindow() && fromMixer && !window->isMinimized())
                ShowPalettes();  // the humming window is a score window here too
        }
        // lastActive_ is left alone when the area reports no active child, so the next activation
        // still compares against the last real one.
        lastActive_ = window;
    }
    followActiveChild();
    // The activated view shows its caret in the panes and the palettes also when the frame has
    // no keyboard focus to give it.
    if (window) {
        if (ScoreViewBase* view = ActiveView()) view->UpdateCaretInfo();
    }
}

void CMainFrame::activateNextChild() {
    // Does nothing while the area already has a current child.
    if (mdi_->currentSubWindow()) return;
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
    // Walks from the end of the activation history and activates the first child that is visible
    // and not closing.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto* child = dynamic_cast<CQorChildWnd*>(*it);
        if ((*it)->isHidden() || (child && child->IsClosing())) continue;
        mdi_->setActiveSubWindow(*it);
        return;
    }
}

void CMainFrame::followActiveChild() {
    SyncMenus();
    UpdateFrameTitle();
    commands_->updateAll();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mdi_->viewport()) {
        // Each new child of the viewport gets this filter too. This is how the subwindows' title
        // and state changes reach the second branch below.
        if (event->type() == QEvent::ChildAdded) {
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) child->installEventFilter(this);
        } else if (event->type() == QEvent::ChildRemoved) {
            // As the framework does when the active child is destroyed: the next child becomes
            // active, whether or not the frame has the focus.
            QTimer::singleShot(0, this, [this] {
                activateNextChild();
                followActiveChild();
            });
        }
    } else if (watched->parent() == mdi_->viewport()) {
        // Only the current child's title feeds the frame's title.
        if (event->type() == QEvent::WindowTitleChange && watched == mdi_->currentSubWindow()) UpdateFrameTitle();
        // The area changes the frame's title itself when a child is maximised or restored.
        if (event->type() == QEvent::WindowStateChange) QTimer::singleShot(0, this, [this] { UpdateFrameTitle(); });
    }
    // The filter only watches; every event is passed on.
    return QMainWindow::eventFilter(watched, event);
}

// --- status panes and insert mode --------------------------------------------------------------

void CMainFrame::ToggleInsertMode() {
    insertMode_ = !insertMode_;
    // The overwrite pane is empty in insert mode and shows its label otherwise.
    panes_->setText(cmd::kPaneOverwrite, insertMode_ ? QString() : QStringLiteral("上書"));
    if (hummingMode_) {  // the humming window's palettes follow in humming mode
        if (humming_) humming_->UpdatePalettes();
        return;
    }
    // Outside humming mode, the active view sends its caret info again, under the new mode.
    if (ScoreViewBase* view = ActiveView()) view->UpdateCaretInfo();
}

void CMainFrame::SetCaretLine(int line) { panes_->setText(cmd::kPaneCaretLine, QString::asprintf("%3d", line) + QStringLiteral("行")); }

void CMainFrame::SetCaretBar(int bar) { panes_->setText(cmd::kPaneCaretBar, QString::asprintf("%3d", bar) + QStringLiteral("小節")); }

void CMainFrame::SetAnchorLineText(std::string_view utf8) { panes_->setText(cmd::kPaneAnchorLine, ui::toQString(utf8)); }

void CMainFrame::SetAnchorBarText(std::string_view utf8) { panes_->setText(cmd::kPaneAnchorBar, ui::toQString(utf8)); }

void CMainFrame::buildStatusBar() {
    panes_ = std::make_unique<ui::StatusPanes>(statusBar());
    statusBar()->setObjectName(QString::number(cmd::kViewStatusBar));
    panes_->addPane(cmd::kPaneOverwrite, QStringLiteral("上書"));
    panes_->addPane(cmd::kPaneAnchorLine, QStringLiteral("000行"));
    panes_->addPane(cmd::kPaneAnchorBar, QStringLiteral("000小節"));
    panes_->addPane(cmd::kPaneCaretLine, QStringLiteral("000行"));
    panes_->addPane(cmd::kPaneCaretBar, QStringLiteral("000小節"));
    // The overwrite pane starts with its label and is emptied here; ToggleInsertMode leaves it the
    // same way in insert mode.
    panes_->setText(cmd::kPaneOverwrite, QString());
    commands_->attachPanes(panes_.get());
}

// --- palettes ----------------------------------------------------------------------------------

void CMainFrame::createPalettes() {
    // The note and chord palettes share the frame's commands and target. They post their input
    // through PostPaletteMessage and register their switches through RegisterPalette; a failure to
    // make one is only logged.
    NoteChordPalettes::Host host;
    host.frame = this;
    host.commands = commands_;
    host.target = &target_;
    host.post = [this](int number, std::intptr_t w, std::intptr_t l) { PostPaletteMessage(number, w, l); };
    host.registerSwitch = [this](PaletteSwitch p) { RegisterPalette(std::move(p)); };
    host.help = [this](int context) { app_.ShowContextHelp(context); };
    notePalettes_ = std::make_unique<NoteChordPalettes>(std::move(host));
    if (!notePalettes_->Create()) qWarning("qor: a palette could not be made");

    // The effect palette floats at the bottom right of the screen, hidden until switched on.
    effectPalette_ = new CEffectPaletteWnd(this);
    effectPalette_->SetHelpContextId(kEffectPaletteHelpId);
    effectPalette_->SetHelpCall([this](int context) { app_.ShowContextHelp(context); });
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Falls back to the primary screen, and then to 640 by 480 when no screen is known.
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 640, 480);
    // QRect::bottomRight is one pixel short of the right and bottom edges, so the +1 makes the
    // palette end on the screen's last pixel. For a 1920 by 1080 screen and a 200 by 100 palette,
    // it goes to 1720, 980.
    effectPalette_->placeAt(s.bottomRight() - QPoint(effectPalette_->width(), effectPalette_->height()) + QPoint(1, 1));
    registerWindowPalette(cmd::kEffectPalette, effectPalette_);

    // The enlarged-edit palette starts a third of the screen in from its top left.
    const auto postToFrame = [this](int number, std::intptr_t w, std::intptr_t l) { platform::events::post(this, number, w, l); };
    // Insert mode is read through a callback each time it is needed, not copied once.
    zoomPalette_ = new CZoomEditPaletteWnd(this, this, [this] { return GetInsertMode(); }, postToFrame);
    zoomPalette_->SetHelpContextId(kZoomPaletteHelpId);
    zoomPalette_->SetHelpCall([this](int context) { app_.ShowContextHelp(context); });
    // A 1920 by 1080 screen at the origin puts it at 640, 360.
    zoomPalette_->placeAt(s.topLeft() + QPoint(s.width() / 3, s.height() / 3));
    registerWindowPalette(cmd::kZoomPalette, zoomPalette_);

    // The keyboard palette starts at the middle of the screen.
    keyboardPalette_ = new CKeyboardPaletteWnd(this, this, postToFrame);
    keyboardPalette_->SetHelpContextId(kKeyboardPaletteHelpId);
    keyboardPalette_->SetHelpCall([this](int context) { app_.ShowContextHelp(context); });
    keyboardPalette_->placeAt(s.center());
    registerWindowPalette(cmd::kKeyboardPalette, keyboardPalette_);
}

void CMainFrame::registerWindowPalette(int commandId, QWidget* window) {
    // Hidden until switched on; the window lives as long as the frame.
    window->hide();
    PaletteSwitch sw;
    sw.commandId = commandId;
    sw.isVisible = [window] { return window->isVisible(); };
    sw.show = [window] { window->show(); };
    sw.hide = [window] { window->hide(); };
    RegisterPalette(std::move(sw));
}

void CMainFrame::ShowLineInKeyboardPalette(LineRecord line) { keyboardPalette_->ShowLine(line); }

void CMainFrame::ShowLineInZoomPalette(SongSettings settings, const LineRecord* rowLines, int column, int atEnd) {
    zoomPalette_->ShowLine(settings, rowLines, column, atEnd);
}

LineRecord* CMainFrame::GetZoomPaletteLine(LineRecord* line) const {
    // A null pointer comes back unchanged and nothing is copied.
    if (line != nullptr) *line = zoomPalette_->Line();
    return line;
}

void CMainFrame::ShowLineInEffectPalette(SongSettings settings, const LineRecord* line, int atEnd) {
    effectPalette_->ShowLine(settings, line, atEnd);
}

void CMainFrame::PostPaletteMessage(int number, std::intptr_t wParam, std::intptr_t lParam) {
    // The target is chosen for each message from the current mode and active child. When
    // ChooseTarget picks none, the message is dropped.
    palette::TargetSituation situation;
    situation.hummingMode = hummingMode_ && humming_;
    situation.hasActiveChild = ActiveChildKind() != ActiveChild::None;
    situation.activeChildHasView = ActiveView() != nullptr;
    switch (palette::ChooseTarget(number, situation)) {
    case palette::PaletteTarget::HummingWindow: platform::events::post(humming_->Widget(), number, wParam, lParam); break;
    case palette::PaletteTarget::ActiveView: platform::events::post(ActiveView(), number, wParam, lParam); break;
    case palette::PaletteTarget::None: break;
    }
}

void CMainFrame::SyncNotePalette(LineRecord line) { notePalettes_->SyncNotePalette(line); }

int CMainFrame::GetNoteKind() const { return notePalettes_->State().NoteKind(); }

int CMainFrame::GetAccidental() const { return notePalettes_->State().accidental; }

int CMainFrame::GetDots() const { return notePalettes_->State().dots; }

bool CMainFrame::IsMonitorOn() const { return notePalettes_->State().monitor; }

namespace {

// ShowPalettes' order: note, chord, enlarged-edit, keyboard, effect.
int paletteRank(int commandId) {
    // Ids not in the list rank 5, after all listed ones; the keyboard palette ranks 3.
    constexpr int order[] = {cmd::kNotePalette, cmd::kChordPalette, cmd::kZoomPalette, cmd::kKeyboardPalette, cmd::kEffectPalette};
    const auto* it = std::find(std::begin(order), std::end(order), commandId);
    return static_cast<int>(it - std::begin(order));
}

}  // namespace

void CMainFrame::RegisterPalette(PaletteSwitch palette) {
    const int id = palette.commandId;
    // Registering an id again replaces the earlier switch instead of adding a duplicate.
    std::erase_if(palettes_, [id](const PaletteSwitch& p) { return p.commandId == id; });
    // Inserted before the first entry of higher rank, so palettes_ stays in rank order whatever
    // the registration order. Equal ranks keep the order they were registered in.
    const auto at = std::find_if(palettes_.begin(), palettes_.end(),
                                 [id](const PaletteSwitch& p) { return paletteRank(p.commandId) > paletteRank(id); });
    palettes_.insert(at, std::move(palette));
    // The command flips the on flag and then shows or hides the palette to match.
    target_.onCommand(id, [this, id] {
        for (PaletteSwitch& p : palettes_) {
            if (p.commandId != id) continue;
            p.on = !p.on;
            if (p.on && p.show) p.show();
            if (!p.on && p.hide) p.hide();
        }
    });
    // When the frame is not minimised, the update pass also enforces visibility. A palette that is
    // off but visible is hidden. With a score window active, on follows actual visibility, so
    // closing a palette by its own button turns its switch off. With no score window active,
    // visible palettes are hidden but keep on for ShowPalettes.
    target_.onUpdate(id, [this, id](ui::CommandState& state) {
        for (PaletteSwitch& p : palettes_) {
            if (p.commandId != id) continue;
            const bool visible = p.isVisible && p.isVisible();
            if (!isMinimized()) {
                if (!p.on && visible && p.hide) p.hide();
                if (IsScoreWindowActive())
                    p.on = p.isVisible && p.isVisible();
                else if (visible && p.hide)
                    p.hide();
            }
            // The switch is enabled only while a score window is active.
            state.enable(IsScoreWindowActive());
            state.setCheck(p.on ? 1 : 0);
        }
    });
}

void CMainFrame::ShowPalettes() {
    // Nothing is shown while the frame is minimised. Only palettes that are switched on but not
    // visible are shown, in rank order.
    if (isMinimized()) return;
    for (PaletteSwitch& p : palettes_)
        if (p.on && p.isVisible && !p.isVisible() && p.show) p.show();
}

// --- project members -----------------------------------------------------------------------------

void CMainFrame::applySignatureToMembers(bool key, std::uint16_t code) {
    std::array<std::filesystem::path, kTrackCount> members;
    // Paths for all kTrackCount members are gathered first. Open members are looked up through the
    // document manager, the second callback refreshes a document's views, and any failures are
    // shown together in one message.
    for (int i = 0; i < kTrackCount; ++i) members[static_cast<std::size_t>(i)] = GetMemberPath(i);
    const SignatureField field = key ? SignatureField::Key : SignatureField::Time;
    auto failures = ApplySignatureToMembers(
        field, code, members,
        [this](const std::filesystem::path& p) { return documents_ ? documents_->FindOpenDocument(p) : nullptr; },
        [this](CQorDoc& doc) {
            if (documents_) documents_->UpdateAllViews(doc);
        });
    if (!failures.empty()) ShowMessage(DescribePatchFailures(field, failures));
}

void CMainFrame::SetKeySignatureAll(std::uint16_t code) { applySignatureToMembers(true, code); }

void CMainFrame::SetTimeSignatureAll(std::uint16_t code) { applySignatureToMembers(false, code); }

// --- PlayerHost --------------------------------------------------------------------------------

// Over the song database window while it is up (the frame is hidden then).
void CMainFrame::ShowMessage(std::string_view utf8) { ui::messageBox(app_.MainWindow(), ui::toQString(utf8), AppCaption()); }

void CMainFrame::StartWindowTimer(int id, int ms) {
    // One timer per id, made on first use and reused after that. Starting a running timer restarts
    // it with the new interval.
    QTimer*& t = windowTimers_[id];
    if (!t) {
        t = new QTimer(this);
        t->setTimerType(Qt::PreciseTimer);
        // Each timeout calls the player with the timer's id.
        connect(t, &QTimer::timeout, this, [this, id] { player_->OnWindowTimer(id); });
    }
    t->start(ms);
}

void CMainFrame::KillWindowTimer(int id) {
    // An id that was never started is ignored.
    if (auto it = windowTimers_.find(id); it != windowTimers_.end()) it->second->stop();
}

int CMainFrame::RepeatIntervalMs() { return ReadRepeatIntervalMs(options_.iniPath); }

// With no mixer, the track comes back default-constructed.
MixerTrack CMainFrame::GetMixerTrack(int track) { return mixer_.track ? mixer_.track(track) : MixerTrack{}; }

void CMainFrame::ApplyMixerMuteSolo(TrackTable& tracks) {
    if (mixer_.applyMuteSolo) mixer_.applyMuteSolo(tracks);
}

void CMainFrame::ShowLevelLamp(int track, int segments) {
    if (mixer_.showLamp) mixer_.showLamp(track, segments);
}

ActiveWindow CMainFrame::GetActiveWindow() {
    ActiveWindow w;
    // No child gives an empty description, and the mixer gives only its kind. A score window
    // without a view gives only the Score kind.
    switch (ActiveChildKind()) {
    case ActiveChild::None: return w;
    case ActiveChild::Mixer: w.kind = ActiveWindow::Kind::Mixer; return w;
    case ActiveChild::Score: break;
    }
    w.kind = ActiveWindow::Kind::Score;
    ScoreViewBase* view = ActiveView();
    if (!view) return w;
    CQorDoc& doc = view->GetDocument();
    w.hasView = true;
    w.song = SongRef{&doc, doc.GetLines(), doc.GetLineCount(), doc.GetSettings()};
    // selection is filled only when the view has one.
    if (view->HasSelection()) w.selection = view->GetSelectedLines();
    return w;
}

bool CMainFrame::IsActiveSongMember() {
    CQorChildWnd* child = ActiveScoreChild();
    // A project must be open and the document must have a path. It is a member when one of the
    // member paths finds this same document object open.
    if (!child || !app_.IsProjectOpen()) return false;
    const std::filesystem::path& path = child->GetDocument().GetPathName();
    if (path.empty()) return false;
    for (int i = 0; i < kTrackCount; ++i)
        if (documents_ && documents_->FindOpenDocument(GetMemberPath(i)) == &child->GetDocument()) return true;
    return false;
}

std::filesystem::path CMainFrame::GetMemberPath(int member) { return app_.GetMemberPath(member); }

std::optional<SongRef> CMainFrame::FindMemberDocument(const std::filesystem::path& path) {
    CQorDoc* doc = documents_ ? documents_->FindOpenDocument(path) : nullptr;
    if (!doc) return std::nullopt;
    return SongRef{doc, doc->GetLines(), doc->GetLineCount(), doc->GetSettings()};
}

void CMainFrame::FilePlayEnded() { app_.NotifyFilePlayEnded(); }

// --- settings and the sound module -------------------------------------------------------------

bool CMainFrame::SaveSettings() {
    const PlayerSettings& s = player_->Settings();
    auto r = WriteMidiConfig(options_.iniPath, {s.showLevel, s.interrupt, s.device});
    // Marked before the result is known, so the destructor does not write again after a failed
    // save.
    settingsSaved_ = true;
    if (r) return true;
    app_.ShowFailure(DescribeProfileError(r.error()) + "\n" + PathShown(options_.iniPath), r.error().message);
    return false;
}

void CMainFrame::SendSoundModuleReset(int kind) {
    // With no device opener nothing is sent. An open that fails or yields an empty device shows
    // the cannot-open message.
    if (!options_.openDevice) return;
    auto device = options_.openDevice(player_->Settings().device);
    if (!device || !*device) {
        ShowMessage(kMessageCannotOpenMidi);
        return;
    }
    // kind 0 sends GM System On; any other value sends a GS reset.
    if (kind == 0)
        SendGmSystemOn(**device);
    else
        SendGsReset(**device);
}

// --- window events -----------------------------------------------------------------------------

bool CMainFrame::event(QEvent* event) {
    // Every posted event is consumed here. Numbers other than the two handled below are dropped.
    if (event->type() == PostedEvent::eventType()) {
        auto* m = static_cast<PostedEvent*>(event);
        if (m->number() == WM_PLAYEND) {
            player_->OnPlayEnded(static_cast<std::uint32_t>(m->wParam()));
        } else if (m->number() == WM_PALETTE_KEY) {
            // Forwarded unchanged to the window that takes palette input.
            PostPaletteMessage(m->number(), m->wParam(), m->lParam());
        }
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A close is refused while playing, in humming mode, or when saving the modified documents is
    // declined or fails. Only after these checks are playback stopped and the settings saved.
    if (!player_->IsPlayerIdle()) {
        ShowMessage("演奏を止めてから、終了して下さい。");
        event->ignore();
        return;
    }
    if (hummingMode_) {
        ShowMessage("ルカモを終わりにしてから、終了して下さい。");
        event->ignore();
        return;
    }
    if (!app_.SaveAllModified()) {
        event->ignore();
        return;
    }
    StopEverything();
    SaveSettings();
    // closed_ is set only when the close is accepted.
    closed_ = true;
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // A drag is accepted only when it carries at least one file.
    if (!platform::ui::droppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // By the URLs' bytes: a song named in CP932 bytes is found.
    const std::vector<std::string> files = platform::ui::droppedFiles(event->mimeData());
    if (files.empty()) return;
    event->acceptProposedAction();
    activateWindow();
    for (const std::string& file : files) app_.OpenDocumentFile(file);
}

}  // namespace qor
