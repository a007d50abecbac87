/*
 * Keeps at most one help window for the program in a guarded static pointer, creating it on first
 * demand and closing it on request. ShowHelp turns a code into an action through HelpActionFor,
 * and HelpMenu maps menu items to codes or to the About callback.
 */
#include "waveextract/help.h"

#include "platform/shell/help_window.h"
#include "platform/ui/qt_bridge.h"
#include "waveextract/shell_util.h"
#include "waveextract/texts.h"

#include <QPointer>

#include <optional>

namespace waveextract::ShellUtil {
namespace {

std::optional<std::filesystem::path>& helpFolderSetting() {
    // An empty value means the window asks HelpWindow for the program's default folder.
    static std::optional<std::filesystem::path> folder;
    return folder;
}

QPointer<platform::shell::HelpWindow>& theHelpWindow() {
    // QPointer turns null once the window is destroyed, including when the user closes it under
    // WA_DeleteOnClose, so the next request builds a new one.
    static QPointer<platform::shell::HelpWindow> window;
    return window;
}

}  // namespace

void setHelpFolder(std::filesystem::path folder) { helpFolderSetting() = std::move(folder); }

platform::shell::HelpWindow* helpWindow() { return theHelpWindow().data(); }

void ShowHelp(QWidget* form, int code) {
    const HelpAction action = HelpActionFor(code);
    auto& window = theHelpWindow();
    // A None action returns before any window is created.
    if (action == HelpAction::None) return;
    if (action == HelpAction::Close) {
        if (window) {
            window->close();
            window->deleteLater();
            window = nullptr;
        }
        return;
    }
    if (!window) {
        // The folder is read only when a window is built, so setHelpFolder takes effect with the
        // next window.
        const auto folder = helpFolderSetting().value_or(platform::shell::HelpWindow::helpFolder(kProgramName));
        window = new platform::shell::HelpWindow(folder, platform::ui::toQString(kFullTitle) + QStringLiteral(" ﾍﾙﾌﾟ"), form);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    switch (action) {
        case HelpAction::Contents: window->showContents(); break;
        case HelpAction::KeywordSearch: window->showPage(kHelpKeywordPage); break;
        case HelpAction::HelpOnHelp: window->showPage(kHelpOnHelpPage); break;
        default: break;
    }
}

void HelpMenu(QWidget* form, const std::function<void()>& showAbout, int item) {
    switch (item) {
        case 0: ShowHelp(form, 0); break;
        case 1: ShowHelp(form, 1); break;
        case 3:
            if (showAbout) showAbout();
            break;
        default: break;
    }
}

}  // namespace waveextract::ShellUtil
