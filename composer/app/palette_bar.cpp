#include "composer/app/palette_bar.h"

namespace qor {

CPaletteBar::CPaletteBar(QWidget* frame, platform::ui::CommandTable& commands, const QString& title)
    : FloatingPalette(frame, commands, title) {
    setHelpHandler([this] { return OnCommandHelp(0); });
}

bool CPaletteBar::OnCommandHelp(int context) {
    if (context == 0 && helpId_ != 0) context = kResourceHelpBase + helpId_;
    if (context == 0) return false;
    if (helpCall_) helpCall_(context);
    return true;
}

}  // namespace qor
