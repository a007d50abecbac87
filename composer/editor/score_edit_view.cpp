/*
 * Turns keys, mouse, scroll bars, posted palette messages and menu commands into operations of a
 * position model and an editing object. Each run copies the view's anchor, caret, top row and
 * scroll into state_, builds a PositionModel and a ScoreEditing over that state, the undo ring and
 * the Window adapter, runs the operation, then writes the positions back and carries out the
 * repaint and caret-info updates the Window gathered. Measure plays report their end through
 * PlayEndReceiver to the player. The constructor registers undo, signature, print and chord
 * commands, then the effect and structure sets.
 */
#include "composer/editor/score_edit_view.h"

#include "composer/frame/command_ids.h"
#include "composer/frame/frame_services.h"
#include "composer/document/companion_midi.h"
#include "composer/document/player.h"
#include "composer/document/qor_doc.h"
#include "composer/editor/chord_judge.h"
#include "composer/editor/chord_judge_dlg.h"
#include "composer/editor/palette_input.h"
#include "composer/editor/palette_state.h"
#include "composer/frame/private_messages.h"
#include "platform/events/events.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/pointer.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace qor {

namespace {

// Caption of every message box the Window shows.
const QString kCaption = QStringLiteral("キルネ");

// Uses the view's size, so the text need not end with a null character.
QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Maps a Qt slider action to a scroll request. Dragging and jumps to either end become Thumb,
// whose target the caller reads from sliderPosition. Any other action becomes Other.
score::ScrollRequest requestOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return score::ScrollRequest::LineBack;
    case QAbstractSlider::SliderSingleStepAdd: return score::ScrollRequest::LineForward;
    case QAbstractSlider::SliderPageStepSub: return score::ScrollRequest::PageBack;
    case QAbstractSlider::SliderPageStepAdd: return score::ScrollRequest::PageForward;
    case QAbstractSlider::SliderMove:
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum: return score::ScrollRequest::Thumb;
    default: return score::ScrollRequest::Other;
    }
}

}  // namespace

// What the positions and edits ask of the window. Drawing requests are gathered and carried out
// once the positions are back in the view, so that every repaint shows the new positions.
class ScoreEditView::Window final : public score::ScoreEditWindow {
public:
    // Holds a reference to the view that owns it through window_, so it never outlives the view.
    explicit Window(ScoreEditView& view) : v_(view) {}

    const score::RowTable& Rows() const override { return v_.CQorView::Rows(); }
    int LastRow() const override { return v_.CQorView::LastRow(); }
    const LineRecord* Lines() const override { return v_.GetDocument().GetLines(); }
    // Reports 0 when the document has no lines, so callers need not check for null first.
    int LineCount() const override { return v_.GetDocument().GetLines() ? v_.GetDocument().GetLineCount() : 0; }
    int ClientWidth() const override { return v_.ClientArea().width(); }
    int ClientHeight() const override { return v_.ClientArea().height(); }

    // This handler, ScrollContents and RefreshRows only set pendingRepaint_. storePositions turns
    // that into a single invalidate.
    void InvalidateAll() override { v_.pendingRepaint_ = true; }
    void ScrollContents(int, int) override { v_.pendingRepaint_ = true; }
    // A moved caret repaints the rows with their highlight (the view's SetCaret), so nothing
    // needs inverting at once.
    void InvertColumns(int, int, int) override {}
    void UpdateCaretInfo() override { v_.pendingCaretInfo_ = true; }

    // Timer ticks run AutoScrollTick with the last pointer position seen by the event filter.
    void StartAutoScroll(int periodMs) override { v_.autoScroll_->start(periodMs); }
    void StopAutoScroll() override { v_.autoScroll_->stop(); }
    bool IsAutoScrollRunning() const override { return v_.autoScroll_->isActive(); }
    void MovePointerTo(score::Point p) override { platform::ui::movePointerTo(v_.ClientArea(), QPoint(p.x, p.y)); }
    // The window that took the press keeps the mouse until the release.
    void CaptureMouse() override {}
    void ReleaseMouse() override {}

