// Palette input into small songs: rests, chords, values, dots and palette-window lines, in
// insert and overwrite mode, with tuplet groups, ties, undo and a full part.
#include "composer/document/midi_helpers.h"
#include "composer/editor/palette_input.h"
#include "composer/editor/palette_state.h"
#include "composer/editor/tests/score_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace qor;
using namespace qor::score;
using namespace qor::score::testing;
using namespace qor::score::test_lines;
using qor::palette::ChordNotes;

namespace {

constexpr std::uint8_t kTriplet = 3;
constexpr std::uint8_t kQuintuplet = 5;

// A group of `n` notes of `kind` (notes 60, 61, ...) with their tuplet bits.
std::vector<LineRecord> Group(int n, int kind, std::uint8_t tupletKind, int firstNote = 60) {
    std::vector<LineRecord> out;
    for (int i = 0; i < n; ++i) {
        const std::uint8_t position = i == 0 ? kTupletFirst : i == n - 1 ? kTupletLast : kTupletInner;
        out.push_back(Note(kind, firstNote + i, static_cast<std::uint8_t>(tupletKind | position)));
    }
    return out;
}

std::vector<int> NotesOf(const NoteSet& set) {
    std::vector<int> out;
    for (int n = NoteSetNext(set, kLowestNote); n >= 0; n = NoteSetNext(set, n + 1)) out.push_back(n);
    return out;
}

std::vector<LineRecord> Join(std::vector<LineRecord> a, const std::vector<LineRecord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PaletteInputTest : public ScoreFixture {
protected:
    void overwrite() { window.insertMode = false; }
    std::vector<std::uint8_t> tupletBytes() const {
        std::vector<std::uint8_t> out;
        for (const LineRecord& l : lines()) out.push_back(l.tupletTie);
        return out;
    }
    LineRecord line(int i) const { return doc.GetLine(i); }

    int plays = 0;
    PaletteInput input{doc, state, ring, window, [this] { ++plays; }};
};

TEST_F(PaletteInputTest, AnInputOverATripletMemberKeepsTheGroupOnlyWhenItsValueFits) {
    LineRecord eighth = Note(kEighthNote, 70);
    eighth.tupletTie = 0x23;  // a palette window's line starts as a copy of the line at the caret
    LineRecord quarter = Note(kQuarterNote, 70);
    quarter.tupletTie = 0x23;
    struct Case {
        const char* what;
        std::function<void()> act;
        int kind;
        std::vector<std::uint8_t> tuplets;
        int sounds;  // rests are never sounded; a palette line sounds before the anchor moves on
    };
    const Case cases[] = {
        {"eighth rest", [&] { input.Rest(kEighthRest, 0); }, kEighthRest, {0x13, 0x23, 0x33}, 0},
        {"quarter rest", [&] { input.Rest(kQuarterRest, 0); }, kQuarterRest, {0, 0, 0}, 0},
        {"palette eighth", [&] { input.Key(eighth); }, kEighthNote, {0x13, 0x23, 0x33}, 1},
        {"palette quarter", [&] { input.Key(quarter); }, kQuarterNote, {0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        load(Group(3, kEighthNote, kTriplet));
        overwrite();
        at({0, 1});
        const int played = plays;
        c.act();
        EXPECT_EQ(doc.GetLineCount(), 3) << c.what;
        EXPECT_EQ(LineKindOf(line(1)), c.kind) << c.what;
        EXPECT_EQ(tupletBytes(), c.tuplets) << c.what;
        EXPECT_EQ(state.anchor, (Position{0, 2})) << c.what;
        EXPECT_EQ(plays - played, c.sounds) << c.what;
        ASSERT_NE(ring.Newest(), nullptr);
        EXPECT_EQ(ring.Newest()->kind, static_cast<std::uint16_t>(UndoKind::Replace));
    }
}

TEST_F(PaletteInputTest, InsertingBeforeAnInnerMemberDissolvesTheGroupBeforeTheFirstKeepsIt) {
    struct Case {
        int column;
        std::vector<std::uint8_t> tuplets;
    };
    const Case cases[] = {
        {1, {0, 0, 0, 0}},
        {0, {0, 0x13, 0x23, 0x33}},
        {2, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        load(Group(3, kEighthNote, kTriplet));
        at({0, c.column});
        input.Rest(kEighthRest, 0);
        EXPECT_EQ(tupletBytes(), c.tuplets) << c.column;
        EXPECT_EQ(LineKindOf(line(c.column)), kEighthRest);
        EXPECT_EQ(ring.Newest()->kind, static_cast<std::uint16_t>(UndoKind::Insert));
    }
}

TEST_F(PaletteInputTest, AValueChangeInAQuintupletClearsAllFiveAndUndoRestoresThem) {
    const auto group = Join(Pattern("q"), Group(5, kSixteenthNote, kQuintuplet, 70));
    for (int column = 1; column <= 5; ++column) {
        load(group);
        overwrite();
        at({0, column});
        const auto before = lines();
        input.Note(kEighthNote, 1);
        EXPECT_EQ(tupletBytes(), std::vector<std::uint8_t>(6, 0)) << column;
        EXPECT_EQ(line(column).kindDots, kEighthNote | kDotted) << column;
        EXPECT_EQ(line(column).notes.count, 1) << column;  // the notes stay
        EXPECT_EQ(plays, column);
        editing.Undo();
        EXPECT_TRUE(SameLines(lines(), before)) << column;
    }
    // The same value keeps the group; the line's old dots go unless the palette has dots.
    LineRecord dotted = Note(kQuarterNote, 60);
    dotted.kindDots |= kDotted;
    load({dotted});
    at({0, 0});
    input.Note(kQuarterNote, 0);
    EXPECT_EQ(line(0).kindDots, kQuarterNote);
    // Rests, bar lines and the append position keep their value.
    load("r|q");
    const int records = ring.Count();
    for (int column : {0, 1, 3}) {
        at({0, column});
        input.Note(kEighthNote, 0);
    }
    EXPECT_EQ(kinds(), "r|q");
    EXPECT_EQ(LineKindOf(line(2)), kQuarterNote);
    EXPECT_EQ(ring.Count(), records);
}

TEST_F(PaletteInputTest, DotsOnARestSetThemAndOnATupletNoteClearTheGroup) {
    load(Join(Pattern("r|"), Group(3, kEighthNote, kTriplet)));
    at({0, 0});
    input.Dots(2);
    EXPECT_EQ(line(0).kindDots, kQuarterRest | kDoubleDotted);
    at({0, 1});  // a bar line takes no dots
    input.Dots(1);
    EXPECT_EQ(line(1).kindDots, kBarLine);
    // The same dots as before still dissolve the group; no dots leave it alone.
    at({0, 3});
    input.Dots(0);
    EXPECT_EQ(line(3).tupletTie, 0x23);
    input.Dots(1);
    EXPECT_EQ(line(3).kindDots, kEighthNote | kDotted);
    EXPECT_EQ(line(2).tupletTie | line(3).tupletTie | line(4).tupletTie, 0);
    EXPECT_EQ(state.anchor, (Position{0, 3}));
}

TEST_F(PaletteInputTest, AChordOverASelectionChangesOnlyTheNoteLines) {
    load("qqqr|q");
    const auto before = lines();
    at({0, 0}, {0, 5});
    const int notes[] = {62, 65, 69, -1};
    input.Chord(ChordNotes(notes), kWholeNote, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(line(i).kindDots, kQuarterNote) << i;  // value and dots stay
        EXPECT_EQ(NotesOf(line(i).notes), (std::vector<int>{62, 65, 69})) << i;
    }
    for (int i : {3, 4}) EXPECT_EQ(std::memcmp(&before[static_cast<std::size_t>(i)], &lines()[static_cast<std::size_t>(i)], sizeof(LineRecord)), 0) << i;
    EXPECT_EQ(NotesOf(line(5).notes), (std::vector<int>{63}));  // outside the selection
    EXPECT_EQ(plays, 0);
    editing.Undo();
    EXPECT_TRUE(SameLines(lines(), before));
}

TEST_F(PaletteInputTest, AChordOverwritesMovesOnAndSounds) {
    load("qq");
    overwrite();
    at({0, 0});
    const int four[] = {60, 64, 67, 70};
    input.Chord(ChordNotes(four), kHalfNote, 1);
    EXPECT_EQ(line(0).kindDots, kHalfNote | kDotted);
    EXPECT_EQ(NotesOf(line(0).notes), (std::vector<int>{60, 64, 67, 70}));
    EXPECT_EQ(state.anchor, (Position{0, 1}));
    EXPECT_EQ(state.caret, (Position{0, 1}));
    EXPECT_EQ(plays, 1);
    // A tied note keeps its tuplet bits but loses its tie.
    load({Quarter(60, kTieStart), Quarter(60, kTieContinue), Quarter(62)});
    overwrite();
    at({0, 0});
    input.Chord(ChordNotes(four), kQuarterNote, 0);
    EXPECT_EQ(line(0).tupletTie, 0);
    EXPECT_EQ(line(1).tupletTie, 0);
}

TEST_F(PaletteInputTest, AtARowEndOverwriteModeInsertsInFrontOfIt) {
    const int notes[] = {60, -1, 0, 0};
    struct Case {
        const char* what;
        std::function<void()> act;
        char kind;
    };
    const LineRecord half = Note(kHalfNote, 72);
    const Case cases[] = {
        {"rest", [&] { input.Rest(kQuarterRest, 0); }, 'r'},
        {"chord", [&] { input.Chord(ChordNotes(notes), kQuarterNote, 0); }, 'q'},
        {"palette line", [&] { input.Key(half); }, 'q'},
    };
    for (const Case& c : cases) {
        load("qq/q");
        overwrite();
        at({0, 2});
        c.act();
        EXPECT_EQ(kinds(), std::string("qq") + c.kind + "/q") << c.what;
        EXPECT_EQ(ring.Newest()->kind, static_cast<std::uint16_t>(UndoKind::Insert)) << c.what;
    }
}

TEST_F(PaletteInputTest, APaletteLineAtTheAppendPositionIsInsertedNotWrittenOverTheEnd) {
    // Anchor inside the row, caret at the append position, overwrite mode: the line once went
    // over the blank record past the end, and the end marker was lost.
    load("qqq");
    overwrite();
    at({0, 1}, {0, 3});
    const LineRecord half = Note(kHalfNote, 72);
    input.Key(half);
    EXPECT_EQ(kinds(), "qqqq");
    EXPECT_EQ(LineKindOf(line(3)), kHalfNote);
    EXPECT_EQ(LineKindOf(doc.GetLines()[4]), 0);  // the blank record still ends the part
    EXPECT_EQ(ring.Newest()->kind, static_cast<std::uint16_t>(UndoKind::Insert));
    // A line with no kind is ignored.
    const auto before = lines();
    input.Key(LineRecord{});
    EXPECT_TRUE(SameLines(lines(), before));
}

TEST_F(PaletteInputTest, ARestOverATiedTupletNoteLosesTheTie) {
    // The tie bits once came back with the group's byte: the rest stood tied into the next note.
    auto group = Group(3, kEighthNote, kTriplet);
    group[1].tupletTie |= kTieStart;
    group[2].tupletTie |= kTieContinue;
    group[2].notes = group[1].notes;
    group.push_back(Quarter(65));
    load(group);
    overwrite();
    at({0, 1});
    input.Rest(kEighthRest, 0);
    EXPECT_EQ(line(1).tupletTie, 0x23);
    EXPECT_EQ(TieState(line(2)), 0);
    EXPECT_EQ(TupletPosition(line(2)), kTupletLast);
}

TEST_F(PaletteInputTest, AFullPartRefusesAnInsertionAndChangesNothing) {
    // A triplet in front of the part's 2997 other lines: 3000 in all.
    auto full = Group(3, kEighthNote, kTriplet);
    full.resize(kMaxLines, Quarter(60));
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const int notes[] = {60, 64, 67, -1};
    const LineRecord half = Note(kHalfNote, 72);
    const Case cases[] = {
        {"rest", [&] { input.Rest(kQuarterRest, 0); }},
        {"chord", [&] { input.Chord(ChordNotes(notes), kQuarterNote, 0); }},
        {"palette line", [&] { input.Key(half); }},
    };
    for (const Case& c : cases) {
        load(full);
        at({0, 1});  // before the triplet's middle note
        const auto before = lines();
        c.act();
        EXPECT_TRUE(SameLines(lines(), before)) << c.what;
        EXPECT_EQ(line(1).tupletTie, 0x23) << c.what;
        EXPECT_TRUE(ring.Empty()) << c.what;
        EXPECT_FALSE(doc.IsModified()) << c.what;
        ASSERT_EQ(window.messages.size(), 1u) << c.what;
        EXPECT_EQ(window.messages[0], kMessageOverflow);
    }
}

}  // namespace
