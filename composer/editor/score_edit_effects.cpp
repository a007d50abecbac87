// The score view's effect menu and transpose: the per-line values of the selection in the
// effect sheet or the song default in the one-value dialog, hold, the instrument dialogs, and
// the transposition of the selection; and the view's operations on an effect kind's song default.
#include "composer/editor/score_edit_view.h"

#include "composer/document/qor_doc.h"
#include "composer/editor/editing_dialogs.h"
#include "composer/editor/effect_kind.h"
#include "composer/editor/effect_sheet.h"
#include "composer/editor/instrument_choice.h"
#include "composer/editor/instrument_dialogs.h"
#include "composer/frame/command_ids.h"
#include "composer/frame/frame_services.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"

namespace qor {

namespace {

// Pairs a menu command id with the effect kind that command edits; defineEffectCommands reads each
// row to register the command.
struct EffectCommand {
    int id;
    int kind;
};

// Nine rows, one per effect command. The loop in defineEffectCommands gives each row the same
// handler and the same update rule, so a row added here is registered with nothing else to change
// there.
constexpr EffectCommand kEffectCommands[] = {
    {cmd::kTempo, kEffectTempo},   {cmd::kGateTime, kEffectGateTime},     {cmd::kVelocity, kEffectVelocity},
    {cmd::kVolume, kEffectVolume}, {cmd::kPan, kEffectPan},               {cmd::kModulation, kEffectModulation},
    {cmd::kReverb, kEffectReverb}, {cmd::kChorus, kEffectChorus},         {cmd::kPitchBend, kEffectPitchBend},
};

// The message Transpose shows when NoteSpanOf finds no notes between the selected lines.
constexpr std::string_view kMessageNoNotes = "指定範囲に音符がありませんでした。";

// Shows text in a modal message box owned by owner, under the same caption EditEffect's message
// step uses.
void say(QWidget* owner, std::string_view text) {
    platform::ui::messageBox(owner, platform::ui::toQString(text), QStringLiteral("キルネ"));
}

}  // namespace

// Registers the effect, hold, instrument and transpose commands. Each is enabled only while the
// player is idle, this view is the frame's active view and the document has lines; transpose also
// needs a selection.
void ScoreEditView::defineEffectCommands() {
    // Binds the action and its update handler to the same id; needsSelection adds HasSelection to
    // the shared condition.
    auto rule = [this](int id, bool needsSelection, std::function<void()> action) {
        commands_.onCommand(id, std::move(action));
        commands_.onUpdate(id, [this, needsSelection](platform::ui::CommandState& state) {
            state.enable(Frame().IsPlayerIdle() && Frame().IsActiveView(this) && GetDocument().GetLines() &&
                         (!needsSelection || HasSelection()));
        });
    };
    for (const EffectCommand& c : kEffectCommands) {
        // The kind is copied into the lambda, so each registered action keeps its own effect kind
        // after the loop ends.
        const int kind = c.kind;
        rule(c.id, false, [this, kind] {
            // With a selection, the per-line sheet opens, on page 1 when HasCurve(kind) is true
            // and on page 0 otherwise. Without a selection, the one-value dialog edits the song
            // default instead.
            if (HasSelection()) EditEffect(kind, HasCurve(kind) ? 1 : 0);
            else EditEffectDefault(kind);
        });
    }
    // Hold and instrument stay enabled without a selection, because their handlers then change
    // only the song-wide setting.
    rule(cmd::kHold, false, [this] { EditHold(); });
    rule(cmd::kInstrument, false, [this] { EditInstrument(); });
    rule(cmd::kTranspose, true, [this] { Transpose(); });
}

// Edits one effect's song default in a value dialog bounded by DefaultRange(kind). Cancel changes
// nothing. The modified flag compares the value read back after SetEffectDefault, not the value
// the dialog returned.
void ScoreEditView::EditEffectDefault(int kind) {
    CValueDlg dialog(platform::ui::toQString(GetEffectName(kind)), this);
    const EffectRange range = GetEffectRange(kind);
    const int before = GetEffectDefault(kind);
    dialog.value = before;
    dialog.minimum = range.minimum;
    dialog.maximum = range.maximum;
    if (dialog.exec() != QDialog::Accepted) return;
    SetEffectDefault(kind, dialog.value);
    // A changed default is part of the song part: closing must offer to save it.
    if (GetEffectDefault(kind) != before) GetDocument().SetModifiedFlag();
}

void ScoreEditView::EditHold() {
    CQorDoc& doc = GetDocument();
    if (!HasSelection()) {
        doc.EditHold();
        return;
    }
    const auto [first, last] = GetSelectedLines();
    CHoldDlg dialog(this);
    dialog.value = doc.GetSettings().hold;
    if (dialog.exec() != QDialog::Accepted) return;
    // The undo step must be saved before SetHoldOfLines changes the lines. If it is refused, the
    // command ends with neither the lines nor the song's hold changed.
    if (!SaveUndo(score::UndoKind::Effect, first, last, kEffectHold)) return;
    SetHoldOfLines(doc.GetLines(), first, last, dialog.value);
    doc.SetHold(dialog.value);
    doc.SetModifiedFlag();
}

// Chooses the melody or the rhythm dialog from settings.kind. On Accept the song settings are
// written at once. The selected lines change only when there is a selection and SaveUndo succeeds.
void ScoreEditView::EditInstrument() {
    CQorDoc& doc = GetDocument();
    const SongSettings settings = doc.GetSettings();
    const bool selection = HasSelection();
    // The range is read even without a selection; it is used only when selection is true.
    const auto [first, last] = GetSelectedLines();
    if (settings.kind != kRhythmSong) {
        CMelodyInstDlg dialog(Frame(), settings, this);
        if (dialog.exec() != QDialog::Accepted) return;
        const SongSettings chosen = dialog.Settings();
        doc.SetSettings(chosen);
        // A refused undo step leaves the new settings in place.
        if (!selection || !SaveUndo(score::UndoKind::Effect, first, last)) return;
        // Melody lines get program and bank variation only; no note set is passed.
        SetInstrumentOfLines(doc.GetLines(), first, last, chosen.program, chosen.bankVariation, nullptr);
        doc.SetProgram(chosen.program, chosen.bankVariation);
        doc.SetModifiedFlag();
        return;
    }
    // The rhythm dialog also edits the document's default note set, which is stored right after
    // the settings.
    CRhythmInstDlg dialog(Frame(), doc.GetDefaultNotes(), settings, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const SongSettings chosen = dialog.Settings();
    doc.SetSettings(chosen);
    doc.SetDefaultNotes(dialog.Notes());
    if (!selection || !SaveUndo(score::UndoKind::Effect, first, last)) return;
    // The set is read back from the document after SetDefaultNotes, so the lines get exactly the
    // stored set. With KitOnly, nullptr is passed and only program and bank change.
    const NoteSet notes = doc.GetDefaultNotes();
    SetInstrumentOfLines(doc.GetLines(), first, last, chosen.program, chosen.bankVariation,
                         dialog.KitOnly() ? nullptr : &notes);
    doc.SetModifiedFlag();
    // runOp's storePositions turns this repaint request into one invalidate of the client area.
    runOp([](score::PositionModel&, score::ScoreEditing&, score::ScoreEditWindow& win) { win.InvalidateAll(); });
}

void ScoreEditView::Transpose() {
    // The update rule already requires a selection; this check also covers a direct call.
    if (!HasSelection()) return;
    CQorDoc& doc = GetDocument();
    const auto [first, last] = GetSelectedLines();
    // The span of the notes found, up to 103: the dialog's limits then only let notes above 95
    // move down.
    const std::optional<NoteSpan> span = NoteSpanOf(doc.GetLines(), first, last);
    if (!span) {
        say(this, kMessageNoNotes);
        return;
    }
    // The dialog is bounded by the lowest and highest notes found, and dialog.result is the shift
    // passed to TransposeLines.
    CTransposeDlg dialog(span->lowest, span->highest, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The Replace undo step is saved before any line moves; a refusal ends the command with
    // nothing transposed.
    if (!SaveUndo(score::UndoKind::Replace, first, last)) return;
    TransposeLines(doc.GetLines(), first, last, dialog.result);
    doc.SetModifiedFlag();
    runOp([](score::PositionModel&, score::ScoreEditing&, score::ScoreEditWindow& win) { win.InvalidateAll(); });
}

// Builds the three callbacks and lets EditEffectLines do the per-line work. functionPage 1 opens
// the sheet on its curve page.
void ScoreEditView::EditEffect(int kind, int functionPage) {
    const auto [first, last] = GetSelectedLines();
    EffectEditSteps steps;
    // Captures by reference. This is valid because EditEffectLines calls it before returning. The
    // lambda returns false on cancel; on Accept it copies the sheet's same-value settings into
    // data.
    steps.show = [&](EffectSheetData& data) {
        CEffectSheet sheet(data, Frame(), functionPage == 1, this);
        if (sheet.exec() != QDialog::Accepted) return false;
        data.settings = sheet.SameValueSettings();
        return true;
    };
    // Goes through the view's SaveUndo, so positions are loaded and stored around it like any
    // other edit.
    steps.saveUndo = [this](int f, int l, int k) { return SaveUndo(score::UndoKind::Effect, f, l, k); };
    steps.message = [this](std::string_view text) {
        platform::ui::messageBox(this, platform::ui::toQString(text), QStringLiteral("キルネ"));
    };
    EditEffectLines(GetDocument(), first, last, kind, steps);
}

int ScoreEditView::GetEffectDefault(int kind) const { return qor::GetEffectDefault(GetDocument().GetSettings(), kind); }

std::string_view ScoreEditView::GetEffectName(int kind) const { return EffectName(kind); }

EffectRange ScoreEditView::GetEffectRange(int kind) const { return DefaultRange(kind); }

// Only writes the value. EditEffectDefault decides whether the document counts as modified.
void ScoreEditView::SetEffectDefault(int kind, int value) { qor::SetEffectDefault(GetDocument(), kind, value); }

}  // namespace qor
