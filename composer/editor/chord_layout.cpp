/*
 * Works out the parts of a row's notation that involve several notes: head sides within a chord,
 * the top of a tuplet group, and the column spans of tuplet brackets and ties. The two span
 * finders share walkColumns. Their step lambda updates the open flag by reference, so the walk can
 * run past the visible columns only while a group or tie is still open. The functions keep no
 * state between calls.
 */
#include "composer/editor/chord_layout.h"

#include "composer/document/midi_helpers.h"
#include "composer/editor/note_placement.h"

#include <algorithm>

namespace qor::score {
namespace {

HeadSide opposite(HeadSide s) { return s == HeadSide::Left ? HeadSide::Right : HeadSide::Left; }

// Columns the walks look at: the row's lines, and beyond the visible ones only while something
// is open.
template <typename Step>
void walkColumns(int count, int visibleColumns, bool& open, Step&& step) {
    for (int i = 0; i < count; ++i) {
        // open is re-read on every column. With visibleColumns 4 and a group opened at column 3,
        // the walk goes on through columns 4, 5 and so on until the group closes, then stops at
        // the next column.
        if (i >= visibleColumns && !open) break;
        step(i);
    }
}

}  // namespace

ChordLayout LayoutChord(const NoteSet& notes, int kind, int key) {
    ChordLayout out;
    out.lowest = NoteSetNext(notes, kLowestNote);
    if (out.lowest < 0) return out;
    out.stemDown = IsStemDown(out.lowest, key);
    // Whole notes keep the left side even when the stem points down.
    const HeadSide defaultSide = (out.stemDown && kind != kWholeNote) ? HeadSide::Right : HeadSide::Left;
    // The first head is compared with 32000, which is at least 5 above any head, so it always
    // takes the default side.
    int previousY = 32000;
    HeadSide previousSide = defaultSide;
    for (int n = out.lowest; n >= 0; n = NoteSetNext(notes, n + 1)) {
        // heads has one slot per note number, so count cannot exceed it.
        ChordHead& h = out.heads[static_cast<std::size_t>(out.count++)];
        h.note = n;
        h.headY = NoteHeadY(n, key);
        // With the previous head at y 40 and this one at 37, the difference is 3, below 5, so this
        // head takes the side opposite the previous one. At 35 it would return to the default
        // side.
        h.side = previousY - h.headY >= 5 ? defaultSide : opposite(previousSide);
        previousY = h.headY;
        previousSide = h.side;
        out.highest = n;
    }
    return out;
}

int TupletGroupTop(const LineRecord* rowLines, int first, int last, int key) {
    int top = 10000;
    for (int i = first; i <= last; ++i) {
        const LineRecord& line = rowLines[i];
        const int kind = LineKindOf(line);
        int value = 10000;
        if (IsRestKind(kind)) {
            value = 41;
        } else if (kind <= kThirtySecondNote) {
            const int lowest = NoteSetNext(line.notes, kLowestNote);
            // An empty note set is skipped and leaves top as it was.
            if (lowest < 0) continue;
            if (line.notes.count == 1) {
                value = NoteSymbolY(lowest, key);
            } else {
                int highest = lowest;
                for (int n = lowest; n >= 0; n = NoteSetNext(line.notes, n + 1)) highest = n;
                value = NoteSymbolY(highest, key);
                // The value is lowered by 19 when the lowest note's stem points up and the highest
                // note's stem points down.
                if (!IsStemDown(lowest, key) && IsStemDown(highest, key)) value -= 19;
            }
        }
        top = std::min(top, value);
    }
    return top;
}

std::vector<TupletBracket> FindTupletBrackets(const LineRecord* rowLines, int count, int visibleColumns) {
    std::vector<TupletBracket> out;
    bool open = false;
    int start = 0;
    walkColumns(count, visibleColumns, open, [&](int i) {
        const std::uint8_t position = TupletPosition(rowLines[i]);
        if (!open) {
            // While a group is open only a last marker matters; another first marker inside the
            // group is ignored.
            if (position == kTupletFirst) {
                open = true;
                start = i;
            }
        } else if (position == kTupletLast) {
            // The bracket takes its kind from the closing line.
            out.push_back({start, i, TupletKind(rowLines[i])});
            open = false;
        }
    });
    return out;
}

std::vector<TieArc> FindTieArcs(const LineRecord* rowLines, int count, int visibleColumns) {
    std::vector<TieArc> out;
    bool open = false;
    int start = 0;
    walkColumns(count, visibleColumns, open, [&](int i) {
        const LineRecord& line = rowLines[i];
        const std::uint8_t tie = TieState(line);
        if (!open) {
            if (tie == kTieStart) {
                open = true;
                start = i;
            }
            // Until a start is found, no line of any kind affects the walk.
            return;
        }
        // Rests and bar lines inside an open tie neither close it nor add an arc.
        if (!IsNoteLine(line)) return;
        if (tie == kTieContinue) {
            out.push_back({start, i});
            // The continuing line ends this arc and is the start of the next link.
            start = i;
        } else if (tie == kTieStart) {
            start = i;
        } else {
            // Any other tie state drops the open tie without an arc.
            open = false;
        }
    });
    return out;
}

bool NoteSetEquals(NoteSet a, NoteSet b) { return std::equal(std::begin(a.bits), std::end(a.bits), std::begin(b.bits)); }

}  // namespace qor::score
