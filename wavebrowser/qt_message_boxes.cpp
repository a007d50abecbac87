#include "wavebrowser/qt_message_boxes.h"

#include "platform/ui/dialogs.h"
#include "wavebrowser/texts.h"

#include <QString>

namespace pelnix {
namespace {

namespace ui = platform::ui;

ui::MessageIcon iconOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Critical: return ui::MessageIcon::Error;
    case MessageIcon::Exclamation: return ui::MessageIcon::Warning;
    case MessageIcon::Question: return ui::MessageIcon::Question;
    }
    return ui::MessageIcon::None;
}

}  // namespace

// Through the dialog service: while the program is told to end, a box is written to standard
// error and answered at once (a question with No) instead of waiting for a click.
void QtMessageBoxes::show(MessageIcon icon, const std::string& text) {
    ui::messageBox(parent_, QString::fromUtf8(text), QString::fromUtf8(texts::kMessageCaption), ui::MessageButtons::Ok,
                   iconOf(icon));
}

bool QtMessageBoxes::askYesNo(MessageIcon icon, const std::string& text) {
    return ui::messageBox(parent_, QString::fromUtf8(text), QString::fromUtf8(texts::kMessageCaption),
                          ui::MessageButtons::YesNo, iconOf(icon), 1) == ui::Answer::Yes;
}

}  // namespace pelnix