    void RebuildRows() override { v_.CQorView::RebuildRows(); }
    void RefreshRows(int) override { v_.pendingRepaint_ = true; }
    bool IsInsertMode() const override { return v_.Frame().GetInsertMode(); }
    void ShowMessage(std::string_view utf8) override { platform::ui::messageBox(&v_, fromUtf8(utf8), kCaption); }
    void Beep() override {
        // beeps_ counts the beeps the editing asked for.
        ++v_.beeps_;
        QApplication::beep();
    }
    // The last argument, 1, selects the No button as the default.
    bool AskYesNo(std::string_view utf8) override {
        // Asked before an edit that loses something (undo): it opens on No.
        return platform::ui::messageBox(&v_, fromUtf8(utf8), kCaption, platform::ui::MessageButtons::YesNo,
                                        platform::ui::MessageIcon::Question, 1) == platform::ui::Answer::Yes;
    }

private:
    ScoreEditView& v_;
};

// Receives the end of a measure play and hands it to the player, as the main frame does with
// its own plays.
class ScoreEditView::PlayEndReceiver final : public QObject {
public:
    // Parented to the view, so Qt deletes it with the view.
    explicit PlayEndReceiver(ScoreEditView& view) : QObject(&view), view_(view) {}

    bool event(QEvent* e) override {
        if (e->type() != platform::events::PostedEvent::eventType()) return QObject::event(e);
        auto* m = static_cast<platform::events::PostedEvent*>(e);
        // The play id from wParam goes to the player. Other posted numbers are consumed without
        // effect.
        if (m->number() == WM_PLAYEND) view_.Frame().GetPlayer().OnPlayEnded(static_cast<std::uint32_t>(m->wParam()));
        return true;
    }

private:
    ScoreEditView& view_;
};

// window_ is created in the initializer list, before the timer and the handlers below that run
// operations through it.
ScoreEditView::ScoreEditView(CQorDoc& document, FrameServices& frame, QWidget* parent)
    : CQorView(document, frame, parent), window_(std::make_unique<Window>(*this)) {
    // Each timeout runs one auto-scroll step through run, so positions are loaded and stored as
    // for a key.
    autoScroll_ = new QTimer(this);
    autoScroll_->setObjectName(QStringLiteral("AutoScrollTimer11"));
    QObject::connect(autoScroll_, &QTimer::timeout, this, [this] {
        run([this](score::PositionModel& m, score::ScoreEditing&) { m.AutoScrollTick(lastPointer_); });
    });
    playEnd_ = new PlayEndReceiver(*this);
    // Keys, mouse and resizes of the client area reach eventFilter.
    ClientArea().installEventFilter(this);
    QObject::connect(&VerticalScrollBar(), &QAbstractSlider::actionTriggered, this,
                     [this](int action) { verticalBarAction(action); });
    QObject::connect(&HorizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
                     [this](int action) { horizontalBarAction(action); });

    // The frame's note palette, when it has one, gives value, dots and the monitor switch.
    choice_ = dynamic_cast<const NotePaletteChoice*>(&frame);
    if (choice_ != nullptr) isMonitorOn_ = [this] { return choice_ != nullptr && choice_->IsMonitorOn(); };

    commands_.onCommand(cmd::kEditUndo, [this] { Undo(); });
    commands_.onUpdate(cmd::kEditUndo, [this](platform::ui::CommandState& state) {
        // The ring supplies both the enabled state and, when present, the menu text for the undo
        // item.
        const score::UndoItemUpdate u = score::UndoItem(ring_, Frame().IsPlayerIdle());
        state.enable(u.enabled);
        if (u.text) state.setText(fromUtf8(*u.text));
    });
    // Key and time of the song (all members with the dialog's box): idle and this view active.
    auto idleAndActive = [this](platform::ui::CommandState& state) {
        state.enable(Frame().IsPlayerIdle() && Frame().IsActiveView(this));
    };
    commands_.onCommand(cmd::kKeySignature, [this] { GetDocument().EditKeySignature(); });
    commands_.onUpdate(cmd::kKeySignature, idleAndActive);
    commands_.onCommand(cmd::kTimeSignature, [this] { GetDocument().EditTimeSignature(); });
    commands_.onUpdate(cmd::kTimeSignature, idleAndActive);
    // Print and preview read the song only: enabled while this is the active view.
    auto active = [this](platform::ui::CommandState& state) { state.enable(Frame().IsActiveView(this)); };
    commands_.onCommand(cmd::kFilePrint, [this] { FilePrint(); });
    commands_.onUpdate(cmd::kFilePrint, active);
    commands_.onCommand(cmd::kFilePrintPreview, [this] { FilePrintPreview(); });
    commands_.onUpdate(cmd::kFilePrintPreview, active);
    // Chord identification: the player need not be idle (the dialog refuses to play then).
    commands_.onCommand(cmd::kChordIdentification, [this] { IdentifyChords(); });
    commands_.onUpdate(cmd::kChordIdentification, [this](platform::ui::CommandState& state) {
        const auto [first, last] = GetSelectedLines();
        // last is clamped to the final line index, exactly as IdentifyChords does.
        state.enable(chord::CanIdentifyChords(HasSelection(), Frame().IsActiveView(this), GetDocument().GetSettings(),
                                              GetDocument().GetLines(), first, std::min(last, GetDocument().GetLineCount() - 1)));
    });
    defineEffectCommands();
    defineStructureCommands();
}

