/*
 * Maps the score's lines onto the window's rows and columns, and moves the anchor and caret
 * through them for the keys, the scroll bars and the mouse. PositionModel works on the shared
 * ScorePositions state and the window's row table. It asks the window to redraw, scroll pixels or
 * invert columns for the selection highlight. Without Shift a move collapses any selection and
 * moves anchor and caret together; with Shift only the caret moves and each step inverts the
 * columns it crossed. The step helpers choose between a plain move and a Scroll method that shifts
 * both the positions and the contents.
 */
#include "composer/editor/score_positions.h"

#include "composer/editor/staff_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace qor::score {

// The horizontal range in whole columns: the most that any row's right edge overhangs the client
// width, rounded up. That edge lies one column past the row's last line. Example: an edge 76
// pixels past the client with 16-pixel columns needs (76 + 15) / 16 = 5.
int HorizontalScrollRange(const RowTable& rows, int lastRow, int clientWidth) {
    int range = 0;
    for (int r = 0; r <= lastRow && r < rows.size(); ++r) {
        const RowInfo& info = rows[r];
        // Right edge of the row's last column (its line count) with no scrolling.
        const int right = info.x + (info.lineCount + 1) * kColumnWidth;
        const int over = right - clientWidth;
        if (over > 0) range = std::max(range, (over + kColumnWidth - 1) / kColumnWidth);
    }
    return range;
}

// --- Rows and geometry --------------------------------------------------------------------------

int PositionModel::LineCountOf(int row) const { return w_.Rows()[row].lineCount; }

// An empty row stands for the end of the part. Otherwise the column is clamped to 0..lineCount, so
// the append position maps to the line after the row's last.
int PositionModel::LineIndex(Position p) const {
    const RowInfo& info = w_.Rows()[p.row];
    if (info.firstLine == kEmptyRow) return w_.LineCount();
    return info.firstLine + std::clamp(p.column, 0, static_cast<int>(info.lineCount));
}

// Columns left of the row, an empty row, no lines, or an index past the part all read as blank.
int PositionModel::KindAt(int row, int column) const {
    const RowInfo& info = w_.Rows()[row];
    if (info.firstLine == kEmptyRow || column < 0) return kBlank;
    const int index = info.firstLine + column;
    const LineRecord* lines = w_.Lines();
    if (lines == nullptr || index >= w_.LineCount()) return kBlank;
    return LineKindOf(lines[index]);
}

// Only the last row reaches its append position; other rows stop at their last line, the row end.
// Example: a row of 5 lines gives 5 as the last row and 4 otherwise.
int PositionModel::MaxColumn(int row) const {
    const int count = LineCountOf(row);
    return row >= w_.LastRow() ? count : std::max(count - 1, 0);
}

int PositionModel::ColumnX(int row, int column) const { return score::ColumnX(w_.Rows(), row, column, s_.hScroll); }

// Vertical moves keep the remembered column when the row has a line there, and otherwise land on
// the row's highest column. Example: a remembered 7 on a row of 4 lines gives 3, or 4 on the last
// row.
int PositionModel::VerticalColumn(int row) const {
    const int count = LineCountOf(row);
    if (count - 1 >= s_.rememberedColumn) return std::max(s_.rememberedColumn, 0);
    return row >= w_.LastRow() ? count : std::max(count - 1, 0);
}

// --- Hit tests ----------------------------------------------------------------------------------

int PositionModel::RowFromPoint(Point p) const { return p.y / kRowHeight + s_.topRow; }

int PositionModel::RowStartX(Point p) const { return rowX(RowFromPoint(p)) - s_.hScroll * kColumnWidth; }

// The edge lies after the last line's column plus half the end mark, so a press on the mark still
// counts as inside the row.
int PositionModel::RowEndX(Point p) const {
    const int row = RowFromPoint(p);
    return rowX(row) + (LineCountOf(row) - s_.hScroll) * kColumnWidth + kEndMarkHalfWidth;
}

bool PositionModel::IsAfterRowStart(Point p) const { return RowStartX(p) <= p.x; }
bool PositionModel::IsBeforeRowEnd(Point p) const { return RowEndX(p) > p.x; }

