// Lengths, the tuplet and tie tests, note to rest and the row-mark searches of the score view's
// structure commands.
#include "composer/document/midi_helpers.h"
#include "composer/editor/score_structure.h"
#include "composer/editor/tests/score_fixture.h"
#include "composer/frame/line_clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::score {
namespace {

using namespace test_lines;
using testing::ScoreFixture;

// Builds a line of the given kind on pitch 60, with dots passed as Line's fourth argument; the
// length checks read it as the dot count.
LineRecord Dotted(int kind, int dots = 1) { return Line(kind, {60}, 0, dots); }

TEST(StructureLengths, ThirtySecondsOfEveryValue) {
    // Worked values: a whole note is 32; a dotted 32nd stays 1 because the half is dropped; a
    // double-dotted sixteenth is 2+1 = 3 rather than 3.5; a dotted quarter is 8+4 = 12.
    EXPECT_EQ(LengthIn32nds(Note(kWholeNote, 60)), 32);
    EXPECT_EQ(LengthIn32nds(Note(kThirtySecondNote, 60)), 1);
    EXPECT_EQ(LengthIn32nds(Rest(kEighthRest)), 4);
    EXPECT_EQ(LengthIn32nds(Dotted(kThirtySecondNote)), 1);
    EXPECT_EQ(LengthIn32nds(Dotted(kSixteenthNote, 2)), 3);
    EXPECT_EQ(LengthIn32nds(Dotted(kQuarterNote)), 12);
    // Only undotted lengths from 16 down to 1 count as plain; 32 (a whole), the dotted values 12,
    // 6 and 3, and zero are all rejected.
    for (int n : {16, 8, 4, 2, 1}) EXPECT_TRUE(IsPlainLength(n)) << n;
    for (int n : {32, 12, 6, 3, 0}) EXPECT_FALSE(IsPlainLength(n)) << n;
}

// One table row holds a label that is printed on failure, the lines of the first row, and the
// tuplet count expected for them.
struct TupletCase {
    const char* what;
    std::vector<LineRecord> lines;
    int expected;
};

struct StructureTest : ScoreFixture {
    // The count over the whole first row, selected from its start.
    int TupletCount(const std::vector<LineRecord>& l) {
        load(l);
        // The end column is the line count, one past the last line, so the selection covers the
        // whole row.
        return GetTupletCount(window.rows, doc.GetLines(), {0, 0}, {0, static_cast<int>(l.size())});
    }
};

TEST_F(StructureTest, TupletCountsFromTheLengths) {
    // Totals in thirty-seconds: 4+4+4 = 12 counts 3, 4+8 = 12 counts 3, 8+8+4 = 20 counts 5, 6+2 =
    // 8 counts 4, and 32+16 = 48 counts 3. A single note, a bar line inside, or 8+8+8+6 = 30 each
    // count 0.
    const TupletCase cases[] = {
        {"three eighths", {Note(kEighthNote, 60), Note(kEighthNote, 62), Note(kEighthNote, 64)}, 3},
        {"an eighth and a quarter", {Note(kEighthNote, 60), Quarter(62)}, 3},
        {"two quarters and an eighth", {Quarter(60), Quarter(62), Note(kEighthNote, 64)}, 5},
        {"a dotted eighth and a sixteenth", {Dotted(kEighthNote), Note(kSixteenthNote, 62)}, 4},
        {"a whole and a half", {Note(kWholeNote, 60), Note(kHalfNote, 62)}, 3},
        {"a whole alone", {Note(kWholeNote, 60)}, 0},
        {"a dotted quarter", {Dotted(kQuarterNote)}, 0},
        {"three quarters and a dotted eighth", {Quarter(60), Quarter(62), Quarter(64), Dotted(kEighthNote)}, 0},
        {"a bar line inside", {Quarter(60), Bar(), Quarter(62)}, 0},
        {"rests count as notes", {Rest(kEighthRest), Note(kEighthNote, 62), Rest(kEighthRest)}, 3},
    };
    for (const TupletCase& c : cases) EXPECT_EQ(TupletCount(c.lines), c.expected) << c.what;

    // In pattern strings, 'q' is a quarter, '/' a row end and '|' a bar line, and kinds() prints
    // them back in the same form.
    load("qqq/qqq");
    // Positions are {row, column}; a selection that spans rows 0 and 1 counts 0, even though each
    // row alone holds three quarters.
    EXPECT_EQ(GetTupletCount(window.rows, doc.GetLines(), {0, 1}, {1, 1}), 0) << "a selection over two rows";
    // A caret that sits before the anchor is still read as columns 0 to 3 of row 0.
    EXPECT_EQ(GetTupletCount(window.rows, doc.GetLines(), {0, 3}, {0, 0}), 3) << "selected backwards";
}

TEST_F(StructureTest, TiesOverTheSameNotesAcrossBarLinesNotRests) {
    // The lines are: 0 a chord, 1 a bar line, 2 the same chord, 3 a rest, 4 the same chord again.
    load({Chord(kQuarterNote, {60, 64}), Bar(), Chord(kQuarterNote, {60, 64}), Rest(), Chord(kQuarterNote, {60, 64})});
    const LineRecord* l = doc.GetLines();
    EXPECT_TRUE(CanTie(window.rows, l, {0, 0}, {0, 3}, 0, 2)) << "across a bar line";
    EXPECT_FALSE(CanTie(window.rows, l, {0, 2}, {0, 5}, 2, 4)) << "across a rest";
    EXPECT_FALSE(CanTie(window.rows, l, {0, 1}, {0, 2}, 1, 1)) << "a bar line alone";
    load({Quarter(60), Quarter(62)});
    EXPECT_FALSE(CanTie(window.rows, doc.GetLines(), {0, 0}, {0, 2}, 0, 1)) << "other notes";

    // Over two rows the whole selection is examined.
    load({Quarter(60), RowEnd(), Quarter(60), Quarter(62)});
    const LineRecord* two = doc.GetLines();
    EXPECT_FALSE(CanTie(window.rows, two, {0, 0}, {1, 2}, 0, 3)) << "reaches the other note";
    EXPECT_FALSE(CanTie(window.rows, two, {0, 0}, {1, 1}, 0, 2)) << "a row end is not a bar line";
}

// Note to rest used to keep the tie bits on the new rests, so a chain lost its start and the
// notes after it came out silent; the range's ties are now cleared with their repairs.
TEST_F(StructureTest, NoteToRestOverATieChainLeavesNoChainWithoutItsStart) {
    load({Quarter(60, kTieStart), Quarter(60, kTieContinue), Quarter(60, kTieContinue), Quarter(60, kTieContinue)});
    ASSERT_TRUE(NoteToRest(editing, doc, 0, 1));
    EXPECT_EQ(kinds(), "rrqq");
    const std::vector<LineRecord> l = lines();
    EXPECT_EQ(TieState(l[0]), 0);
    EXPECT_EQ(TieState(l[1]), 0);
    EXPECT_EQ(TieState(l[2]), kTieStart) << "the rest of the chain starts again";
    EXPECT_EQ(TieState(l[3]), kTieContinue);
    EXPECT_TRUE(NoteSetHas(l[0].notes, 60)) << "the rests keep their notes";
    EXPECT_TRUE(doc.IsModified());
    // The rests and the tie repairs form one undo step, so a single Undo restores both the kinds
    // and the start tie.
    EXPECT_EQ(ring.Count(), 1);
    editing.Undo();
    EXPECT_EQ(kinds(), "qqqq");
    EXPECT_EQ(TieState(lines()[0]), kTieStart);
}

TEST_F(StructureTest, MarksAreFoundFromTheTopRow) {
    load("q/q/q/q/q");
    // Rows 1 and 4 of the five are marked. The searches below show that the starting row is never
    // returned, so from 1 going up, and from 4 going down, nothing is found.
    window.rows.SetMark(1, true);
    window.rows.SetMark(4, true);
    EXPECT_EQ(PreviousMark(window.rows, 3), 1);
    EXPECT_EQ(NextMark(window.rows, 1, 4), 4);
    EXPECT_EQ(NextMark(window.rows, 4, 4), std::nullopt);
    EXPECT_EQ(PreviousMark(window.rows, 1), std::nullopt);
    EXPECT_EQ(PreviousMark(window.rows, 0), std::nullopt);
}

}  // namespace
}  // namespace qor::score

