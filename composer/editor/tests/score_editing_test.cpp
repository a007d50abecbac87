// Bar line and row end typing, Backspace, Delete, transcribed lines, the undo ring of ten, and
// edits the document has no room for.
#include "composer/editor/tests/score_fixture.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::score;
using namespace qor::score::testing;

namespace {

// Drives the editing layer directly, through the fixture's document, state, window, ring, editing
// object and model, with no view or input events.
class ScoreEditingTest : public ScoreFixture {
protected:
    // Undoes the newest edit and checks that lines, anchor and caret are as before it.
    void expectUndoRestores(const std::vector<LineRecord>& before, Position anchor, Position caret) {
        // SameLines compares the lines, and kinds() is printed on a mismatch. Anchor and caret are
        // checked separately, so a test can expect a backward selection to come back as well.
        editing.Undo();
        EXPECT_TRUE(SameLines(lines(), before)) << kinds();
        EXPECT_EQ(state.anchor, anchor);
        EXPECT_EQ(state.caret, caret);
    }
};

TEST(ScoreUndoRing, NamesAndMenuTexts) {
    // Kinds 0 to 9 map to these names, with kind 0 and kind 9 both empty. UndoMenuText places a
    // kind's name between the fixed label and the tab before the shortcut.
    const char* names[] = {"", "訂正", "挿入", "ＢＳ", "DEL", "切り取り", "張り付け", "ルモ", "効果", ""};
    for (int kind = 0; kind <= 9; ++kind) EXPECT_EQ(UndoKindName(kind), names[kind]) << kind;
    EXPECT_EQ(UndoMenuText(3), "元に戻す(&Uｱ)ＢＳ\tCtrl+Z");
    EXPECT_EQ(UndoMenuText(0), "元に戻す(&Uｱ)\tCtrl+Z");
    // UndoActionOf names what the kind's edit did: kind 5 removed lines, 7 added lines and 8
    // replaced them. Kind 9 has no action.
    EXPECT_EQ(UndoActionOf(5), UndoAction::Delete);
    EXPECT_EQ(UndoActionOf(7), UndoAction::Insert);
    EXPECT_EQ(UndoActionOf(8), UndoAction::Replace);
    EXPECT_EQ(UndoActionOf(9), UndoAction::None);
}

// The ring holds ten records. An empty ring has no Newest, and its LastIndex is 9.
TEST(ScoreUndoRing, TheEleventhRecordDropsTheOldest) {
    UndoRing ring;
    EXPECT_EQ(ring.Newest(), nullptr);
    EXPECT_EQ(ring.LastIndex(), 9);
    for (int i = 0; i < 11; ++i) {
        UndoRecord r;
        r.kind = 2;
        r.editStart = static_cast<std::int16_t>(i);
        ring.Push(std::move(r));
    }
    // Eleven pushes wrap round slots 0 to 9, and the eleventh overwrites record 0. The oldest
    // record now sits in slot 1, which is also where the next push would go.
    EXPECT_EQ(ring.Count(), 10);
    EXPECT_EQ(ring.OldestIndex(), 1);
    EXPECT_EQ(ring.NextIndex(), 1);
    EXPECT_EQ(ring.Newest()->editStart, 10);
    // Pops return records newest first, 10 down to 1; the dropped record 0 never comes back.
    for (int i = 10; i >= 1; --i) {
        ASSERT_NE(ring.Newest(), nullptr);
        EXPECT_EQ(ring.Newest()->editStart, i);
        ring.Pop();
    }
    EXPECT_TRUE(ring.Empty());
    // Pop on an empty ring leaves the count at 0.
    ring.Pop();  // nothing to pop
    EXPECT_EQ(ring.Count(), 0);
}

TEST_F(ScoreEditingTest, UndoItemFollowsTheNewestRecordAndThePlayer) {
    load("qq/q");
    // UndoItem takes the ring and whether editing is allowed. With no record the item is disabled
    // and shows the kind-0 text.
    UndoItemUpdate u = UndoItem(ring, true);
    EXPECT_FALSE(u.enabled);
    EXPECT_EQ(u.text, UndoMenuText(0));
    at({0, 1});
    editing.Backspace();
    u = UndoItem(ring, true);
    EXPECT_TRUE(u.enabled);
    EXPECT_EQ(u.text, "元に戻す(&Uｱ)ＢＳ\tCtrl+Z");
    // When editing is not allowed the item is disabled and no text is given at all.
    u = UndoItem(ring, false);
    EXPECT_FALSE(u.enabled);
    EXPECT_FALSE(u.text.has_value());
}

// --- Tab and Enter --------------------------------------------------------------------------------

TEST_F(ScoreEditingTest, TabInInsertModeInsertsABarLineAndSteps) {
    load("qq/q");
    const auto before = lines();
    at({0, 1});
    editing.InsertBarOrRowEnd(kBarLine);
    EXPECT_EQ(kinds(), "q|q/q");
    EXPECT_EQ(state.anchor, (Position{0, 2}));
    ASSERT_EQ(ring.Count(), 1);
    EXPECT_EQ(ring.Newest()->kind, 2);
    EXPECT_TRUE(doc.IsModified());
    expectUndoRestores(before, {0, 1}, {0, 1});
    // Undo also pops the record it used.
    EXPECT_TRUE(ring.Empty());
}

TEST_F(ScoreEditingTest, TabInOverwriteModeReplacesTheLineButInsertsBeforeARowEnd) {
    load("qq/q");
    window.insertMode = false;
    const auto before = lines();
    at({0, 1});
    editing.InsertBarOrRowEnd(kBarLine);
    // In overwrite mode the note at column 1 is replaced by the bar line, and the record has kind
    // 1.
    EXPECT_EQ(kinds(), "q|/q");
    EXPECT_EQ(ring.Newest()->kind, 1);
    EXPECT_EQ(state.anchor, (Position{0, 2}));
    // On the row end: inserted in front of it.
    editing.InsertBarOrRowEnd(kBarLine);
    EXPECT_EQ(kinds(), "q||/q");
    EXPECT_EQ(ring.Newest()->kind, 2);
    EXPECT_EQ(state.anchor, (Position{0, 3}));
    editing.Undo();
    editing.Undo();
    EXPECT_TRUE(SameLines(lines(), before));
    EXPECT_EQ(state.anchor, (Position{0, 1}));
}

TEST_F(ScoreEditingTest, EnterAlwaysInsertsARowEndAndGoesToTheNewRow) {
    load("qqq");
    window.insertMode = false;
    const auto before = lines();
    at({0, 1});
    // Even in overwrite mode the row end is inserted rather than written over the note. The anchor
    // moves to column 0 of the new row, and vPosition follows to 1.
    editing.InsertBarOrRowEnd(kBarLineEndsRow);
    EXPECT_EQ(kinds(), "q/qq");
    EXPECT_EQ(window.LastRow(), 1);
    EXPECT_EQ(state.anchor, (Position{1, 0}));
    EXPECT_EQ(state.vPosition, 1);
    expectUndoRestores(before, {0, 1}, {0, 1});
    // Undo takes the new row away again.
    EXPECT_EQ(window.LastRow(), 0);
}

TEST_F(ScoreEditingTest, InsertAtTheAppendPositionIsUndoneByRemovingTheLineAlone) {
    load("qr");
    const auto before = lines();
    // Column 2 of "qr" is the append position, after the last line.
    at({0, 2});
    editing.InsertBarOrRowEnd(kBarLine);
    EXPECT_EQ(kinds(), "qr|");
    // The record covers only the one inserted line (start 2, count 1), so undo removes exactly
    // that line.
    EXPECT_EQ(ring.Newest()->editStart, 2);
    EXPECT_EQ(ring.Newest()->editCount, 1);
    expectUndoRestores(before, {0, 2}, {0, 2});
}

TEST_F(ScoreEditingTest, InsertingInsideATupletBreaksItAndUndoMendsIt) {
    using namespace test_lines;
    load({Quarter(60), Note(kEighthNote, 62, kTupletFirst | 3), Note(kEighthNote, 64, kTupletInner | 3),
          Note(kEighthNote, 65, kTupletLast | 3), Quarter(67)});
    const auto before = lines();
    at({0, 2});
    editing.InsertBarOrRowEnd(kBarLine);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(doc.GetLine(i).tupletTie & kTupletBitsMask, 0) << i;
    // Undo brings back the original tuplet bits along with the lines.
    expectUndoRestores(before, {0, 2}, {0, 2});
}

// --- Backspace and Delete -------------------------------------------------------------------------

TEST_F(ScoreEditingTest, BackspaceAtColumnZeroJoinsTheRowsWhereTheRowEndStood) {
    load("qqq/qq");
    const auto before = lines();
    state.topRow = 1;
    at({1, 0});
    editing.Backspace();
    EXPECT_EQ(kinds(), "qqqqq");
    EXPECT_EQ(state.anchor, (Position{0, 3}));
    EXPECT_EQ(state.caret, (Position{0, 3}));
    EXPECT_EQ(state.rememberedColumn, 3);
    EXPECT_EQ(state.topRow, 0);
    EXPECT_EQ(ring.Newest()->kind, 3);
    expectUndoRestores(before, {1, 0}, {1, 0});
    // Undo also puts topRow back at 1.
    EXPECT_EQ(state.topRow, 1);
}

TEST_F(ScoreEditingTest, BackspaceDeletesTheLineBeforeTheAnchor) {
    load("qqq/qq");
    const auto before = lines();
    at({0, 2});
    editing.Backspace();
    EXPECT_EQ(kinds(), "qq/qq");
    EXPECT_EQ(state.anchor, (Position{0, 1}));
    expectUndoRestores(before, {0, 2}, {0, 2});
    at({0, 0});
    // At column 0 of row 0 there is no line before the anchor, so nothing changes and no record is
    // made.
    editing.Backspace();  // the start of the part
    EXPECT_TRUE(ring.Empty());
}

TEST_F(ScoreEditingTest, BackspaceUnbindsATieAndUndoBindsItAgain) {
    using namespace test_lines;
    load({Quarter(60, kTieStart), Quarter(60, kTieContinue), Quarter(60, kTieContinue)});
    const auto before = lines();
    at({0, 2});
    editing.Backspace();  // the middle note of the chain
    EXPECT_EQ(TieState(doc.GetLine(0)), 0);
    expectUndoRestores(before, {0, 2}, {0, 2});
}

TEST_F(ScoreEditingTest, DeleteAtTheAppendPositionDoesNothingAndOnARowEndJoinsTheRows) {
    load("qq/qq");
    at({1, 2});
    // Column 2 of row 1 is the append position, with no line after it. Delete there leaves the
    // lines, the ring and the modified flag untouched.
    editing.DeleteForward();
    EXPECT_EQ(kinds(), "qq/qq");
    EXPECT_TRUE(ring.Empty());
    EXPECT_FALSE(doc.IsModified());

    const auto before = lines();
    at({0, 2});
    // On the row end, Delete joins the two rows into one. The anchor stays put, and the record has
    // kind 4.
    editing.DeleteForward();
    EXPECT_EQ(kinds(), "qqqq");
    EXPECT_EQ(window.LastRow(), 0);
    EXPECT_EQ(state.anchor, (Position{0, 2}));
    EXPECT_EQ(ring.Newest()->kind, 4);
    expectUndoRestores(before, {0, 2}, {0, 2});
}

TEST_F(ScoreEditingTest, DeleteTakesTheSelectionAndUndoPutsItAndThePositionsBack) {
    load("qqq/qqq/qq");
    const auto before = lines();
    state.topRow = 1;
    at({1, 1}, {0, 1});
    editing.DeleteForward();
    EXPECT_EQ(kinds(), "qqq/qq");
    EXPECT_EQ(state.anchor, (Position{0, 1}));
    EXPECT_EQ(state.caret, (Position{0, 1}));
    EXPECT_EQ(state.topRow, 0);
    EXPECT_EQ(window.LastRow(), 1);
    expectUndoRestores(before, {1, 1}, {0, 1});
    EXPECT_EQ(state.topRow, 1);
}

TEST_F(ScoreEditingTest, DeletingATupletsMiddleBreaksTheGroupAndUndoRestoresIt) {
    using namespace test_lines;
    load({Quarter(60), Note(kEighthNote, 62, kTupletFirst | 3), Note(kEighthNote, 64, kTupletInner | 3),
          Note(kEighthNote, 65, kTupletLast | 3), Quarter(67)});
    const auto before = lines();
    // Anchor column 2 and caret column 3 select only the inner note. Deleting it leaves the first
    // and last notes of the group without tuplet bits.
    at({0, 2}, {0, 3});
    editing.DeleteForward();
    EXPECT_EQ(kinds(), "qqqq");
    EXPECT_EQ(doc.GetLine(1).tupletTie & kTupletBitsMask, 0);
    EXPECT_EQ(doc.GetLine(2).tupletTie & kTupletBitsMask, 0);
    expectUndoRestores(before, {0, 2}, {0, 3});
}

// --- The ring -------------------------------------------------------------------------------------

TEST_F(ScoreEditingTest, TenUndoStepsAfterElevenEditsRestoreTheStateAfterTheFirst) {
    load("qqqq");
    at({0, 0});
    std::vector<LineRecord> afterFirst;
    for (int i = 0; i < 11; ++i) {
        editing.InsertBarOrRowEnd(kBarLine);  // each steps the anchor on
        if (i == 0) afterFirst = lines();
    }
    // Eleven bar lines added to four notes make 15 lines, but the ring keeps only the newest ten
    // records.
    EXPECT_EQ(doc.GetLineCount(), 15);
    EXPECT_EQ(ring.Count(), 10);
    // Ten undos empty the ring but stop at the state after the first insertion, whose record was
    // dropped. The anchor is where that insertion left it, at column 1.
    for (int i = 0; i < 10; ++i) editing.Undo();
    EXPECT_TRUE(ring.Empty());
    EXPECT_TRUE(SameLines(lines(), afterFirst));
    EXPECT_EQ(state.anchor, (Position{0, 1}));
    editing.Undo();  // nothing left
    EXPECT_TRUE(SameLines(lines(), afterFirst));
}

TEST_F(ScoreEditingTest, EveryKindUndoesThroughItsOwnOperation) {
    load("qqqq");
    const auto before = lines();
    at({0, 1});
    // Replace kinds (1, 8): the saved lines go back.
    for (UndoKind kind : {UndoKind::Replace, UndoKind::Effect}) {
        // SaveUndo records the kind with start 1 and count 2 before the test changes the document
        // itself. Undo must then reverse the change by the kind's own rule.
        ASSERT_TRUE(editing.SaveUndo(kind, 1, 2));
        doc.ReplaceLine(1, test_lines::Rest());
        doc.ReplaceLine(2, test_lines::Rest());
        editing.Undo();
        EXPECT_TRUE(SameLines(lines(), before)) << static_cast<int>(kind);
    }
    // Insert kinds (2, 6, 7): the inserted lines go.
    for (UndoKind kind : {UndoKind::Insert, UndoKind::Paste, UndoKind::Transcribed}) {
        ASSERT_TRUE(editing.SaveUndo(kind, 1, 2));
        const auto two = Pattern("rr");
        doc.InsertLines(1, two.data(), 2);
        editing.Undo();
        EXPECT_TRUE(SameLines(lines(), before)) << static_cast<int>(kind);
    }
    // Delete kinds (3, 4, 5): the deleted lines come back.
    for (UndoKind kind : {UndoKind::Backspace, UndoKind::Delete, UndoKind::Cut}) {
        ASSERT_TRUE(editing.SaveUndo(kind, 1, 2));
        doc.DeleteLines(1, 2);
        editing.Undo();
        EXPECT_TRUE(SameLines(lines(), before)) << static_cast<int>(kind);
    }
    EXPECT_TRUE(ring.Empty());
}

// --- A full part ----------------------------------------------------------------------------------

class ScoreFullPart : public ScoreEditingTest {
protected:
    void SetUp() override {
        using namespace test_lines;
        std::vector<LineRecord> v(kMaxLines, Quarter(60));
        v[1] = Note(kEighthNote, 62, kTupletFirst | 3);
        v[2] = Note(kEighthNote, 64, kTupletInner | 3);
        v[3] = Note(kEighthNote, 65, kTupletLast | 3);
        load(v);
        ASSERT_EQ(doc.GetLineCount(), kMaxLines);
    }
};

TEST_F(ScoreFullPart, ARefusedInsertionChangesAndRecordsNothing) {
    // The record made for a refused insertion used to stay in the ring, and the tuplet was
    // broken before the refusal; undo then deleted lines that were never inserted.
    const auto before = lines();
    struct Case {
        const char* what;
        int kind;
        bool insertMode;
    };
    for (const Case& c : {Case{"Tab in insert mode", kBarLine, true}, Case{"Enter", kBarLineEndsRow, false}}) {
        SCOPED_TRACE(c.what);
        // insertMode and the message list are reset for each case, so each case must add exactly
        // one overflow message of its own.
        window.insertMode = c.insertMode;
        window.messages.clear();
        at({0, 2});  // inside the tuplet
        editing.InsertBarOrRowEnd(c.kind);
        EXPECT_TRUE(SameLines(lines(), before));
        EXPECT_TRUE(ring.Empty());
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(window.messages, std::vector<std::string>{std::string(kMessageOverflow)});
    }
    at({0, 2});
    // Inserting two transcribed lines into the full part returns Overflow and leaves the lines,
    // the ring and the modified flag untouched too.
    EXPECT_EQ(editing.InsertTranscribedLines(before.data(), 2), TranscribedResult::Overflow);
    EXPECT_TRUE(SameLines(lines(), before));
    EXPECT_TRUE(ring.Empty());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(ScoreFullPart, UndoOfADeletionFillsThePartAgain) {
    // Putting deleted lines back into a part that was full needs the document's single-line
    // insertion for the 3000th line.
    const auto before = lines();
    at({0, 10});
    // Deleting the quarter at column 10 drops the count to kMaxLines - 1, and undo must fill the
    // part back to kMaxLines.
    editing.DeleteForward();
    EXPECT_EQ(doc.GetLineCount(), kMaxLines - 1);
    editing.Undo();
    EXPECT_TRUE(SameLines(lines(), before));

    at({0, 2}, {0, 6});
    editing.DeleteForward();
    EXPECT_EQ(doc.GetLineCount(), kMaxLines - 4);
    editing.Undo();
    EXPECT_TRUE(SameLines(lines(), before));
}

TEST_F(ScoreEditingTest, TranscribedLinesGoInAtTheAnchorAsOneStep) {
    load("qq/q");
    const auto before = lines();
    at({0, 1});
    const auto three = Pattern("qrq", 70);
    EXPECT_EQ(editing.InsertTranscribedLines(three.data(), 3), TranscribedResult::Inserted);
    EXPECT_EQ(kinds(), "qqrqq/q");
    EXPECT_EQ(state.anchor, (Position{0, 4}));
    EXPECT_EQ(state.rememberedColumn, 4);
    EXPECT_EQ(ring.Newest()->kind, 7);
    expectUndoRestores(before, {0, 1}, {0, 1});
}

// --- The measure under the anchor -----------------------------------------------------------------

TEST_F(ScoreEditingTest, MeasureAroundAColumn) {
    load("qq|qqq|q/qq");
    struct Case {
        int row, column;
        MeasureColumns m;
    };
    // Each case gives the first and last columns of the notes between bar lines. Column 4, and
    // column 3 too, lie in 3 to 5, and column 7 stands alone before the row end. In row 1 the
    // measure starts at the row's column 0.
    for (const Case& c : {Case{0, 4, {3, 5}}, Case{0, 0, {0, 1}}, Case{0, 7, {7, 7}}, Case{1, 0, {0, 1}},
                          Case{0, 3, {3, 5}}}) {
        EXPECT_EQ(MeasureAround(model, c.row, c.column), c.m) << c.row << ',' << c.column;
    }
    at({0, 2});  // a bar line: no measure to play
    EXPECT_EQ(editing.CurrentMeasure(), std::nullopt);
    at({0, 4});
    // On a note, CurrentMeasure returns the same columns MeasureAround gives for the anchor.
    EXPECT_EQ(editing.CurrentMeasure(), (MeasureColumns{3, 5}));
}

}  // namespace