// Rounds to the nearer column boundary, except on a row end, which keeps the press on it. Example:
// a point two and a half columns plus one pixel from the row start gives 3. A press past the end
// of a row that closes with a row end is pulled back onto that row end.
int PositionModel::ColumnFromPoint(Point p) const {
    const int row = RowFromPoint(p);
    const int d = p.x - RowStartX(p);
    int c = std::max(d / kColumnWidth, 0);
    if (KindAt(row, c) != kBarLineEndsRow && d % kColumnWidth > kColumnWidth / 2) ++c;
    const int count = LineCountOf(row);
    if (c >= count && c != 0 && count > 0 && KindAt(row, count - 1) == kBarLineEndsRow) c = count - 1;
    return c;
}

// No rounding: the column the point lies in, or -1 left of the row start.
int PositionModel::RawColumnFromPoint(Point p) const {
    const int d = p.x - RowStartX(p);
    if (d < 0) return -1;
    return d / kColumnWidth;
}

// --- Selection ----------------------------------------------------------------------------------

std::pair<int, int> PositionModel::GetSelectedLines() const {
    // Without a selection the range is empty, with last one below first.
    if (!HasSelection()) {
        const int first = LineIndex(s_.anchor);
        return {first, first - 1};
    }
    const Position e = Earlier();
    const Position l = Later();
    const int first = LineIndex(e);
    int last;
    // The later position is exclusive, so the last selected line is the one before it. A later row
    // past the last row takes the last row's final line instead.
    if (l.row > w_.LastRow()) {
        const RowInfo& info = w_.Rows()[w_.LastRow()];
        last = info.firstLine + info.lineCount - 1;
    } else {
        last = LineIndex(l) - 1;
    }
    return {first, last};
}

std::optional<std::pair<int, int>> PositionModel::SelectedColumns(int row) const {
    if (!HasSelection()) return std::nullopt;
    return ColumnsBetween(w_.Rows(), s_.anchor, s_.caret, row);
}

PixelRect PositionModel::ColumnsRect(int row, int a, int b) const {
    const int top = (row - s_.topRow) * kRowHeight;
    return {ColumnX(row, std::min(a, b)), top, ColumnX(row, std::max(a, b)), top + kRowHeight};
}

std::optional<PixelRect> PositionModel::SelectionRect(int row) const {
    const auto columns = SelectedColumns(row);
    if (!columns) return std::nullopt;
    return ColumnsRect(row, columns->first, columns->second);
}

// --- Visibility ---------------------------------------------------------------------------------

int PositionModel::FullyVisibleRows() const { return std::max(w_.ClientHeight(), 0) / kRowHeight; }

// Also true at column 0 of a row scrolled sideways, so a step left there scrolls back rather than
// going to the row above.
bool PositionModel::NeedsScrollLeft(int row, int column, int n) const {
    return ColumnX(row, std::max(column - n, 0)) < 0 || (s_.hScroll >= 1 && column == 0);
}

bool PositionModel::NeedsScrollRight(int row, int column, int n) const {
    return ColumnX(row, column + n) + kColumnWidth >= w_.ClientWidth();
}

bool PositionModel::NeedsScrollUp(int row, int n) const { return row - n < s_.topRow; }

// Example: with topRow 10 and 8 fully visible rows, a step down from row 17 gives 7 + 1 >= 8, so
// the view scrolls.
bool PositionModel::NeedsScrollDown(int row, int n) const { return (row - s_.topRow) + n >= FullyVisibleRows(); }

bool PositionModel::IsColumnVisible(int row, int column) const {
    const int x = ColumnX(row, column);
    return x >= 0 && x <= w_.ClientWidth();
}

// --- Keys ---------------------------------------------------------------------------------------

void PositionModel::Collapse() {
    // Only a selection collapses: the anchor joins the caret and the whole view is redrawn to
    // clear the highlight.
    if (!HasSelection()) return;
    s_.anchor = s_.caret;
    s_.rememberedColumn = s_.caret.column;
    s_.buttonDown = false;
    w_.InvalidateAll();
}

