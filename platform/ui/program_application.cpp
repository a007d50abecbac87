#include "platform/ui/program_application.h"

#include "platform/files/files.h"
#include "platform/shell/single_instance.h"
#include "platform/text/cp932.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

namespace platform::ui {

namespace {

// Through Qt, whose threads (started with the application) read the environment under the same lock.
void setOrUnset(const char* name, const std::optional<std::string>& value) {
    if (value) qputenv(name, QByteArray::fromStdString(*value));
    else qunsetenv(name);
}

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

namespace detail {

QtStartFolders::QtStartFolders() {
    runtime_ = variable("XDG_RUNTIME_DIR");
    if (runtime_ && shell::qtCanUseRuntimeFolder(*runtime_)) return;
    const auto ours = shell::runtimeFolderForQt();
    if (!ours) return;  // Qt falls back as it would have
    swapped_ = true;
    wayland_ = variable("WAYLAND_DISPLAY");
    // The compositor's socket is found in the runtime folder unless its name is a whole path.
    if (runtime_ && runtime_->starts_with('/') && wayland_ && !wayland_->empty() && !wayland_->starts_with('/'))
        setOrUnset("WAYLAND_DISPLAY", (std::filesystem::path(*runtime_) / *wayland_).native());
    setOrUnset("XDG_RUNTIME_DIR", ours->native());
}

void QtStartFolders::restore() {
    if (!std::exchange(swapped_, false)) return;
    setOrUnset("XDG_RUNTIME_DIR", runtime_);
    setOrUnset("WAYLAND_DISPLAY", wayland_);
}

}  // namespace detail

ProgramApplication::ProgramApplication(int& argc, char** argv, std::string_view program) : QApplication(argc, argv) {
    restore();
    placeQtSettings(program);
}

void placeQtSettings(std::string_view program) {
    const std::filesystem::path folder = files::settingsDir(program);
    QString name = QFile::decodeName(QByteArray::fromStdString(folder.native()));
    if (!text::isUtf8(folder.native())) {
        // Held open for the program's life: the kernel resolves /proc/self/fd/N to the folder.
        const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // A folder that cannot be reached keeps no settings of Qt's: below /dev/null nothing can
        // be made, where the folder's text would name another that Qt makes.
        name = fd >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(fd) : QStringLiteral("/dev/null");
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, name);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, name);
}

}  // namespace platform::ui
