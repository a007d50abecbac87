/*
 * Turns palette input into edits of the part's line records. Each public method finds its position
 * (the anchor, or the caret for Key) and uses insertsAt to choose between inserting and
 * overwriting. It records its undo step through ScoreEditing before the document changes, and
 * returns quietly when the step is refused. It then splits or dissolves tuplet groups and clears
 * tie bits around the changed line, and rebuilds and redraws the window's rows.
 */
#include "composer/editor/palette_input.h"

#include "composer/editor/palette_state.h"

namespace qor::score {

LineRecord PaletteInput::newLine(int kindDots) const {
    LineRecord line{};
    InitLine(line, doc_.GetSettings());
    line.kindDots = static_cast<std::uint8_t>(kindDots);
    return line;
}

bool PaletteInput::insertsAt(int position) {
    // Past the last line there is only the blank record that ends the part: never overwritten.
    return w_.IsInsertMode() || editing_.IsAnchorAtRowEnd() || position >= doc_.GetLineCount();
}

PaletteInput::Insertion PaletteInput::insert(int position, const LineRecord& line) {
    if (doc_.GetLineCount() >= kMaxLines) {
        // Found out before anything changes: no record, no dissolved group.
        w_.ShowMessage(kMessageOverflow);
        return Insertion::Overflow;
    }
    if (!editing_.SaveUndo(UndoKind::Insert, position, position)) return Insertion::UndoRefused;
    // Only an existing line can belong to a group. Inserting before a first member leaves the
    // group whole, but inserting before an inner or last member would land inside it, so the group
    // is broken there.
    if (position < doc_.GetLineCount()) {
        const std::uint8_t p = TupletPosition(doc_.GetLine(position));
        if (p == kTupletInner || p == kTupletLast) doc_.BreakTupletAt(position);
        doc_.RepairTieAt(position);  // the new line must not split a tie chain
    }
    doc_.InsertLine(position, line);
    return Insertion::Inserted;
}

// How much of the group loses its bits depends on the old line's place in it: forward from a first
// member, backward from a last member, broken at an inner member. A line outside any group is left
// alone.
void PaletteInput::dissolveGroup(int position, const LineRecord& old) {
    switch (TupletPosition(old)) {
    case kTupletFirst: doc_.ClearTupletForward(position); break;
    case kTupletInner: doc_.BreakTupletAt(position); break;
    case kTupletLast: doc_.ClearTupletBackward(position); break;
    default: break;
    }
}

void PaletteInput::Rest(int kind, int dots) {
    LineRecord line = newLine(kind | palette::DotBits(dots));
    const int p = editing_.AnchorLine();
    if (insertsAt(p)) {
        if (insert(p, line) != Insertion::Inserted) return;
    } else {
        if (!editing_.SaveUndo(UndoKind::Replace, p, p)) return;
        const LineRecord old = doc_.GetLine(p);
        if (IsMusicalKind(LineKindOf(old)) && TupletPosition(old) != 0) {
            // A rest of the same value and dots takes the note's (or rest's) place in its group.
            const bool same = IsNoteLine(old) ? old.kindDots + (kWholeRest - kWholeNote) == line.kindDots
                                              : old.kindDots == line.kindDots;
            // A note matches when its kindDots, shifted by the distance between note kinds 1..6
            // and rest kinds 7..12, equals the rest's, with the dot bits riding along: a dotted
            // quarter note, 3 | 0x40, matches only 9 | 0x40.
            if (same)
                line.tupletTie = old.tupletTie;
            else
                doc_.BreakTupletAt(p);
        }
        // Replaced first, so that the tie bits taken over with the group go too.
        doc_.ReplaceLine(p, line);
        doc_.ClearTie(p, p);
    }
    w_.RebuildRows();
    w_.RefreshRows(-1);
    positions().KeyRight(false);
}

void PaletteInput::Chord(std::span<const int> notes, int kind, int dots) {
    LineRecord line = newLine(kind | palette::DotBits(dots));
    for (int n : notes.first(std::min<std::size_t>(notes.size(), 4))) NoteSetAdd(n, line.notes);
    PositionModel pm = positions();
    // Over a selection, only the notes of the selected lines change, with their ties cleared
    // first; nothing is inserted, the anchor stays and nothing plays. A reversed or out-of-part
    // range does nothing.
    if (pm.HasSelection()) {
        const auto [first, last] = pm.GetSelectedLines();
        if (last < first || first < 0 || last >= doc_.GetLineCount()) return;
        if (!editing_.SaveUndo(UndoKind::Replace, first, last)) return;
        doc_.ClearTie(first, last);
        doc_.SetNotes(first, last, line.notes);
        w_.InvalidateAll();
        return;
    }
    const int p = editing_.AnchorLine();
    bool moved = true;
    if (insertsAt(p)) {
        const Insertion result = insert(p, line);
        if (result == Insertion::UndoRefused) return;
        // Unlike the other inputs, an overflow does not stop here: the part is unchanged and the
        // anchor stays, but the rows are still redrawn and the measure plays.
        moved = result == Insertion::Inserted;
    } else {
        if (!editing_.SaveUndo(UndoKind::Replace, p, p)) return;
        line.tupletTie = doc_.GetLine(p).tupletTie;
        doc_.ReplaceLine(p, line);
        doc_.ClearTie(p, p);
    }
    if (moved) {
        ++s_.anchor.column;
        s_.caret = s_.anchor;
        s_.rememberedColumn = s_.anchor.column;
    }
    w_.RebuildRows();
    w_.RefreshRows(-1);
    play();
}

void PaletteInput::Note(int kind, int dots) {
    const int p = editing_.AnchorLine();
    if (p >= doc_.GetLineCount()) return;
    const LineRecord old = doc_.GetLine(p);
    if (!IsNoteLine(old)) return;  // rests, bar lines and blank lines keep their value
    if (!editing_.SaveUndo(UndoKind::Replace, p, p)) return;
    if (kind != LineKindOf(old)) dissolveGroup(p, old);
    // Read again after dissolveGroup so the record carries the tuplet bits it cleared; writing
    // back from `old` would restore them.
    LineRecord line = doc_.GetLine(p);
    line.kindDots = static_cast<std::uint8_t>(kind | palette::DotBits(dots));
    doc_.ReplaceLine(p, line);
    w_.RebuildRows();
    w_.RefreshRows(-1);
    play();
}

void PaletteInput::Dots(int dots) {
    const int p = editing_.AnchorLine();
    if (p >= doc_.GetLineCount()) return;
    const LineRecord old = doc_.GetLine(p);
    if (!IsMusicalKind(LineKindOf(old))) return;
    if (!editing_.SaveUndo(UndoKind::Replace, p, p)) return;
    if (dots != 0) dissolveGroup(p, old);  // also when the dots stay the same
    LineRecord line = doc_.GetLine(p);
    // The old dot bits are masked off before the new ones go in, so dots 0 removes them, and a
    // line with kind | 0x40 given dots 2 becomes kind | 0x80.
    line.kindDots = static_cast<std::uint8_t>((line.kindDots & ~kDotsMask) | palette::DotBits(dots));
    doc_.ReplaceLine(p, line);
    w_.RebuildRows();
    play();
    w_.RefreshRows(-1);
}

void PaletteInput::Key(const LineRecord& arrived) {
    LineRecord line = arrived;
    if (LineKindOf(line) == 0) return;
    // Uses the caret's line, not the anchor's like the other inputs.
    const int p = positions().LineIndex(s_.caret);
    if (insertsAt(p)) {
        if (insert(p, line) != Insertion::Inserted) return;
        w_.RebuildRows();
        w_.RefreshRows(-1);
        positions().KeyRight(false);
        return;
    }
    if (!editing_.SaveUndo(UndoKind::Replace, p, p)) return;
    const LineRecord old = doc_.GetLine(p);
    if (TupletPosition(old) != 0) {
        // A note of the old line's value and dots keeps its place in the group.
        const bool same = IsNoteLine(old) ? old.kindDots == line.kindDots
                                          : IsRestKind(LineKindOf(old)) && old.kindDots == line.kindDots + (kWholeRest - kWholeNote);
        if (same) {
            line.tupletTie = old.tupletTie;
        } else {
            doc_.BreakTupletAt(p);
            line.tupletTie &= static_cast<std::uint8_t>(~kTupletBitsMask);  // the group is gone
        }
    }
    doc_.ReplaceLine(p, line);
    doc_.ClearTie(p, p);
    w_.RebuildRows();
    // Overwriting a row end changes how the lines fall into rows, so the whole window is
    // invalidated rather than the rows refreshed.
    if (LineKindOf(old) == kBarLineEndsRow)
        w_.InvalidateAll();
    else
        w_.RefreshRows(-1);
    play();
    positions().KeyRight(false);
}

}  // namespace qor::score
