/*
 * Carries out the score view's editing commands: line lengths in thirty-seconds, the tuplet and
 * tie checks, note to rest, copy, cut, paste and the row-mark searches. The editing commands first
 * ask ScoreEditing for an undo step and change nothing when it is refused. Only then do they
 * change the document. Cut and paste then rebuild the window's rows before they move anchor and
 * caret in the shared ScorePositions, because the new positions index rows that only exist after
 * the rebuild. Last they scroll the anchor into view and repaint everything.
 */
#include "composer/editor/score_structure.h"

#include "composer/document/qor_doc.h"
#include "composer/editor/chord_layout.h"
#include "composer/frame/line_clipboard.h"

#include <algorithm>
#include <cstdlib>

namespace qor::score {

namespace {

// Columns of `row` between the anchor's and the caret's, the larger one excluded (and cut to
// the row's line count when it is the caret's).
std::pair<int, int> rowRange(const RowTable& rows, Position anchor, Position caret) {
    const RowInfo& r = rows[anchor.row];
    int from = std::min(anchor.column, caret.column);
    int to = std::max(anchor.column, caret.column);
    // Only a caret at or after the anchor may point past the row's last line. Example: anchor 3,
    // caret 7, lineCount 5 gives lines first+3..first+4.
    if (caret.column >= anchor.column) to = std::min<int>(to, r.lineCount);
    return {r.firstLine + from, r.firstLine + to - 1};
}

// The first line's notes are the pattern. Bar lines count neither for nor against it, so a range
// made only of bar lines gives false.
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
    // Kinds 1..6 and rests 7..12 share the shift through (kind-1)%6. Example: a quarter rest, kind
    // 9, gives 32>>2 = 8.
    const int plain = 32 >> ((kind - 1) % 6);
    switch (LineDots(line)) {
    // Integer division rounds down. A dotted eighth gives 4*3/2 = 6, and a double-dotted sixteenth
    // gives 2*7/4 = 3.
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
        // Bar lines, row ends, every kind above them and blank lines all refuse the tuplet.
        if (LineKindOf(lines[i]) >= kBarLine || LineKindOf(lines[i]) == kBlank) return 0;
        const int n = LengthIn32nds(lines[i]);
        shortest = std::min(shortest, n);
        total += n;
    }
    // Example: eighth, eighth and quarter give total 16 with shortest 4, so the count is 4. A
    // single dotted eighth has shortest 6, which is not plain, so the result is 0. A whole note
    // gives 32, which is not plain either.
    if (!IsPlainLength(shortest) || total % shortest != 0) return 0;
    return total / shortest;
}

bool CanTie(const RowTable& rows, const LineRecord* lines, Position anchor, Position caret, int first, int last) {
    // Across rows the caller's first..last is checked as given, and no row range is worked out.
    if (anchor.row != caret.row) return canTieLines(lines, first, last);
    if (rows[anchor.row].firstLine == kEmptyRow) return false;
    const auto [from, to] = rowRange(rows, anchor, caret);
    return canTieLines(lines, from, to);
}

bool NoteToRest(ScoreEditing& editing, CQorDoc& doc, int first, int last) {
    if (first > last) return true;
    // The undo step is taken before any line changes. A refusal leaves the document untouched.
    if (!editing.SaveUndo(UndoKind::Effect, first, last)) return false;
    for (int i = first; i <= last; ++i) {
        LineRecord line = doc.GetLine(i);
        const int kind = LineKindOf(line);
        if (!IsNoteKind(kind)) continue;
        // Adding 6 turns note kinds 1..6 into the rest of the same value, 7..12. The other bits of
        // kindDots, such as the dots, stay as they are.
        line.kindDots = static_cast<std::uint8_t>((line.kindDots & ~kKindMask) | (kind + 6));
        doc.ReplaceLine(i, line);
    }
    // Rests cannot carry a tie: the chains through the range end or start where it does.
    doc.ClearTie(first, last);
    doc.SetModifiedFlag();
    return true;
}

void CopyLines(const CQorDoc& doc, LineClipboard& clipboard, int first, int last) {
    if (first > last || !doc.GetLines()) return;
    // The settings travel with the lines, so a paste elsewhere knows what they were written in.
    clipboard.SetClipboardLines(last - first + 1, doc.GetLines() + first, doc.GetSettings());
}

bool CutLines(CQorDoc& doc, LineClipboard& clipboard, ScorePositions& s, PositionModel& model, ScoreEditing& editing,
              ScoreEditWindow& w, int first, int last) {
    if (first > last) return true;
    if (!editing.SaveUndo(UndoKind::Cut, first, last)) return false;
    // The copy is made before the tuplet and tie repairs and the delete, so the clipboard holds
    // the lines as they were.
    CopyLines(doc, clipboard, first, last);
    doc.BreakTupletsAround(first, last);
    doc.ClearTie(first, last);
    doc.DeleteLines(first, last);
    w.RebuildRows();
    // Example: anchor (5,3), caret (8,1) and top row 10 give both at (5,3), top row 7. The top row
    // never goes below 0.
    const int rows = std::abs(s.anchor.row - s.caret.row);
    const Position earlier = Earlier(s.anchor, s.caret);
    s.anchor = s.caret = earlier;
    s.rememberedColumn = earlier.column;
    s.topRow = std::max(s.topRow - rows, 0);
    s.vPosition = s.anchor.row;
    model.ScrollAnchorIntoView();
    w.InvalidateAll();
    return true;
}

PasteResult PasteLines(CQorDoc& doc, const LineClipboard& clipboard, ScorePositions& s, PositionModel& model,
                       ScoreEditing& editing, ScoreEditWindow& w) {
    const int n = clipboard.GetClipboardCount();
    if (n <= 0) return PasteResult::Pasted;
    // Found out before anything changes: no lines, no undo step, no modified flag.
    if (doc.GetLineCount() + n >= kMaxLines) {
        w.ShowMessage(kMessageOverflow);
        return PasteResult::Overflow;
    }
    const int p = editing.AnchorLine();
    if (!editing.SaveUndo(UndoKind::Paste, p, p + n - 1)) return PasteResult::Refused;
    // Past the last line the position is 0, so the end of the part never counts as inside a
    // tuplet.
    auto position = [&](int i) { return i < doc.GetLineCount() ? TupletPosition(doc.GetLines()[i]) : 0; };
    // A paste point inside a tuplet group would split it, so the group is broken before the
    // insert.
    if (position(p) == kTupletInner || position(p) == kTupletLast) doc.BreakTupletAt(p);
    doc.RepairTieAt(p);
    // If the insert fails after the undo step was saved, that step is popped so no empty step
    // remains.
    if (!doc.InsertLines(p, clipboard.GetClipboardData(), n)) {
        w.ShowMessage(kMessageOverflow);
        editing.PopUndo();
        return PasteResult::Overflow;
    }
    // A block copied from the middle of a tuplet group.
    if (position(p) == kTupletInner || position(p) == kTupletLast) doc.ClearTupletForward(p);
    if (position(p + n - 1) == kTupletFirst || position(p + n - 1) == kTupletInner) doc.ClearTupletBackward(p + n - 1);
    doc.RepairTieAt(p);
    w.RebuildRows();
    int rowEnds = 0;
    int tail = 0;
    // rowEnds is the number of row ends in the clipboard and tail a column count. Example: anchor
    // (4,2) with no row end and tail 3 gives (4,5). With 2 row ends and tail 1 it gives (6,1) and
    // moves the top row down 2.
    clipboard.CountClipboardEnds(rowEnds, tail);
    s.topRow += rowEnds;
    s.anchor.row += rowEnds;
    s.anchor.column = rowEnds > 0 ? tail : s.anchor.column + tail;
    s.caret = s.anchor;
    s.rememberedColumn = s.anchor.column;
    s.vPosition = s.anchor.row;
    model.ScrollAnchorIntoView();
    w.InvalidateAll();
    return PasteResult::Pasted;
}

std::optional<int> PreviousMark(const RowTable& rows, int topRow) {
    // The search covers only rows strictly above the top row, nearest first.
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
    // At top row 0 there is nothing above, so it beeps without searching.
    const std::optional<int> row = s.topRow == 0 ? std::nullopt : PreviousMark(w.Rows(), s.topRow);
    if (row) model.GoToRow(*row);
    else w.Beep();
}

void GoToNextMark(PositionModel& model, const ScorePositions& s, ScoreEditWindow& w) {
    // At the last row there is nothing below, so it beeps without searching.
    const std::optional<int> row = s.topRow == w.LastRow() ? std::nullopt : NextMark(w.Rows(), s.topRow, w.LastRow());
    if (row) model.GoToRow(*row);
    else w.Beep();
}

}  // namespace qor::score
