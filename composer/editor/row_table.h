#pragma once
// The rows of a song part as the score shows them: each row runs up to and including a row-end
// line (kind 14); the last row holds the lines after the last row end. The table grows with the
// part (a part of 3000 lines can hold 3000 row ends, so 3001 rows), and the row marks the user
// sets stay with their row number across rebuilds.
//
// Plain code, no Qt; UI thread in practice.

#include "composer/document/line_record.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qor::score {

inline constexpr std::uint16_t kEmptyRow = 0xFFFF;  // first line of an unused entry

struct RowInfo {
    std::uint16_t firstLine = kEmptyRow;  // index of the row's first line record
    std::uint16_t lineCount = 0;          // lines in the row, the closing row end included
    std::int16_t x = 0;                   // pixels from the left to column 0, before scrolling
    std::uint16_t rowMark = 0;            // 1 when the user marked the row (yellow background)
    std::uint16_t barsBefore = 0;         // bar lines and row ends in all earlier rows
};

class RowTable {
public:
    // Entry r; an empty entry for rows past the table's end.
    const RowInfo& operator[](int r) const;
    int size() const { return static_cast<int>(rows_.size()); }

    // Row marks live in the entries and survive rebuilds.
    void SetMark(int r, bool marked);
    bool IsMarked(int r) const { return (*this)[r].rowMark != 0; }

    // Used by RebuildRows.
    std::vector<RowInfo>& entries() { return rows_; }

private:
    std::vector<RowInfo> rows_;
};

// A place in the rows: column c of a row is the line at the row's first line + c. The view draws
// its anchor and caret at positions, and the position model moves them.
struct Position {
    int row = 0;
    int column = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

// Reading order: row first, then column.
constexpr bool IsBefore(Position a, Position b) { return a.row < b.row || (a.row == b.row && a.column < b.column); }
// The one of a and b that comes first in reading order, and the other; a when they are equal.
constexpr Position Earlier(Position a, Position b) { return IsBefore(b, a) ? b : a; }
constexpr Position Later(Position a, Position b) { return IsBefore(b, a) ? a : b; }

// Columns first..last (last excluded) of `row` that lie between positions a and b (either order):
// from the earlier one's column, or 0, up to the later one's column, or the row's line count.
// nullopt when none of the row does.
std::optional<std::pair<int, int>> ColumnsBetween(const RowTable& table, Position a, Position b, int row);

// Left edge in pixels of `column` of `row` with `hScroll` columns scrolled off to the left.
int ColumnX(const RowTable& table, int row, int column, int hScroll);

// What a rebuild copies from the song settings.
struct RowLayout {
    int key = 0;               // bounded key-signature code 0..14
    int keyPictureWidth = 18;  // 18 + 8 x accidentals
    int timeCode = 0;          // bounded time-signature code 0..7; 0 shows none
    int lastRow = 0;           // the row that holds the end of the part
};

// Rebuilds the table from the part's lines (`lines[0..lineCount)`; a blank line, kind 0, also
// ends the part): every entry is cleared but for its mark, every row's x is the key picture's
// width + 12 (+ 20 in row 0 when a time signature shows), and the lines are walked into rows.
RowLayout RebuildRows(const LineRecord* lines, int lineCount, const SongSettings& settings, RowTable& table);

// How many rows a window `clientHeight` pixels high draws from `topRow`: client height / 139 + 1,
// cut before the first unused entry; the empty last row after a row end is drawn, and the top
// row always is.
int CountRowsToDraw(const RowTable& table, const LineRecord* lines, int topRow, int clientHeight);

// Bar number (from 1) of the position at `column` of `row`: the bars before the row plus the
// bar lines and row ends left of the column, plus 1.
int BarNumberAt(const RowTable& table, const LineRecord* lines, int row, int column);

}  // namespace qor::score
