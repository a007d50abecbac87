// The score view's effect commands: the per-line values of the selection in the effect sheet,
// and the view's operations on an effect kind's song default.
#include "composer/editor/score_edit_view.h"

#include "composer/document/qor_doc.h"
#include "composer/editor/effect_kind.h"
#include "composer/editor/effect_sheet.h"
#include "composer/frame/command_ids.h"
#include "composer/frame/frame_services.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"

namespace qor {

namespace {

struct EffectCommand {
    int id;
    int kind;
};

constexpr EffectCommand kEffectCommands[] = {
    {cmd::kTempo, kEffectTempo},   {cmd::kGateTime, kEffectGateTime},     {cmd::kVelocity, kEffectVelocity},
    {cmd::kVolume, kEffectVolume}, {cmd::kPan, kEffectPan},               {cmd::kModulation, kEffectModulation},
    {cmd::kReverb, kEffectReverb}, {cmd::kChorus, kEffectChorus},         {cmd::kPitchBend, kEffectPitchBend},
};

}  // namespace

void ScoreEditView::defineEffectCommands() {
    for (const EffectCommand& c : kEffectCommands) {
        const int kind = c.kind;
        // FIXME: without a selection these commands will open the one-value dialog on the song
        // default; until it exists they do nothing then.
        commands_.onCommand(c.id, [this, kind] {
            if (HasSelection()) EditEffect(kind, HasCurve(kind) ? 1 : 0);
        });
        commands_.onUpdate(c.id, [this](platform::ui::CommandState& state) {
            state.enable(Frame().IsPlayerIdle() && Frame().IsActiveView(this));
        });
    }
}

void ScoreEditView::EditEffect(int kind, int functionPage) {
    const auto [first, last] = GetSelectedLines();
    EffectEditSteps steps;
    steps.show = [&](EffectSheetData& data) {
        CEffectSheet sheet(data, Frame(), functionPage == 1, this);
        if (sheet.exec() != QDialog::Accepted) return false;
        data.settings = sheet.SameValueSettings();
        return true;
    };
    steps.saveUndo = [this](int f, int l) { return SaveUndo(score::UndoKind::Effect, f, l); };
    steps.message = [this](std::string_view text) {
        platform::ui::messageBox(this, platform::ui::toQString(text), QStringLiteral("キルネ"));
    };
    EditEffectLines(GetDocument(), first, last, kind, steps);
}

int ScoreEditView::GetEffectDefault(int kind) const { return qor::GetEffectDefault(GetDocument().GetSettings(), kind); }

std::string_view ScoreEditView::GetEffectName(int kind) const { return EffectName(kind); }

EffectRange ScoreEditView::GetEffectRange(int kind) const { return DefaultRange(kind); }

void ScoreEditView::SetEffectDefault(int kind, int value) { qor::SetEffectDefault(GetDocument(), kind, value); }

}  // namespace qor
