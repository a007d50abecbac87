#pragma once
// CQorView: the score view of one song part. It lays the part's line records out in rows of a
// grand staff (one line per 30-pixel column, one row 139 pixels high), keeps the row table,
// draws the visible rows through DrawStaff into its client picture, places the caret, tells
// the status bar and the palettes where the caret stands, and prints.
//
// The window is a client area (the picture) with a vertical scroll bar (0 to the last row)
// and a horizontal one (columns scrolled off, 0 to 100). The caret is a 1 x 108 picture that
// inverts the client picture where it stands while the view has the focus; it blinks.
//
// Positions are (row, column) pairs in the row table; column c of a row is the line record at
// the row's first line + c. The anchor is where edits act and the fixed end of a selection,
// the caret the moving end; without a selection both are equal.
//
// UI thread only.

#include "composer/frame/score_view_base.h"
#include "composer/document/line_record.h"
#include "composer/editor/row_table.h"

#include <QRect>

#include <memory>

class QPrintPreviewDialog;
class QPrinter;
class QScrollBar;
class QTimer;

namespace platform::ui {
class Canvas;
class CanvasWidget;
class Bitmap;
}  // namespace platform::ui

namespace qor {

class ScoreClientArea;

class CQorView : public ScoreViewBase {
public:
    CQorView(CQorDoc& document, FrameServices& frame, QWidget* parent = nullptr);
    ~CQorView() override;

    // --- Framework ---------------------------------------------------------------------------
    // Rebuilds the rows and sets both scroll bars; the next paint shows the rows.
    void OnInitialUpdate() override;
    // Rebuilds the rows; hint 0 also resets the vertical bar, repaints all and updates the
    // caret information.
    void OnUpdate(int hint) override;
    // Places the caret and tells the frame's panes and the palettes where it stands; nothing
    // unless this is the frame's active view.
    void UpdateCaretInfo() override;
    bool HasSelection() const override;
    // First and last line of the selection; an empty range (last = first - 1) without one.
    std::pair<int, int> GetSelectedLines() const override;

    // --- Rows --------------------------------------------------------------------------------
    void RebuildRows();
    const score::RowTable& Rows() const { return rows_; }
    score::RowTable& Rows() { return rows_; }
    int LastRow() const { return layout_.lastRow; }
    const score::RowLayout& Layout() const { return layout_; }
    int CountRowsToDraw() const;
    bool IsAnchorAtRowEnd() const;

    // --- Drawing -----------------------------------------------------------------------------
    // The paint handler: all visible rows, then the caret information.
    void OnDraw(platform::ui::Canvas& canvas);
    // Every visible row and its highlight; with `selectionOnly` just the highlight.
    void DrawRows(platform::ui::Canvas& canvas, bool selectionOnly);
    // Redraws the row at visible place `place` at once (its background one pixel into the next
    // row), without the highlight.
    void DrawRow(int place);
    // A window's worth of rows laid out from the top, from row `from` down / up to row `from`.
    void DrawRowsFrom(platform::ui::Canvas& canvas, int from);
    void DrawRowsBefore(platform::ui::Canvas& canvas, int from);
    // Redraws the anchor's row and the row at `otherPlace` (unless -1), then the caret info.
    void RefreshRows(int otherPlace);
    // The highlight of the row at visible place `place`: the selected columns, inverted.
    void DrawSelection(platform::ui::Canvas& canvas, int place);
    // Inverts columns a..b (either order, the later one excluded) of `row` at once.
    void InvertColumns(int row, int a, int b);

    // --- Positions and scrolling ------------------------------------------------------------
    score::Position Anchor() const { return anchor_; }
    score::Position Caret() const { return caret_; }
    // Puts anchor and caret (and the remembered column) at one position.
    void SetAnchor(score::Position p);
    // Moves the caret alone: the selection runs between anchor and caret.
    void SetCaret(score::Position p);
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    int HorizontalScroll() const { return hScroll_; }
    // Scrolls sideways to `columns` and repaints at once; positions do not move.
    void SetHorizontalScroll(int columns);
    // Anchor and caret on `row` (the remembered column where the row has it), scrolled into view.
    void GoToRow(int row);
    // Left edge of column `column` of `row`, after horizontal scrolling.
    int ColumnX(int row, int column) const;

    // --- Printing ----------------------------------------------------------------------------
    // Pages the score takes on this printer.
    int PrintPageCount(QPrinter& printer) const;
    // Prints pages first..last (1-based, both included; 0 for all); false when the printer
    // could not start.
    bool Print(QPrinter& printer, int firstPage = 0, int lastPage = 0) const;
    // The Print command (57607): the print dialog (page range allowed) from the program's
    // printer set-up, then printing; a failure says so. The Print Preview command (57609): the
    // preview window of the pages, modal, closed by the user; it prints nothing by itself.
    void FilePrint();
    QPrintPreviewDialog* FilePrintPreview();

    // --- For the frame and tests -------------------------------------------------------------
    platform::ui::CanvasWidget& ClientArea() const;
    QScrollBar& VerticalScrollBar() const { return *vBar_; }
    QScrollBar& HorizontalScrollBar() const { return *hBar_; }
    // Where the caret stands in the client area, and whether it is shown now (focus and blink).
    QRect CaretRect() const { return caretRect_; }
    bool IsCaretCreated() const { return caretCreated_; }

private:
    friend class ScoreClientArea;
    void focusGained();
    void focusLost();
    void setCaretPosition(int x, int y);
    void drawOneRow(platform::ui::Canvas& canvas, int row, int place, int bottomExtra);
    int barNumberAt(score::Position p) const;
    void setVerticalBar(int position);
    void setHorizontalBar(int position);

    ScoreClientArea* area_ = nullptr;  // owned by the layout
    QScrollBar* vBar_ = nullptr;
    QScrollBar* hBar_ = nullptr;
    QTimer* blink_ = nullptr;

    // The fields of the view, as the system has them.
    int topRow_ = 0;
    score::Position anchor_;
    score::RowLayout layout_;
    score::RowTable rows_;
    int hScroll_ = 0;
    score::Position caret_;
    int rememberedColumn_ = 0;

    bool caretCreated_ = false;
    bool caretShown_ = false;  // blink phase
    QRect caretRect_;
    bool settingBars_ = false;  // scroll bar changes made by the view itself
};

// The score editor's view for the application's document template.
ScoreViewBase* MakeScoreView(CQorDoc& document, FrameServices& frame, QWidget* parent);

}  // namespace qor