void PositionModel::KeyLeft(bool shift) {
    if (shift) {
        // Shift extends unless the caret is already at the very start of the part, unscrolled.
        if (!(s_.caret == Position{0, 0} && s_.hScroll == 0)) ExtendLeft();
        return;
    }
    // Without Shift a selection first collapses onto the caret, so the move starts from there.
    Collapse();
    if (!(s_.anchor == Position{0, 0} && s_.hScroll == 0)) MoveLeft();
}

void PositionModel::KeyRight(bool shift) {
    // Nothing at the append position of the last row, and a selection stays.
    if (s_.caret.column >= LineCountOf(s_.caret.row)) return;
    if (shift) {
        ExtendRight();
        return;
    }
    Collapse();
    MoveRight();
}

void PositionModel::KeyUp(bool shift) {
    if (shift) {
        if (s_.caret.row > 0) ExtendUp();
        return;
    }
    Collapse();
    if (s_.anchor.row > 0) MoveUp();
}

void PositionModel::KeyDown(bool shift) {
    if (shift) {
        if (s_.caret.row < w_.LastRow()) ExtendDown();
        return;
    }
    Collapse();
    if (s_.anchor.row < w_.LastRow()) MoveDown();
}

// Extending moves only the caret; otherwise anchor and caret land together.
void PositionModel::place(bool extend, Position p) {
    if (extend) {
        s_.caret = p;
    } else {
        s_.anchor = p;
        s_.caret = p;
    }
}

// The smallest scroll, in columns, that brings the column's right edge inside the client. Example:
// a column 400 pixels in, 16-pixel columns and a 300-pixel client give (416 - 300) / 16 + 1 = 8,
// which puts the column at 272..288.
int PositionModel::scrollToShowRight(int row, int column) const {
    const int x = rowX(row) + column * kColumnWidth;  // before scrolling
    return std::max((x + kColumnWidth - w_.ClientWidth()) / kColumnWidth + 1, 0);
}

// Extending steps from the caret and moving steps from the anchor; old keeps the caret for the
// highlight.
void PositionModel::stepLeft(bool extend) {
    const Position from = extend ? s_.caret : s_.anchor;
    const Position old = s_.caret;
    if (from.column == 0 && s_.hScroll == 0) {
        if (from.row == 0) return;
        const int r = from.row - 1;
        const int column = std::max(LineCountOf(r) - 1, 0);  // the row end of the row above
        // The row above is on screen, so only the positions change, plus a horizontal jump when
        // its row end lies off the right.
        if (!NeedsScrollUp(from.row, 1)) {
            place(extend, {r, column});
            s_.rememberedColumn = column;
            s_.vPosition = r;
            if (IsColumnVisible(r, column)) {
                w_.UpdateCaretInfo();
            } else {
                s_.hScroll = scrollToShowRight(r, column);
                w_.InvalidateAll();
            }
            if (extend) UpdateHighlight(old);
            return;
        }
        if (extend) {
            ScrollUpExtend(1);
            return;
        }
        // A row up and a horizontal jump are both needed, so the state is set at once and the
        // whole view is redrawn rather than scrolled.
        if (!IsColumnVisible(r, column)) {
            --s_.topRow;
            place(false, {r, column});
            s_.rememberedColumn = column;
            s_.vPosition = r;
            s_.hScroll = scrollToShowRight(r, column);
            w_.InvalidateAll();
            return;
        }
        // The remembered column is set before ScrollUpMove so that its VerticalColumn lands on
        // this row end.
        s_.anchor.column = s_.caret.column = s_.rememberedColumn = column;
        ScrollUpMove(1);
        return;
    }
    if (NeedsScrollLeft(from.row, from.column, 1)) {
        if (extend) ScrollLeftExtend(1);
        else ScrollLeftMove(1);
        return;
    }
    place(extend, {from.row, from.column - 1});
    s_.rememberedColumn = from.column - 1;
    w_.UpdateCaretInfo();
    if (extend) UpdateHighlight(old);
}

