/*
 * Tests the chord layout functions that the staff drawing relies on. They check which side of the
 * stem each head of a chord takes and the stem direction, the topmost y of a tuplet group, how
 * tuplet marks on lines form brackets, how tie bits on lines pair into arcs within one row, and
 * that note sets compare by their bits alone. The lines are built with the test-line builders.
 * Small helpers flatten each result into a string or vector so that a table of cases compares in
 * one expectation.
 */
#include "composer/editor/chord_layout.h"

#include "composer/editor/note_placement.h"
#include "composer/editor/tests/score_test_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::score {
namespace {

using namespace qor::score::test_lines;

// Sides of the heads, lowest first: "L" or "R" each.
std::string sides(const ChordLayout& c) {
    std::string s;
    // Heads are stored lowest first, so the string reads bottom to top.
    for (int i = 0; i < c.count; ++i) s += c.heads[static_cast<std::size_t>(i)].side == HeadSide::Left ? 'L' : 'R';
    return s;
}

// Each case fills a line's note set and lays it out in the given key. It checks the head sides,
// the stem direction and that `lowest` and `highest` equal the first and last note listed; every
// case lists its notes in ascending order.
TEST(ChordLayout, HeadSides) {
    struct Case {
        const char* what;
        int kind;
        std::vector<int> notes;
        int key;
        const char* expected;
        bool stemDown;
    };
    // For "LRL": with stems up, D4 lies a second above C4 and is pushed right, and E4, a second
    // above D4, returns left. With stems down the upper head of a second goes left instead. 60 and
    // 61 sit on one staff position in C major, and in key 8, 63 and 65 are a second.
    const Case cases[] = {
        {"C4 D4 E4, stems up: the second goes right", kQuarterNote, {60, 62, 64}, 0, "LRL", false},
        {"B4 C5, stems down: the upper head goes left", kQuarterNote, {71, 72}, 0, "RL", true},
        {"a triad of thirds stays on one side", kHalfNote, {60, 64, 67}, 0, "LLL", false},
        {"stems down, thirds", kEighthNote, {72, 76, 79}, 0, "RRR", true},
        {"a cluster alternates", kQuarterNote, {60, 62, 64, 65}, 0, "LRLR", false},
        {"whole notes default left even above the middle line", kWholeNote, {71, 72}, 0, "LR", true},
        {"C and C sharp share a position: opposite sides", kQuarterNote, {60, 61}, 0, "LR", false},
        {"E flat and F in F major are a second", kQuarterNote, {63, 65}, 8, "LR", false},
        {"seconds in both staves", kQuarterNote, {43, 45, 60, 62}, 0, "LRLR", false},
    };
    for (const Case& c : cases) {
        LineRecord line = Line(c.kind);
        for (int n : c.notes) NoteSetAdd(n, line.notes);
        const ChordLayout layout = LayoutChord(line.notes, c.kind, c.key);
        EXPECT_EQ(sides(layout), c.expected) << c.what;
        EXPECT_EQ(layout.stemDown, c.stemDown) << c.what;
        EXPECT_EQ(layout.lowest, c.notes.front()) << c.what;
        EXPECT_EQ(layout.highest, c.notes.back()) << c.what;
    }
}

// `count` claims three notes while no bit is set. The layout must follow the bits, giving no heads
// and `lowest` of -1.
TEST(ChordLayout, AnEmptySetHasNoHeads) {
    // A note line whose set is empty (or whose count word claims notes without bits) must not
    // send note -1 into the placement functions.
    LineRecord line = Line(kQuarterNote);
    line.notes.count = 3;
    const ChordLayout layout = LayoutChord(line.notes, kQuarterNote, 0);
    EXPECT_EQ(layout.count, 0);
    EXPECT_EQ(layout.lowest, -1);
}

TEST(ChordLayout, TupletGroupTop) {
    const std::vector<LineRecord> row = {
        Rest(kEighthRest),                          // 41
        Note(kEighthNote, 64),                      // E4, stem up: 63 - 19
        Note(kEighthNote, 72),                      // C5, stem down: 48
        Chord(kEighthNote, {60, 64}),               // stems up: top of the stem over E4
        Chord(kEighthNote, {72, 76}),               // stems down: the highest head, E5
        Chord(kEighthNote, {64, 74}),               // up from E4; D5 alone would point down
        Bar(),
        Line(kEighthNote),                          // empty set
    };
    EXPECT_EQ(TupletGroupTop(row.data(), 0, 0, 0), 41);
    EXPECT_EQ(TupletGroupTop(row.data(), 1, 1, 0), 44);
    EXPECT_EQ(TupletGroupTop(row.data(), 2, 2, 0), 48);
    EXPECT_EQ(TupletGroupTop(row.data(), 3, 3, 0), 44);
    EXPECT_EQ(TupletGroupTop(row.data(), 4, 4, 0), NoteHeadY(76, 0));
    EXPECT_EQ(TupletGroupTop(row.data(), 5, 5, 0), NoteHeadY(74, 0) - 19);
    EXPECT_EQ(TupletGroupTop(row.data(), 0, 2, 0), 41);
    EXPECT_EQ(TupletGroupTop(row.data(), 6, 7, 0), 10000);  // nothing that counts
    EXPECT_EQ(TupletGroupTop(row.data(), 2, 1, 0), 10000);  // last below first
}

// `visible` is the number of columns on screen; 1000 covers every row used here.
std::vector<std::vector<int>> brackets(const std::vector<LineRecord>& row, int visible = 1000) {
    std::vector<std::vector<int>> out;
    for (const TupletBracket& b : FindTupletBrackets(row.data(), static_cast<int>(row.size()), visible))
        out.push_back({b.first, b.last, b.kind});
    return out;
}

// A line's tuplet byte holds the group count in its low bits (3 or 5 here) together with one
// position flag. A bracket is reported as first line, last line and that count.
TEST(ChordLayout, TupletBrackets) {
    using B = std::vector<std::vector<int>>;
    const std::uint8_t first = 3 | kTupletFirst, inner = 3 | kTupletInner, last = 3 | kTupletLast;
    const std::vector<LineRecord> triplet = {Quarter(60), Note(kEighthNote, 60, first), Note(kEighthNote, 62, inner),
                                             Note(kEighthNote, 64, last), Bar()};
    EXPECT_EQ(brackets(triplet), (B{{1, 3, 3}}));
    // Two groups; a fifth group of five lines.
    const std::uint8_t f5 = 5 | kTupletFirst, i5 = 5 | kTupletInner, l5 = 5 | kTupletLast;
    const std::vector<LineRecord> two = {Quarter(60, first), Quarter(60, last), Quarter(60, f5), Quarter(60, i5),
                                         Quarter(60, i5), Quarter(60, i5), Quarter(60, l5)};
    EXPECT_EQ(brackets(two), (B{{0, 1, 3}, {2, 6, 5}}));
    // A group still open at the row's end is not drawn.
    EXPECT_EQ(brackets({Quarter(60, first), Quarter(60, inner)}), B{});
    // Past the visible columns only an open group is followed to its end.
    EXPECT_EQ(brackets(triplet, 2), (B{{1, 3, 3}}));
    EXPECT_EQ(brackets(triplet, 1), B{});
}

std::vector<std::pair<int, int>> ties(const std::vector<LineRecord>& row, int visible = 1000) {
    std::vector<std::pair<int, int>> out;
    for (const TieArc& t : FindTieArcs(row.data(), static_cast<int>(row.size()), visible)) out.emplace_back(t.from, t.to);
    return out;
}

// A start pairs with the next continue on the same note, even across a rest or a bar line. A plain
// note, or a line carrying both tie bits, breaks the chain, and ties that cross a row boundary
// give no arc.
TEST(ChordLayout, TiePairing) {
    using T = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        std::vector<LineRecord> row;
        T expected;
    };
    const Case cases[] = {
        {"note to note", {Quarter(60, kTieStart), Quarter(60, kTieContinue)}, T{{0, 1}}},
        {"across a bar line", {Quarter(60, kTieStart), Bar(), Quarter(60, kTieContinue)}, T{{0, 2}}},
        {"a rest between does not break it", {Quarter(60, kTieStart), Rest(), Quarter(60, kTieContinue)}, T{{0, 2}}},
        {"a chain of three", {Quarter(60, kTieStart), Quarter(60, kTieContinue), Quarter(60, kTieContinue)},
         T{{0, 1}, {1, 2}}},
        {"a new start restarts", {Quarter(60, kTieStart), Quarter(62, kTieStart), Quarter(62, kTieContinue)}, T{{1, 2}}},
        {"a plain note drops the tie", {Quarter(60, kTieStart), Quarter(60), Quarter(60, kTieContinue)}, T{}},
        {"both tie bits drop it", {Quarter(60, kTieStart), Quarter(60, kTieMask), Quarter(60, kTieContinue)}, T{}},
        {"continued into the next row: no arc", {Quarter(60), Quarter(60, kTieStart), RowEnd()}, T{}},
        {"continued from the previous row: no arc", {Quarter(60, kTieContinue), Quarter(62)}, T{}},
    };
    for (const Case& c : cases) EXPECT_EQ(ties(c.row), c.expected) << c.what;
    // A tie open at the right edge is followed to its end.
    EXPECT_EQ(ties({Quarter(60, kTieStart), Quarter(60, kTieContinue)}, 1), (T{{0, 1}}));
    EXPECT_EQ(ties({Quarter(60), Quarter(60, kTieStart), Quarter(60, kTieContinue)}, 1), T{});
}

// The note sets are added in different orders and `count` is forced to 7, yet they are equal;
// adding 67 to one makes them differ.
TEST(ChordLayout, NoteSetEqualsComparesBitsOnly) {
    LineRecord a = Chord(kQuarterNote, {60, 64});
    LineRecord b = Chord(kQuarterNote, {64, 60});
    b.notes.count = 7;
    EXPECT_TRUE(NoteSetEquals(a.notes, b.notes));
    NoteSetAdd(67, b.notes);
    EXPECT_FALSE(NoteSetEquals(a.notes, b.notes));
}

}  // namespace
}  // namespace qor::score
