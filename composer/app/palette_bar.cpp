/*
 * Connects a floating palette's help request to its help id and to the host's help callback.
 */
#include "composer/app/palette_bar.h"

namespace qor {

CPaletteBar::CPaletteBar(QWidget* frame, platform::ui::CommandTable& commands, const QString& title)
    : FloatingPalette(frame, commands, title) {
    setHelpHandler([this] { return OnCommandHelp(0); });
}

bool CallPaletteHelp(int context, int helpId, const std::function<void(int)>& call) {
    // A zero context falls back to the bar's id, so 7 gives 0x20007; the result is true even when
    // no callback is set.
    if (context == 0 && helpId != 0) context = kResourceHelpBase + helpId;
    if (context == 0) return false;
    if (call) call(context);
    return true;
}

bool CPaletteBar::OnCommandHelp(int context) { return CallPaletteHelp(context, helpId_, helpCall_); }

}  // namespace qor