void PositionModel::stepRight(bool extend) {
    const Position from = extend ? s_.caret : s_.anchor;
    const Position old = s_.caret;
    // An ordinary column steps right; a row end or the append position goes on to the next row.
    if (from.column < LineCountOf(from.row) && KindAt(from.row, from.column) != kBarLineEndsRow) {
        if (NeedsScrollRight(from.row, from.column, 1)) {
            if (extend) ScrollRightExtend(1);
            else ScrollRightMove(1);
            return;
        }
        place(extend, {from.row, from.column + 1});
        s_.rememberedColumn = from.column + 1;
        w_.UpdateCaretInfo();
        if (extend) UpdateHighlight(old);
        return;
    }
    // On the row end or at the append position: on to the next row.
    if (from.row >= w_.LastRow()) return;
    const int r = from.row + 1;
    const bool wasScrolled = s_.hScroll != 0;
    if (NeedsScrollDown(from.row, 1)) {
        // Scrolled sideways and needing a row down: the horizontal scroll resets and the rows move
        // down in one redraw.
        if (wasScrolled) {
            s_.hScroll = 0;
            ++s_.topRow;
            place(extend, {r, 0});
            s_.rememberedColumn = 0;
            s_.vPosition = r;
            w_.InvalidateAll();
            return;
        }
        // Column 0 is remembered before the scroll so that VerticalColumn puts the caret at the
        // start of the new row.
        s_.caret.column = s_.rememberedColumn = 0;
        if (extend) {
            // keepOldRow makes ScrollDownExtend skip the old row's inversion, since
            // UpdateHighlight inverts both rows right after.
            ScrollDownExtend(1, true);
            UpdateHighlight(old);
        } else {
            s_.anchor.column = 0;
            ScrollDownMove(1);
        }
        return;
    }
    place(extend, {r, 0});
    s_.rememberedColumn = 0;
    // Moving to a new row resets the horizontal scroll; a view that was scrolled sideways needs a
    // full redraw.
    s_.hScroll = 0;
    s_.vPosition = r;
    if (wasScrolled) w_.InvalidateAll();
    else w_.UpdateCaretInfo();
    if (extend) UpdateHighlight(old);
}

void PositionModel::stepUp(bool extend) {
    const Position from = extend ? s_.caret : s_.anchor;
    const Position old = s_.caret;
    if (NeedsScrollUp(from.row, 1)) {
        if (extend) ScrollUpExtend(1);
        else ScrollUpMove(1);
        return;
    }
    const int r = from.row - 1;
    place(extend, {r, VerticalColumn(r)});
    s_.vPosition = r;
    w_.UpdateCaretInfo();
    if (extend) UpdateHighlight(old);
}

void PositionModel::stepDown(bool extend) {
    const Position from = extend ? s_.caret : s_.anchor;
    const Position old = s_.caret;
    if (NeedsScrollDown(from.row, 1)) {
        // Here the scroll itself inverts the rest of the old row, and no highlight update follows.
        if (extend) ScrollDownExtend(1, false);
        else ScrollDownMove(1);
        return;
    }
    const int r = from.row + 1;
    place(extend, {r, VerticalColumn(r)});
    s_.vPosition = r;
    w_.UpdateCaretInfo();
    if (extend) UpdateHighlight(old);
}

// --- Scrolling ----------------------------------------------------------------------------------

void PositionModel::ScrollLeftMove(int n) {
    // The pixel scroll uses the change actually made, which is zero when hScroll was already 0,
    // while the anchor still moves back up to n columns.
    const int old = s_.hScroll;
    s_.hScroll = std::max(s_.hScroll - n, 0);
    s_.anchor.column = std::max(s_.anchor.column - n, 0);
    s_.caret = s_.anchor;
    s_.rememberedColumn = s_.anchor.column;
    w_.ScrollContents((old - s_.hScroll) * kColumnWidth, 0);
}

// Unlike the left scroll, nothing here clamps hScroll or the column.
void PositionModel::ScrollRightMove(int n) {
    s_.hScroll += n;
    s_.anchor.column += n;
    s_.caret = s_.anchor;
    s_.rememberedColumn = s_.anchor.column;
    w_.ScrollContents(-n * kColumnWidth, 0);
}

