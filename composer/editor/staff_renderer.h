#pragma once
// DrawStaff: one row of a song part as a grand staff (treble and bass), drawn into a canvas with
// the conventions of a Windows device context: background, grey staff lines, clefs with the key
// signature, the time signature in the first row, one symbol per line record in 30-pixel
// columns, ledger lines, accidentals, dots, chords, tuplet brackets, ties and the end-of-part
// mark. Pictures are ANDed onto the background; nothing is clipped to the row's rectangle (notes
// far above or below the staff reach into the neighbouring rows).
//
// Shared by the score view, the humming tool, the singing trainers and the enlarged-edit
// palette. Plain code over platform::ui::Canvas; the thread that owns the canvas.

#include "composer/document/line_record.h"
#include "composer/editor/row_table.h"
#include "platform/ui/canvas.h"

namespace qor::score {

// Draws `row` of the part whose line records start at `lines` (the row's lines are
// lines[row.firstLine .. row.firstLine + row.lineCount)).
// - key, timeCode: the song's key-signature and time-signature codes (bounded here);
// - rect: the row's rectangle (right and bottom excluded; the background fill reaches one pixel
//   past both), 139 pixels high in the score view;
// - markedColumn: accepted for the callers' sake and not drawn (0xFFFF for none);
// - firstRow: shows the time signature after the key signature;
// - hScroll: columns scrolled off to the left.
void DrawStaff(platform::ui::Canvas& canvas, int key, int timeCode, const platform::ui::Rect& rect,
               const LineRecord* lines, const RowInfo& row, int markedColumn, bool firstRow, int hScroll);

// Parts of DrawStaff that the palettes and tools draw on their own. `x` is a column's left
// edge, `y` the row's top; `rowLines` points at the row's first line.
void DrawLedgerLines(platform::ui::Canvas& canvas, int x, int y, int note, int key);
void DrawSingleNote(platform::ui::Canvas& canvas, int x, int y, const LineRecord* rowLines, int index, int key);
void DrawChord(platform::ui::Canvas& canvas, int x, int y, const LineRecord* rowLines, int index, int key);
void DrawRest(platform::ui::Canvas& canvas, int x, int y, const LineRecord& line);

}  // namespace qor::score
