#pragma once
// The real dialogs: QMessageBox with the button texts of a Japanese Windows message box, fitted
// into its screen (fitted_message_box.h), QFileDialog (our ByteFileDialog where names are kept
// as bytes), QInputDialog, QColorDialog and QFontDialog.

#include "platform/ui/dialogs.h"

namespace platform::ui {

class QtDialogService final : public DialogService {
public:
    Answer message(QWidget* owner, const MessageRequest& request) override;
    std::optional<FileAnswer> file(QWidget* owner, const FileRequest& request) override;
    std::optional<QString> folder(QWidget* owner, const FolderRequest& request) override;
    std::optional<QString> text(QWidget* owner, const TextRequest& request) override;
    std::optional<ColorAnswer> color(QWidget* owner, const ColorRequest& request) override;
    std::optional<FontAnswer> font(QWidget* owner, const FontRequest& request) override;
    std::optional<PrintAnswer> print(QWidget* owner, const PrintRequest& request) override;
    bool pageSetup(QWidget* owner, const PageSetupRequest& request) override;
};

// The texts of the buttons ("OK", "キャンセル", "はい(&Y)", "いいえ(&N)", ...).
QString buttonText(Answer answer);

}  // namespace platform::ui