void PositionModel::ScrollLeftExtend(int n) {
    const int old = s_.hScroll;
    s_.hScroll = std::max(s_.hScroll - n, 0);
    s_.caret.column = std::max(s_.caret.column - n, 0);
    s_.rememberedColumn = s_.caret.column;
    w_.ScrollContents((old - s_.hScroll) * kColumnWidth, 0);
}

void PositionModel::ScrollRightExtend(int n) {
    s_.hScroll += n;
    s_.caret.column += n;
    s_.rememberedColumn = s_.caret.column;
    w_.ScrollContents(-n * kColumnWidth, 0);
}

void PositionModel::ScrollUpMove(int n) {
    // Nothing happens at the first row. d is clamped to topRow, so when the top row already shows,
    // only the anchor's column is worked out again.
    if (s_.vPosition <= 0) return;
    const int d = std::clamp(n, 0, s_.topRow);
    s_.topRow -= d;
    s_.anchor.row = std::max(s_.anchor.row - d, 0);
    s_.anchor.column = VerticalColumn(s_.anchor.row);
    s_.caret = s_.anchor;
    s_.vPosition = s_.anchor.row;
    w_.ScrollContents(0, d * kRowHeight);
}

void PositionModel::ScrollDownMove(int n) {
    if (s_.vPosition >= w_.LastRow()) return;
    // d never takes the anchor past the last row.
    const int d = std::clamp(n, 0, std::max(w_.LastRow() - s_.anchor.row, 0));
    s_.topRow += d;
    s_.anchor.row += d;
    s_.anchor.column = VerticalColumn(s_.anchor.row);
    s_.caret = s_.anchor;
    s_.vPosition = s_.anchor.row;
    w_.ScrollContents(0, -d * kRowHeight);
}

void PositionModel::ScrollUpExtend(int n) {
    if (s_.vPosition <= 0) return;
    const int d = std::clamp(n, 0, s_.topRow);
    s_.topRow -= d;
    s_.caret.row = std::max(s_.caret.row - d, 0);
    // The caret lands on the row end of the row above, and vertical moves keep that column.
    s_.caret.column = s_.rememberedColumn = std::max(LineCountOf(s_.caret.row) - 1, 0);
    s_.vPosition = s_.caret.row;
    w_.ScrollContents(0, d * kRowHeight);
}

void PositionModel::ScrollDownExtend(int n, bool keepOldRow) {
    if (s_.vPosition >= w_.LastRow()) return;
    const int d = std::clamp(n, 0, std::max(w_.LastRow() - s_.caret.row, 0));
    // Unless keepOldRow is set, the rest of the old row from the caret to its end is inverted
    // before the caret leaves it.
    if (!keepOldRow) w_.InvertColumns(s_.caret.row, s_.caret.column, LineCountOf(s_.caret.row));
    s_.caret.row += d;
    s_.caret.column = VerticalColumn(s_.caret.row);
    s_.topRow += d;
    s_.vPosition = s_.caret.row;
    w_.ScrollContents(0, -d * kRowHeight);
}

void PositionModel::GoToRow(int row) {
    row = std::clamp(row, 0, w_.LastRow());
    const int v = FullyVisibleRows();
    const bool hadSelection = HasSelection();
    // The row is on screen, so only the positions move.
    if (row >= s_.topRow && row < s_.topRow + v) {
        place(false, {row, VerticalColumn(row)});
        s_.vPosition = row;
        // A selection's highlight goes with it.
        if (hadSelection) w_.InvalidateAll();
        else w_.UpdateCaretInfo();
        return;
    }
    // A row among the last v rows puts the last row at the bottom; any other row goes to the top.
    // Example: last row 50, 10 visible rows and row 45 give topRow 41, while row 30 gives 30.
    s_.topRow = row > w_.LastRow() - v ? std::max(w_.LastRow() - v + 1, 0) : row;
    place(false, {row, VerticalColumn(row)});
    s_.vPosition = row;
    w_.InvalidateAll();
}

