// The score view's structure commands through its command target: their update rules by player
// state, selection and active window, tuplets and ties made from a selection, the first-row
// command at the top, and the row-mark searches with their beep.
#include "composer/document/player.h"
#include "composer/document/qor_doc.h"
#include "composer/editor/score_edit_view.h"
#include "composer/editor/tests/edit_frame.h"
#include "composer/editor/tests/score_fixture.h"
#include "composer/editor/tests/sheet_fixture.h"
#include "composer/frame/command_ids.h"
#include "platform/ui/command_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace qor {
namespace {

using score::Position;
using score::testing::Pattern;
using view_test::EditFrame;

// Enabled runs a command's update handler into a fresh CommandState and reads the result. Run
// calls the command handler directly, so no update check runs first.
struct StructureViewTest : sheet_test::SheetFixture<EditFrame> {
    bool Enabled(int id) {
        platform::ui::CommandState state(id);
        const auto* update = view->Commands()->updateHandler(id);
        // A missing update handler counts as a failure, and in that case no update runs.
        EXPECT_NE(update, nullptr) << id;
        if (update) (*update)(state);
        return state.enabled();
    }
    // Run is used only with ids whose command handler is registered.
    void Run(int id) { (*view->Commands()->commandHandler(id))(id); }
};

TEST_F(StructureViewTest, UpdateRulesByPlayerSelectionAndWindow) {
    Open(Pattern("qqq|qq"));
    // Ids and the situations they need: E idle and active view, S a selection, W a score window.
    struct Rule {
        int id;
        bool needsIdle, needsSelection, needsActive;
    };
    const Rule rules[] = {
        {cmd::kEditCut, true, true, true},      {cmd::kEditCopy, true, true, true},
        {cmd::kNoteToRest, true, true, true},   {cmd::kClearTuplets, true, true, true},
        {cmd::kClearTie, true, true, true},     {cmd::kClearSelection, false, true, true},
        {cmd::kFirstRow, false, false, true},   {cmd::kLastRow, false, false, true},
        {cmd::kRowMark, false, false, true},    {cmd::kNextRowMark, false, false, true},
        {cmd::kPreviousRowMark, false, false, true}, {cmd::kClearRowMarks, false, false, true},
        {cmd::kSelectAll, false, false, false},
    };
    auto check = [&](const char* situation, bool idle, bool selection, bool active) {
        for (const Rule& r : rules) {
            // A command is expected to be enabled when each condition it needs holds. In the
            // playing case, for example, kClearSelection needs a selection and an active view but
            // not idle, so it stays enabled.
            const bool expected = (idle || !r.needsIdle) && (selection || !r.needsSelection) && (active || !r.needsActive);
            EXPECT_EQ(Enabled(r.id), expected) << situation << " " << r.id;
        }
    };
    check("no selection", true, false, true);
    EXPECT_FALSE(Enabled(cmd::kEditPaste)) << "an empty clipboard";
    // Three shift-right steps select the first three quarters, the length a triplet needs.
    view->KeyRight(true);
    view->KeyRight(true);
    view->KeyRight(true);
    check("selection", true, true, true);
    EXPECT_TRUE(Enabled(cmd::kTriplet)) << "three quarters";
    EXPECT_FALSE(Enabled(cmd::kQuadruplet));
    EXPECT_FALSE(Enabled(cmd::kSetTie)) << "different notes";
    Run(cmd::kEditCopy);
    // Copy takes exactly the three selected lines.
    EXPECT_EQ(frame.clipboard.GetClipboardCount(), 3);
    EXPECT_TRUE(Enabled(cmd::kEditPaste));
    // While playing, the commands that need idle turn off, and so do the triplet and paste; the
    // selection and row commands stay on.
    frame.player.SetPlayerState(kPlayingWindow);
    check("playing", false, true, true);
    EXPECT_FALSE(Enabled(cmd::kTriplet));
    EXPECT_FALSE(Enabled(cmd::kEditPaste));
    frame.player.SetPlayerState(kPlayerIdle);
    frame.active = false;
    check("another window", true, true, false);
    frame.active = true;

    // Cut and paste back through the commands: the part as it was.
    const std::vector<LineRecord> before(doc.GetLines(), doc.GetLines() + doc.GetLineCount());
    Run(cmd::kEditCut);
    EXPECT_EQ(doc.GetLineCount(), 3);
    Run(cmd::kEditPaste);
    ASSERT_EQ(doc.GetLineCount(), 6);
    EXPECT_EQ(std::memcmp(doc.GetLines(), before.data(), before.size() * sizeof(LineRecord)), 0);
    // The anchor ends after the three pasted lines, at column 3 of row 0.
    EXPECT_EQ(view->Anchor(), (Position{0, 3}));
}

TEST_F(StructureViewTest, ATripletAndATieFromTheSelection) {
    std::vector<LineRecord> lines = Pattern("qqq|");
    lines.push_back(lines[2]);
    Open(lines);
    for (int i = 0; i < 3; ++i) view->KeyRight(true);
    Run(cmd::kTriplet);
    EXPECT_EQ(TupletKind(doc.GetLines()[0]), 3);
    EXPECT_EQ(TupletPosition(doc.GetLines()[0]), kTupletFirst);
    EXPECT_EQ(TupletPosition(doc.GetLines()[2]), kTupletLast);
    Run(cmd::kClearTuplets);
    EXPECT_EQ(TupletKind(doc.GetLines()[1]), 0);

    // The third note, the bar line and the same note again: tied.
    view->SetAnchor({0, 2});
    for (int i = 0; i < 3; ++i) view->KeyRight(true);
    ASSERT_TRUE(Enabled(cmd::kSetTie));
    Run(cmd::kSetTie);
    EXPECT_EQ(TieState(doc.GetLines()[2]), kTieStart);
    EXPECT_EQ(TieState(doc.GetLines()[4]), kTieContinue);
}

TEST_F(StructureViewTest, MarksAreFoundFromTheTopRowAndAMissingOneBeeps) {
    Open(Pattern("q/q/q/q/q/q/q"));
    EXPECT_EQ(view->TopRow(), 0);
    Run(cmd::kFirstRow);
    EXPECT_EQ(view->Anchor(), (Position{0, 0})) << "at the top nothing moves";
    // No mark exists above the top row, so the search beeps.
    Run(cmd::kPreviousRowMark);
    EXPECT_EQ(view->Beeps(), 1) << "at the top";
    view->GoToRow(3);
    Run(cmd::kRowMark);
    EXPECT_TRUE(view->Rows().IsMarked(view->Anchor().row));
    // The row is read back from the anchor rather than assumed from the GoToRow argument.
    const int marked = view->Anchor().row;
    Run(cmd::kFirstRow);
    EXPECT_EQ(view->TopRow(), 0);
    // Searching down from the top finds the mark, and searching up from the last row finds the
    // same row.
    Run(cmd::kNextRowMark);
    EXPECT_EQ(view->Anchor().row, marked) << "found downward";
    Run(cmd::kLastRow);
    Run(cmd::kPreviousRowMark);
    EXPECT_EQ(view->Anchor().row, marked) << "found upward";
    // The beep count is recorded here, so only the last failed search adds to it.
    const int beeps = view->Beeps();
    Run(cmd::kClearRowMarks);
    Run(cmd::kFirstRow);
    Run(cmd::kNextRowMark);
    EXPECT_EQ(view->Beeps(), beeps + 1) << "none left";
}

}  // namespace
}  // namespace qor
