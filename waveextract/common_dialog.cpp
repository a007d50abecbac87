/*
 * Wraps the platform dialog service in the common dialog control and adds the routines that use
 * it. Each Show call builds a request from the control's properties, and only a chosen answer is
 * copied back, so Cancel leaves every property as it was. A file name is carried both as text
 * (FileName) and as the bytes the file system uses (NativeFileName). The bytes are reused only
 * while the text still reads the same. Save dialogs share one remembered folder for the whole
 * process.
 */
#include "waveextract/common_dialog.h"

#include "platform/text/cp932.h"
#include "platform/ui/qt_bridge.h"
#include "waveextract/dialog_util.h"
#include "waveextract/path_util.h"
#include "waveextract/text_file.h"

#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <limits>

namespace waveextract {
namespace {

// Function-local static shared by every ShowSaveDialog and RememberedSaveFolder call, and created
// on first use.
DialogUtil::SaveFolder& saveFolder() {
    static DialogUtil::SaveFolder folder;
    return folder;
}

std::string utf8(const QString& text) { return text.toStdString(); }

// The bytes the last dialog picked while FileName still holds that file, else nothing.
std::string pickedBytes(const CommonDialog& dialog) {
    // A FileName changed since the last pick no longer matches these bytes, so the stale bytes are
    // dropped and the empty result means there are no bytes to use.
    const std::string& picked = dialog.NativeFileName;
    if (!picked.empty() && platform::ui::pathText(picked) == dialog.FileName) return picked;
    return {};
}

// The dialog's FileName as the file system names it: the bytes picked, else its UTF-8.
std::string nativeFileName(const CommonDialog& dialog) {
    std::string picked = pickedBytes(dialog);
    return picked.empty() ? utf8(dialog.FileName) : picked;
}

// InitDir and its bytes, from a folder as the file system names it.
void setInitDir(CommonDialog& dialog, const std::string& folder) {
    // Both fields are set together, so the text shown and the bytes used always name the same
    // folder.
    dialog.NativeInitDir = folder;
    dialog.InitDir = platform::ui::pathText(folder);
}

const QString kTextFilter = QStringLiteral("Text(*.txt)|*.txt|Doc(*.doc)|*.doc|All(*.*)|*.*");

}  // namespace

bool CommonDialog::showFile(platform::ui::FileRequest::Kind kind) {
    platform::ui::FileRequest request;
    request.kind = kind;
    request.title = DialogTitle;
    request.filters = platform::ui::parseFileFilter(Filter);
    // Converts the 1-based FilterIndex to a 0-based index inside the parsed list. For example, 0
    // gives -1 and clamps to 0, and 5 with three filters gives 4 and clamps to 2. With no filters
    // the range collapses to 0..0.
    request.filterIndex = std::clamp(FilterIndex - 1, 0, std::max(0, static_cast<int>(request.filters.size()) - 1));
    request.folder = InitDir;
    request.nativeFolder = NativeInitDir;
    request.fileName = FileName;
    // A name that reads as stand-ins ("��wav") would reach nothing as text.
    request.nativeFileName = pickedBytes(*this);
    request.mustExist = kind == platform::ui::FileRequest::Kind::Open;
    request.confirmOverwrite = (Flags & 0x2u) != 0;  // OFN_OVERWRITEPROMPT
    const auto answer = platform::ui::dialogs().file(owner_, request);
    // Cancel returns here, before any property is overwritten.
    if (!answer) return false;
    FileName = answer->path;
    NativeFileName = answer->native;
    // Back to the control's 1-based counting.
    FilterIndex = answer->filterIndex + 1;
    return true;
}

bool CommonDialog::ShowColor() {
    const auto answer = platform::ui::dialogs().color(owner_, {DialogTitle, Color, {}});
    if (!answer) return false;
    Color = answer->color;
    return true;
}

bool CommonDialog::ShowFont() {
    const auto answer = platform::ui::dialogs().font(owner_, {DialogTitle, Font, Color});
    if (!answer) return false;
    Font = answer->font;
    Color = answer->color;
    return true;
}

bool CommonDialog::ShowPrinter() {
    const auto answer = platform::ui::dialogs().print(owner_, {DialogTitle, Flags});
    if (!answer) return false;
    Flags = answer->flags;
    return true;
}

namespace DialogUtil {

void SetFilterIndex(CommonDialog& dialog) {
    // FilterIndex stays as it was when FilterIndexFor finds no pair for the name.
    if (const auto index = FilterIndexFor(utf8(dialog.FileName), utf8(dialog.Filter))) dialog.FilterIndex = *index;
}

bool ShowOpenDialog(CommonDialog& dialog, const QString& title, const QString& filter, const QString& file,
                    const std::string& nativeFolder) {
    dialog.DialogTitle = title.isEmpty() ? QStringLiteral("ファイルを開く") : title;
    dialog.Filter = filter.isEmpty() ? QStringLiteral("All(*.*)|*.*") : filter;
    // The folder is chosen in order: an explicit native folder, which still keeps `file` as the
    // preset name, then the folder derived from the file's native name, then the current folder.
    if (!nativeFolder.empty()) {
        dialog.FileName = file;
        setInitDir(dialog, nativeFolder);
    } else if (!file.isEmpty()) {
        dialog.FileName = file;
        setInitDir(dialog, PathUtil::CheckPath(nativeFileName(dialog)));
    } else {
        dialog.FileName.clear();
        std::error_code ec;
        // The error_code overload returns an empty path on failure, so InitDir is then empty.
        setInitDir(dialog, std::filesystem::current_path(ec).native());
    }
    dialog.Flags = kOpenFlags;
    dialog.CancelError = true;
    // Run before the dialog so the filter matches the preset name, and again after it so the
    // chosen name can override the index the dialog returned.
    SetFilterIndex(dialog);
    if (!dialog.ShowOpen()) return false;
    SetFilterIndex(dialog);
    return true;
}

bool ShowSaveDialog(CommonDialog& dialog, const QString& title, const QString& filter) {
    dialog.DialogTitle = title.isEmpty() ? QStringLiteral("ファイルの保存") : title;
    dialog.Filter = filter.isEmpty() ? QStringLiteral("All(*.*)|*.*") : filter;
    // Before the first save the dialog keeps whatever InitDir it already held.
    if (!saveFolder().folder().empty()) setInitDir(dialog, saveFolder().folder());
    dialog.Flags = kSaveFlags;
    SetFilterIndex(dialog);
    dialog.CancelError = true;
    const bool chosen = dialog.ShowSave();
    if (chosen) SetFilterIndex(dialog);
    // This also runs on Cancel, with the name the dialog still holds.
    saveFolder().remember(nativeFileName(dialog));
    return chosen;
}

QString RememberedSaveFolder() { return platform::ui::pathText(saveFolder().folder()); }

platform::ui::Rgb ChooseColor(CommonDialog& dialog, platform::ui::Rgb color) {
    dialog.Color = color;
    dialog.Flags = kColorFlags;
    dialog.CancelError = true;
    // Cancel hands back the caller's colour unchanged.
    return dialog.ShowColor() ? dialog.Color : color;
}

void ChooseFont(CommonDialog& dialog, QWidget* control) {
    // Saved here and restored after the font and palette are set, so the change leaves the control
    // shown and enabled as before.
    const bool visible = control->isVisible();
    const bool enabled = control->isEnabled();
    dialog.Flags = kFontFlags;
    dialog.Font = platform::ui::Font{};
    const QFont f = control->font();
    dialog.Font.family = f.family().toStdString();
    // The height is negative in pixels. Points are converted at 96 per inch and rounded, so 12pt
    // gives 16.5 truncated to 16, stored as -16.
    dialog.Font.height = f.pixelSize() > 0 ? -f.pixelSize() : -static_cast<int>(f.pointSizeF() * 96.0 / 72.0 + 0.5);
    dialog.Font.weight = static_cast<int>(f.weight());
    dialog.Font.italic = f.italic();
    dialog.Font.underline = f.underline();
    dialog.Font.strikeOut = f.strikeOut();
    dialog.Color = platform::ui::fromQColor(control->palette().color(QPalette::WindowText));
    dialog.CancelError = true;
    if (!dialog.ShowFont()) return;
    control->setFont(platform::ui::toQFont(dialog.Font));
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, platform::ui::toQColor(dialog.Color));
    // Both roles are set, so labels (WindowText) and edit boxes (Text) take the colour.
    palette.setColor(QPalette::Text, platform::ui::toQColor(dialog.Color));
    control->setPalette(palette);
    control->setVisible(visible);
    control->setEnabled(enabled);
}

bool ShowPrintDialog(CommonDialog& dialog, std::int16_t& flags) {
    dialog.Flags = kPrintFlags;
    dialog.CancelError = true;
    if (!dialog.ShowPrinter()) return false;
    // Flags above 32767, such as 0x10000, leave `flags` untouched, although the call still reports
    // a choice.
    if (dialog.Flags <= static_cast<std::uint32_t>(std::numeric_limits<std::int16_t>::max()))
        flags = static_cast<std::int16_t>(dialog.Flags);
    return true;
}

void CopyFont(const QWidget* source, QWidget* target) {
    QFont f = target->font();
    const QFont& s = source->font();
    f.setFamily(s.family());
    // Keeps the source's choice of pixel or point sizing. Properties not copied here stay as the
    // target had them.
    if (s.pixelSize() > 0) {
        f.setPixelSize(s.pixelSize());
    } else {
        f.setPointSizeF(s.pointSizeF());
    }
    f.setBold(s.bold());
    f.setItalic(s.italic());
    f.setStrikeOut(s.strikeOut());
    f.setUnderline(s.underline());
    target->setFont(f);
    target->update();
}

bool SaveTextToFile(CommonDialog& dialog, const QString& text) {
    if (!ShowSaveDialog(dialog, {}, kTextFilter)) return false;
    // False both on Cancel and when writing fails. The file is named by the bytes the dialog
    // returned.
    return WriteTextFile(dialog.NativeFileName, utf8(text)).has_value();
}

bool LoadTextFromFile(CommonDialog& dialog, QString& text) {
    // The current FileName presets the dialog, so it opens in that file's folder.
    if (!ShowOpenDialog(dialog, {}, kTextFilter, dialog.FileName)) return false;
    const auto read = ReadTextFile(dialog.NativeFileName);
    if (!read) return false;
    text = QString::fromStdString(*read);
    return true;
}

}  // namespace DialogUtil
}  // namespace waveextract
