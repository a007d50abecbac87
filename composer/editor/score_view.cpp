/*
 * Implements the score window as a canvas client area with a vertical and a horizontal scroll bar
 * in a grid. RebuildRows turns the document's lines into rows_ and layout_, and everything that
 * draws, measures or moves reads those. Drawing paints the visible rows from topRow_ through the
 * staff renderer, then inverts the selection between anchor_ and caret_, and finally paints a
 * blinking caret on top by XOR. After each move or redraw, UpdateCaretInfo pushes the caret's row,
 * bar and line to the frame and its palettes. settingBars_ is raised while the code sets the bars,
 * so their change signals do not loop back into GoToRow or SetHorizontalScroll.
 */
#include "composer/editor/score_view.h"

#include "composer/frame/frame_services.h"
#include "composer/document/midi_helpers.h"
#include "composer/document/qor_doc.h"
#include "composer/editor/score_palettes.h"
#include "composer/editor/score_printer.h"
#include "composer/editor/score_symbols.h"
#include "composer/editor/staff_geometry.h"
#include "composer/editor/staff_renderer.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace qor {

using platform::ui::Canvas;
using score::kRowHeight;

// The client area: the picture the rows are drawn into, with the caret over it.
class ScoreClientArea final : public platform::ui::CanvasWidget {
public:
    // The pointer's hot spot is at 15,15. If the XPM text does not parse, the area keeps the
    // default pointer.
    ScoreClientArea(CQorView& view, QWidget* parent) : CanvasWidget(parent), view_(view) {
        setObjectName(QStringLiteral("ScoreClientArea"));
        setFocusPolicy(Qt::StrongFocus);
        setBackground(platform::ui::colors::white);
        const std::string_view xpm = score::ScoreSymbols::Get().ScoreCursorXpm();
        const QImage pointer = QImage::fromData(reinterpret_cast<const uchar*>(xpm.data()), static_cast<int>(xpm.size()), "XPM");
        if (!pointer.isNull()) setCursor(QCursor(QPixmap::fromImage(pointer), 15, 15));
    }

protected:
    void paintCanvas(Canvas& canvas) override { view_.OnDraw(canvas); }

    // The canvas is painted first and the caret over it. The caret is skipped when focus is lost,
    // during the hidden blink phase, or when it lies outside the part being repainted.
    void paintEvent(QPaintEvent* event) override {
        CanvasWidget::paintEvent(event);
        if (!view_.caretCreated_ || !view_.caretShown_ || !event->rect().intersects(view_.caretRect_)) return;
        // The caret inverts what lies under its black pixels.
        QPainter p(this);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const platform::ui::Bitmap& caret = score::ScoreSymbols::Get().Caret();
        const QPoint at = view_.caretRect_.topLeft();
        // Each black pixel of the caret picture is XORed with white, which flips the pixel below
        // it. Painting it again flips it back.
        for (int y = 0; y < caret.height(); ++y)
            for (int x = 0; x < caret.width(); ++x)
                if (caret.pixel(x, y) == platform::ui::colors::black) p.fillRect(at.x() + x, at.y() + y, 1, 1, Qt::white);
    }

    void focusInEvent(QFocusEvent* event) override {
        CanvasWidget::focusInEvent(event);
        view_.focusGained();
    }
    void focusOutEvent(QFocusEvent* event) override {
        CanvasWidget::focusOutEvent(event);
        view_.focusLost();
    }

private:
    CQorView& view_;
};

// area_ is created first, because the focus proxy and the layout both refer to it.
CQorView::CQorView(CQorDoc& document, FrameServices& frame, QWidget* parent) : ScoreViewBase(document, frame, parent) {
    setObjectName(QStringLiteral("CQorView"));
    area_ = new ScoreClientArea(*this, this);
    vBar_ = new QScrollBar(Qt::Vertical, this);
    hBar_ = new QScrollBar(Qt::Horizontal, this);
    vBar_->setObjectName(QStringLiteral("VerticalScrollBar"));
    hBar_->setObjectName(QStringLiteral("HorizontalScrollBar"));
    // The vertical range stays 0..0 until OnInitialUpdate knows the rows.
    vBar_->setRange(0, 0);
    hBar_->setRange(0, 100);
    hBar_->setPageStep(10);
    vBar_->setPageStep(10);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(area_, 0, 0);
    grid->addWidget(vBar_, 0, 1);
    grid->addWidget(hBar_, 1, 0);
    setFocusProxy(area_);
    setMinimumSize(120, 80);

    // FIXME: line steps of the vertical bar move the caret as the arrow keys do once the view
    // has its keys; until then every request goes to the row it names.
    QObject::connect(vBar_, &QScrollBar::valueChanged, this, [this](int value) {
        // When the code sets the bar itself, the flag stops the change from moving the caret back.
        if (!settingBars_) GoToRow(value);
    });
    QObject::connect(hBar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!settingBars_) SetHorizontalScroll(value);
    });

    blink_ = new QTimer(this);
    // Each tick flips the phase and repaints only the caret's rectangle.
    QObject::connect(blink_, &QTimer::timeout, this, [this] {
        caretShown_ = !caretShown_;
        area_->update(caretRect_);
    });
}