ScoreEditView::~ScoreEditView() {
    // A measure still playing reads this song's lines: it ends with the view.
    if (measurePlayed_) {
        Player& player = Frame().GetPlayer();
        if (player.IsCurrentPlay(measureGeneration_)) player.StopRepeat();
    }
    ClientArea().removeEventFilter(this);
}

// --- Framework -----------------------------------------------------------------------------------

void ScoreEditView::OnInitialUpdate() {
    // The base sets up rows first; then state_ is filled from them and the bars are sized.
    CQorView::OnInitialUpdate();
    loadPositions();
    setScrollBars(state_.vPosition);
}

void ScoreEditView::OnUpdate(int hint) {
    CQorView::OnUpdate(hint);
    loadPositions();
    setScrollBars(state_.vPosition);
}

// --- Running operations on the positions ---------------------------------------------------------

void ScoreEditView::loadPositions() {
    // Compares with what storePositions last left. A difference means something outside run moved
    // the positions, so vertical moves restart from the caret's column.
    const score::Position a = Anchor();
    const score::Position c = Caret();
    // Moved by someone else (the go-to commands, a palette): vertical moves start from there.
    if (!(a == storedAnchor_) || !(c == storedCaret_)) state_.rememberedColumn = c.column;
    state_.anchor = a;
    state_.caret = c;
    state_.topRow = TopRow();
    state_.hScroll = HorizontalScroll();
    state_.vPosition = VerticalScrollBar().value();
}

// Writes state_ back to the view. The anchor is set first and the caret only if it differs. The
// top row is read back so state_ matches the view. The pending flags are cleared at the end, so
// each run starts clean.
void ScoreEditView::storePositions() {
    const score::Position a = state_.anchor;
    const score::Position c = state_.caret;
    const bool moved = !(a == Anchor()) || !(c == Caret());
    if (moved) {
        SetAnchor(a);
        if (!(c == a)) SetCaret(c);
    }
    if (state_.topRow != TopRow()) SetTopRow(state_.topRow);
    if (state_.hScroll != HorizontalScroll()) SetHorizontalScroll(state_.hScroll);
    state_.topRow = TopRow();
    storedAnchor_ = Anchor();
    storedCaret_ = Caret();
    setScrollBars(state_.vPosition);
    if (pendingRepaint_) ClientArea().invalidate();
    // Caret info is refreshed on request or whenever anchor or caret moved.
    if (pendingCaretInfo_ || moved) UpdateCaretInfo();
    pendingRepaint_ = pendingCaretInfo_ = false;
}

