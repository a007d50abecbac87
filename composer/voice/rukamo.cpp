/*
 * Puts the transcription tool in a window: RukamoClientArea paints and takes keys, clicks and
 * focus and hands each to CRukamo, which turns them, the scroll bar and posted events into calls
 * on tool_ and draws what tool_ holds. The client area is split at kNotationTop, with the wave and
 * its boundary lines above a grey band and the staff of the result below, and the caret drawn by
 * XOR over the painted picture. The scroll bar's value is the result's scroll in columns;
 * settingBar_ is raised around code that sets the bar, so valueChanged does not scroll back. The
 * frame's palettes are fed through UpdatePalettes from DrawNotation, RedrawResult and a gain of
 * focus.
 */
#include "composer/voice/rukamo.h"

#include "composer/frame/frame_services.h"
#include "composer/frame/line_clipboard.h"
#include "composer/frame/private_messages.h"
#include "composer/document/midi_helpers.h"
#include "composer/editor/note_placement.h"
#include "composer/editor/score_palettes.h"
#include "composer/editor/score_symbols.h"
#include "composer/editor/staff_geometry.h"
#include "composer/editor/staff_renderer.h"
#include "composer/voice/canvas_wave_painter.h"
#include "composer/voice/strip_indicator_wnd.h"
#include "composer/voice/voice_tool_chrome.h"
#include "platform/events/events.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qor {

namespace {

using platform::ui::Canvas;
namespace colors = platform::ui::colors;

const QString kTitle = QStringLiteral("ルカモ－採譜データ");
const QString kCaption = QStringLiteral("キルネ");
constexpr platform::ui::Rgb kMenuColour = colors::lightGrey;  // the system's menu colour
// Each line of the result takes one column of this width, so scroll and caret are counted in
// columns.
constexpr int kColumn = score::kColumnWidth;
constexpr int kPageLines = 10;
constexpr int kScrollLines = 100;  // the scroll bar's standard range, never changed

}  // namespace

// The client area: the picture the wave and the notation are drawn into, with the caret.
class RukamoClientArea final : public platform::ui::CanvasWidget {
public:
    RukamoClientArea(CRukamo& window, QWidget* parent) : CanvasWidget(parent), w_(window) {
        setObjectName(QStringLiteral("RukamoClientArea"));
        setFocusPolicy(Qt::StrongFocus);
        setBackground(colors::white);  // the window colour
        // The height is fixed; only the width follows the window.
        setFixedHeight(CRukamo::kClientHeight);
    }

protected:
    void paintCanvas(Canvas& canvas) override { w_.paintClient(canvas); }

    void paintEvent(QPaintEvent* event) override {
        CanvasWidget::paintEvent(event);
        // The caret is drawn only while the client area has the focus.
        if (!w_.caretShown_) return;
        // The caret inverts what lies under its black pixels.
        QPainter p(this);
        // Painting white with XOR inverts each pixel under the caret's black pixels, whatever the
        // background is.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const platform::ui::Bitmap& caret = score::ScoreSymbols::Get().Caret();
        const int x0 = w_.caretX();
        for (int y = 0; y < caret.height(); ++y)
            for (int x = 0; x < caret.width(); ++x)
                if (caret.pixel(x, y) == colors::black) p.fillRect(x0 + x, CRukamo::kCaretY + y, 1, 1, Qt::white);
    }

    // Tab is caught in event(), before the base handler can use it to move the focus.
    bool event(QEvent* e) override {
        // Tab edits here; it does not move the focus.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
            w_.keyPressed(Qt::Key_Tab);
            return true;
        }
        return CanvasWidget::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
        // Only these five keys edit; any other key goes to the base class.
        case Qt::Key_Backspace: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Insert: case Qt::Key_Delete:
            w_.keyPressed(e->key());
            break;
        default:
            CanvasWidget::keyPressEvent(e);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Only the left button reaches the window, but the base class sees every press.
        if (e->button() == Qt::LeftButton) w_.mousePressed(e->position().toPoint().x(), e->position().toPoint().y());
        CanvasWidget::mousePressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        CanvasWidget::focusInEvent(e);
        w_.focusChanged(true);
    }
    void focusOutEvent(QFocusEvent* e) override {
        CanvasWidget::focusOutEvent(e);
        w_.focusChanged(false);
    }

private:
    CRukamo& w_;
};