CQorView::~CQorView() {
    // The client area calls back into this view on focus-out; delete it while the view is whole,
    // or a view destroyed with the focus gets that call after its own part is gone.
    setFocusProxy(nullptr);
    delete area_;
    area_ = nullptr;
}

platform::ui::CanvasWidget& CQorView::ClientArea() const { return *area_; }

// --- Framework ---------------------------------------------------------------------------------

void CQorView::OnInitialUpdate() {
    // The rows are rebuilt before the bars, because the range comes from layout_.lastRow.
    RebuildRows();
    settingBars_ = true;
    vBar_->setRange(0, layout_.lastRow);
    vBar_->setValue(anchor_.row);
    hBar_->setRange(0, 100);
    hBar_->setValue(0);
    settingBars_ = false;
    hScroll_ = 0;
    area_->invalidate();  // in case the window painted before the rows were built
}

void CQorView::OnUpdate(int hint) {
    RebuildRows();
    // A non-zero hint only refreshes the row table. The bars, the repaint and the caret info are
    // left alone.
    if (hint != 0) return;
    settingBars_ = true;
    vBar_->setRange(0, layout_.lastRow);
    vBar_->setValue(anchor_.row);
    settingBars_ = false;
    area_->invalidate();
    UpdateCaretInfo();
}

void CQorView::RebuildRows() {
    const CQorDoc& doc = GetDocument();
    // Without a line buffer the count passed is 0, so the table is built empty.
    layout_ = score::RebuildRows(doc.GetLines(), doc.GetLines() ? doc.GetLineCount() : 0, doc.GetSettings(), rows_);
}

int CQorView::CountRowsToDraw() const {
    return score::CountRowsToDraw(rows_, GetDocument().GetLines(), topRow_, area_->height());
}

bool CQorView::IsAnchorAtRowEnd() const {
    const score::RowInfo& row = rows_[anchor_.row];
    // The anchor counts as at the row's end when it is past the row's last line or on an empty
    // row. It also counts when it sits on a row-ending bar line.
    if (anchor_.column >= row.lineCount || row.firstLine == score::kEmptyRow) return true;
    const LineRecord* lines = GetDocument().GetLines();
    return lines != nullptr && LineKindOf(lines[row.firstLine + anchor_.column]) == kBarLineEndsRow;
}

int CQorView::barNumberAt(score::Position p) const { return score::BarNumberAt(rows_, GetDocument().GetLines(), p.row, p.column); }

void CQorView::UpdateCaretInfo() {
    FrameServices& frame = Frame();
    // Only the active view reports to the frame. Any other view returns before even placing its
    // caret.
    if (!frame.IsActiveView(this)) return;
    // Example: top row 3 and caret row 5 put the caret 2*kRowHeight + kCaretTopY from the top of
    // the area.
    setCaretPosition(ColumnX(caret_.row, caret_.column), (caret_.row - topRow_) * kRowHeight + score::kCaretTopY);

    const CQorDoc& doc = GetDocument();
    const SongSettings settings = doc.GetSettings();
    const LineRecord* lines = doc.GetLines();
    const int count = lines != nullptr ? doc.GetLineCount() : 0;
    const score::RowInfo& row = rows_[caret_.row];
    // An empty row, or one starting past the end, makes p reach count. That marks the caret as
    // being after the last line.
    const int first = row.firstLine == score::kEmptyRow ? count : std::min<int>(row.firstLine, count);
    const int p = first + caret_.column;
    const int atEnd = p >= count ? 1 : 0;
    LineRecord copy{};
    // At the end there is no line to show, so a fresh line with the song's settings stands in for
    // it.
    if (atEnd) InitLine(copy, settings);
    else copy = lines[p];

    // The palettes are only updated when the frame also implements ScorePalettes. A frame without
    // it still gets the status texts.
    auto* palettes = dynamic_cast<ScorePalettes*>(&frame);
    if (palettes != nullptr) {
        palettes->SyncNotePalette(copy);
        // The buffer holds one blank record past the last line, where an appended line goes.
        palettes->ShowLineInEffectPalette(settings, lines != nullptr ? lines + std::min(p, count) : nullptr, atEnd);
        palettes->ShowLineInZoomPalette(settings, lines != nullptr ? lines + first : nullptr, caret_.column, atEnd);
    }

    // Rows are 0-based here and shown 1-based.
    frame.SetCaretLine(caret_.row + 1);
    frame.SetCaretBar(barNumberAt(caret_));
    if (anchor_ == caret_) {
        frame.SetAnchorLineText("");
        frame.SetAnchorBarText("");
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%3d行", anchor_.row + 1);
        frame.SetAnchorLineText(text);
        std::snprintf(text, sizeof text, "%3d小節", barNumberAt(anchor_));
        frame.SetAnchorBarText(text);
    }

    // The notes are cleared only after the note, effect and zoom palettes have their copies, so
    // only the keyboard palette sees an empty chord.
    if (frame.GetInsertMode() || IsAnchorAtRowEnd()) NoteSetClear(copy.notes);
    if (palettes != nullptr) palettes->ShowLineInKeyboardPalette(copy);
}