void PositionModel::FirstRow() {
    // Does nothing while row 0 is already the top row, wherever the anchor is.
    if (s_.topRow != 0) GoToRow(0);
}

void PositionModel::SelectAll() {
    const int last = w_.LastRow();
    // The caret goes to the start and the anchor to the append position of the last row, with the
    // view at the top.
    s_.caret = {0, 0};
    s_.anchor = {last, LineCountOf(last)};
    s_.topRow = 0;
    s_.hScroll = 0;
    s_.vPosition = 0;
    s_.rememberedColumn = 0;
    w_.InvalidateAll();
}

// Only hScroll changes here; the callers redraw.
void PositionModel::ScrollAnchorIntoView() {
    const int x = ColumnX(s_.anchor.row, s_.anchor.column);
    if (x + kColumnWidth >= w_.ClientWidth()) {
        const int unscrolled = rowX(s_.anchor.row) + s_.anchor.column * kColumnWidth;
        s_.hScroll = std::max((unscrolled - w_.ClientWidth()) / kColumnWidth + 1, 0);
    } else if (x < 0) {
        // The anchor went off to the left (rows joined, lines deleted): show it at the left edge.
        s_.hScroll = std::max(s_.anchor.column, 0);
    }
}

void PositionModel::HorizontalBar(ScrollRequest request, int thumb) {
    // The range is at least the current scroll, so a scroll already past what the rows now need is
    // not snapped back by the clamp.
    const int range = std::max(HorizontalScrollRange(w_.Rows(), w_.LastRow(), w_.ClientWidth()), s_.hScroll);
    int target = s_.hScroll;
    switch (request) {
    case ScrollRequest::LineBack: target = s_.hScroll - 1; break;
    case ScrollRequest::LineForward: target = s_.hScroll + 1; break;
    case ScrollRequest::PageBack: target = s_.hScroll - kPageColumns; break;
    case ScrollRequest::PageForward: target = s_.hScroll + kPageColumns; break;
    case ScrollRequest::Thumb: target = thumb; break;
    case ScrollRequest::Other: return;
    }
    target = std::clamp(target, 0, range);
    if (target == s_.hScroll) return;
    const int old = s_.hScroll;
    s_.hScroll = target;
    w_.ScrollContents((old - target) * kColumnWidth, 0);
}

void PositionModel::VerticalBar(ScrollRequest request, int thumb) {
    int target = s_.vPosition;
    switch (request) {
    // Line steps act like the arrow keys, so the anchor moves with the bar.
    case ScrollRequest::LineBack: KeyUp(false); return;
    case ScrollRequest::LineForward: KeyDown(false); return;
    case ScrollRequest::PageBack: target = s_.vPosition - kPageRows; break;
    case ScrollRequest::PageForward: target = s_.vPosition + kPageRows; break;
    case ScrollRequest::Thumb: target = thumb; break;
    // Other falls through to GoToRow on the current row, which places the anchor there again.
    case ScrollRequest::Other: break;
    }
    GoToRow(std::clamp(target, 0, w_.LastRow()));
}

// --- Highlight ----------------------------------------------------------------------------------

void PositionModel::UpdateHighlight(Position old) {
    // Inverts the columns the caret crossed since `old`, touching only the old and new caret rows.
    // Moving down inverts the rest of the old row and the start of the new one; moving up does the
    // reverse.
    const Position now = s_.caret;
    if (now.row == old.row) {
        if (now.column != old.column) w_.InvertColumns(now.row, old.column, now.column);
    } else if (now.row > old.row) {
        w_.InvertColumns(old.row, old.column, LineCountOf(old.row));
        w_.InvertColumns(now.row, 0, now.column);
    } else {
        w_.InvertColumns(old.row, 0, old.column);
        w_.InvertColumns(now.row, now.column, LineCountOf(now.row));
    }
}

// --- Mouse --------------------------------------------------------------------------------------

void PositionModel::LeftButtonDown(Point p) {
    // Points below the last row are ignored. buttonDown is set whenever the point is on a row,
    // even when ClickAt itself ignores the point.
    if (RowFromPoint(p) > w_.LastRow()) return;
    ClickAt(p);
    s_.buttonDown = true;
}