CRukamo::CRukamo(FrameServices& frame, std::filesystem::path profile)
    : frame_(frame), tool_(*this, std::move(profile)) {
    setObjectName(QStringLiteral("CRukamo"));
    setWindowTitle(kTitle);
    poster_ = platform::events::posterFor(this);
    area_ = new RukamoClientArea(*this, this);
    hBar_ = new QScrollBar(Qt::Horizontal, this);
    hBar_->setObjectName(QStringLiteral("HorizontalScrollBar"));
    // The range stays 0..100 whatever the result's length; scrollTo clamps to it as well.
    hBar_->setRange(0, kScrollLines);
    hBar_->setPageStep(kPageLines);
    hBar_->setSingleStep(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(area_);
    layout->addWidget(hBar_);
    setFocusProxy(area_);
    QObject::connect(hBar_, &QScrollBar::valueChanged, this, [this](int value) {
        // Moves made by code under settingBar_ do not scroll the result.
        if (!settingBar_) scrollTo(value);
    });
    // The chrome's timer calls back into the tool with kRukamoTimerId, the only id StartTimer and
    // KillTimer act on.
    chrome_ = std::make_unique<VoiceToolChrome>(*this, [this] { tool_.OnTimer(kRukamoTimerId); });
    // Until a song header arrives, the end-of-result line is built from the default settings.
    InitLine(blankAtEnd_, DefaultSongSettings());
    defineCommands();
    hide();
}

CRukamo::~CRukamo() {
    tool_.CloseSession();
    // The client area goes first: its focus-out would otherwise reach a window half destroyed.
    setFocusProxy(nullptr);
    delete area_;
    area_ = nullptr;
}

bool CRukamo::CreateToolWindow(QWidget* parent) {
    if (auto* mdi = qobject_cast<QMdiArea*>(parent)) {
        // Inside an MDI area the window lives in a subwindow; it is shown once and from then on
        // its visibility follows the subwindow, which starts hidden.
        frameWindow_ = mdi->addSubWindow(this, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        frameWindow_->setObjectName(QStringLiteral("RukamoFrame"));
        frameWindow_->setWindowTitle(kTitle);
        show();  // shown and hidden with its MDI child from now on
        frameWindow_->hide();
    } else {
        setParent(parent);
        hide();
    }
    // The result reports whether the indicator could be made.
    return chrome_->CreateIndicator(-1, 250);
}

QWidget* CRukamo::FrameWindow() { return frameWindow_ ? static_cast<QWidget*>(frameWindow_) : this; }

CStripIndicatorWnd* CRukamo::Indicator() const { return chrome_->Indicator(); }

// The window needs the fixed client height plus the scroll bar's preferred height.
QSize CRukamo::SizeForClient(int width) const { return {width, kClientHeight + hBar_->sizeHint().height()}; }

platform::ui::CanvasWidget& CRukamo::ClientArea() const { return *area_; }

// --- Lifecycle ---------------------------------------------------------------------------------

void CRukamo::OpenSession() {
    LineClipboard& clipboard = frame_.Clipboard();
    tool_.OpenSession(clipboard.GetClipboardData(), clipboard.GetClipboardCount(), clipboard.GetClipboardSettings());
    // A new session starts at the left without a scrollTo call.
    settingBar_ = true;
    hBar_->setValue(0);
    settingBar_ = false;
}

void CRukamo::CloseSession() {
    tool_.CloseSession();
    area_->invalidate();
}

void CRukamo::SetSongHeader(const SongSettings& settings, const NoteSet& rhythmNotes) {
    tool_.SetSongHeader(settings, rhythmNotes);
    InitLine(blankAtEnd_, settings);
    // The first line starts after the key signature and the gap, plus the time-signature width
    // only when BoundedTimeCode gives a non-zero code.
    firstX_ = score::KeyPictureWidth(settings.keySignature) + score::kFirstColumnGap +
              (score::BoundedTimeCode(settings.timeSignature) != 0 ? score::kTimeSignatureWidth : 0);
    area_->invalidate();
}

// --- Commands ----------------------------------------------------------------------------------

void CRukamo::defineCommands() {
    commands_.onCommand(702, [this] { tool_.OnReconvert(); });
    commands_.onCommand(703, [this] { tool_.OnUndoBoundary(); });
    commands_.onCommand(704, [this] {
        // Play-and-record runs only when the frame's clipboard holds lines.
        if (!frame_.Clipboard().Empty()) tool_.OnPlayAndRec();
    });
    commands_.onCommand(705, [this] { tool_.OnRecStop(); });
    commands_.onCommand(706, [this] { tool_.OnRecStart(); });
    commands_.onCommand(709, [this] { tool_.OnOctaveDown(); });
    commands_.onCommand(710, [this] { tool_.OnOctaveUp(); });
    commands_.onCommand(711, [this] { tool_.OnPlayResult(); });
    commands_.onCommand(712, [this] { tool_.OnStopResult(); });
    // Ids in the range 702 to 713 are enabled from the tool's status; 707 and 708 also show
    // IsAutoTranspose and IsPlayCopiedRange as check marks.
    commands_.onUpdateRange(702, 713, [this](platform::ui::CommandState& s) {
        s.enable(IsRukamoCommandEnabled(s.id(), tool_.CommandStatus(frame_.Clipboard().Empty())));
        if (s.id() == 707) s.setCheck(frame_.IsAutoTranspose() ? 1 : 0);
        if (s.id() == 708) s.setCheck(frame_.IsPlayCopiedRange() ? 1 : 0);
    });
}

// --- Geometry ----------------------------------------------------------------------------------

WaveRect CRukamo::GetWaveRect() const { return {0, 0, area_->width() - 1, kNotationTop - 2 - kFrameWidth}; }

// With a scroll of 3, the first line sits three columns left of firstX_, off the left edge when
// firstX_ is smaller.
int CRukamo::GetFirstLineX() const { return firstX_ - tool_.Result().Scroll() * kColumn; }

bool CRukamo::IsRightOfFirstLine(int x, int) const { return x >= GetFirstLineX(); }

// The end is the column after the last line plus half the final bar's width, so a click on the
// first half of the final bar still counts as inside.
int CRukamo::GetEndX() const {
    return (tool_.ResultCount() - tool_.Result().Scroll()) * kColumn + score::ScoreSymbols::Get().FinalBar().width() / 2 +
           firstX_;
}

bool CRukamo::IsLeftOfEnd(int x, int) const { return x < GetEndX(); }

int CRukamo::LineAtX(int x, int) const { return LineAtOffset(x - GetFirstLineX()); }

// The caret column is its line index minus the scroll, in the same columns as the lines.
int CRukamo::caretX() const { return (tool_.Result().Caret() - tool_.Result().Scroll()) * kColumn + firstX_; }

int CRukamo::markX(std::uint32_t samplePosition) const {
    const std::uint32_t q = tool_.Engine().GetSamplesPerPixel();
    // Example: 100 samples per pixel put sample 2500 at the wave's left + 25; zero samples per
    // pixel puts every mark at the left edge instead of dividing by zero.
    return GetWaveRect().left + static_cast<int>(q == 0 ? 0 : samplePosition / q);
}

// --- Drawing -----------------------------------------------------------------------------------

void CRukamo::paintClient(Canvas& canvas) {
    // The separator, then the wave, then the notation; the caret is added afterwards by the client
    // area's paintEvent.
    DrawSeparator(canvas);
    drawWave(canvas);
    DrawNotation(canvas);
}

void CRukamo::drawWave(Canvas& canvas) {
    const WaveRect wave = GetWaveRect();
    CanvasWavePainter painter(canvas);
    tool_.Engine().DrawWave(painter, wave);
    tool_.Engine().DrawBoundaries(painter, wave);
    DrawUserBoundaries(canvas);
}

void CRukamo::DrawSeparator(Canvas& canvas) {
    const WaveRect wave = GetWaveRect();
    // The band starts one row below the wave's bottom and is kFrameWidth high.
    canvas.fillRect({0, wave.bottom + 1, wave.right, wave.bottom + 1 + kFrameWidth}, kMenuColour);
}

void CRukamo::DrawUserBoundaries(Canvas& canvas) {
    // Without marks, or before the engine has a scale, no line is drawn.
    if (tool_.Marks().empty() || tool_.Engine().GetSamplesPerPixel() == 0) return;
    const WaveRect wave = GetWaveRect();
    const Canvas::State saved = canvas.save();
    // An XOR pen in white inverts the line, so drawing a mark a second time, as InvertMark does,
    // removes it.
    canvas.setRop2(platform::ui::Rop2::XorPen);
    canvas.setPen({platform::ui::PenStyle::Solid, 1, colors::white});
    for (std::uint32_t mark : tool_.Marks()) {
        const int x = markX(mark);
        canvas.line({x, wave.top}, {x, wave.bottom});
    }
    canvas.restore(saved);
}

void CRukamo::DrawNotation(Canvas& canvas) {
    const RukamoResult& r = tool_.Result();
    const SongSettings& s = r.Settings();
    score::RowInfo row;
    row.firstLine = 0;
    row.lineCount = static_cast<std::uint16_t>(r.Count());
    row.x = static_cast<std::int16_t>(firstX_);
    row.rowMark = 0;
    row.barsBefore = 0;
    const platform::ui::Rect rect{0, kNotationTop, area_->width(), area_->height()};
    // No data pointer is passed while the result is not allocated.
    score::DrawStaff(canvas, s.keySignature, s.timeSignature, rect, r.IsAllocated() ? r.Data() : nullptr, row, r.Caret(),
                     true, r.Scroll());
}

void CRukamo::DrawNotation() {
    // Only the notation is drawn here, not the wave or the separator, and the palettes follow.
    area_->drawNow([this](Canvas& canvas) { DrawNotation(canvas); });
    UpdatePalettes();
}

void CRukamo::DrawWaveNow() {
    area_->drawNow([this](Canvas& canvas) {
        DrawSeparator(canvas);
        drawWave(canvas);
    });
}

void CRukamo::InvertMark(std::uint32_t samplePosition) {
    // Nothing is drawn until the engine has a scale, matching DrawUserBoundaries.
    if (tool_.Engine().GetSamplesPerPixel() == 0) return;
    area_->drawNow([&](Canvas& canvas) {
        const WaveRect wave = GetWaveRect();
        const Canvas::State saved = canvas.save();
        canvas.setRop2(platform::ui::Rop2::XorPen);
        canvas.setPen({platform::ui::PenStyle::Solid, 1, colors::white});
        const int x = markX(samplePosition);
        canvas.line({x, wave.top}, {x, wave.bottom});
        canvas.restore(saved);
    });
}

void CRukamo::RedrawResult() {
    area_->drawNow([this](Canvas& canvas) { DrawNotation(canvas); });
    // The bar returns to 0 without calling scrollTo, so the result's own scroll is left as the
    // tool set it.
    settingBar_ = true;
    hBar_->setValue(0);
    settingBar_ = false;
    // Focus is only taken while the window shows.
    if (isVisible()) area_->setFocus();
    UpdatePalettes();
}

void CRukamo::UpdatePalettes() {
    // While hidden, nothing is refreshed, neither the caret nor the palettes.
    if (!isVisible()) return;
    area_->update();  // the caret stands where the result's caret is now
    const RukamoResult& r = tool_.Result();
    const bool atEnd = r.CaretAtEnd();
    LineRecord line = r.CaretLine();
    auto* palettes = dynamic_cast<ScorePalettes*>(&frame_);
    // A frame without ScorePalettes still gets the caret repaint above.
    if (palettes == nullptr) return;
    palettes->SyncNotePalette(line);
    // At the end, or with nothing allocated, the effect palette gets blankAtEnd_, the line built
    // from the song settings.
    const LineRecord* caretLine =
        atEnd || !r.IsAllocated() ? &blankAtEnd_ : r.Data() + r.Caret();
    palettes->ShowLineInEffectPalette(r.Settings(), caretLine, atEnd ? 1 : 0);
    palettes->ShowLineInZoomPalette(r.Settings(), r.IsAllocated() ? r.Data() : &blankAtEnd_, r.Caret(), atEnd ? 1 : 0);
    // In insert mode the keyboard palette gets the caret line without its notes; the other
    // palettes already had the full copy.
    if (frame_.GetInsertMode()) NoteSetClear(line.notes);
    palettes->ShowLineInKeyboardPalette(line);
}

// --- Input -------------------------------------------------------------------------------------

void CRukamo::keyPressed(int key) {
    switch (key) {
    case Qt::Key_Backspace: tool_.KeyBackspace(); break;
    case Qt::Key_Tab: tool_.KeyTab(); break;
    case Qt::Key_Left: tool_.KeyLeft(); break;
    case Qt::Key_Right: tool_.KeyRight(); break;
    case Qt::Key_Insert:
        // The frame's insert mode flips first, so it has already changed when KeyInsert runs.
        frame_.ToggleInsertMode();
        tool_.KeyInsert();
        break;
    case Qt::Key_Delete: tool_.KeyDelete(); break;
    default: break;
    }
    // The client area is repainted so the caret shows where the key left it.
    area_->update();
}

void CRukamo::mousePressed(int x, int y) {
    // Clicks above the notation go to the wave, with the wave's rectangle.
    if (y < kNotationTop) {
        tool_.OnWaveClick(x, y, GetWaveRect());
        return;
    }
    // Clicks left of the first line, or at or past the end, are ignored.
    if (!IsRightOfFirstLine(x, y) || !IsLeftOfEnd(x, y)) return;
    tool_.ClickLine(LineAtX(x, y));
    // The mouse pointer moves to the caret's column at the clicked height.
    if (isVisible()) QCursor::setPos(area_->mapToGlobal(QPoint(caretX(), y)));
    area_->update();
}

void CRukamo::focusChanged(bool in) {
    caretShown_ = in;
    // Gaining focus also refreshes the palettes from this window's caret.
    if (in) UpdatePalettes();
    area_->update();
}

void CRukamo::scrollTo(int position) {
    // Example: a request of 120 scrolls to 100; a position equal to the current scroll draws
    // nothing.
    const int pos = std::clamp(position, 0, kScrollLines);
    if (pos == tool_.Result().Scroll()) return;
    tool_.Result().SetScroll(pos);
    area_->drawNow([this](Canvas& canvas) { DrawNotation(canvas); });
}

bool CRukamo::event(QEvent* e) {
    if (e->type() != platform::events::PostedEvent::eventType()) return QWidget::event(e);
    const auto* m = static_cast<platform::events::PostedEvent*>(e);
    const auto* palette = dynamic_cast<const NotePaletteChoice*>(&frame_);
    // The palette's dots and note kind are read for each event, with 0 dots and a quarter note
    // when the frame has no NotePaletteChoice.
    const int paletteDots = palette ? palette->GetDots() : 0;
    const int paletteKind = palette ? palette->GetNoteKind() : kQuarterNote;
    switch (m->number()) {
    case kMmWimData: tool_.OnWimData(); break;
    case kMmWomDone: tool_.OnWomDone(); break;
    case WM_PLAYEND: tool_.OnPlayEnd(static_cast<std::uint32_t>(m->wParam())); break;
    case WM_PALETTE_REST: tool_.PaletteRest(static_cast<int>(m->wParam()), paletteDots); break;
    case WM_PALETTE_NOTE: tool_.PaletteNote(static_cast<int>(m->wParam()), paletteDots); break;
    case WM_PALETTE_DOTS: tool_.PaletteDots(static_cast<int>(m->wParam())); break;
    case WM_PALETTE_CHORD:
        // The frame's four chord notes; they stay where they are while the frame lives.
        if (const auto* notes = reinterpret_cast<const int*>(m->lParam()))
            tool_.PaletteChord(std::span<const int>(notes, 4), paletteKind, paletteDots);
        break;
    case WM_PALETTE_KEY:
        // The key's line comes by pointer in lParam; a null one does nothing.
        if (const auto* line = reinterpret_cast<const LineRecord*>(m->lParam())) tool_.PaletteKey(*line);
        break;
    default: break;
    }
    // Every posted event is consumed, known or not.
    return true;
}

// --- RukamoHost --------------------------------------------------------------------------------

Player* CRukamo::GetPlayer() { return &frame_.GetPlayer(); }

void CRukamo::ShowMessage(std::string_view utf8) {
    platform::ui::messageBox(this, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), kCaption);
}

void CRukamo::StartTimer(int id, int ms) {
    // Timers with any other id are ignored.
    if (id == kRukamoTimerId) chrome_->StartTimer(ms);
}

void CRukamo::KillTimer(int id) {
    if (id == kRukamoTimerId) chrome_->KillTimer();
}

void CRukamo::ShowIndicator(int picture) {
    const CStripIndicatorWnd* indicator = chrome_->Indicator();
    if (!indicator) return;
    // Centred over the client area.
    const QPoint origin = area_->mapToGlobal(QPoint(0, 0));
    // Example: a 400-pixel-wide area and a 100-pixel-wide indicator put its left edge 150 pixels
    // right of the area's left.
    chrome_->ShowIndicatorAt({origin.x() + (area_->width() - indicator->width()) / 2,
                              origin.y() + (area_->height() - indicator->height()) / 2},
                             picture);
}

void CRukamo::SetIndicatorPicture(int picture) { chrome_->SetIndicatorPicture(picture); }

void CRukamo::HideIndicator() { chrome_->HideIndicator(); }

void CRukamo::BeginWaitCursor() { chrome_->BeginWaitCursor(); }

void CRukamo::EndWaitCursor() { chrome_->EndWaitCursor(); }

bool CRukamo::IsAutoTranspose() const { return frame_.IsAutoTranspose(); }

bool CRukamo::IsPlayCopiedRange() const { return frame_.IsPlayCopiedRange(); }

bool CRukamo::GetInsertMode() const { return frame_.GetInsertMode(); }

}  // namespace qor