void ScoreEditView::setScrollBars(int vPosition) {
    QScrollBar& v = VerticalScrollBar();
    QScrollBar& h = HorizontalScrollBar();
    // The blockers stop the bars' signals while the range and value are set here.
    const QSignalBlocker blockV(&v);
    const QSignalBlocker blockH(&h);
    v.setRange(0, LastRow());
    // Clamped into the new range; for example, with LastRow 40 a vPosition of 55 becomes 40.
    v.setValue(std::clamp(vPosition, 0, LastRow()));
    v.setSliderPosition(v.value());
    // One scroll value for drawing, hit tests and the bar; its range comes from the longest row.
    const int range = std::max(score::HorizontalScrollRange(CQorView::Rows(), LastRow(), ClientArea().width()),
                               HorizontalScroll());
    h.setRange(0, range);
    h.setValue(HorizontalScroll());
    h.setSliderPosition(h.value());
}

template <typename Op>
void ScoreEditView::run(Op&& op) {
    loadPositions();
    score::PositionModel model(state_, *window_);
    score::ScoreEditing editing(GetDocument(), state_, ring_, *window_);
    op(model, editing);
    storePositions();
}

// Same as run, but also hands the operation the Window.
void ScoreEditView::runOp(const WindowOp& op) {
    run([&](score::PositionModel& m, score::ScoreEditing& e) { op(m, e, *window_); });
}

bool ScoreEditView::IsAutoScrollRunning() const { return autoScroll_->isActive(); }

// Edits need an idle player, which reads the same lines, and a song with lines.
bool ScoreEditView::editingAllowed() const { return Frame().IsPlayerIdle() && GetDocument().GetLines() != nullptr; }

// --- Keys ----------------------------------------------------------------------------------------

void ScoreEditView::KeyLeft(bool shift) {
    run([shift](score::PositionModel& m, score::ScoreEditing&) { m.KeyLeft(shift); });
}
void ScoreEditView::KeyRight(bool shift) {
    run([shift](score::PositionModel& m, score::ScoreEditing&) { m.KeyRight(shift); });
}
void ScoreEditView::KeyUp(bool shift) {
    run([shift](score::PositionModel& m, score::ScoreEditing&) { m.KeyUp(shift); });
}
void ScoreEditView::KeyDown(bool shift) {
    run([shift](score::PositionModel& m, score::ScoreEditing&) { m.KeyDown(shift); });
}

// Returns true when the key was handled here; false leaves it to the client area.
bool ScoreEditView::keyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Backspace:
        if (modifiers & Qt::AltModifier) Undo();  // Alt+Backspace, the other Undo key
        else Backspace();
        return true;
    // Tab inserts a bar line; Return and Enter insert a bar line that ends the row.
    case Qt::Key_Tab: InsertBarOrRowEnd(kBarLine); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: InsertBarOrRowEnd(kBarLineEndsRow); return true;
    case Qt::Key_Left: KeyLeft(shift); return true;
    case Qt::Key_Right: KeyRight(shift); return true;
    case Qt::Key_Up: KeyUp(shift); return true;
    case Qt::Key_Down: KeyDown(shift); return true;
    case Qt::Key_Delete: DeleteForward(); return true;
    // Z without Control is not handled here.
    case Qt::Key_Z:
        if (modifiers & Qt::ControlModifier) {
            Undo();
            return true;
        }
        return false;
    default: return false;
    }
}

// --- Editing -------------------------------------------------------------------------------------

void ScoreEditView::InsertBarOrRowEnd(int kind) {
    // While the player plays or there are no lines, the edit is dropped silently.
    if (!editingAllowed()) return;
    run([kind](score::PositionModel&, score::ScoreEditing& e) { e.InsertBarOrRowEnd(kind); });
}

void ScoreEditView::Backspace() {
    if (!editingAllowed()) return;
    run([](score::PositionModel&, score::ScoreEditing& e) { e.Backspace(); });
}

