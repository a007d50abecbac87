#pragma once
// The score view's positions: the anchor (where edits act, the fixed end of a selection), the
// caret (the moving end), the remembered column of vertical moves, the top row and the
// horizontal scroll; the hit tests that turn a point into a row and a column; the moves and
// extends of the arrow keys, the mouse and the auto-scroll timer; the scroll decisions; and the
// columns of the highlight.
//
// A position is (row, column) in the row table; column c of a row is the line at the row's
// first line + c. Valid columns: 0 .. line count - 1 in a row that ends with a row end (the last
// one is the row end's own column, where a new line goes in front of it), 0 .. line count in
// the last row (line count is the append position after the part's last line).
//
// Pixels: a row is 139 high, a column 30 wide; client coordinates, (0, 0) top left. One
// horizontal scroll value (whole columns) serves drawing, hit tests and the scroll bar.
//
// Plain code, no Qt; the window is reached through ScoreWindow. UI thread only.

#include "composer/document/line_record.h"
#include "composer/editor/row_table.h"

#include <optional>
#include <utility>

namespace qor::score {

struct Point {
    int x = 0;
    int y = 0;
};

// Left, top, right, bottom; right and bottom excluded.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The fields of the view that the positions are made of.
struct ScorePositions {
    int topRow = 0;            // row shown at the top of the window
    Position anchor;
    Position caret;
    int rememberedColumn = 0;  // the column vertical moves try to keep
    int hScroll = 0;           // columns scrolled off to the left
    int vPosition = 0;         // the vertical scroll bar: the row of the position that moved last
    bool buttonDown = false;   // between a left-button press in the rows and its release
};

// The window the positions live in: its rows and lines (live: a rebuild changes them), its
// client size, and what it does when they move.
class ScoreWindow {
public:
    virtual ~ScoreWindow() = default;

    virtual const RowTable& Rows() const = 0;
    virtual int LastRow() const = 0;
    // The part's buffer (the line after the last one is blank, kind 0) and its line count.
    virtual const LineRecord* Lines() const = 0;
    virtual int LineCount() const = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;

    // Repaint everything (positions, highlight and caret come from the state).
    virtual void InvalidateAll() = 0;
    // The contents moved by (dx, dy) pixels; what was uncovered is repainted.
    virtual void ScrollContents(int dx, int dy) = 0;
    // Invert columns a..b (either order, the later one excluded) of `row` at once.
    virtual void InvertColumns(int row, int a, int b) = 0;
    // Place the caret and tell the status panes and the palettes where it stands.
    virtual void UpdateCaretInfo() = 0;

    // The auto-scroll timer of a drag (one period per run) and the mouse.
    virtual void StartAutoScroll(int periodMs) = 0;
    virtual void StopAutoScroll() = 0;
    virtual bool IsAutoScrollRunning() const = 0;
    virtual void MovePointerTo(Point) = 0;  // where the platform allows it
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
};

inline constexpr int kAutoScrollTimerId = 11;
inline constexpr int kAutoScrollSidewaysMs = 50;
inline constexpr int kAutoScrollVerticalMs = 400;
inline constexpr int kPageRows = 10;      // vertical bar paging
inline constexpr int kPageColumns = 10;   // horizontal bar paging
inline constexpr int kEndMarkHalfWidth = 15;  // half the end-mark picture: a click that far right of the last column counts

// Scroll bar requests.
enum class ScrollRequest { LineBack, LineForward, PageBack, PageForward, Thumb, Other };

// Largest horizontal scroll the rows need: the last column (the append position or row end) of
// the longest row fits inside the client. Never below 0.
int HorizontalScrollRange(const RowTable& rows, int lastRow, int clientWidth);

class PositionModel {
public:
    PositionModel(ScorePositions& state, ScoreWindow& window) : s_(state), w_(window) {}

    ScorePositions& State() { return s_; }
    const ScorePositions& State() const { return s_; }

    // --- Rows and geometry ------------------------------------------------------------------
    int LineCountOf(int row) const;
    // Line index of a position: the row's first line + the column (cut to the line count).
    int LineIndex(Position p) const;
    // Kind of the line at column c of `row` (the line past the last one is blank).
    int KindAt(int row, int column) const;
    // Largest valid column of `row`.
    int MaxColumn(int row) const;
    // Left edge of a column after horizontal scrolling.
    int ColumnX(int row, int column) const;
    // The column a vertical move lands on in `row`.
    int VerticalColumn(int row) const;

