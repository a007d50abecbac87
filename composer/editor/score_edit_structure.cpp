// The score view's clipboard and structure commands: cut, copy, paste, note to rest, tuplets, ties, selecting, moving to the
// first and last rows, go to row and the row marks, each with its update rule:
//   E  the player is idle and this view is the frame's active view;
//   S  there is a selection;
//   W  a score window is active.
// The tuplet and tie clearing commands also wait for an idle player: the player reads the same
// lines on its timer thread.
#include "composer/editor/score_edit_view.h"

#include "composer/document/qor_doc.h"
#include "composer/editor/editing_dialogs.h"
#include "composer/editor/score_structure.h"
#include "composer/frame/command_ids.h"
#include "composer/frame/frame_services.h"
#include "composer/frame/line_clipboard.h"
#include "platform/ui/canvas_widget.h"

namespace qor {

namespace {

// Pairs a tuplet command id with the number of notes in the tuplet.
struct TupletCommand {
    int id;
    int count;
};
// Five rows, for 3 to 7 notes; the loop below registers each row with the same pattern.
constexpr TupletCommand kTupletCommands[] = {
    {cmd::kTriplet, 3}, {cmd::kQuadruplet, 4}, {cmd::kQuintuplet, 5}, {cmd::kSextuplet, 6}, {cmd::kSeptuplet, 7},
};

}  // namespace

// rule registers an action and an update handler that enables the command from the given
// predicate. e, es and w are the E, E plus S, and W conditions of the header. e and w also require
// the document to have lines.
void ScoreEditView::defineStructureCommands() {
    auto rule = [this](int id, std::function<bool()> enabled, std::function<void()> action) {
        commands_.onCommand(id, std::move(action));
        commands_.onUpdate(id, [enabled = std::move(enabled)](platform::ui::CommandState& s) { s.enable(enabled()); });
    };
    auto e = [this] { return Frame().IsPlayerIdle() && Frame().IsActiveView(this) && GetDocument().GetLines(); };
    auto es = [this, e] { return e() && HasSelection(); };
    auto w = [this] { return Frame().IsScoreWindowActive() && GetDocument().GetLines(); };

    rule(cmd::kEditCut, es, [this] {
        const auto [first, last] = GetSelectedLines();
        // Cut runs inside runOp, so state_ holds the current positions and the cut's new positions
        // and repaint are stored back afterwards.
        runOp([&](score::PositionModel& m, score::ScoreEditing& ed, score::ScoreEditWindow& win) {
            score::CutLines(GetDocument(), Frame().Clipboard(), state_, m, ed, win, first, last);
        });
    });
    rule(cmd::kEditCopy, es, [this] {
        const auto [first, last] = GetSelectedLines();
        // Copy leaves positions and lines alone, so it is called directly, without loading or
        // storing.
        score::CopyLines(GetDocument(), Frame().Clipboard(), first, last);
    });
    // Paste needs a non-empty clipboard but no selection; it pastes at the positions held in
    // state_.
    rule(cmd::kEditPaste, [this, e] { return e() && !Frame().Clipboard().Empty(); }, [this] {
        runOp([&](score::PositionModel& m, score::ScoreEditing& ed, score::ScoreEditWindow& win) {
            score::PasteLines(GetDocument(), Frame().Clipboard(), state_, m, ed, win);
        });
    });
    rule(cmd::kNoteToRest, es, [this] {
        const auto [first, last] = GetSelectedLines();
        runOp([&](score::PositionModel&, score::ScoreEditing& ed, score::ScoreEditWindow& win) {
            // The rows are redrawn only when NoteToRest reports a change.
            if (score::NoteToRest(ed, GetDocument(), first, last)) win.InvalidateAll();
        });
    });
    for (const TupletCommand& t : kTupletCommands) {
        const int n = t.count;
        // Enabled only when the count under anchor and caret equals n; for example, the triplet
        // command is enabled only when tupletCount returns 3. The action checks again, so it does
        // nothing if the count has changed since the last update.
        rule(t.id, [this, es, n] { return es() && tupletCount() == n; }, [this, n] {
            if (tupletCount() != n) return;
            const auto [first, last] = GetSelectedLines();
            GetDocument().SetTuplet(first, last, n);
            // After the flags are set on the range, BreakTupletsAround is called on the same
            // range, and then the rows are rebuilt.
            GetDocument().BreakTupletsAround(first, last);
            restructured();
        });
    }
    rule(cmd::kClearTuplets, es, [this] {
        const auto [first, last] = GetSelectedLines();
        GetDocument().ClearTuplet(first, last);
        GetDocument().BreakTupletsAround(first, last);
        restructured();
    });
    // Beyond a selection, setting a tie needs canTie to accept the selected lines.
    rule(cmd::kSetTie, [this, es] { return es() && canTie(); }, [this] {
        const auto [first, last] = GetSelectedLines();
        GetDocument().SetTie(first, last);
        restructured();
    });
    rule(cmd::kClearTie, es, [this] {
        const auto [first, last] = GetSelectedLines();
        GetDocument().ClearTie(first, last);
        restructured();
    });
    // Enabled with no idle-player or active-view condition: only lines and a count above 0 are
    // needed.
    rule(cmd::kSelectAll, [this] { return GetDocument().GetLines() && GetDocument().GetLineCount() > 0; }, [this] {
        runOp([](score::PositionModel& m, score::ScoreEditing&, score::ScoreEditWindow&) { m.SelectAll(); });
    });
    rule(cmd::kClearSelection, [this] { return HasSelection() && Frame().IsActiveView(this); }, [this] {
        runOp([](score::PositionModel& m, score::ScoreEditing&, score::ScoreEditWindow&) { m.Collapse(); });
    });
    rule(cmd::kFirstRow, w, [this] {
        runOp([](score::PositionModel& m, score::ScoreEditing&, score::ScoreEditWindow&) { m.FirstRow(); });
    });
    rule(cmd::kLastRow, w, [this] {
        // LastRow is read when the command runs, so it matches the current rows.
        runOp([this](score::PositionModel& m, score::ScoreEditing&, score::ScoreEditWindow&) { m.GoToRow(CQorView::LastRow()); });
    });
    rule(cmd::kGoToRow, w, [this] {
        // Rows count from 1 in the dialog, as the status bar shows them.
        CLineNumberDlg dialog(this);
        dialog.lastRowNumber = CQorView::LastRow() + 1;
        if (dialog.exec() != QDialog::Accepted) return;
        // The row is clamped only at the top. For example, with LastRow 9 the dialog's limit is
        // 10, and entering 12 gives min(11, 9) = 9.
        const int row = std::min(dialog.number - 1, CQorView::LastRow());
        runOp([row](score::PositionModel& m, score::ScoreEditing&, score::ScoreEditWindow&) { m.GoToRow(row); });
    });
    rule(cmd::kRowMark, w, [this] {
        // Toggles the mark of the anchor's row. This bypasses runOp, so it invalidates the client
        // area itself.
        const int row = Anchor().row;
        Rows().SetMark(row, !Rows().IsMarked(row));
        ClientArea().invalidate();
    });
    rule(cmd::kPreviousRowMark, w, [this] {
        runOp([this](score::PositionModel& m, score::ScoreEditing&, score::ScoreEditWindow& win) {
            score::GoToPreviousMark(m, state_, win);
        });
    });
    rule(cmd::kNextRowMark, w, [this] {
        runOp([this](score::PositionModel& m, score::ScoreEditing&, score::ScoreEditWindow& win) {
            score::GoToNextMark(m, state_, win);
        });
    });
    rule(cmd::kClearRowMarks, w, [this] {
        // Every row's mark is cleared, then one repaint follows.
        for (int r = 0; r < Rows().size(); ++r) Rows().SetMark(r, false);
        ClientArea().invalidate();
    });
}

// Returns 0 when there are no lines; no tuplet row has count 0, so every tuplet command is
// disabled then.
int ScoreEditView::tupletCount() const {
    if (!GetDocument().GetLines()) return 0;
    return score::GetTupletCount(CQorView::Rows(), GetDocument().GetLines(), Anchor(), Caret());
}

// False without lines or without a selection, so CanTie is called only with a selected range.
bool ScoreEditView::canTie() const {
    if (!GetDocument().GetLines() || !HasSelection()) return false;
    const auto [first, last] = GetSelectedLines();
    return score::CanTie(CQorView::Rows(), GetDocument().GetLines(), Anchor(), Caret(), first, last);
}

// The rows after a change of tuplet or tie flags: rebuilt and redrawn.
void ScoreEditView::restructured() {
    runOp([](score::PositionModel&, score::ScoreEditing&, score::ScoreEditWindow& win) {
        // RebuildRows takes effect at once. InvalidateAll only requests a repaint, which
        // storePositions carries out over the rebuilt rows.
        win.RebuildRows();
        win.InvalidateAll();
    });
}

}  // namespace qor
