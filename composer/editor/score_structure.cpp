#include "composer/editor/score_structure.h"

#include "composer/document/qor_doc.h"
#include "composer/editor/chord_layout.h"

#include <algorithm>

namespace qor::score {

namespace {

// Columns of `row` between the anchor's and the caret's, the larger one excluded (and cut to
// the row's line count when it is the caret's).
std::pair<int, int> rowRange(const RowTable& rows, Position anchor, Position caret) {
    const RowInfo& r = rows[anchor.row];
    int from = std::min(anchor.column, caret.column);
    int to = std::max(anchor.column, caret.column);
    if (caret.column >= anchor.column) to = std::min<int>(to, r.lineCount);
    return {r.firstLine + from, r.firstLine + to - 1};
}

bool canTieLines(const LineRecord* lines, int first, int last) {
    if (first > last) return false;
    const NoteSet notes = lines[first].notes;
    int counted = 0;
    for (int i = first; i <= last; ++i) {
        const int kind = LineKindOf(lines[i]);
        if (IsRestKind(kind)) return false;
        if (kind == kBarLine) continue;
        if (!NoteSetEquals(lines[i].notes, notes)) return false;
        ++counted;
    }
    return counted > 0;
}

}  // namespace

int LengthIn32nds(const LineRecord& line) {
    const int kind = LineKindOf(line);
    if (!IsMusicalKind(kind)) return 0;
    const int plain = 32 >> ((kind - 1) % 6);
    switch (LineDots(line)) {
    case 1: return plain * 3 / 2;
    case 2: return plain * 7 / 4;
    default: return plain;
    }
}

bool IsPlainLength(int n) { return n == 16 || n == 8 || n == 4 || n == 2 || n == 1; }

int GetTupletCount(const RowTable& rows, const LineRecord* lines, Position anchor, Position caret) {
    if (anchor.row != caret.row || rows[anchor.row].firstLine == kEmptyRow) return 0;
    const auto [first, last] = rowRange(rows, anchor, caret);
    if (first > last) return 0;
    int shortest = 32;
    int total = 0;
    for (int i = first; i <= last; ++i) {
        if (LineKindOf(lines[i]) >= kBarLine || LineKindOf(lines[i]) == kBlank) return 0;
        const int n = LengthIn32nds(lines[i]);
        shortest = std::min(shortest, n);
        total += n;
    }
    if (!IsPlainLength(shortest) || total % shortest != 0) return 0;
    return total / shortest;
}

bool CanTie(const RowTable& rows, const LineRecord* lines, Position anchor, Position caret, int first, int last) {
    if (anchor.row != caret.row) return canTieLines(lines, first, last);
    if (rows[anchor.row].firstLine == kEmptyRow) return false;
    const auto [from, to] = rowRange(rows, anchor, caret);
    return canTieLines(lines, from, to);
}

bool NoteToRest(ScoreEditing& editing, CQorDoc& doc, int first, int last) {
    if (first > last) return true;
    if (!editing.SaveUndo(UndoKind::Effect, first, last)) return false;
    for (int i = first; i <= last; ++i) {
        LineRecord line = doc.GetLine(i);
        const int kind = LineKindOf(line);
        if (!IsNoteKind(kind)) continue;
        line.kindDots = static_cast<std::uint8_t>((line.kindDots & ~kKindMask) | (kind + 6));
        doc.ReplaceLine(i, line);
    }
    // Rests cannot carry a tie: the chains through the range end or start where it does.
    doc.ClearTie(first, last);
    doc.SetModifiedFlag();
    return true;
}

std::optional<int> PreviousMark(const RowTable& rows, int topRow) {
    for (int r = topRow - 1; r >= 0; --r)
        if (rows.IsMarked(r)) return r;
    return std::nullopt;
}

std::optional<int> NextMark(const RowTable& rows, int topRow, int lastRow) {
    for (int r = topRow + 1; r <= lastRow; ++r)
        if (rows.IsMarked(r)) return r;
    return std::nullopt;
}

void GoToPreviousMark(PositionModel& model, const ScorePositions& s, ScoreEditWindow& w) {
    const std::optional<int> row = s.topRow == 0 ? std::nullopt : PreviousMark(w.Rows(), s.topRow);
    if (row) model.GoToRow(*row);
    else w.Beep();
}

void GoToNextMark(PositionModel& model, const ScorePositions& s, ScoreEditWindow& w) {
    const std::optional<int> row = s.topRow == w.LastRow() ? std::nullopt : NextMark(w.Rows(), s.topRow, w.LastRow());
    if (row) model.GoToRow(*row);
    else w.Beep();
}

}  // namespace qor::score