// --- Selection ---------------------------------------------------------------------------------

bool CQorView::HasSelection() const { return !(anchor_ == caret_); }

std::pair<int, int> CQorView::GetSelectedLines() const {
    const score::Position e = score::Earlier(anchor_, caret_);
    const score::Position l = score::Later(anchor_, caret_);
    const score::RowInfo& er = rows_[e.row];
    int first = er.firstLine + e.column;
    // A column past the row's end means the selection starts at the next row's first line. When
    // that row is empty, it starts right after this row's lines.
    if (e.column >= er.lineCount) {
        const score::RowInfo& next = rows_[e.row + 1];
        first = next.firstLine != score::kEmptyRow ? next.firstLine : er.firstLine + er.lineCount;
    }
    // With no selection the range is empty, {first, first-1}, and so the callers' loops run zero
    // times.
    if (!HasSelection()) return {first, first - 1};
    int last = 0;
    // A later end below the last row makes the range end at the last row's last line.
    if (l.row > layout_.lastRow) {
        const score::RowInfo& lr = rows_[layout_.lastRow];
        last = lr.firstLine + lr.lineCount - 1;
    } else {
        const score::RowInfo& lr = rows_[l.row];
        last = lr.firstLine + std::min<int>(l.column, lr.lineCount) - 1;
    }
    return {first, last};
}

// --- Drawing -----------------------------------------------------------------------------------

int CQorView::ColumnX(int row, int column) const { return score::ColumnX(rows_, row, column, hScroll_); }

void CQorView::drawOneRow(Canvas& canvas, int row, int place, int bottomExtra) {
    const int top = place * kRowHeight;
    const int marked = row == anchor_.row ? anchor_.column : 0xFFFF;
    // Only the anchor's row gets its column as the marked one. The time signature is drawn only on
    // row 0, and only when the time code is not 0.
    score::DrawStaff(canvas, layout_.key, layout_.timeCode, {0, top, area_->width(), top + kRowHeight - 1 + bottomExtra},
                     GetDocument().GetLines(), rows_[row], marked, row == 0 && layout_.timeCode != 0, hScroll_);
}

void CQorView::OnDraw(Canvas& canvas) {
    DrawRows(canvas, false);
    // The caret info is refreshed after each paint, so the caret follows any scroll that caused
    // the repaint.
    UpdateCaretInfo();
}

void CQorView::DrawRows(Canvas& canvas, bool selectionOnly) {
    const int n = CountRowsToDraw();
    for (int i = 0; i < n; ++i) {
        // With selectionOnly set, the rows are left as drawn and only the inversion runs again.
        // Run twice, it clears the selection highlight.
        if (!selectionOnly) drawOneRow(canvas, topRow_ + i, i, 0);
        DrawSelection(canvas, i);
    }
}

void CQorView::DrawRow(int place) {
    // Drawn at once, outside a paint event, one pixel taller than a row so the bottom edge is
    // covered too.
    area_->drawNow([&](Canvas& canvas) { drawOneRow(canvas, topRow_ + place, place, 1); });
}

void CQorView::DrawRowsFrom(Canvas& canvas, int from) {
    const int h = area_->height();
    // One row more than fit, plus one for a part-shown row. Example: a height of 2.5 rows gives
    // 2+1+1 = 4.
    const int n = h / kRowHeight + 1 + (h % kRowHeight != 0 ? 1 : 0);
    for (int i = 0; i < n && from + i <= layout_.lastRow; ++i) drawOneRow(canvas, from + i, i, 0);
}

