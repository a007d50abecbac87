#include "waveextract/shell_starters.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/qt_bridge.h"
#include "waveextract/texts.h"

#include <QApplication>
#include <QCoreApplication>

#include <filesystem>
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

}  // namespace

std::expected<platform::shell::Command, QString> CommandFor(std::string_view storedCommand) {
    auto stored = platform::shell::storedCommand(storedCommand);
    if (!stored) {
        const auto& error = stored.error();
        if (error.cannotRun) return std::unexpected(platform::ui::toQString(platform::shell::cannotRunMessage(*error.cannotRun)));
        return std::unexpected(error.kind == platform::shell::StoredCommandError::NoProgram ? kNoProgramSet : kProgramMissing);
    }
    platform::shell::Command command;
    // A relative name is taken from the current folder; should that be gone, as it stands.
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(stored->program, error);
    command.program = (error ? stored->program : full).native();
    command.arguments = std::move(stored->arguments);
    return command;
}

// The error's text, empty when the command started (and ended, when waited for).
static QString runCommand(std::string_view storedCommand, Waiting waiting) {
    const auto command = CommandFor(storedCommand);
    if (!command) return command.error();
    if (waiting == Waiting::No) {
        if (auto started = platform::shell::startDetached(*command); !started)
            return platform::ui::toQString(started.error().userMessage);
    } else if (auto ended = platform::shell::runAndWait(*command, platform::shell::WhileWaiting::ProcessEvents); !ended) {
        return platform::ui::toQString(ended.error().userMessage);
    }
    return {};
}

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
    if (const QString error = runCommand(storedCommand, Waiting::No); !error.isEmpty())
        platform::ui::messageBox(owner, error + QLatin1Char('\n') + caption + QLatin1Char('\n') + platform::ui::pathText(storedCommand),
                                 appTitle(), platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Error);
}

void RunAndWait(std::string_view storedCommand, QWidget* owner) {
    if (const QString error = runCommand(storedCommand, Waiting::UntilEnded); !error.isEmpty())
        platform::ui::messageBox(owner, error + QLatin1Char('\n') + platform::ui::pathText(storedCommand), appTitle(),
                                 platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Warning);
}

bool StartProgram(std::string_view storedCommand, const QString& boxCaption, QWidget* owner) {
    const QString error = runCommand(storedCommand, Waiting::No);
    if (error.isEmpty()) return true;
    platform::ui::messageBox(owner, error + QLatin1Char('\n') + platform::ui::pathText(storedCommand), boxCaption,
                             platform::ui::MessageButtons::Ok, platform::ui::MessageIcon::Warning);
    return false;
}

void YieldTimes(int times) {
    for (int i = 0; i < times; ++i) QCoreApplication::processEvents();
}

}  // namespace waveextract::ShellUtil