void PositionModel::ClickAt(Point p) {
    if (!IsAfterRowStart(p) || !IsBeforeRowEnd(p) || RowFromPoint(p) > w_.LastRow()) return;
    // A press clears any highlight.
    if (HasSelection()) w_.InvalidateAll();
    const int visible = FullyVisibleRows();
    if (visible > 0 && RowFromPoint(p) - s_.topRow >= visible) {
        // A row cut by the bottom edge comes up whole; the point goes up with it, but only when
        // the rows really moved.
        const int top = s_.topRow;
        ScrollDownMove(1);
        p.y -= (s_.topRow - top) * kRowHeight;
    }
    const int row = RowFromPoint(p);
    const int column = ColumnFromPoint(p);
    s_.anchor = s_.caret = {row, column};
    s_.rememberedColumn = column;
    w_.UpdateCaretInfo();
    // The pointer snaps to the column's left edge, and the mouse is captured so that drag events
    // keep arriving outside the window.
    w_.MovePointerTo({ColumnX(row, column), p.y});
    w_.CaptureMouse();
}

void PositionModel::TrackDrag(Point p) {
    const int width = w_.ClientWidth();
    const int height = w_.ClientHeight();
    // Leaving sideways is checked before leaving vertically. A point inside, the bottom edge
    // included, stops the timer and extends directly.
    if (p.x >= width || p.x < 0) {
        if (!w_.IsAutoScrollRunning()) w_.StartAutoScroll(kAutoScrollSidewaysMs);
    } else if (p.y < 0) {
        if (!w_.IsAutoScrollRunning()) w_.StartAutoScroll(kAutoScrollVerticalMs);
    } else if (p.y <= height) {
        if (w_.IsAutoScrollRunning()) w_.StopAutoScroll();
        ExtendTo(p);
    } else {
        if (!w_.IsAutoScrollRunning()) w_.StartAutoScroll(kAutoScrollVerticalMs);
    }
}

void PositionModel::ExtendTo(Point p) {
    const int row = RowFromPoint(p);
    if (row > w_.LastRow() || row < 0) return;
    // A point right of the row aims at its last valid column; steps are counted, so a target
    // the steps cannot reach ends the walk instead of looping.
    const int column = std::clamp(ColumnFromPoint(p), 0, MaxColumn(row));
    if (Position{row, column} == s_.caret) return;
    // Rows come first. If the row steps leave the caret short of the target row, the columns are
    // not tried.
    const int rowSteps = std::abs(row - s_.caret.row);
    for (int i = 0; i < rowSteps; ++i) {
        if (row > s_.caret.row) ExtendDown();
        else if (row < s_.caret.row) ExtendUp();
    }
    if (s_.caret.row != row) return;
    const int columnSteps = std::abs(column - s_.caret.column);
    for (int i = 0; i < columnSteps; ++i) {
        if (column > s_.caret.column) ExtendRight();
        else if (column < s_.caret.column) ExtendLeft();
    }
}

void PositionModel::AutoScrollTick(Point pointer) {
    // One step per tick, held back where the keys hold back: never past the last row, the
    // append position or the start of the part.
    if (pointer.y > w_.ClientHeight()) {
        if (s_.caret.row < w_.LastRow()) ExtendDown();
    } else if (pointer.y < 0) {
        if (s_.caret.row > 0) ExtendUp();
    } else if (pointer.x >= w_.ClientWidth()) {
        if (s_.caret.column < LineCountOf(s_.caret.row)) ExtendRight();
    } else if (pointer.x < 0) {
        if (!(s_.caret == Position{0, 0} && s_.hScroll == 0)) ExtendLeft();
    }
}

void PositionModel::LeftButtonUp() {
    // The capture is always released; the timer is stopped only while a press is being tracked.
    w_.ReleaseMouse();
    if (s_.buttonDown) {
        s_.buttonDown = false;
        if (w_.IsAutoScrollRunning()) w_.StopAutoScroll();
    }
}

}  // namespace qor::score
