// main() for GUI tests: one QApplication for the whole run (offscreen under CTest).
#include "platform/testing/qt_folder.h"
#include "platform/testing/temp_dir.h"
#include "platform/ui/focus_guard.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// Under a TMPDIR that Qt cannot name (inside a folder named in CP932), Qt made its file dialogs'
// settings beside TMPDIR and no runtime folder at all. The run's own folders then go under /tmp,
// which Qt can name, and stay under TMPDIR where /tmp is no use.
std::unique_ptr<testsupport::TempDir> sessionFolder() {
    if (testsupport::qtNamesFolder(testsupport::systemTempFolder())) return std::make_unique<testsupport::TempDir>();
    try {
        return std::make_unique<testsupport::TempDir>("/tmp");
    } catch (const std::system_error&) {
        return std::make_unique<testsupport::TempDir>();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A dialog that no test scripted fails at once instead of waiting for a click until the timeout.
    if (!std::getenv("SUITE_NO_REAL_DIALOGS")) ::setenv("SUITE_NO_REAL_DIALOGS", "1", 1);
    // The run's own settings and runtime folders: Qt's file dialogs neither read nor write the
    // settings of whoever runs the tests, and a single instance that a test forgets to place
    // cannot reach that user's running programs.
    const auto session = sessionFolder();
    namespace fs = std::filesystem;
    fs::create_directory(*session / "config");
    fs::create_directory(*session / "run");
    fs::permissions(*session / "run", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_CONFIG_HOME", (*session / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (*session / "run").c_str(), 1);
    QApplication app(argc, argv);
    // As every program installs it: tests see the focus where users see it.
    platform::ui::installFocusGuard(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
