/*
 * Keeps one entry per row and rebuilds the entries from the part's line records. RebuildRows
 * resets every entry except its mark, then walks the lines and closes a row at each row end. The
 * queries read through operator[], which answers for rows outside the table with a shared empty
 * entry, so callers can ask about rows past the part without range checks.
 */
#include "composer/editor/row_table.h"

#include "composer/editor/note_placement.h"
#include "composer/editor/staff_geometry.h"

#include <algorithm>

namespace qor::score {
namespace {

// The table never shrinks below the size the original kept, so that marks set on rows that
// do not exist yet behave as before.
constexpr int kInitialRows = 300;

const RowInfo kEmptyEntry{};

}  // namespace

const RowInfo& RowTable::operator[](int r) const {
    if (r < 0 || r >= size()) return kEmptyEntry;
    return rows_[static_cast<std::size_t>(r)];
}

void RowTable::SetMark(int r, bool marked) {
    // Marks reach up to kMaxLines, the highest row a part can have; the table grows to take the
    // mark, and RebuildRows never shrinks it.
    if (r < 0 || r > kMaxLines) return;  // a part has at most 3001 rows
    if (r >= size()) rows_.resize(static_cast<std::size_t>(r) + 1);
    rows_[static_cast<std::size_t>(r)].rowMark = marked ? 1 : 0;
}

RowLayout RebuildRows(const LineRecord* lines, int lineCount, const SongSettings& settings, RowTable& table) {
    RowLayout layout;
    layout.key = BoundedKey(settings.keySignature);
    layout.keyPictureWidth = KeyPictureWidth(layout.key);
    layout.timeCode = BoundedTimeCode(settings.timeSignature);
    lineCount = std::clamp(lineCount, 0, kMaxLines);
    if (lines == nullptr) lineCount = 0;

    // Rows needed: one per row end plus the last one.
    int rowEnds = 0;
    // Counts only up to the first blank line, like the walk below, so the table has the entry the
    // last ++r reaches; 3 row ends need at least 4 entries.
    for (int i = 0; i < lineCount && LineKindOf(lines[i]) != kBlank; ++i)
        if (LineKindOf(lines[i]) == kBarLineEndsRow) ++rowEnds;
    std::vector<RowInfo>& rows = table.entries();
    rows.resize(std::max({rows.size(), static_cast<std::size_t>(kInitialRows), static_cast<std::size_t>(rowEnds) + 1}));

    const auto x = static_cast<std::int16_t>(layout.keyPictureWidth + kFirstColumnGap);
    // Every entry is reset, including those past the part, so rows left from a longer part read as
    // unused.
    for (RowInfo& r : rows) {
        r.firstLine = kEmptyRow;
        r.lineCount = 0;
        r.x = x;
        r.barsBefore = 0;
    }
    if (layout.timeCode != 0) rows[0].x = static_cast<std::int16_t>(x + kTimeSignatureWidth);

    rows[0].firstLine = 0;
    rows[0].barsBefore = 0;
    layout.lastRow = 0;
    int r = 0;
    int k = 0;
    int bars = 0;
    for (int i = 0; i < lineCount; ++i) {
        const int kind = LineKindOf(lines[i]);
        if (kind == kBlank) break;
        ++k;
        if (kind == kBarLine) ++bars;
        if (kind == kBarLineEndsRow) {
            ++bars;
            rows[static_cast<std::size_t>(r)].lineCount = static_cast<std::uint16_t>(k);
            ++r;
            rows[static_cast<std::size_t>(r)].firstLine = static_cast<std::uint16_t>(i + 1);
            rows[static_cast<std::size_t>(r)].barsBefore = static_cast<std::uint16_t>(bars);
            k = 0;
        }
    }
    // The last row keeps what is left, which is 0 lines when the part ends with a row end.
    rows[static_cast<std::size_t>(r)].lineCount = static_cast<std::uint16_t>(k);
    layout.lastRow = r;
    return layout;
}

int CountRowsToDraw(const RowTable& table, const LineRecord* lines, int topRow, int clientHeight) {
    const int n = std::max(clientHeight, 0) / kRowHeight + 1;
    for (int i = 0; i < n; ++i) {
        const int r = topRow + i;
        // Rows past the table also read as empty, so the count stops at the table's end too.
        if (table[r].lineCount != 0) continue;
        if (i == 0) return 1;
        const RowInfo& above = table[r - 1];
        const bool aboveEndsRow = lines != nullptr && above.lineCount > 0 && above.firstLine != kEmptyRow &&
                                  LineKindOf(lines[above.firstLine + above.lineCount - 1]) == kBarLineEndsRow;
        return aboveEndsRow ? i + 1 : i;
    }
    return n;
}

int BarNumberAt(const RowTable& table, const LineRecord* lines, int row, int column) {
    const RowInfo& info = table[row];
    int bars = info.barsBefore;
    if (lines != nullptr && info.firstLine != kEmptyRow) {
        const int end = std::min(column, static_cast<int>(info.lineCount));
        for (int c = 0; c < end; ++c)
            if (IsBarLine(lines[info.firstLine + c])) ++bars;
    }
    return bars + 1;
}

std::optional<std::pair<int, int>> ColumnsBetween(const RowTable& table, Position a, Position b, int row) {
    const Position e = Earlier(a, b);
    const Position l = Later(a, b);
    if (row < e.row || row > l.row) return std::nullopt;
    std::pair<int, int> columns{0, table[row].lineCount};
    if (row == e.row) columns.first = e.column;
    if (row == l.row) columns.second = l.column;
    // Equal columns mean none of the row lies between, as when the later position is at column 0
    // of its row.
    if (columns.first == columns.second) return std::nullopt;
    return columns;
}

int ColumnX(const RowTable& table, int row, int column, int hScroll) {
    return table[row].x + (column - hScroll) * kColumnWidth;
}

}  // namespace qor::score