void CQorView::DrawRowsBefore(Canvas& canvas, int from) {
    const int h = area_->height();
    const int n = h / kRowHeight + 1 + (h % kRowHeight != 0 ? 1 : 0);
    // The rows end with from at the bottom place and start no earlier than row 0.
    const int start = std::max(0, from - n + 1);
    for (int r = start; r <= from; ++r) drawOneRow(canvas, r, r - start, 0);
}

void CQorView::RefreshRows(int otherPlace) {
    const int place = anchor_.row - topRow_;
    const int visible = CountRowsToDraw();
    // Only places inside the visible rows are drawn. A negative otherPlace draws nothing.
    if (place >= 0 && place < visible) DrawRow(place);
    if (otherPlace >= 0 && otherPlace < visible) DrawRow(otherPlace);
    UpdateCaretInfo();
}

void CQorView::DrawSelection(Canvas& canvas, int place) {
    if (!HasSelection()) return;
    const int r = topRow_ + place;
    const auto columns = score::ColumnsBetween(rows_, anchor_, caret_, r);
    // Rows outside the selection get no inversion.
    if (!columns) return;
    canvas.invertRect(
        {ColumnX(r, columns->first), place * kRowHeight, ColumnX(r, columns->second), place * kRowHeight + kRowHeight});
}

void CQorView::InvertColumns(int row, int a, int b) {
    // The columns may come in either order. Equal columns invert nothing.
    if (a > b) std::swap(a, b);
    if (a == b) return;
    const int place = row - topRow_;
    area_->drawNow([&](Canvas& canvas) {
        canvas.invertRect({ColumnX(row, a), place * kRowHeight, ColumnX(row, b), place * kRowHeight + kRowHeight});
    });
}

// --- Caret -------------------------------------------------------------------------------------

void CQorView::focusGained() {
    caretCreated_ = true;
    caretShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    // The timer ticks at half the flash time, so one on-and-off cycle lasts one flash time. A zero
    // or negative flash time starts no timer and the caret stays shown.
    if (flash > 0) blink_->start(flash / 2);
    UpdateCaretInfo();
    area_->update(caretRect_);
}

void CQorView::focusLost() {
    // With caretCreated_ cleared, paintEvent stops drawing the caret. Repainting its rectangle
    // erases it.
    caretCreated_ = false;
    blink_->stop();
    area_->update(caretRect_);
}

void CQorView::setCaretPosition(int x, int y) {
    const QRect moved(x, y, 1, score::kCaretHeight);
    // An unchanged position does nothing, so the blink phase is kept.
    if (moved == caretRect_) return;
    // The old rectangle is repainted so the caret disappears from there.
    area_->update(caretRect_);
    caretRect_ = moved;
    caretShown_ = true;  // a moved caret shows at once
    // Restarting the running timer gives the moved caret a full shown phase.
    if (blink_->isActive()) blink_->start();
    area_->update(caretRect_);
}

// --- Positions and scrolling -------------------------------------------------------------------

void CQorView::SetAnchor(score::Position p) {
    const bool hadSelection = HasSelection();
    anchor_ = p;
    caret_ = p;
    rememberedColumn_ = p.column;
    // Anchor and caret become the same, so a selection that existed must be erased. Without one,
    // the screen is left as it is.
    if (hadSelection) area_->invalidate();
    UpdateCaretInfo();
}

void CQorView::SetCaret(score::Position p) {
    caret_ = p;
    area_->invalidate();
    UpdateCaretInfo();
}

void CQorView::SetTopRow(int row) {
    // The top row is kept within 0..lastRow.
    topRow_ = std::clamp(row, 0, layout_.lastRow);
    area_->invalidate();
}

void CQorView::setVerticalBar(int position) {
    settingBars_ = true;
    vBar_->setValue(position);
    settingBars_ = false;
}

void CQorView::setHorizontalBar(int position) {
    settingBars_ = true;
    // Rows longer than the bar's 100 columns keep scrolling; the bar grows with them.
    hBar_->setRange(0, std::max(100, position));
    hBar_->setValue(position);
    settingBars_ = false;
}

void CQorView::SetHorizontalScroll(int columns) {
    columns = std::max(columns, 0);
    // An unchanged scroll neither moves the bar nor repaints.
    if (columns == hScroll_) return;
    hScroll_ = columns;
    setHorizontalBar(columns);
    area_->invalidate();
    // The repaint happens at once, not when the event loop comes round.
    area_->repaintNow();
}

