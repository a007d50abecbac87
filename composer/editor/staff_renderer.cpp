/*
 * Draws one grand-staff row of a song part into a canvas. DrawStaff paints the background, staff
 * lines, clef-and-key pictures and, on the first row, the time signature. It then walks the row's
 * visible line records, handing each to DrawSingleNote, DrawChord or DrawRest, or blitting a bar
 * picture. Tuplet brackets and tie arcs follow once all columns are done, and a final bar closes
 * the part unless the row ends with a row-end bar. Pictures go through SrcAnd, so their black
 * pixels darken what is already drawn without erasing it.
 */
#include "composer/editor/staff_renderer.h"

#include "composer/document/midi_helpers.h"
#include "composer/editor/chord_layout.h"
#include "composer/editor/note_placement.h"
#include "composer/editor/score_symbols.h"
#include "composer/editor/staff_geometry.h"

namespace qor::score {
namespace {

using platform::ui::Bitmap;
using platform::ui::Canvas;
using platform::ui::Pen;
using platform::ui::PenStyle;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Rop3;
namespace colors = platform::ui::colors;

constexpr Pen kBlackPen{PenStyle::Solid, 1, colors::black};
constexpr Pen kGreyPen{PenStyle::Solid, 1, colors::grey};
constexpr Pen kBracketPen{PenStyle::Solid, 2, colors::black};

// Rest dots sit this far below the top treble line, by rest kind 7..12.
constexpr int kRestDotY[6] = {8, 8, 14, 8, 8, 2};

// A null picture draws nothing, so callers can pass a symbol lookup straight through.
void blitAnd(Canvas& canvas, int x, int y, const Bitmap* picture) {
    if (picture != nullptr) canvas.bitBlt(x, y, *picture, Rop3::SrcAnd);
}

// A dot on a staff line moves up into the space above. `middle` is the head's middle row.
int dotY(int middle) { return (middle - 11) % 6 == 0 ? middle - 3 : middle; }

// A fresh AccidentalState each call makes AccidentalInMeasure judge this note from the row's
// records alone. The sign's picture sits 8 pixels above the head's row offset.
void drawAccidental(Canvas& canvas, int x, int y, const LineRecord* rowLines, int index, int note, int key) {
    AccidentalState state;
    ResetAccidentals(state);
    const int a = AccidentalInMeasure(rowLines, index, note, key, state);
    if (a != kNoAccidental)
        blitAnd(canvas, x, y + NoteHeadY(note, key) - 8, ScoreSymbols::Get().AccidentalPicture(a));
}

// Columns whose left edge lies at or beyond `right` are not drawn.
int visibleColumns(int firstColumnX, int count, int right) {
    if (firstColumnX >= right) return 0;
    // This is a ceiling division, so a partly shown column counts. Example: firstColumnX 100,
    // right 200 gives (100+29)/30 = 4 columns at 100, 130, 160 and 190; the last is clipped. The
    // result is capped at `count`.
    const int n = (right - firstColumnX + kColumnWidth - 1) / kColumnWidth;
    return n < count ? n : count;
}

void drawTuplets(Canvas& canvas, int x0, int y, const LineRecord* rowLines, int count, int visible, int key) {
    const std::vector<TupletBracket> brackets = FindTupletBrackets(rowLines, count, visible);
    if (brackets.empty()) return;
    canvas.setPen(kBracketPen);
    for (const TupletBracket& t : brackets) {
        const int top = TupletGroupTop(rowLines, t.first, t.last, key);
        if (top >= 10000) continue;  // nothing in the group to stand over
        // The bracket runs from 10 pixels into its first column to 20 pixels into its last, 2
        // pixels above the group, with 7-pixel hooks. It leaves a 16-pixel gap at the centre for
        // the digit. Example: first 0, last 2, x0 0 gives x1 10, x2 80, centre 45 and a gap from
        // 37 to 53.
        const int x1 = x0 + kColumnWidth * t.first + 10;
        const int x2 = x0 + kColumnWidth * t.last + 20;
        const int c = x1 + (x2 - x1) / 2;
        const int b = y + top - 2;
        canvas.line({x1, b}, {x1, b - 7});
        canvas.line({x2, b}, {x2, b - 7});
        canvas.line({x1, b - 7}, {c - 8, b - 7});
        canvas.line({c + 8, b - 7}, {x2, b - 7});
        blitAnd(canvas, c - 8, b - 14, ScoreSymbols::Get().TupletDigit(t.kind));
    }
}

// One arc per note of the target line, from mid-column (15 pixels in) of `from` to mid-column of
// `to`. The stem direction of each note puts its arc over or under the heads.
void drawTies(Canvas& canvas, int x0, int y, const LineRecord* rowLines, int count, int visible, int key) {
    const std::vector<TieArc> ties = FindTieArcs(rowLines, count, visible);
    if (ties.empty()) return;
    canvas.setPen(kBlackPen);
    for (const TieArc& t : ties) {
        const NoteSet& notes = rowLines[t.to].notes;
        const int xs = x0 + kColumnWidth * t.from + 15;
        const int xe = x0 + kColumnWidth * t.to + 15;
        for (int n = NoteSetNext(notes, kLowestNote); n >= 0; n = NoteSetNext(notes, n + 1)) {
            const int h = y + NoteHeadY(n, key);
            if (IsStemDown(n, key))
                canvas.arc({xs, h - 8, xe, h + 4}, {xe, h - 3}, {xs, h - 2});  // over the heads
            else
                canvas.arc({xs, h - 1, xe, h + 11}, {xs, h + 6}, {xe, h + 5});  // under them
        }
    }
}

}  // namespace

// Ledger lines span x+2 to x+27 inside the 30-pixel column in grey. The caller's pen is put back
// afterwards, so the loops in DrawChord see no change.
void DrawLedgerLines(Canvas& canvas, int x, int y, int note, int key) {
    const LedgerLines ledger = LedgerLinesFor(note, key);
    if (ledger.count == 0) return;
    const Pen old = canvas.pen();
    canvas.setPen(kGreyPen);
    for (int i = 0; i < ledger.count; ++i) {
        const int ly = y + ledger.y[static_cast<std::size_t>(i)];
        canvas.line({x + 2, ly}, {x + 27, ly});
    }
    canvas.setPen(old);
}

void DrawSingleNote(Canvas& canvas, int x, int y, const LineRecord* rowLines, int index, int key) {
    const LineRecord& line = rowLines[index];
    // Only the lowest note in the set is drawn here.
    const int n = NoteSetNext(line.notes, kLowestNote);
    if (n < 0) return;  // a count word with no note bits: nothing to draw
    const ScoreSymbols& symbols = ScoreSymbols::Get();
    DrawLedgerLines(canvas, x, y, n, key);
    drawAccidental(canvas, x, y, rowLines, index, n, key);
    blitAnd(canvas, x + kNoteOffsetX, y + NoteSymbolY(n, key), symbols.Note(LineKindOf(line), IsStemDown(n, key)));
    // NoteHeadY+2 is the head's middle row. dotY moves the dot up 3 pixels when that row lies on a
    // line. Example: middle 41, and (41-11) % 6 == 0, so the dot is at 38.
    blitAnd(canvas, x + kDotOffsetX, y + dotY(NoteHeadY(n, key) + 2), symbols.Dots(GetDotCount(line.kindDots)));
}

void DrawChord(Canvas& canvas, int x, int y, const LineRecord* rowLines, int index, int key) {
    const LineRecord& line = rowLines[index];
    const int kind = LineKindOf(line);
    // A zero count returns early, which is also where a note line with no note bits ends up from
    // DrawStaff.
    const ChordLayout chord = LayoutChord(line.notes, kind, key);
    if (chord.count == 0) return;  // an empty note line shows nothing
    const ScoreSymbols& symbols = ScoreSymbols::Get();
    // Kinds without pictures still get ledger lines, accidentals and dots, but no heads and no
    // stem.
    const bool hasPictures = IsNoteKind(kind);
    for (int i = 0; i < chord.count; ++i) DrawLedgerLines(canvas, x, y, chord.heads[static_cast<std::size_t>(i)].note, key);
    const Bitmap* dots = symbols.Dots(GetDotCount(line.kindDots));
    for (int i = 0; i < chord.count; ++i) {
        const ChordHead& head = chord.heads[static_cast<std::size_t>(i)];
        drawAccidental(canvas, x, y, rowLines, index, head.note, key);
        if (hasPictures) blitAnd(canvas, x + kNoteOffsetX, y + head.headY, &symbols.HeadPiece(kind, chord.stemDown, head.side));
        // This is the same dot rule as dotY, written on headY: headY-9 equals middle-11.
        blitAnd(canvas, x + kDotOffsetX, y + ((head.headY - 9) % 6 == 0 ? head.headY - 1 : head.headY + 2), dots);
    }
    // Whole notes and kinds without pictures get no stem.
    if (!hasPictures || kind == kWholeNote) return;
    const int lowY = chord.heads[0].headY;
    const int highY = chord.heads[static_cast<std::size_t>(chord.count - 1)].headY;
    const Pen old = canvas.pen();
    canvas.setPen(kBlackPen);
    // The stem line at x+15 joins the first and last heads of the layout. A 19-pixel slice of the
    // single-note picture then adds the stem end and flag. Stem down takes rows from 5 down,
    // placed below the first head; stem up takes the top 19 rows, placed above the last head.
    canvas.line({x + 15, y + lowY + 2}, {x + 15, y + highY + 1});
    canvas.setPen(old);
    const Bitmap* stem = symbols.Note(kind, chord.stemDown);
    if (chord.stemDown)
        canvas.bitBlt(x + kNoteOffsetX, y + lowY + 5, {stem->width(), 19}, *stem, {0, 5}, Rop3::SrcAnd);
    else
        canvas.bitBlt(x + kNoteOffsetX, y + highY - 19, {stem->width(), 19}, *stem, {0, 0}, Rop3::SrcAnd);
}

void DrawRest(Canvas& canvas, int x, int y, const LineRecord& line) {
    const int kind = LineKindOf(line);
    if (!IsRestKind(kind)) return;
    const ScoreSymbols& symbols = ScoreSymbols::Get();
    blitAnd(canvas, x, y + kSymbolTopY, symbols.Rest(kind));
    // kRestDotY is indexed from kWholeRest, so only rest kinds reach it; the guard above returns
    // for any other kind. The caller's x already includes kNoteOffsetX, and the dots sit 4 pixels
    // further right.
    blitAnd(canvas, x + 4, y + kSymbolTopY + kRestDotY[kind - kWholeRest], symbols.Dots(GetDotCount(line.kindDots)));
}

void DrawStaff(Canvas& canvas, int key, int timeCode, const Rect& rect, const LineRecord* lines, const RowInfo& row,
               int /*markedColumn*/, bool firstRow, int hScroll) {
    // Out-of-range key and time codes are bounded before any picture lookup uses them.
    key = BoundedKey(key);
    timeCode = BoundedTimeCode(timeCode);
    const ScoreSymbols& symbols = ScoreSymbols::Get();
    const Canvas::State saved = canvas.save();
    canvas.setTextColor(colors::black);
    canvas.setBackgroundColor(colors::white);
    canvas.setRop2(platform::ui::Rop2::CopyPen);

    const int y = rect.top;
    const int scrolled = kColumnWidth * hScroll;
    // With no records, or an empty row, only the frame and the final bar are drawn.
    const bool hasLines = lines != nullptr && row.firstLine != kEmptyRow;
    const int count = hasLines ? row.lineCount : 0;

    // Frame: background, staff lines, clefs with the key, time signature.
    canvas.fillRect({rect.left, rect.top, rect.right + 1, rect.bottom + 1}, row.rowMark ? colors::yellow : colors::white);
    // Horizontal scrolling shifts every x left by 30 pixels per scrolled column. The opening
    // vertical line is drawn only when unscrolled.
    const int x0 = rect.left + kStaffLeftInset - scrolled;
    // The staff lines end at the right edge of the row's last column, clipped to the rectangle.
    // Example: row.x 60, 3 columns, hScroll 1 gives 60+90-30 = 120. When the result is not
    // positive, no staff lines are drawn.
    int x1 = row.x + count * kColumnWidth - scrolled;
    if (hScroll == 0) {
        canvas.setPen(kBlackPen);
        canvas.line({x0, y + kTrebleTopLineY}, {x0, y + kBassBottomLineY});
    }
    if (x1 > 0) {
        if (x1 > rect.right) x1 = rect.right;
        canvas.setPen(kGreyPen);
        for (int i = 0; i < 5; ++i) {
            const int treble = y + kTrebleTopLineY + kStaffLineSpacing * i;
            const int bass = y + kBassTopLineY + kStaffLineSpacing * i;
            canvas.line({x0, treble}, {x1, treble});
            canvas.line({x0, bass}, {x1, bass});
        }
    }
    blitAnd(canvas, x0, y + kTrebleKeyY, &symbols.TrebleKey(key));
    blitAnd(canvas, x0, y + kBassKeyY, &symbols.BassKey(key));
    if (firstRow) blitAnd(canvas, rect.left + KeyPictureWidth(key) + kFirstColumnGap - scrolled, y + kSymbolTopY, &symbols.TimeSignature(timeCode));

    // Columns.
    const LineRecord* rowLines = hasLines ? lines + row.firstLine : nullptr;
    const int firstX = row.x - scrolled;
    const int visible = visibleColumns(firstX, count, rect.right);
    // Columns that end at or left of this x are skipped, though they still count toward `visible`.
    const int deviceLeft = -canvas.origin().x;  // columns wholly left of the picture draw nothing
    for (int i = 0; i < visible; ++i) {
        const int x = firstX + kColumnWidth * i;
        if (x + kColumnWidth <= deviceLeft) continue;
        const LineRecord& line = rowLines[i];
        const int kind = LineKindOf(line);
        // Kinds up to kThirtySecondNote are notes. Exactly one note takes the single-note path;
        // any other count goes to DrawChord.
        if (kind <= kThirtySecondNote) {
            if (line.notes.count == 1) DrawSingleNote(canvas, x, y, rowLines, i, key);
            else DrawChord(canvas, x, y, rowLines, i, key);
        } else if (IsRestKind(kind)) {
            DrawRest(canvas, x + kNoteOffsetX, y, line);
        } else if (kind == kBarLine) {
            blitAnd(canvas, x, y + kSymbolTopY, &symbols.BarLine());
        } else if (kind == kBarLineEndsRow) {
            blitAnd(canvas, x, y + kSymbolTopY, &symbols.RowEnd());
        }
    }
    if (count > 0) {
        // These run after every column so brackets and arcs lie over the heads. Only `visible`
        // columns are passed to them.
        drawTuplets(canvas, firstX, y, rowLines, count, visible, key);
        drawTies(canvas, firstX, y, rowLines, count, visible, key);
    }

    // The end of the part: after the last column unless the row closes with a row end.
    const int endX = firstX + kColumnWidth * count;
    // The final bar is drawn only when its left edge falls before the rectangle's right side.
    if (endX < rect.right && (count == 0 || LineKindOf(rowLines[count - 1]) != kBarLineEndsRow))
        blitAnd(canvas, endX, y + kSymbolTopY, &symbols.FinalBar());

    // The saved state is restored, so text, background, ROP and pen changes made here do not leak
    // to the caller.
    canvas.restore(saved);
}

}  // namespace qor::score
