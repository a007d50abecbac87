#pragma once
// The parts of a row's notation that depend on more than one note: where the heads of a chord go,
// which columns a tuplet bracket spans and how high it sits, and which notes a tie joins.
//
// Plain functions over a row's line records (`rowLines` points at the row's first line, `count`
// lines follow); any thread.

#include "composer/document/line_record.h"

#include <array>
#include <vector>

namespace qor::score {

enum class HeadSide { Left, Right };

struct ChordHead {
    int note = 0;
    int headY = 0;  // NoteHeadY of the note
    HeadSide side = HeadSide::Left;
};

// The heads of a note line's set, lowest first. The stem direction is that of the lowest note.
// Heads go to the default side (left for stems up and for whole notes, right for stems down)
// unless the head lies less than 5 pixels above the previous one (a second), which then takes
// the side opposite the previous head's. An empty set gives no heads.
struct ChordLayout {
    int count = 0;
    std::array<ChordHead, kHighestNote - kLowestNote + 1> heads{};
    bool stemDown = false;
    int lowest = -1;   // note numbers; -1 when the set is empty
    int highest = -1;
};
ChordLayout LayoutChord(const NoteSet& notes, int kind, int key);

// The smallest picture top over columns first..last of a tuplet group: 41 for a rest, the note
// picture's top for a single note, for a chord the top of its stem (stems up) or of its highest
// head (stems down). Bar lines and empty note sets do not count; 10000 when nothing counts or
// last is below first.
int TupletGroupTop(const LineRecord* rowLines, int first, int last, int key);

struct TupletBracket {
    int first = 0;  // columns of the row
    int last = 0;
    int kind = 0;   // tuplet kind of the closing line (its numeral when 3..7)
};
// Brackets of the row: a line marked first opens a group, the next line marked last closes it.
// The walk stops at the row's end, or at column `visibleColumns` when no group is open; a group
// open at the row's end gets no bracket.
std::vector<TupletBracket> FindTupletBrackets(const LineRecord* rowLines, int count, int visibleColumns);

struct TieArc {
    int from = 0;  // columns of the row
    int to = 0;    // the note line that continues the tie; one arc per note of it
};
// Ties of the row: a note line that starts a chain opens a tie; the next note line that
// continues it closes the tie and opens the next link; another start restarts it; a note line
// with no tie bits (or both) drops it. Rests and bar lines between are passed over. A tie open at
// the row's end (continued in the next row) draws nothing. The walk stops as FindTupletBrackets'.
std::vector<TieArc> FindTieArcs(const LineRecord* rowLines, int count, int visibleColumns);

// Equal note bits; the count words are not compared.
bool NoteSetEquals(NoteSet a, NoteSet b);

}  // namespace qor::score