void CQorView::GoToRow(int row) {
    row = std::clamp(row, 0, layout_.lastRow);
    const int v = area_->height() / kRowHeight;
    const int count = rows_[row].lineCount;
    int column = rememberedColumn_;
    // The column comes from the remembered one, clipped to the row. Example: remembered 7 on a
    // 4-line row gives 3. On the last row it gives 4, the place after its last line. An empty row
    // gives -1, raised to 0 below.
    if (count - 1 < rememberedColumn_) column = row == layout_.lastRow ? count : count - 1;
    const bool hadSelection = HasSelection();
    anchor_ = caret_ = {row, std::max(column, 0)};
    // A row already among the v whole rows shown keeps the top row and only redraws what changed.
    if (row >= topRow_ && row < topRow_ + v) {
        if (hadSelection) area_->invalidate();
        UpdateCaretInfo();
        setVerticalBar(row);
        return;
    }
    // Near the end the view is filled up to the last row, otherwise the row goes to the top.
    // Example: lastRow 20, v 5 and row 18 give top row 16.
    topRow_ = row > layout_.lastRow - v ? std::max(0, layout_.lastRow - v + 1) : row;
    setVerticalBar(row);
    area_->invalidate();
}

// --- Printing ----------------------------------------------------------------------------------

int CQorView::PrintPageCount(QPrinter& printer) const {
    // The page count is the number of pages in the plan for this printer's page size.
    return static_cast<int>(PlanScorePages({GetDocument().GetLines(), &rows_, layout_}, printer).pages.size());
}

bool CQorView::Print(QPrinter& printer, int firstPage, int lastPage) const {
    return PrintScore({GetDocument().GetLines(), &rows_, layout_}, printer, firstPage, lastPage);
}

void CQorView::FilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    StartFromSetup(printer, Frame().PrinterSetup());
    platform::ui::PrintRequest request;
    request.flags = 0x4u;  // PD_NOSELECTION: the whole song or a range of its pages
    request.printer = &printer;
    request.minPage = 1;
    // The dialog always offers at least page 1, even for an empty plan.
    request.maxPage = std::max(1, PrintPageCount(printer));
    if (!platform::ui::dialogs().print(this, request)) return;
    // Only a page range the user chose is passed on. Otherwise 0 and 0 print all pages.
    const bool range = printer.printRange() == QPrinter::PageRange;
    if (Print(printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0)) return;
    // A printer that cannot start leaves only this warning.
    platform::ui::messageBox(this, QStringLiteral("印刷できませんでした。\nﾌﾟﾘﾝﾀか出力先のﾌｧｲﾙを確かめてください。"),
                             QStringLiteral("キルネ"), platform::ui::MessageButtons::Ok,
                             platform::ui::MessageIcon::Warning);
}

QPrintPreviewDialog* CQorView::FilePrintPreview() {
    // Modal to the program but not blocking: the pages show until the user closes the window.
    auto* preview = new QPrintPreviewDialog(this);
    // The dialog deletes itself when closed, so the returned pointer is only good until then.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowModality(Qt::ApplicationModal);
    StartFromSetup(*preview->printer(), Frame().PrinterSetup());
    // Each refresh of the preview prints all pages into its printer.
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { Print(*printer); });
    // Its own print and page set-up buttons go through our dialogs too: printing closes the
    // preview and runs the Print command; a page set-up changes only these pages.
    for (QAction* action : preview->findChildren<QAction*>()) {
        // The actions are found by their translated text, since the dialog offers no other handle
        // on them.
        if (action->text() == QPrintPreviewDialog::tr("Print")) {
            // The dialog's own handler is removed first, so only the replacement runs.
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QObject::connect(action, &QAction::triggered, this, [this, preview] {
                preview->close();
                FilePrint();
            });
        } else if (action->text() == QPrintPreviewDialog::tr("Page setup")) {
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QObject::connect(action, &QAction::triggered, preview, [preview] {
                // The preview is only redrawn when the page set-up was accepted.
                if (platform::ui::dialogs().pageSetup(preview, {{}, preview->printer()}))
                    if (auto* pages = preview->findChild<QPrintPreviewWidget*>()) pages->updatePreview();
            });
        }
    }
    preview->show();
    return preview;
}

ScoreViewBase* MakeScoreView(CQorDoc& document, FrameServices& frame, QWidget* parent) {
    // Returns a new view that has no rows yet. OnInitialUpdate builds them.
    return new CQorView(document, frame, parent);
}

}  // namespace qor
