/*
 * Carries out the score view's edits at the anchor, and their undo, on CQorDoc, the shared
 * ScorePositions and the UndoRing. Each edit first calls SaveUndo, which copies the lines about to
 * change along with the scroll, anchor and caret. It then changes the document, has the window
 * rebuild its row table, and moves the positions through a PositionModel built on the same state.
 * Undo hands the newest record, by its kind, to a replace, insert or delete restore, and each ends
 * in PopUndo to put the view back. The measure helpers find the bars around a note at the anchor
 * and give that slice of lines to the player.
 */
#include "composer/editor/score_editing.h"

#include "composer/document/player.h"
#include "composer/editor/effect_kind.h"
#include "composer/editor/staff_geometry.h"

#include <algorithm>
#include <new>

namespace qor::score {

// When the player is not idle the item is disabled and its text is left alone. An empty ring shows
// kind 0's text, disabled; otherwise the newest record names the step.
UndoItemUpdate UndoItem(const UndoRing& ring, bool playerIdle) {
    if (!playerIdle) return {false, std::nullopt};
    if (ring.Empty()) return {false, UndoMenuText(0)};
    return {true, UndoMenuText(ring.Newest()->kind)};
}

// Example: a row of kinds note, note, bar line, note, note, row end with the column at 3 gives
// 3..4. The left scan stops at the bar in column 2, the right scan at the row end in column 5. The
// defaults cover a row with no bars, and an empty row gives 0..0.
MeasureColumns MeasureAround(const PositionModel& positions, int row, int column) {
    const int count = positions.LineCountOf(row);
    MeasureColumns m{0, std::max(count - 1, 0)};
    // The left scan starts one column before `column` and looks only for a plain bar line, so a
    // row end never bounds the measure on the left. The min keeps the scan inside the row when
    // `column` is the append position.
    for (int c = std::min(column, count) - 1; c >= 0; --c) {
        if (positions.KindAt(row, c) == kBarLine) {
            m.first = c + 1;
            break;
        }
    }
    // The right scan includes `column` itself and stops at either bar kind.
    for (int c = column; c < count; ++c) {
        if (IsBarKind(positions.KindAt(row, c))) {
            m.last = c - 1;
            break;
        }
    }
    return m;
}

// --- Undo ---------------------------------------------------------------------------------------

namespace {

// The song default of an effect kind, hold included (the effect defaults leave hold out: it has
// a dialog of its own).
int songDefault(const CQorDoc& doc, int kind) {
    return kind == kEffectHold ? doc.GetSettings().hold : GetEffectDefault(doc.GetSettings(), kind);
}

// Hold is stored through SetHold as a byte; the other kinds go through the effect defaults.
void setSongDefault(CQorDoc& doc, int kind, int value) {
    if (kind == kEffectHold) doc.SetHold(static_cast<std::uint8_t>(value));
    else SetEffectDefault(doc, kind, value);
}

}  // namespace

// The document widens first..last to a..b. The record keeps a copy of a..b and remembers
// first..last as the edited range, so undo can delete or restore exactly the edited lines and then
// lay the wider copy back over them.
bool ScoreEditing::SaveUndo(UndoKind kind, int first, int last, std::optional<int> defaultKind) {
    int a = 0;
    int b = 0;
    doc_.FindUnflaggedRange(first, last, a, b);
    return PushUndoRecord(kind, b - a + 1, a, last - first + 1, first, defaultKind);
}

bool ScoreEditing::PushUndoRecord(UndoKind kind, int savedCount, int savedStart, int editCount, int editStart,
                                  std::optional<int> defaultKind) {
    UndoRecord r;
    r.kind = static_cast<std::uint16_t>(kind);
    // A default kind outside the effect kinds is not recorded.
    if (defaultKind && *defaultKind >= 0 && *defaultKind < kEffectKindCount) {
        r.defaultKind = static_cast<std::int16_t>(*defaultKind);
        r.defaultBefore = songDefault(doc_, *defaultKind);
    }
    // A widened range with b below a gives a negative count; it is kept as an empty copy.
    savedCount = std::max(savedCount, 0);
    if (savedCount > 0) {
        // Reserving first makes an allocation failure show up before any line is copied. A Yes to
        // the question returns true, and the caller goes ahead with no record pushed.
        try {
            r.saved.reserve(static_cast<std::size_t>(savedCount));
        } catch (const std::bad_alloc&) {
            // Without a copy the edit may still go ahead, unrecorded, if the user agrees.
            return w_.AskYesNo(kMessageUndoMemory);
        }
        for (int i = 0; i < savedCount; ++i) r.saved.push_back(doc_.GetLine(savedStart + i));
    }
    r.savedStart = static_cast<std::int16_t>(savedStart);
    r.savedCount = static_cast<std::int16_t>(savedCount);
    r.editStart = static_cast<std::int16_t>(editStart);
    r.editCount = static_cast<std::int16_t>(editCount);
    // The view's positions are stored so that PopUndo can put the scroll, anchor and caret back as
    // they were before the edit.
    r.topRow = static_cast<std::int16_t>(s_.topRow);
    r.anchorRow = static_cast<std::int16_t>(s_.anchor.row);
    r.anchorColumn = static_cast<std::int16_t>(s_.anchor.column);
    r.caretRow = static_cast<std::int16_t>(s_.caret.row);
    r.caretColumn = static_cast<std::int16_t>(s_.caret.column);
    ring_.Push(std::move(r));
    return true;
}

// A record whose kind maps to no action stays in the ring.
void ScoreEditing::Undo() {
    const UndoRecord* r = ring_.Newest();
    if (r == nullptr) return;
    switch (UndoActionOf(r->kind)) {
    case UndoAction::Replace: UndoReplace(); break;
    case UndoAction::Insert: UndoInsert(); break;
    case UndoAction::Delete: UndoDelete(); break;
    case UndoAction::None: break;
    }
}

void ScoreEditing::UndoReplace() {
    const UndoRecord* r = ring_.Newest();
    if (r == nullptr) return;
    doc_.ReplaceLines(r->savedStart, r->savedCount, r->saved.data());
    if (r->defaultKind >= 0) setSongDefault(doc_, r->defaultKind, r->defaultBefore);
    PopUndo();
}

void ScoreEditing::UndoInsert() {
    const UndoRecord* r = ring_.Newest();
    if (r == nullptr) return;
    // The inserted lines go first, so the lines that followed them are back at the saved start;
    // the copy then overwrites them, restoring flags the insert changed. Example: a bar line
    // inserted at p saves p..p with an edit count of 1, so line p is deleted and the old line p is
    // written back over itself.
    if (r->editCount > 0) doc_.DeleteLines(r->editStart, r->editStart + r->editCount - 1);
    doc_.ReplaceLines(r->savedStart, r->savedCount, r->saved.data());
    PopUndo();
}

void ScoreEditing::UndoDelete() {
    const UndoRecord* r = ring_.Newest();
    if (r == nullptr) return;
    // The copy starts at the saved start: inserting its first lines restores the count, and
    // when the saved range is wider than the deleted one, the whole range is put back over it.
    if (r->editCount > 0 && r->savedCount >= r->editCount) restoreLines(r->editStart, r->saved.data(), r->editCount);
    // When the counts match, the inserted copy already is the whole saved range.
    if (r->editCount != r->savedCount) doc_.ReplaceLines(r->savedStart, r->savedCount, r->saved.data());
    PopUndo();
}

bool ScoreEditing::restoreLines(int at, const LineRecord* lines, int n) {
    // Example: with 2990 lines and n of 10 the sum reaches the limit of 3000, so nine lines go in
    // as a block and the tenth through InsertLine.
    if (doc_.GetLineCount() + n < kMaxLines) return doc_.InsertLines(at, lines, n);
    // The part held these lines before, up to 3000 of them; InsertLines stops at 2999, so the
    // last one goes in alone.
    if (n > 1 && !doc_.InsertLines(at, lines, n - 1)) return false;
    return doc_.InsertLine(at + n - 1, lines[n - 1]);
}

void ScoreEditing::PopUndo() {
    const UndoRecord* r = ring_.Newest();
    if (r == nullptr) return;
    // The record's fields are read before Pop, because r points at the newest record and Pop
    // removes it.
    s_.topRow = r->topRow;
    s_.anchor = {r->anchorRow, r->anchorColumn};
    s_.caret = {r->caretRow, r->caretColumn};
    ring_.Pop();
    // The rows are rebuilt from the restored document, and vPosition is clamped because the row
    // count may have shrunk.
    w_.RebuildRows();
    s_.vPosition = std::min(s_.vPosition, w_.LastRow());
    w_.InvalidateAll();
}

// --- Editing at the anchor ----------------------------------------------------------------------

int ScoreEditing::AnchorLine() const { return positions().LineIndex(s_.anchor); }

bool ScoreEditing::IsAnchorAtRowEnd() const {
    const PositionModel p = positions();
    // True at the append position (column at or past the line count) and on a row end line.
    return s_.anchor.column >= p.LineCountOf(s_.anchor.row) ||
           p.KindAt(s_.anchor.row, s_.anchor.column) == kBarLineEndsRow;
}

LineRecord ScoreEditing::newLine(int kind) const {
    // A fresh line takes the song settings' defaults, then only the kind bits of `kind`.
    LineRecord line{};
    InitLine(line, doc_.GetSettings());
    line.kindDots = static_cast<std::uint8_t>(kind & kKindMask);
    return line;
}

Position ScoreEditing::positionOfLine(int index) const {
    const PositionModel p = positions();
    const RowTable& rows = w_.Rows();
    for (int r = 0; r <= w_.LastRow(); ++r) {
        const RowInfo& info = rows[r];
        if (info.firstLine == kEmptyRow) break;
        if (index < info.firstLine + info.lineCount || r == w_.LastRow())
            return {r, std::clamp(index - info.firstLine, 0, p.MaxColumn(r))};
    }
    return {w_.LastRow(), p.MaxColumn(w_.LastRow())};
}

void ScoreEditing::InsertBarOrRowEnd(int kind) {
    const int p = AnchorLine();
    const LineRecord old = doc_.GetLine(p);
    const LineRecord line = newLine(kind);
    // Insert mode, the append position, a row end under the anchor, and Enter insert. Tab in
    // overwrite mode over an ordinary line replaces that line.
    if (w_.IsInsertMode() || IsAnchorAtRowEnd() || kind == kBarLineEndsRow) {
        if (doc_.GetLineCount() >= kMaxLines) {
            // Found out before anything changes: no record, no broken tuplet.
            w_.ShowMessage(kMessageOverflow);
        } else {
            if (!SaveUndo(UndoKind::Insert, p, p)) return;
            const std::uint8_t position = TupletPosition(old);
            // A line inserted in front of an inner or last tuplet member would split the tuplet,
            // so the tuplet is broken first.
            if (position == kTupletInner || position == kTupletLast) doc_.BreakTupletAt(p);
            doc_.InsertLine(p, line);
        }
    } else {
        if (!SaveUndo(UndoKind::Replace, p, p)) return;
        // The replaced line carried tuplet bits, so its tuplet is broken before the line is
        // overwritten.
        if ((old.tupletTie & kTupletBitsMask) != 0) doc_.BreakTupletAt(p);
        doc_.ReplaceLine(p, line);
    }
    w_.RebuildRows();
    // A row end shifts every row below it, so the whole view is redrawn; a bar line only changes
    // the anchor's row.
    if (kind == kBarLineEndsRow) {
        s_.vPosition = s_.anchor.row;
        w_.InvalidateAll();
    } else {
        w_.RefreshRows(-1);
    }
    // The anchor steps over the line it stands on: after a row end, to the new row.
    positions().KeyRight(false);
}

void ScoreEditing::Backspace() {
    if (s_.anchor == Position{0, 0}) return;
    const int p = AnchorLine() - 1;
    if (p < 0 || p >= doc_.GetLineCount()) return;
    if (!SaveUndo(UndoKind::Backspace, p, p)) return;
    if ((doc_.GetLine(p).tupletTie & kTupletBitsMask) != 0) doc_.BreakTupletAt(p);
    doc_.ClearTie(p, p);
    // At column 0, line p is the row end that closes the row above.
    if (s_.anchor.column == 0) {
        // The row end before the anchor goes: the rows join where it stood.
        const int r = s_.anchor.row - 1;
        s_.anchor.row = s_.caret.row = r;
        if (s_.topRow > r) --s_.topRow;
        // The column is read from the old row table, before the delete. The row end's column,
        // count - 1, is where the anchor's line stands once the rows join. Example: a row above of
        // 6 lines, with its row end at 5, puts the anchor at column 5.
        const int column = std::max(positions().LineCountOf(r) - 1, 0);
        s_.anchor.column = s_.caret.column = s_.rememberedColumn = column;
        doc_.DeleteLine(p);
        w_.RebuildRows();
        s_.vPosition = s_.anchor.row;
        positions().ScrollAnchorIntoView();
        w_.InvalidateAll();
        return;
    }
    // The anchor's column still points one past its line after the delete; KeyLeft brings it back
    // in front of that same line.
    doc_.DeleteLine(p);
    w_.RebuildRows();
    w_.RefreshRows(-1);
    positions().KeyLeft(false);
}

void ScoreEditing::DeleteForward() {
    PositionModel pm = positions();
    if (!pm.HasSelection()) {
        if (s_.anchor.column >= pm.LineCountOf(s_.anchor.row)) return;  // the append position
        const int p = AnchorLine();
        if (p >= doc_.GetLineCount()) return;
        if (!SaveUndo(UndoKind::Delete, p, p)) return;
        const LineRecord line = doc_.GetLine(p);
        if ((line.tupletTie & kTupletBitsMask) != 0) doc_.BreakTupletAt(p);
        doc_.ClearTie(p, p);
        // The anchor stays where it is, and the next line slides under it.
        doc_.DeleteLine(p);
        w_.RebuildRows();
        if (LineKindOf(line) == kBarLineEndsRow) {
            s_.vPosition = s_.anchor.row;
            w_.InvalidateAll();
        } else {
            w_.RefreshRows(-1);
            w_.UpdateCaretInfo();
        }
        return;
    }
    const auto [first, last] = pm.GetSelectedLines();
    if (last < first || first < 0 || last >= doc_.GetLineCount()) return;
    if (!SaveUndo(UndoKind::Delete, first, last)) return;
    // The number of rows the selection spans; topRow moves back by as many so the joined rows stay
    // in view. Example: anchor row 8, caret row 3 and topRow 5 give a topRow of 0.
    const int d = std::abs(s_.anchor.row - s_.caret.row);
    doc_.BreakTupletsAround(first, last);
    doc_.ClearTie(first, last);
    doc_.DeleteLines(first, last);
    w_.RebuildRows();
    // Earlier is worked out from the anchor and caret, which are still unchanged at this point.
    const Position earlier = pm.Earlier();
    s_.anchor = s_.caret = earlier;
    s_.rememberedColumn = earlier.column;
    s_.topRow = std::max(s_.topRow - d, 0);
    s_.vPosition = s_.caret.row;
    positions().ScrollAnchorIntoView();
    w_.InvalidateAll();
}

TranscribedResult ScoreEditing::InsertTranscribedLines(const LineRecord* lines, int n) {
    // Null or no lines count as an insert that changed nothing.
    if (lines == nullptr || n <= 0) return TranscribedResult::Inserted;
    const int p = AnchorLine();
    if (doc_.GetLineCount() + n >= kMaxLines) {
        // Found out before anything changes: no record for lines that never go in.
        w_.ShowMessage(kMessageOverflow);
        return TranscribedResult::Overflow;
    }
    // The recorded edit range is the n lines that will sit at p, which UndoInsert deletes again.
    if (!SaveUndo(UndoKind::Transcribed, p, p + n - 1)) return TranscribedResult::UndoRefused;
    doc_.InsertLines(p, lines, n);
    w_.RebuildRows();
    // The anchor stays in front of the line it stood on, now n lines further on.
    const Position after = positionOfLine(p + n);
    // The remembered column moves by as many columns as the anchor did. Example: an anchor at row
    // 2, column 3, with two lines inserted into the same row goes to column 5, and the remembered
    // column gains 2.
    s_.rememberedColumn += after.column - s_.anchor.column;
    s_.anchor = s_.caret = after;
    positions().ScrollAnchorIntoView();
    w_.InvalidateAll();
    return TranscribedResult::Inserted;
}

// --- The measure under the anchor ---------------------------------------------------------------

std::optional<MeasureColumns> ScoreEditing::CurrentMeasure() const {
    const PositionModel p = positions();
    if (!IsNoteKind(p.KindAt(s_.anchor.row, s_.anchor.column))) return std::nullopt;
    return MeasureAround(p, s_.anchor.row, s_.anchor.column);
}

bool ScoreEditing::PlayCurrentMeasure(Player& player, platform::events::PosterPtr owner) {
    if (!player.IsPlayerIdle()) return false;
    const auto measure = CurrentMeasure();
    if (!measure) return false;
    const RowInfo& row = w_.Rows()[s_.anchor.row];
    const LineRecord* lines = doc_.GetLines();
    if (lines == nullptr || row.firstLine == kEmptyRow) return false;
    const SongSettings settings = doc_.GetSettings();
    // The tracks are reset with `owner` as the receiver of the end message before the slot is
    // filled.
    player.ResetTracks(std::move(owner));
    player.ClearMemberBuffers();
    TrackSlot& slot = player.FillSongSlot(lines + row.firstLine + measure->first, measure->last - measure->first + 1,
                                          settings.kind == kRhythmSong);
    slot.tempo = settings.tempo;
    player.PlayFromEditor();
    // Success is judged by the state the player reports afterwards.
    return player.GetPlayerState() == kPlayingEditor;
}

}  // namespace qor::score
