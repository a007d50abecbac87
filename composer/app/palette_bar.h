#pragma once
// CPaletteBar: the note and chord palettes' floating tool bar, with the help context the frame
// gives it (7 for the note palette, 9 for the chord palette; asked for as 0x20000 + id).
//
// UI thread only.

#include "platform/ui/floating_palette.h"

#include <functional>

namespace qor {

inline constexpr int kResourceHelpBase = 0x20000;

// A palette's WM_COMMANDHELP: `context`, or 0x20000 + `helpId` when that is 0, goes to `call`;
// false (not handled) when there is none.
bool CallPaletteHelp(int context, int helpId, const std::function<void(int)>& call);
// A palette's WM_HELPHITTEST: 0x20000 + `helpId`, 0 when it has none.
constexpr int PaletteHelpHitTest(int helpId) { return helpId == 0 ? 0 : kResourceHelpBase + helpId; }

class CPaletteBar final : public platform::ui::FloatingPalette {
public:
    CPaletteBar(QWidget* frame, platform::ui::CommandTable& commands, const QString& title);

    void SetColumns(int n) { setColumns(n); }
    void SetHelpContextId(int id) { helpId_ = id; }
    int HelpContextId() const { return helpId_; }
    // Where the context goes: the application's help (HELP_CONTEXT).
    void SetHelpCall(std::function<void(int context)> call) { helpCall_ = std::move(call); }

    // WM_COMMANDHELP: the context is `context`, or 0x20000 + the bar's id when that is 0;
    // false (not handled) when there is none.
    bool OnCommandHelp(int context);
    // WM_HELPHITTEST: 0x20000 + the bar's id, 0 when it has none.
    int OnHelpHitTest() const { return PaletteHelpHitTest(helpId_); }

private:
    int helpId_ = 0;
    std::function<void(int)> helpCall_;
};

}  // namespace qor
