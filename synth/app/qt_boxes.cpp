#include "synth/app/qt_boxes.h"

#include "platform/text/cp932.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"

namespace synth::app {

using platform::ui::toQString;

namespace {

namespace ui = platform::ui;
namespace text = platform::text;

ui::MessageIcon iconOf(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::None: return ui::MessageIcon::None;
    case BoxIcon::Information: return ui::MessageIcon::Information;
    case BoxIcon::Warning: return ui::MessageIcon::Warning;
    case BoxIcon::Error: return ui::MessageIcon::Error;
    }
    return ui::MessageIcon::None;
}

// Boxes without a caption of their own carry the system's error caption.
QString captionOf(std::string_view caption) { return caption.empty() ? QStringLiteral("エラー") : toQString(caption); }

std::optional<std::string> runOpen(QWidget* owner, const std::string& folder, const std::string& current,
                                   std::vector<ui::FileFilter> filters, int* filterIndex, const char* pattern) {
    ui::FileRequest request;
    request.kind = ui::FileRequest::Kind::Open;
    request.filters = std::move(filters);
    request.filterIndex = filterIndex ? *filterIndex : 0;
    // Songs from old Windows disks keep names in CP932 bytes: files are picked, and paths kept,
    // as the file system names them.
    request.nativeFolder = folder;
    request.folder = platform::ui::pathText(folder);
    // The name box holds the current path, or the dialog's pattern when there is none. The path
    // goes by its bytes: as it reads, a name in bytes that are no text would reach nothing.
    request.fileName = current.empty() ? QString::fromLatin1(pattern) : platform::ui::pathText(current);
    request.nativeFileName = current;
    request.mustExist = true;
    const auto answer = ui::dialogs().file(owner, request);
    if (!answer) return std::nullopt;
    if (filterIndex) *filterIndex = answer->filterIndex;
    return answer->native;
}

}  // namespace

void DialogMessageBoxes::show(BoxIcon icon, std::string_view text, std::string_view caption) {
    ui::messageBox(owner_, toQString(text), captionOf(caption), ui::MessageButtons::Ok, iconOf(icon));
}

bool DialogMessageBoxes::askYesNo(BoxIcon icon, std::string_view text, std::string_view caption, bool, bool noFirst) {
    return ui::messageBox(owner_, toQString(text), captionOf(caption), ui::MessageButtons::YesNo, iconOf(icon),
                          noFirst ? 1 : 0) == ui::Answer::Yes;
}

std::optional<std::string> openPlayDialog(QWidget* owner, const std::string& folder, const std::string& current,
                                          int& filterIndex) {
    return runOpen(owner, folder, current,
                   {{QStringLiteral("KVXﾃﾞｰﾀ (*.fm)"), {QStringLiteral("*.fm")}},
                    {QStringLiteral("MIDIﾃﾞｰﾀ (*.mid)"), {QStringLiteral("*.mid")}},
                    {QStringLiteral("WAVﾃﾞｰﾀ (*.wav)"), {QStringLiteral("*.wav")}},
                    {QStringLiteral("MMLﾃﾞｰﾀ (*.mml)"), {QStringLiteral("*.mml")}},
                    {QStringLiteral("RCPﾃﾞｰﾀ (*.rcp)"), {QStringLiteral("*.rcp")}}},
                   &filterIndex, "*.fm");
}

std::optional<std::string> openPatternDialog(QWidget* owner, const std::string& folder, const std::string& current,
                                             std::string_view pattern) {
    const QString p = QString::fromLatin1(pattern.data(), static_cast<qsizetype>(pattern.size()));
    const std::string defaultPattern(pattern);
    return runOpen(owner, folder, current, {{p, {p}}}, nullptr, defaultPattern.c_str());
}

}  // namespace synth::app
