#include "waveextract/shell_starters.h"

#include "platform/shell/command_line.h"
#include "platform/shell/process.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"
#include "waveextract/texts.h"

#include <QApplication>
#include <QCoreApplication>

#include <expected>
#include <filesystem>
#include <optional>
#include <system_error>

namespace waveextract::ShellUtil {
namespace {

const QString kNoProgramSet = QStringLiteral("実行プログラムが設定されていません．");
const QString kProgramMissing = QStringLiteral("ファイルが見つかりません。");

QString appTitle() { return platform::ui::toQString(kFullTitle); }

void bringForward(QWidget* window) {
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
}

enum class Waiting { No, UntilEnded };

// Why a command did not start: the text, and whether that already names the file it could not run
// (every message of the shell's does), where the box need not name the command again.
struct NotStarted {
    QString why;
    bool namesTheFile = false;
};

// The box's text: why, `caption` on a line of its own when given, and the command as it reads
// unless `why` names the file.
QString boxText(const NotStarted& notStarted, std::string_view storedCommand,
                const std::optional<QString>& caption = std::nullopt) {
    QString text = notStarted.why;
    if (caption) text += QLatin1Char('\n') + *caption;
    if (!notStarted.namesTheFile) text += QLatin1Char('\n') + platform::ui::pathText(storedCommand);
    return text;
}

std::expected<platform::shell::Command, NotStarted> commandFor(std::string_view storedCommand) {
    auto stored = platform::shell::storedCommand(storedCommand);
    if (!stored) {
        const auto& error = stored.error();
        if (error.cannotRun)
            return std::unexpected(NotStarted{platform::ui::toQString(platform::shell::cannotRunMessage(*error.cannotRun)), true});
        return std::unexpected(
            NotStarted{error.kind == platform::shell::StoredCommandError::NoProgram ? kNoProgramSet : kProgramMissing});
    }
    platform::shell::Command command;
    // A relative name is taken from the current folder; should that be gone, as it stands.
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(stored->program, error);
    command.program = (error ? stored->program : full).native();
    command.arguments = std::move(stored->arguments);
    return command;
}

// Why the command did not start (or end, when waited for); nullopt when it did.
std::optional<NotStarted> runCommand(std::string_view storedCommand, Waiting waiting) {
    const auto command = commandFor(storedCommand);
    if (!command) return command.error();
    if (waiting == Waiting::No) {
        if (auto started = platform::shell::startDetached(*command); !started)
            return NotStarted{platform::ui::toQString(started.error().userMessage), true};
    } else if (auto ended = platform::shell::runAndWait(*command, platform::shell::WhileWaiting::ProcessEvents); !ended) {
        return NotStarted{platform::ui::toQString(ended.error().userMessage), true};
    }
    return std::nullopt;
}

}  // namespace

QWidget* FindAppWindow(const QString& caption) {
    if (caption.isEmpty()) return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->windowTitle().contains(caption)) continue;
        bringForward(window);
        return window;
    }
    return nullptr;
}

void ActivateOrRun(std::string_view storedCommand, const QString& caption, QWidget* owner) {
    if (storedCommand.find_first_not_of(" \t\n\r\v\f") == std::string_view::npos) {
        platform::ui::messageBox(owner, kNoProgramSet, appTitle(), platform::ui::MessageButtons::Ok,
                                 platform::ui::MessageIcon::Warning);
        return;
    }
    if (FindAppWindow(caption)) return;
    if (const auto notStarted = runCommand(storedCommand, Waiting::No))
        platform::ui::messageBox(owner, boxText(*notStarted, storedCommand, caption), appTitle(), platform::ui::MessageButtons::Ok,
                                 platform::ui::MessageIcon::Error);
}

void RunAndWait(std::string_view storedCommand, QWidget* owner) {
    if (const auto notStarted = runCommand(storedCommand, Waiting::UntilEnded))
        platform::ui::messageBox(owner, boxText(*notStarted, storedCommand), appTitle(), platform::ui::MessageButtons::Ok,
                                 platform::ui::MessageIcon::Warning);
}

bool StartProgram(std::string_view storedCommand, const QString& boxCaption, QWidget* owner) {
    const auto notStarted = runCommand(storedCommand, Waiting::No);
    if (!notStarted) return true;
    platform::ui::messageBox(owner, boxText(*notStarted, storedCommand), boxCaption, platform::ui::MessageButtons::Ok,
                             platform::ui::MessageIcon::Warning);
    return false;
}

void YieldTimes(int times) {
    for (int i = 0; i < times; ++i) QCoreApplication::processEvents();
}

}  // namespace waveextract::ShellUtil
