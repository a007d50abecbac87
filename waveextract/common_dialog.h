#pragma once
// The common dialog control as the program's routines use it (properties set, a dialog shown,
// Cancel reported as no choice), over the platform's dialog service; and the dialog routines.

#include "platform/ui/dialogs.h"

#include <QString>

#include <cstdint>
#include <string>

class QWidget;

namespace waveextract {

class CommonDialog {
public:
    explicit CommonDialog(QWidget* owner = nullptr) : owner_(owner) {}

    QString FileName;
    // Names are listed and picked by their bytes (a CP932 name too); NativeFileName then holds
    // the file picked as the file system names it. FileName is how it reads. While FileName
    // still reads as NativeFileName, the next dialog is preset with those bytes.
    std::string NativeFileName;
    QString DialogTitle;
    QString Filter;     // "description|pattern|..."
    int FilterIndex = 0;  // 1-based pair shown first; 0 also means the first
    QString InitDir;
    std::string NativeInitDir;  // InitDir as the file system names it; over InitDir when set
    std::uint32_t Flags = 0;
    bool CancelError = false;
    platform::ui::Rgb Color;
    platform::ui::Font Font;

    // Each shows its dialog; false on Cancel (the properties then stay as they were).
    bool ShowOpen() { return showFile(platform::ui::FileRequest::Kind::Open); }
    bool ShowSave() { return showFile(platform::ui::FileRequest::Kind::Save); }
    bool ShowColor();
    bool ShowFont();
    bool ShowPrinter();

    QWidget* owner() const { return owner_; }

private:
    bool showFile(platform::ui::FileRequest::Kind kind);
    QWidget* owner_;
};

namespace DialogUtil {

// Starts in `nativeFolder` (a folder as the file system names it) when given, else in the folder
// of `file`, else in the current folder.
bool ShowOpenDialog(CommonDialog& dialog, const QString& title, const QString& filter, const QString& file,
                    const std::string& nativeFolder = {});
bool ShowSaveDialog(CommonDialog& dialog, const QString& title, const QString& filter);
// The folder the next save dialog opens in (empty before the first one).
QString RememberedSaveFolder();
void SetFilterIndex(CommonDialog& dialog);
platform::ui::Rgb ChooseColor(CommonDialog& dialog, platform::ui::Rgb color);
void ChooseFont(CommonDialog& dialog, QWidget* control);
// `flags` takes the dialog's resulting flags only when they fit in it.
bool ShowPrintDialog(CommonDialog& dialog, std::int16_t& flags);
void CopyFont(const QWidget* source, QWidget* target);
// The text box's text into a file the user chooses, or out of one.
bool SaveTextToFile(CommonDialog& dialog, const QString& text);
bool LoadTextFromFile(CommonDialog& dialog, QString& text);

}  // namespace DialogUtil
}  // namespace waveextract
