/*
 * Checks RebuildRows and the queries that read the RowTable it fills. RebuildRows splits a part's
 * lines into rows at row ends and records, per row, the first line, the line count, the bars
 * before it and the first-column x. BarNumberAt, CountRowsToDraw and the row marks then read those
 * entries by row number, and an entry past the last row reads firstLine kEmptyRow. Each test
 * builds a part with the shared test-line helpers, rebuilds a table and checks its entries.
 */
#include "composer/editor/row_table.h"

#include "composer/editor/tests/score_test_lines.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor::score {
namespace {

using namespace qor::score::test_lines;

// Starts from the defaults and overrides only the key and time signature codes, narrowed to the
// 16-bit fields. Codes outside the tables pass through unchanged, and the 20/9 case below relies
// on that.
SongSettings Settings(int key, int time) {
    SongSettings s = DefaultSongSettings();
    s.keySignature = static_cast<std::uint16_t>(key);
    s.timeSignature = static_cast<std::uint16_t>(time);
    return s;
}

// The last-line argument is the index of the part's final record, so a part of n records passes n
// - 1. The defaults, key 0 and time 5, put row 0's first column at x 50 and later rows at x 30, as
// the case table below shows.
RowLayout Rebuild(const std::vector<LineRecord>& part, RowTable& table, int key = 0, int time = 5) {
    return RebuildRows(part.data(), static_cast<int>(part.size()) - 1, Settings(key, time), table);
}

TEST(RowTable, AnEmptyPartHasOneRow) {
    RowTable table;
    const auto part = Part({});
    const RowLayout layout = Rebuild(part, table);
    EXPECT_EQ(layout.lastRow, 0);
    EXPECT_EQ(table[0].firstLine, 0);
    EXPECT_EQ(table[0].lineCount, 0);
    EXPECT_EQ(table[1].firstLine, kEmptyRow);
    EXPECT_EQ(CountRowsToDraw(table, part.data(), 0, 600), 1);
}

// The lone row end belongs to row 0, whose lineCount is 1, and it counts as a bar line, so row 1
// gets barsBefore 1. The empty row after it is the last row and is still drawn.
TEST(RowTable, OneRowEndMakesTwoRowsAndTheEmptyLastRowIsDrawn) {
    RowTable table;
    const auto part = Part({RowEnd()});
    const RowLayout layout = Rebuild(part, table);
    EXPECT_EQ(layout.lastRow, 1);
    EXPECT_EQ(table[0].lineCount, 1);
    EXPECT_EQ(table[1].firstLine, 1);
    EXPECT_EQ(table[1].lineCount, 0);
    EXPECT_EQ(table[1].barsBefore, 1);
    EXPECT_EQ(CountRowsToDraw(table, part.data(), 0, 600), 2);
    EXPECT_EQ(CountRowsToDraw(table, part.data(), 1, 600), 1);
}

TEST(RowTable, RowsBarsAndBarNumbers) {
    RowTable table;
    const auto part = Part({Quarter(60), Bar(), Quarter(62), RowEnd(),   // row 0: 4 lines
                            Quarter(64), Bar(), Quarter(65), RowEnd(),   // row 1
                            Quarter(67)});                               // row 2, the last
    const RowLayout layout = Rebuild(part, table);
    EXPECT_EQ(layout.lastRow, 2);
    const int first[] = {0, 4, 8};
    const int count[] = {4, 4, 1};
    // barsBefore counts bar lines and row ends in earlier rows: row 1 follows one bar line and one
    // row end, giving 2, and row 2 follows four.
    const int before[] = {0, 2, 4};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(table[r].firstLine, first[r]) << r;
        EXPECT_EQ(table[r].lineCount, count[r]) << r;
        EXPECT_EQ(table[r].barsBefore, before[r]) << r;
    }
    EXPECT_EQ(BarNumberAt(table, part.data(), 0, 0), 1);
    EXPECT_EQ(BarNumberAt(table, part.data(), 0, 2), 2);   // right of the bar line
    EXPECT_EQ(BarNumberAt(table, part.data(), 1, 0), 3);   // row ends count as bar lines
    EXPECT_EQ(BarNumberAt(table, part.data(), 1, 3), 4);
    // Column 1 of row 2 is past that row's single line. Row 2 has 4 bars before it, so this column
    // is bar 4 + 1 = 5.
    EXPECT_EQ(BarNumberAt(table, part.data(), 2, 1), 5);   // the append position
}

TEST(RowTable, FirstColumnOfRowOneWithoutBarLinesIsBarTwo) {
    RowTable table;
    const auto part = Part({Quarter(60), Quarter(62), RowEnd(), Quarter(64)});
    Rebuild(part, table);
    // Row 0 holds no bar line, so only its row end comes before row 1, and row 1 starts bar 1 + 1
    // = 2.
    EXPECT_EQ(BarNumberAt(table, part.data(), 1, 0), 2);
}