void ScoreEditView::DeleteForward() {
    if (!editingAllowed()) return;
    run([](score::PositionModel&, score::ScoreEditing& e) { e.DeleteForward(); });
}

score::TranscribedResult ScoreEditView::InsertTranscribedLines(const LineRecord* lines, int n) {
    score::TranscribedResult result = score::TranscribedResult::Inserted;
    // With no lines, nothing is inserted and the result is still Inserted.
    if (GetDocument().GetLines() == nullptr) return result;
    run([&](score::PositionModel&, score::ScoreEditing& e) { result = e.InsertTranscribedLines(lines, n); });
    return result;
}

bool ScoreEditView::SaveUndo(score::UndoKind kind, int first, int last, std::optional<int> defaultKind) {
    bool ok = false;
    // The caller aborts its change when this returns false.
    run([&](score::PositionModel&, score::ScoreEditing& e) { ok = e.SaveUndo(kind, first, last, defaultKind); });
    return ok;
}

void ScoreEditView::PopUndo() {
    run([](score::PositionModel&, score::ScoreEditing& e) { e.PopUndo(); });
}

void ScoreEditView::Undo() {
    // Undo is ignored while the player is busy.
    if (!Frame().IsPlayerIdle()) return;
    run([](score::PositionModel&, score::ScoreEditing& e) { e.Undo(); });
}

void ScoreEditView::PlayCurrentMeasure() {
    // Positions are only loaded, not stored: playing does not move them.
    loadPositions();
    score::ScoreEditing editing(GetDocument(), state_, ring_, *window_);
    playMeasure(editing);
}

void ScoreEditView::playMeasure(score::ScoreEditing& editing) {
    // Plays only with a palette whose monitor switch is on and an idle player.
    if (!isMonitorOn_ || !isMonitorOn_() || !Frame().IsPlayerIdle()) return;
    Player& player = Frame().GetPlayer();
    // The poster routes the play's end to playEnd_. The generation is kept so the destructor stops
    // only this play.
    if (editing.PlayCurrentMeasure(player, platform::events::posterFor(playEnd_))) {
        measurePlayed_ = true;
        measureGeneration_ = player.Generation();
    }
}

// --- Chord identification ----------------------------------------------------------------------

void ScoreEditView::IdentifyChords() {
    if (!HasSelection() || GetDocument().GetLines() == nullptr) return;
    const auto [first, last] = GetSelectedLines();
    // For example, with 10 lines and a selection of 7 to 12, end is 9 and 3 lines are passed.
    const int end = std::min(last, GetDocument().GetLineCount() - 1);
    if (first < 0 || end < first) return;
    // Modal: the selected lines stay where they are while the dialog plays them.
    CChordJudgeDlg dialog(Frame(), GetDocument().GetSettings(), GetDocument().GetLines() + first, end - first + 1);
    dialog.exec();
}

// --- Palette input -------------------------------------------------------------------------------

template <typename Op>
void ScoreEditView::runPalette(Op&& op) {
    // Like run, but refused when editing is not allowed, and the PaletteInput gets a callback that
    // plays the measure with the same editing object.
    if (!editingAllowed()) return;
    loadPositions();
    score::ScoreEditing editing(GetDocument(), state_, ring_, *window_);
    // The callback captures editing by reference, so it is valid only while op runs.
    score::PaletteInput input(GetDocument(), state_, ring_, *window_, [this, &editing] { playMeasure(editing); });
    op(input);
    storePositions();
}

void ScoreEditView::OnPaletteRest(int kind) {
    // Rest kinds outside the whole to thirty-second range are dropped.
    if (kind < kWholeRest || kind > kThirtySecondRest) return;
    const int dots = choice_ ? choice_->GetDots() : 0;
    runPalette([&](score::PaletteInput& in) { in.Rest(kind, dots); });
}

