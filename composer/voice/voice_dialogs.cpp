#include "composer/voice/voice_dialogs.h"

#include "platform/ui/dialogs.h"

namespace qor {

namespace {

// Each dialog first checks its sound buffer.
template <typename Dialog>
bool CanOpen(const Dialog& dialog, QWidget* parent) {
    if (dialog.IsBufferReady()) return true;
    platform::ui::messageBox(parent, QString::fromUtf8(kMessageCannotOpenDialog.data(),
                                                       static_cast<qsizetype>(kMessageCannotOpenDialog.size())),
                             QStringLiteral("キルネ"));
    return false;
}

}  // namespace

VoiceToolDialogs MakeVoiceToolDialogs(VoiceDialogServices services) {
    VoiceToolDialogs dialogs;
    dialogs.adjust = [services](QWidget* parent) {
        CVoiceRecogDlg dialog(parent, services);
        return CanOpen(dialog, parent) && dialog.exec() == QDialog::Accepted;
    };
    dialogs.detectDo = [services](QWidget* parent) -> std::optional<int> {
        CDoDetectDlg dialog(parent, services);
        if (!CanOpen(dialog, parent) || dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.ChosenNote();
    };
    return dialogs;
}

}  // namespace qor