namespace qor::score {
namespace {

using namespace test_lines;

// Adds a clipboard to the score fixture, and the helpers drive the free cut and paste functions
// with the fixture's document, positions, model, editing and window.
struct ClipboardTest : testing::ScoreFixture {
    LineClipboard clipboard;
    // The part as its file would hold it: settings and lines.
    std::string Bytes() const {
        // Appends the raw lines, then the settings, then the line count as text, so an equal
        // result after undo covers every field, the order and the length.
        std::string b(reinterpret_cast<const char*>(doc.GetLines()), static_cast<std::size_t>(doc.GetLineCount()) * sizeof(LineRecord));
        const SongSettings s = doc.GetSettings();
        return b + std::string(reinterpret_cast<const char*>(&s), sizeof s) + std::to_string(doc.GetLineCount());
    }
    bool Cut(Position a, Position c) {
        at(a, c);
        const int x = model.LineIndex(a);
        const int y = model.LineIndex(c);
        return CutLines(doc, clipboard, state, model, editing, window, std::min(x, y), std::max(x, y) - 1);
    }
    // Puts the position at a and pastes the clipboard there.
    PasteResult Paste(Position a) {
        at(a);
        return PasteLines(doc, clipboard, state, model, editing, window);
    }
};

// Two triplets of eighths, each line carrying tuplet kind 3 combined with its first, inner or last
// position flag.
std::vector<LineRecord> TwoTriplets() {
    std::vector<LineRecord> l;
    for (int g = 0; g < 2; ++g) {
        l.push_back(Note(kEighthNote, 60, 3 | kTupletFirst));
        l.push_back(Note(kEighthNote, 62, 3 | kTupletInner));
        l.push_back(Note(kEighthNote, 64, 3 | kTupletLast));
    }
    return l;
}

TEST_F(ClipboardTest, ACutBetweenTwoTripletsClearsTheirRemnantsAndUndoGivesTheBytesBack) {
    load(TwoTriplets());
    const std::string before = Bytes();
    ASSERT_TRUE(Cut({0, 1}, {0, 5}));  // from the first group's middle to the second's
    EXPECT_EQ(kinds(), "qq");
    for (const LineRecord& l : lines()) EXPECT_EQ(l.tupletTie & kTupletBitsMask, 0) << "no group is left half";
    // Four lines were cut, and the caret collapses onto the anchor at the start of the cut.
    EXPECT_EQ(clipboard.GetClipboardCount(), 4);
    EXPECT_EQ(state.anchor, (Position{0, 1}));
    EXPECT_EQ(state.caret, state.anchor);
    editing.Undo();
    EXPECT_EQ(Bytes(), before);
}

TEST_F(ClipboardTest, APasteInFrontOfATripletsSecondNoteDissolvesIt) {
    load("qq");
    // One line, the first quarter, is copied, and it is still on the clipboard after the part is
    // reloaded.
    CopyLines(doc, clipboard, 0, 0);
    load(TwoTriplets());
    const std::string before = Bytes();
    // Pasting at {0,1} splits the first triplet, so its three notes and the pasted line, indices 0
    // to 3, lose their tuplet bits.
    ASSERT_EQ(Paste({0, 1}), PasteResult::Pasted);
    EXPECT_EQ(kinds(), "qqqqqqq");
    const std::vector<LineRecord> l = lines();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(l[static_cast<std::size_t>(i)].tupletTie & kTupletBitsMask, 0) << i;
    EXPECT_EQ(TupletPosition(l[4]), kTupletFirst) << "the other triplet stays";
    // The anchor lands just after the single pasted line.
    EXPECT_EQ(state.anchor, (Position{0, 2}));
    editing.Undo();
    EXPECT_EQ(Bytes(), before);
}

TEST_F(ClipboardTest, APasteWithTwoRowEndsLeavesTheAnchorTwoRowsDownAfterIt) {
    load("q/q/q");
    CopyLines(doc, clipboard, 0, 4);  // q / q / q: two row ends, one line after the last
    load("qqqq");
    ASSERT_EQ(Paste({0, 2}), PasteResult::Pasted);
    // The pasted q/q/q goes between the second and third quarters. Its row ends split the row, so
    // the next original line is index 2+5 = 7, at row 2, column 1.
    EXPECT_EQ(kinds(), "qqq/q/qqq");
    EXPECT_EQ(state.anchor, (Position{2, 1}));
    EXPECT_EQ(state.caret, state.anchor);
    EXPECT_EQ(model.LineIndex(state.anchor), 7) << "right after the pasted lines";
}

TEST_F(ClipboardTest, APasteIntoAnotherSongPartKeepsTheLinesAsCopied) {
    load("qq|q");
    // CopyLines 1 to 2 takes this quarter, with its velocity of 99, and the bar line after it.
    doc.GetLines()[1].velocity = 99;
    CopyLines(doc, clipboard, 1, 2);
    // A separate document with its own positions, undo ring, model and editing, so the paste goes
    // into a part the fixture does not hold.
    CQorDoc other;
    other.AllocLines();
    const std::vector<LineRecord> start = testing::Pattern("qq");
    other.InsertLines(0, start.data(), 2);
    SongSettings s = other.GetSettings();
    // The target's setting of 10 differs from the copied 99, so the check below can tell which
    // value the pasted line kept.
    s.velocity = 10;
    other.SetSettings(s);
    testing::FakeScoreWindow w(other);
    ScorePositions positions;
    UndoRing otherRing;
    PositionModel m(positions, w);
    ScoreEditing e(other, positions, otherRing, w);
    // The caret is placed after the first quarter; after two lines are pasted, the anchor ends at
    // column 3.
    positions.anchor = positions.caret = {0, 1};
    ASSERT_EQ(PasteLines(other, clipboard, positions, m, e, w), PasteResult::Pasted);
    ASSERT_EQ(other.GetLineCount(), 4);
    EXPECT_EQ(other.GetLines()[1].velocity, 99) << "the clipboard's settings are not applied";
    EXPECT_EQ(LineKindOf(other.GetLines()[2]), kBarLine);
    EXPECT_EQ(other.GetSettings().velocity, 10);
    EXPECT_EQ(positions.anchor, (Position{0, 3}));
    // Undo through the other part's own editing brings its line count back to 2.
    e.Undo();
    EXPECT_EQ(other.GetLineCount(), 2);
}

TEST_F(ClipboardTest, APasteThatWouldFillThePartChangesNothing) {
    // kMaxLines - 3 lines plus the three copied lines would reach kMaxLines, and the paste refuses
    // that.
    std::vector<LineRecord> many(kMaxLines - 3, Quarter(60));
    load(many);
    CopyLines(doc, clipboard, 0, 2);
    const std::string before = Bytes();
    // The flag is cleared first, so the check below shows whether the failed paste set it.
    doc.SetModifiedFlag(false);
    EXPECT_EQ(Paste({0, 0}), PasteResult::Overflow);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_FALSE(doc.IsModified());
    // Exactly one message is shown, the overflow one, while the document bytes and the undo ring
    // stay unchanged.
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0], kMessageOverflow);
}

}  // namespace
}  // namespace qor::score