void ScoreEditView::OnPaletteChord(const int* notes) {
    const int kind = choice_ ? choice_->GetNoteKind() : kQuarterNote;
    const int dots = choice_ ? choice_->GetDots() : 0;
    runPalette([&](score::PaletteInput& in) { in.Chord(palette::ChordNotes(notes), kind, dots); });
}

void ScoreEditView::OnPaletteNote() {
    const int kind = choice_ ? choice_->GetNoteKind() : kQuarterNote;
    const int dots = choice_ ? choice_->GetDots() : 0;
    runPalette([&](score::PaletteInput& in) { in.Note(kind, dots); });
}

void ScoreEditView::OnPaletteDots() {
    const int dots = choice_ ? choice_->GetDots() : 0;
    runPalette([&](score::PaletteInput& in) { in.Dots(dots); });
}

void ScoreEditView::OnPaletteKey(const LineRecord* line) {
    if (line == nullptr) return;
    const LineRecord copy = *line;  // the palette window keeps its own
    runPalette([&](score::PaletteInput& in) { in.Key(copy); });
}

bool ScoreEditView::event(QEvent* e) {
    if (e->type() != platform::events::PostedEvent::eventType()) return CQorView::event(e);
    const auto* m = static_cast<platform::events::PostedEvent*>(e);
    // Palette numbers are handled and consumed; others go to the base view.
    switch (m->number()) {
    case WM_PALETTE_REST: OnPaletteRest(static_cast<int>(m->wParam())); break;
    // The frame's four chord notes; they stay where they are while the frame lives.
    case WM_PALETTE_CHORD: OnPaletteChord(reinterpret_cast<const int*>(m->lParam())); break;
    case WM_PALETTE_NOTE: OnPaletteNote(); break;
    case WM_PALETTE_DOTS: OnPaletteDots(); break;
    case WM_PALETTE_KEY: OnPaletteKey(reinterpret_cast<const LineRecord*>(m->lParam())); break;
    case WM_PALETTE_SPARE: break;  // the spare button means nothing to a score
    default: return CQorView::event(e);
    }
    return true;
}

// --- Scroll bars ---------------------------------------------------------------------------------

void ScoreEditView::verticalBarAction(int action) {
    // The thumb position is read before run, because a drag target is taken from it.
    const int thumb = VerticalScrollBar().sliderPosition();
    run([&](score::PositionModel& m, score::ScoreEditing&) { m.VerticalBar(requestOf(action), thumb); });
}

void ScoreEditView::horizontalBarAction(int action) {
    const int thumb = HorizontalScrollBar().sliderPosition();
    run([&](score::PositionModel& m, score::ScoreEditing&) { m.HorizontalBar(requestOf(action), thumb); });
}

// --- Events of the client area -------------------------------------------------------------------

bool ScoreEditView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &ClientArea()) return CQorView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        return keyDown(key->key(), key->modifiers());
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const QPoint p = mouse->position().toPoint();
        // Kept for the drag and auto-scroll steps that follow.
        lastPointer_ = {p.x(), p.y()};
        run([&](score::PositionModel& m, score::ScoreEditing&) { m.LeftButtonDown(lastPointer_); });
        return false;  // the area still takes the focus
    }
    case QEvent::MouseMove: {
        // Moves count only while the model reports the left button down.
        if (!state_.buttonDown) return false;
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        lastPointer_ = {p.x(), p.y()};
        run([&](score::PositionModel& m, score::ScoreEditing&) { m.TrackDrag(lastPointer_); });
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        run([](score::PositionModel& m, score::ScoreEditing&) { m.LeftButtonUp(); });
        return true;
    }
    case QEvent::Resize:
        // A new width changes the horizontal range, so the bars are resized.
        setScrollBars(VerticalScrollBar().value());
        return false;
    default: return false;
    }
}

// Builds the score editing view and returns it as a ScoreViewBase pointer.
ScoreViewBase* MakeScoreEditView(CQorDoc& document, FrameServices& frame, QWidget* parent) {
    return new ScoreEditView(document, frame, parent);
}

}  // namespace qor