TEST(RowTable, KeyAndTimeSignatureSetTheColumnStart) {
    struct Case {
        int key, time;
        int row0x, row1x, width;
    };
    // Each key code adds the same amount to the clef width and to every row's start. Code 3 adds
    // 24 (18 to 42, 30 to 54) and code 14 adds 56. A time signature, even code 1, adds 20 to row 0
    // alone.
    const Case cases[] = {
        {0, 0, 30, 30, 18},    // an 18-pixel clef, no time signature: first column at x 30
        {0, 5, 50, 30, 18},    // a time signature moves row 0 only
        {3, 5, 74, 54, 42},
        {14, 1, 106, 86, 74},
        {20, 9, 30, 30, 18},   // codes beyond the tables count as none
    };
    const auto part = Part({Quarter(60), RowEnd(), Quarter(60)});
    for (const Case& c : cases) {
        RowTable table;
        const RowLayout layout = Rebuild(part, table, c.key, c.time);
        EXPECT_EQ(table[0].x, c.row0x) << c.key << "/" << c.time;
        EXPECT_EQ(table[1].x, c.row1x) << c.key << "/" << c.time;
        // Entry 250 lies far past this three-row part, yet it has the later-row x, so entries
        // beyond the last row are set as well.
        EXPECT_EQ(table[250].x, c.row1x) << "unused entries get the same x";
        EXPECT_EQ(layout.keyPictureWidth, c.width);
    }
}

TEST(RowTable, MarksStayWithTheirRowNumber) {
    RowTable table;
    table.SetMark(1, true);
    table.SetMark(5, true);
    // Marks are kept by row number through a rebuild. Row 5 is past this part's last row (2), yet
    // its mark survives.
    Rebuild(Part({Quarter(60), RowEnd(), Quarter(60), RowEnd(), Quarter(60)}), table);
    EXPECT_TRUE(table.IsMarked(1));
    EXPECT_TRUE(table.IsMarked(5));  // beyond the last row, kept for when it comes
    EXPECT_FALSE(table.IsMarked(0));
    // Lines inserted above: the mark stays on row 1.
    Rebuild(Part({RowEnd(), Quarter(60), RowEnd(), Quarter(60), RowEnd(), Quarter(60)}), table);
    EXPECT_TRUE(table.IsMarked(1));
    table.SetMark(1, false);
    EXPECT_FALSE(table.IsMarked(1));
}

TEST(RowTable, GrowsPastThreeHundredRows) {
    // 300 row ends are easy to type; a part of 3000 row ends has 3001 rows.
    std::vector<LineRecord> part(3000, RowEnd());
    part.push_back(Line(kBlank));
    RowTable table;
    table.SetMark(2999, true);
    // 3000 is the index of the blank line, so rows 0 to 2999 each hold one row end and row 3000 is
    // empty.
    const RowLayout layout = RebuildRows(part.data(), 3000, Settings(0, 5), table);
    EXPECT_EQ(layout.lastRow, 3000);
    EXPECT_GE(table.size(), 3001);
    EXPECT_EQ(table[2999].firstLine, 2999);
    EXPECT_EQ(table[2999].lineCount, 1);
    EXPECT_EQ(table[2999].barsBefore, 2999);
    EXPECT_EQ(table[3000].firstLine, 3000);
    EXPECT_EQ(table[3000].lineCount, 0);
    EXPECT_TRUE(table.IsMarked(2999));
    // Four rows of room from row 2999 still gives 2, because only rows 2999 and 3000 exist.
    EXPECT_EQ(CountRowsToDraw(table, part.data(), 2999, 139 * 4), 2);
}

TEST(RowTable, ABlankLineEndsThePart) {
    RowTable table;
    const auto part = Part({Quarter(60), RowEnd(), Line(kBlank), Quarter(62), RowEnd()});
    // The last-line index 5 reaches past the blank at index 2, yet layout stops at the blank.
    // lastRow is 1, row 1 is empty, and the lines after the blank get no row.
    const RowLayout layout = RebuildRows(part.data(), 5, Settings(0, 5), table);
    EXPECT_EQ(layout.lastRow, 1);
    EXPECT_EQ(table[1].lineCount, 0);
    EXPECT_EQ(table[2].firstLine, kEmptyRow);
}

TEST(RowTable, CountRowsToDraw) {
    RowTable table;
    // Rows 0..4; the last row (4) holds one note.
    const auto part = Part({RowEnd(), RowEnd(), RowEnd(), RowEnd(), Quarter(60)});
    Rebuild(part, table);
    const int h = 2 * 139;  // n = 3 rows fit (the third in part)
    EXPECT_EQ(CountRowsToDraw(table, part.data(), 0, h), 3);
    EXPECT_EQ(CountRowsToDraw(table, part.data(), 3, h), 2);  // rows 3, 4; row 5 is unused
    EXPECT_EQ(CountRowsToDraw(table, part.data(), 4, h), 1);
    // With one pixel less than a row, or no height at all, the start row is still counted.
    EXPECT_EQ(CountRowsToDraw(table, part.data(), 0, 138), 1);
    EXPECT_EQ(CountRowsToDraw(table, part.data(), 0, 0), 1);
}

}  // namespace
}  // namespace qor::score
