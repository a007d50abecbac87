#pragma once
// The score view's structure commands that need more than the document's operations: line
// lengths in thirty-seconds, whether a selection can become a tuplet or be tied, note to rest,
// and the row-mark searches.
//
// Plain code, no Qt; UI thread only.

#include "composer/document/line_record.h"
#include "composer/editor/row_table.h"
#include "composer/editor/score_editing.h"

#include <optional>

namespace qor {
class LineClipboard;
}

namespace qor::score {

// A line's length in thirty-seconds (kinds 1..12): 32, 16, 8, 4, 2, 1 by value, x 3/2 dotted,
// x 7/4 double-dotted, rounded down; a rest as the note of its value.
int LengthIn32nds(const LineRecord& line);
// 16, 8, 4, 2 or 1: the lengths a tuplet is made of.
bool IsPlainLength(int n);

// The number of shortest-value units of the selection, or 0 when it cannot become a tuplet:
// anchor and caret on one row, no bar line or row end, the shortest length plain and the total a
// multiple of it.
int GetTupletCount(const RowTable& rows, const LineRecord* lines, Position anchor, Position caret);

// Whether the selection can be tied: every line (bar lines passed over) holds the same notes as
// the first, no rest, at least one line. Within one row the lines between anchor and caret; over
// several rows the whole selection first..last, the lines that set tie will tie.
bool CanTie(const RowTable& rows, const LineRecord* lines, Position anchor, Position caret, int first, int last);

// Note to rest over first..last as one undo step of kind 8: notes become the rests of their
// value, keeping dots, notes and tuplet bits; the ties of the range are cleared with their
// repairs, so that no chain is left without its start. False when the undo step was refused.
bool NoteToRest(ScoreEditing& editing, CQorDoc& document, int first, int last);

// Copy: the selected lines first..last and the song's settings to the line clipboard.
void CopyLines(const CQorDoc& document, LineClipboard& clipboard, int first, int last);
// Cut: one undo step of kind 5, the lines to the clipboard, the tuplets and ties around the
// range repaired, the lines deleted; anchor and caret at the earlier end of the selection, the
// top row up by the rows the selection spanned. False when the undo step was refused.
bool CutLines(CQorDoc& document, LineClipboard& clipboard, ScorePositions& s, PositionModel& model,
              ScoreEditing& editing, ScoreEditWindow& window, int first, int last);
// Paste at the anchor: one undo step of kind 6, the clipboard's lines inserted with the tuplets
// and ties at both ends repaired, anchor and caret right after the pasted lines. A paste that
// would make the part reach 3000 lines shows the overflow message and changes nothing.
enum class PasteResult { Pasted, Refused, Overflow };
PasteResult PasteLines(CQorDoc& document, const LineClipboard& clipboard, ScorePositions& s, PositionModel& model,
                       ScoreEditing& editing, ScoreEditWindow& window);

// The nearest marked row above / below the top row; nullopt when there is none.
std::optional<int> PreviousMark(const RowTable& rows, int topRow);
std::optional<int> NextMark(const RowTable& rows, int topRow, int lastRow);
// The mark commands: the found row shown with GoToRow, else the window beeps. The searches
// start at the top row of the window, not at the anchor.
void GoToPreviousMark(PositionModel& model, const ScorePositions& s, ScoreEditWindow& w);
void GoToNextMark(PositionModel& model, const ScorePositions& s, ScoreEditWindow& w);

}  // namespace qor::score