    // --- Hit tests ---------------------------------------------------------------------------
    int RowFromPoint(Point p) const;
    int RowStartX(Point p) const;
    int RowEndX(Point p) const;
    bool IsAfterRowStart(Point p) const;
    bool IsBeforeRowEnd(Point p) const;
    int ColumnFromPoint(Point p) const;
    int RawColumnFromPoint(Point p) const;

    // --- Selection ---------------------------------------------------------------------------
    bool HasSelection() const { return !(s_.anchor == s_.caret); }
    Position Earlier() const { return score::Earlier(s_.anchor, s_.caret); }
    Position Later() const { return score::Later(s_.anchor, s_.caret); }
    // First and last selected line; without a selection an empty range (last = first - 1).
    std::pair<int, int> GetSelectedLines() const;
    // Selected columns a..b (b excluded) of `row`; nullopt when nothing of it is selected.
    std::optional<std::pair<int, int>> SelectedColumns(int row) const;
    // The rectangle that inverts columns a..b of `row` (either order) in the window.
    PixelRect ColumnsRect(int row, int a, int b) const;
    // The highlight of `row`, if any part of it is selected.
    std::optional<PixelRect> SelectionRect(int row) const;

    // --- Visibility --------------------------------------------------------------------------
    bool NeedsScrollLeft(int row, int column, int n) const;
    bool NeedsScrollRight(int row, int column, int n) const;
    bool NeedsScrollUp(int row, int n) const;
    bool NeedsScrollDown(int row, int n) const;
    bool IsColumnVisible(int row, int column) const;
    int FullyVisibleRows() const;

    // --- Keys --------------------------------------------------------------------------------
    void KeyLeft(bool shift);
    void KeyRight(bool shift);
    void KeyUp(bool shift);
    void KeyDown(bool shift);
    // Without Shift a selection collapses to the caret first.
    void Collapse();

    void MoveLeft() { stepLeft(false); }
    void ExtendLeft() { stepLeft(true); }
    void MoveRight() { stepRight(false); }
    void ExtendRight() { stepRight(true); }
    void MoveUp() { stepUp(false); }
    void ExtendUp() { stepUp(true); }
    void MoveDown() { stepDown(false); }
    void ExtendDown() { stepDown(true); }

    // --- Scrolling ---------------------------------------------------------------------------
    void ScrollLeftMove(int n);
    void ScrollRightMove(int n);
    void ScrollUpMove(int n);
    void ScrollDownMove(int n);
    void ScrollLeftExtend(int n);
    void ScrollRightExtend(int n);
    void ScrollUpExtend(int n);
    void ScrollDownExtend(int n, bool keepOldRow);
    // Anchor and caret on `row` (cut to the rows), scrolled into view.
    void GoToRow(int row);
    // The first-row command: GoToRow (0) unless the window already shows row 0 at the top.
    void FirstRow();
    // Select all: the caret at the start, the anchor after the last line of the last row, the
    // window scrolled to the start.
    void SelectAll();
    // Horizontal scroll so that the anchor's column is visible; nothing is repainted.
    void ScrollAnchorIntoView();
    // The scroll bars. `thumb` is the position of a Thumb request.
    void HorizontalBar(ScrollRequest request, int thumb);
    void VerticalBar(ScrollRequest request, int thumb);

    // --- Highlight ---------------------------------------------------------------------------
    // Inverts what entered or left the selection when the caret moved from `old`.
    void UpdateHighlight(Position old);

    // --- Mouse -------------------------------------------------------------------------------
    void LeftButtonDown(Point p);
    void ClickAt(Point p);
    void TrackDrag(Point p);  // mouse move while the button is down
    void ExtendTo(Point p);
    void AutoScrollTick(Point pointer);
    void LeftButtonUp();

private:
    void stepLeft(bool extend);
    void stepRight(bool extend);
    void stepUp(bool extend);
    void stepDown(bool extend);
    // Anchor and caret (move) or the caret alone (extend) to p.
    void place(bool extend, Position p);
    // Horizontal scroll that shows column `column` of `row` whole at the right edge.
    int scrollToShowRight(int row, int column) const;
    int rowX(int row) const { return w_.Rows()[row].x; }

    ScorePositions& s_;
    ScoreWindow& w_;
};

}  // namespace qor::score
