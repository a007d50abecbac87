// Hit tests, selection ranges, moves and extends across rows, scroll decisions, dragging and
// the highlight of the score view's positions.
#include "composer/editor/tests/score_fixture.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::score;
using namespace qor::score::testing;

namespace {

// Each test loads a pattern, sets positions through `at` or `state`, and checks the model against
// the fake window's rows (139 pixels tall, columns 30 pixels wide in these cases).
class ScorePositionModel : public ScoreFixture {};

// --- Hit tests ------------------------------------------------------------------------------------

struct HitCase {
    const char* what;
    int row;
    // For example, dx 16 is 16 pixels into column 0, which the half-column rule rounds to column
    // 1.
    int dx;  // pixels right of the row's column 0
    // The position the hit test settles on, held within the row: never below 0 or past the row end
    // or append column.
    int column;
    // The column under the point with no rounding: -1 left of the row start, 4 past a row whose
    // last column is 3.
    int raw;
    bool inside;  // after the row start and before its end
};

TEST_F(ScorePositionModel, ColumnFromPointFollowsTheHalfColumnRuleAndTheRowEnd) {
    load("qqq/qq");  // row 0: three notes and the row end (columns 0-3); row 1: two notes, append at 2
    // With 30-pixel columns, dx 0 to 15 stays on column 0 and 16 goes to column 1; past the last
    // column there is a 15-pixel margin, dx 130 inside and 135 outside.
    const HitCase cases[] = {
        {"left edge of column 0", 0, 0, 0, 0, true},
        {"15 pixels in stays", 0, 15, 0, 0, true},
        {"16 pixels in takes the next column", 0, 16, 1, 0, true},
        {"well into the row end stays on it", 0, 3 * 30 + 25, 3, 3, true},
        {"right of the row end, within 15 pixels", 0, 4 * 30 + 10, 3, 4, true},
        {"15 pixels right of the row end is outside", 0, 4 * 30 + 15, 3, 4, false},
        {"left of the row start", 0, -10, 0, -1, false},
        {"last row: past the last note is the append position", 1, 1 * 30 + 20, 2, 1, true},
        {"last row: right of the last column within 15 pixels", 1, 2 * 30 + 14, 2, 2, true},
        {"last row: 15 pixels right is outside", 1, 2 * 30 + 15, 2, 2, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // y is 50 pixels into the row's 139-pixel band, with top row 0.
        const Point p{window.rows[c.row].x + c.dx, c.row * 139 + 50};
        EXPECT_EQ(model.RowFromPoint(p), c.row);
        EXPECT_EQ(model.ColumnFromPoint(p), c.column);
        EXPECT_EQ(model.RawColumnFromPoint(p), c.raw);
        EXPECT_EQ(model.IsAfterRowStart(p) && model.IsBeforeRowEnd(p), c.inside);
    }
}

TEST_F(ScorePositionModel, RowFromPointCountsFromTheTopRowAndHitTestsUseTheScroll) {
    load("qqqqqqqq/qq/qq/qq");
    state.topRow = 2;
    // With top row 2, y 0 to 138 is row 2 and y 139 starts row 3.
    EXPECT_EQ(model.RowFromPoint({0, 0}), 2);
    EXPECT_EQ(model.RowFromPoint({0, 138}), 2);
    EXPECT_EQ(model.RowFromPoint({0, 139}), 3);
    state.topRow = 0;
    state.hScroll = 3;
    // Column 5 now stands where column 2 stood.
    const Point p{window.rows[0].x + 2 * 30 + 5, 10};
    EXPECT_EQ(model.ColumnFromPoint(p), 5);
    // Three scrolled columns move the row start 3 × 30 = 90 pixels left.
    EXPECT_EQ(model.RowStartX(p), window.rows[0].x - 90);
}

// --- Selection ranges -----------------------------------------------------------------------------

struct RangeCase {
    const char* what;
    Position anchor;
    Position caret;
    bool selection;
    // Lines, inclusive; with no selection the range is empty, first one above last.
    int first;
    int last;
};

TEST_F(ScorePositionModel, SelectedLinesRunInReadingOrder) {
    load("qqq/qq/qqq");  // row 0: lines 0-3; row 1: lines 4-6; row 2: lines 7-9, append at column 3
    const RangeCase cases[] = {
        {"no selection: empty range at the anchor", {1, 1}, {1, 1}, false, 5, 4},
        {"within a row", {0, 1}, {0, 3}, true, 1, 2},
        {"caret before the anchor", {0, 3}, {0, 1}, true, 1, 2},
        {"across rows", {0, 2}, {1, 1}, true, 2, 4},
        {"backwards across rows", {2, 1}, {0, 2}, true, 2, 7},
        {"to the append position takes the last line", {2, 0}, {2, 3}, true, 7, 9},
        {"from the row end column", {0, 3}, {1, 0}, true, 3, 3},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        at(c.anchor, c.caret);
        EXPECT_EQ(model.HasSelection(), c.selection);
        EXPECT_EQ(model.GetSelectedLines(), std::make_pair(c.first, c.last));
    }
}

TEST_F(ScorePositionModel, HighlightColumnsPerRow) {
    load("qqq/qq/qqq");
    at({0, 2}, {2, 1});
    // Columns 2 and 3; the second value is one past the last highlighted column.
    EXPECT_EQ(model.SelectedColumns(0), std::make_pair(2, 4));  // to the row's line count
    EXPECT_EQ(model.SelectedColumns(1), std::make_pair(0, 3));  // a whole row between
    // The caret's column 1 is not highlighted, so only column 0 is.
    EXPECT_EQ(model.SelectedColumns(2), std::make_pair(0, 1));
    // Row 3 does not exist, so there is nothing to highlight.
    EXPECT_EQ(model.SelectedColumns(3), std::nullopt);
    const PixelRect r = *model.SelectionRect(1);
    // Row 1's three columns are 90 pixels wide; y 139 to 278 is its band.
    EXPECT_EQ(r, (PixelRect{window.rows[1].x, 139, window.rows[1].x + 90, 278}));
    at({1, 2}, {1, 0});
    // Anchor after the caret gives the same ordered pair.
    EXPECT_EQ(model.SelectedColumns(1), std::make_pair(0, 2));
    EXPECT_EQ(model.SelectedColumns(0), std::nullopt);
}

TEST_F(ScorePositionModel, UpdateHighlightInvertsWhatEnteredOrLeftTheSelection) {
    load("qqq/qq/qqq");
    struct Case {
        const char* what;
        Position old;
        Position now;
        std::vector<Invert> inverts;
    };
    // Each Invert covers the band between old and new caret, starting at the old caret's row, with
    // end columns one past the last, as in SelectedColumns.
    const Case cases[] = {
        {"same row", {0, 1}, {0, 3}, {{0, 1, 3}}},
        {"down a row", {0, 1}, {1, 2}, {{0, 1, 4}, {1, 0, 2}}},
        {"up a row", {1, 2}, {0, 1}, {{1, 0, 2}, {0, 1, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.inverts.clear();
        state.caret = c.now;
        model.UpdateHighlight(c.old);
        EXPECT_EQ(window.inverts, c.inverts);
    }
}

// --- Keys -----------------------------------------------------------------------------------------

enum Key { Left, Right, Up, Down };

struct MoveCase {
    const char* what;
    Position anchor;
    Position caret;
    // rememberedColumn before the key; Up and Down aim for it, not for the caret's column.
    int remembered;
    Key key;
    bool shift;
    Position anchorAfter;
    Position caretAfter;
    int rememberedAfter;
};

TEST_F(ScorePositionModel, ArrowKeysMoveAndExtendAcrossRows) {
    // Row ends at columns 4, 2 and 6; the last row has one note with its append position at 1.
    load("qqqq/qq/qqqqqq/q");  // row ends at columns 4, 2, 6; last row: one note, append at 1
    const MoveCase cases[] = {
        {"Right at the append position does nothing", {3, 1}, {3, 1}, 1, Right, false, {3, 1}, {3, 1}, 1},
        {"Shift+Right there does nothing and keeps the selection", {3, 0}, {3, 1}, 1, Right, true, {3, 0}, {3, 1}, 1},
        {"Right within a row", {0, 1}, {0, 1}, 1, Right, false, {0, 2}, {0, 2}, 2},
        {"Right on the row end goes to the next row", {0, 4}, {0, 4}, 4, Right, false, {1, 0}, {1, 0}, 0},
        {"Left at column 0 goes to the row end above", {1, 0}, {1, 0}, 0, Left, false, {0, 4}, {0, 4}, 4},
        {"Left at the start of the part does nothing", {0, 0}, {0, 0}, 0, Left, false, {0, 0}, {0, 0}, 0},
        {"Left collapses to the caret first", {0, 1}, {0, 3}, 3, Left, false, {0, 2}, {0, 2}, 2},
        {"Down into a shorter last row lands on the append position", {2, 5}, {2, 5}, 5, Down, false, {3, 1}, {3, 1}, 5},
        {"Down into a shorter row lands on its row end", {0, 3}, {0, 3}, 3, Down, false, {1, 2}, {1, 2}, 3},
        {"Down keeps the remembered column where it fits", {1, 2}, {1, 2}, 3, Down, false, {2, 3}, {2, 3}, 3},
        {"Down on the last row does nothing", {3, 0}, {3, 0}, 0, Down, false, {3, 0}, {3, 0}, 0},
        {"Up on row 0 does nothing", {0, 2}, {0, 2}, 2, Up, false, {0, 2}, {0, 2}, 2},
        {"Up keeps the remembered column", {2, 1}, {2, 1}, 4, Up, false, {1, 2}, {1, 2}, 4},
        {"Shift+Right extends", {0, 1}, {0, 1}, 1, Right, true, {0, 1}, {0, 2}, 2},
        {"Shift+Down extends to the row end below", {0, 3}, {0, 3}, 3, Down, true, {0, 3}, {1, 2}, 3},
        {"Shift+Left over the row start goes to the row end above", {1, 1}, {1, 0}, 0, Left, true, {1, 1}, {0, 4}, 4},
        {"Shift+Up on row 0 does nothing", {0, 1}, {0, 2}, 2, Up, true, {0, 1}, {0, 2}, 2},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh state each case, so a scroll made by one case does not shift the next.
        state = ScorePositions{};
        state.anchor = c.anchor;
        state.caret = c.caret;
        state.rememberedColumn = c.remembered;
        // Set as `at` does, so that vertical moves start from the caret's row.
        state.vPosition = c.caret.row;
        switch (c.key) {
        case Left: model.KeyLeft(c.shift); break;
        case Right: model.KeyRight(c.shift); break;
        case Up: model.KeyUp(c.shift); break;
        case Down: model.KeyDown(c.shift); break;
        }
        EXPECT_EQ(state.anchor, c.anchorAfter);
        EXPECT_EQ(state.caret, c.caretAfter);
        EXPECT_EQ(state.rememberedColumn, c.rememberedAfter);
    }
}

TEST_F(ScorePositionModel, ShiftUpAtTheTopOfTheWindowLandsOnTheRowEndAndVerticalMovesKeepIt) {
    load("qqqq/qq/qqqqqq/q");
    state.topRow = 1;
    at({1, 1});
    // Row 0 is above the window, so the window scrolls to it; the caret lands on its row end,
    // column 4, not column 1, and 4 becomes the remembered column.
    model.KeyUp(true);
    EXPECT_EQ(state.topRow, 0);
    EXPECT_EQ(state.caret, (Position{0, 4}));
    EXPECT_EQ(state.rememberedColumn, 4);
    model.KeyDown(true);
    // Row 1's row end is column 2, but the remembered column stays 4.
    EXPECT_EQ(state.caret, (Position{1, 2}));  // the shorter row's row end
    model.KeyDown(true);
    EXPECT_EQ(state.caret, (Position{2, 4}));  // column 4 again
    // Shift moves keep the anchor throughout.
    EXPECT_EQ(state.anchor, (Position{1, 1}));
}

TEST_F(ScorePositionModel, MovingPastTheWindowEdgesScrolls) {
    load("qqqq/qq/qq/qq/qq/qq/q");  // 7 rows, 4 visible
    at({3, 0});
    // Rows 0-3 fill the window; row 4 is only partly shown, so it scrolls up one row.
    model.KeyDown(false);  // row 4 is not wholly visible
    EXPECT_EQ(state.topRow, 1);
    EXPECT_EQ(state.anchor, (Position{4, 0}));
    ASSERT_EQ(window.scrolls.size(), 1u);
    // A scroll of one row height (139 pixels) upward.
    EXPECT_EQ(window.scrolls[0], std::make_pair(0, -139));

    at({1, 0});
    model.KeyUp(false);  // row 0 is above the window
    EXPECT_EQ(state.topRow, 0);
    EXPECT_EQ(state.anchor, (Position{0, 0}));

    // Right on the row end of the last visible row scrolls it up.
    state.topRow = 0;
    at({3, 2});
    // Row 3 ("qq/") ends at column 2, and Right leads onto row 4, below the window.
    model.KeyRight(false);
    EXPECT_EQ(state.topRow, 1);
    EXPECT_EQ(state.anchor, (Position{4, 0}));
}

TEST_F(ScorePositionModel, ScrollDecisionsAtTheEdges) {
    load("qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq/q");  // 40 notes in row 0
    window.width = 300;
    // With 30-pixel columns, column 7 spans 260 to 290 and column 8 spans 290 to 320.
    const int x0 = window.rows[0].x;  // 50: column c at 50 + 30c
    // Column 8's right edge is at 50 + 270 = 320, past 300.
    EXPECT_FALSE(model.NeedsScrollRight(0, 6, 1));  // column 7 ends at 290
    EXPECT_TRUE(model.NeedsScrollRight(0, 7, 1));
    EXPECT_TRUE(model.IsColumnVisible(0, 8));  // left edge 290 inside
    EXPECT_FALSE(model.IsColumnVisible(0, 9));
    EXPECT_FALSE(model.NeedsScrollLeft(0, 0, 1));
    state.hScroll = 2;
    EXPECT_TRUE(model.NeedsScrollLeft(0, 0, 1));   // scrolled, at column 0
    // Moving one left from column 1 reaches column 0, which is scrolled off the left.
    EXPECT_TRUE(model.NeedsScrollLeft(0, 1, 1));   // column 0 is off to the left
    EXPECT_FALSE(model.NeedsScrollLeft(0, 2, 1));
    // Two scrolled columns put column 2 where column 0 was.
    EXPECT_EQ(model.ColumnX(0, 2), x0);
    EXPECT_TRUE(model.NeedsScrollUp(0, 1));
    EXPECT_FALSE(model.NeedsScrollDown(2, 1));  // rows 0-3 are whole in 4 x 139
    EXPECT_TRUE(model.NeedsScrollDown(3, 1));
}

TEST_F(ScorePositionModel, RowsWiderThanAHundredColumnsScrollDrawAndHitTestWithOneValue) {
    load(std::string(150, 'q') + "/q");
    window.width = 400;
    // The range comes from the widest row and the window width, not a fixed 100.
    const int range = HorizontalScrollRange(window.rows, window.LastRow(), window.width);
    EXPECT_GT(range, 100);
    at({0, 0});
    for (int i = 0; i < 150; ++i) model.KeyRight(false);
    EXPECT_EQ(state.anchor, (Position{0, 150}));  // the row end
    EXPECT_GT(state.hScroll, 100);
    EXPECT_LE(state.hScroll, range);
    const int x = model.ColumnX(0, 150);
    EXPECT_GE(x, 0);
    // The row end column's left edge is inside the window.
    EXPECT_LT(x + 30, window.width + 30);
    // The column drawn at x is the column hit at x.
    EXPECT_EQ(model.ColumnFromPoint({x + 5, 50}), 150);
    // The horizontal bar moves within the derived range, not 0..100.
    model.HorizontalBar(ScrollRequest::Thumb, range + 50);
    EXPECT_EQ(state.hScroll, range);
    model.HorizontalBar(ScrollRequest::PageBack, 0);
    // A page is ten columns.
    EXPECT_EQ(state.hScroll, range - 10);
    EXPECT_EQ(state.anchor, (Position{0, 150}));  // positions do not move
}

TEST_F(ScorePositionModel, LeftAtColumnZeroOfAScrolledRowScrollsBack) {
    load(std::string(40, 'q') + "/q");
    window.width = 300;
    at({0, 0});
    state.hScroll = 3;
    // There is no row above to go to, so Left scrolls one column back and stays on column 0.
    model.KeyLeft(false);
    EXPECT_EQ(state.hScroll, 2);
    EXPECT_EQ(state.anchor, (Position{0, 0}));
    // Left from the next row's start lands on a row end far right: scrolled so it shows.
    state.hScroll = 0;
    at({1, 0});
    model.KeyLeft(false);
    // Row 0's row end is at column 40, 1250 pixels past the row start, so the row scrolls until it
    // is visible.
    EXPECT_EQ(state.anchor, (Position{0, 40}));
    EXPECT_TRUE(model.IsColumnVisible(0, 40));
    EXPECT_LE(model.ColumnX(0, 40) + 30, window.width);
}

TEST_F(ScorePositionModel, VerticalBarPagesTenRowsAndStopsAtTheLastRow) {
    std::string p;
    for (int i = 0; i < 24; ++i) p += "q/";
    load(p + "q");  // 25 rows
    at({0, 0});
    // A page moves the anchor and the top row ten rows.
    model.VerticalBar(ScrollRequest::PageForward, 0);
    EXPECT_EQ(state.anchor, (Position{10, 0}));
    EXPECT_EQ(state.topRow, 10);
    model.VerticalBar(ScrollRequest::PageForward, 0);
    model.VerticalBar(ScrollRequest::PageForward, 0);
    EXPECT_EQ(state.anchor.row, 24);
    // The third page stops at the last row, 24; top row 21 puts it at the bottom of a 4-row
    // window.
    EXPECT_EQ(state.topRow, 24 - 4 + 1);
    EXPECT_EQ(state.vPosition, 24);
    model.VerticalBar(ScrollRequest::PageBack, 0);
    // Paging back goes ten rows from 24.
    EXPECT_EQ(state.anchor.row, 14);
    model.VerticalBar(ScrollRequest::LineForward, 0);
    EXPECT_EQ(state.anchor.row, 15);
    model.VerticalBar(ScrollRequest::Thumb, 3);
    EXPECT_EQ(state.anchor.row, 3);
    // The thumb value is taken as a row.
    EXPECT_EQ(state.topRow, 3);
}

TEST_F(ScorePositionModel, GoToRowWithinTheWindowDropsTheSelectionHighlight) {
    load("qq/qq/qq/q");
    at({0, 0}, {1, 1});
    window.clearRecord();
    // `at` set the remembered column to the caret's column 1, so row 2 is entered at column 1.
    model.GoToRow(2);
    EXPECT_EQ(state.anchor, (Position{2, 1}));  // the remembered column
    EXPECT_EQ(state.caret, (Position{2, 1}));
    // A single invalidation clears the old highlight.
    EXPECT_EQ(window.invalidations, 1);
}

// --- Mouse ----------------------------------------------------------------------------------------

TEST_F(ScorePositionModel, ClickPlacesAnchorAndCaretAndMovesThePointerToTheColumn) {
    load("qqq/qq");
    at({0, 0}, {1, 1});
    // 20 pixels into column 2 passes its middle, so the click takes column 3, and the pointer is
    // moved to that column's left edge.
    model.LeftButtonDown(pointAt(0, 2, 20));
    EXPECT_EQ(state.anchor, (Position{0, 3}));
    EXPECT_EQ(state.caret, (Position{0, 3}));
    EXPECT_EQ(state.rememberedColumn, 3);
    EXPECT_TRUE(state.buttonDown);
    EXPECT_TRUE(window.captured);
    EXPECT_EQ(window.pointer.x, model.ColumnX(0, 3));
    EXPECT_EQ(window.invalidations, 1);  // the old selection goes
    model.LeftButtonUp();
    EXPECT_FALSE(state.buttonDown);
    EXPECT_FALSE(window.captured);
}

TEST_F(ScorePositionModel, ClickOnARowCutByTheBottomEdgeScrollsItUp) {
    load("qq/qq/qq/qq");
    // Row 2 spans y 278 to 417 but the window ends at 328, so the clicked row is cut.
    window.height = 2 * 139 + 50;
    at({0, 0});
    // dx 35 is 5 pixels past column 1's left edge, so column 1.
    model.LeftButtonDown({window.rows[2].x + 35, 2 * 139 + 20});
    EXPECT_EQ(state.topRow, 1);
    EXPECT_EQ(state.anchor, (Position{2, 1}));
    // When the rows cannot move (the bar is at its end), the clicked row is still the one taken.
    load("qq/qq/qq");
    state = ScorePositions{};
    at({2, 0});
    model.LeftButtonDown({window.rows[2].x + 5, 2 * 139 + 20});
    // With three rows, row 2 is the last, so the rows cannot scroll, yet the click still lands on
    // row 2.
    EXPECT_EQ(state.topRow, 0);
    EXPECT_EQ(state.anchor, (Position{2, 0}));
}

TEST_F(ScorePositionModel, ClickOutsideTheRowMovesNothing) {
    load("qqq/qq");
    at({1, 1});
    // x 5 lies left of the row start, so the positions stay; the button still counts as down.
    model.LeftButtonDown({5, 50});  // over the clef
    EXPECT_EQ(state.anchor, (Position{1, 1}));
    EXPECT_TRUE(state.buttonDown);
    // y 417 is in row 3, which does not exist.
    model.LeftButtonDown({10, 3 * 139});  // below the last row
    EXPECT_EQ(state.anchor, (Position{1, 1}));
}

TEST_F(ScorePositionModel, DraggingSeveralRowsDownReachesThePointerAtOnce) {
    load("qqqq/qqqq/qqqq/qq");
    model.LeftButtonDown(pointAt(0, 1));
    model.TrackDrag(pointAt(2, 3));
    EXPECT_EQ(state.anchor, (Position{0, 1}));
    EXPECT_EQ(state.caret, (Position{2, 3}));
    EXPECT_EQ(model.GetSelectedLines(), std::make_pair(1, 12));
    // One call also reaches a point above the caret.
    model.TrackDrag(pointAt(1, 0));
    EXPECT_EQ(state.caret, (Position{1, 0}));
}

TEST_F(ScorePositionModel, DragRightOfTheLastRowEndsAtTheAppendPosition) {
    // A target column the steps can never reach must not hold the drag in a loop.
    load("qq/qq");
    model.LeftButtonDown(pointAt(1, 0));
    // Far right on the last row clamps to its append position, column 2.
    model.ExtendTo({window.width - 1, 139 + 60});
    EXPECT_EQ(state.caret, (Position{1, 2}));
    model.ExtendTo({window.width - 1, 60});  // right of a row with a row end: its row end
    EXPECT_EQ(state.caret, (Position{0, 2}));
    // y 695 is in row 5, which does not exist.
    model.ExtendTo({50, 5 * 139});  // past the last row: nothing
    EXPECT_EQ(state.caret, (Position{0, 2}));
}

TEST_F(ScorePositionModel, DragOutsideTheWindowRunsTheAutoScrollTimer) {
    load("qqqq/qqqq/qqqq/qqqq/qqqq/qq");
    struct Case {
        const char* what;
        Point p;
        int timerMs;
    };
    // Sideways drags tick every 50 ms and vertical ones every 400 ms; 0 means no timer.
    const Case cases[] = {
        {"right of the window", {window.width + 3, 100}, 50},
        {"left of the window", {-1, 100}, 50},
        {"above", {100, -1}, 400},
        {"below", {100, window.height + 1}, 400},
        {"on the bottom edge extends", {100, window.height}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.timerMs = 0;
        state = ScorePositions{};
        model.LeftButtonDown(pointAt(0, 0));
        model.TrackDrag(c.p);
        EXPECT_EQ(window.timerMs, c.timerMs);
        model.LeftButtonUp();
        // Releasing the button stops the timer.
        EXPECT_EQ(window.timerMs, 0);
    }
    // A running timer keeps its period.
    state = ScorePositions{};
    model.LeftButtonDown(pointAt(0, 0));
    model.TrackDrag({100, -5});
    // Left of the window would ask for 50 ms, but the timer running from above keeps 400.
    model.TrackDrag({-5, 100});
    EXPECT_EQ(window.timerMs, 400);
    model.TrackDrag(pointAt(1, 1));
    // Back inside, the timer stops and the caret follows the pointer.
    EXPECT_EQ(window.timerMs, 0);
    EXPECT_EQ(state.caret, (Position{1, 1}));
}

TEST_F(ScorePositionModel, AutoScrollTicksStepTheCaretButNeverPastTheLastRow) {
    load("qqqq/qqqq/qqqq/qqqq/qqqq/qq");  // 6 rows, 4 visible
    at({2, 1});
    // Ticks act only while the button counts as down, which LeftButtonDown would otherwise set.
    state.buttonDown = true;
    const Point below{100, window.height + 20};
    model.AutoScrollTick(below);
    // One tick moves one row, from row 2 to row 3.
    EXPECT_EQ(state.caret, (Position{3, 1}));
    for (int i = 0; i < 10; ++i) model.AutoScrollTick(below);
    EXPECT_EQ(state.caret.row, 5);
    // Row 5 is the last; top row 2 shows rows 2 to 5 in the 4-row window.
    EXPECT_EQ(state.topRow, 2);
    EXPECT_EQ(state.anchor, (Position{2, 1}));
    // A tall window with room below the last row: still never past it.
    window.height = 139 * 10;
    // The extra room below the last row does not let ticks step past it.
    for (int i = 0; i < 3; ++i) model.AutoScrollTick(below);
    EXPECT_EQ(state.caret.row, 5);
    model.AutoScrollTick({window.width + 5, 100});
    EXPECT_EQ(state.caret, (Position{5, 2}));
    model.AutoScrollTick({window.width + 5, 100});
    // Row 5 has two notes, so column 2 is its append position; later ticks to the right leave the
    // caret there.
    EXPECT_EQ(state.caret, (Position{5, 2}));  // the append position
}

}  // namespace
