// main() for GUI tests: one QApplication for the whole run (offscreen under CTest).
#include "platform/testing/qt_folder.h"
#include "platform/testing/temp_dir.h"
#include "platform/ui/focus_guard.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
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

// SUITE_TEST_SCREEN ("640x480", screen_runs.h): the offscreen platform's one screen has that size.
// Its configuration file is handed over as a descriptor: the platform's arguments are split at
// ':', which the temporary folder's name may hold.
void giveTheScreenItsSize() {
    const char* size = std::getenv("SUITE_TEST_SCREEN");
    if (!size) return;
    int width = 0, height = 0;
    char rest = 0;
    if (std::sscanf(size, "%dx%d%c", &width, &height, &rest) != 2 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "SUITE_TEST_SCREEN=%s is no WIDTHxHEIGHT\n", size);
        std::exit(2);
    }
    const std::string configuration = "{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " +
                                      std::to_string(width) + ", \"height\": " + std::to_string(height) + "}]}";
    const int file = ::memfd_create("screen", MFD_CLOEXEC);  // open for the run: the platform reads it at start
    if (file < 0 || ::write(file, configuration.data(), configuration.size()) != static_cast<ssize_t>(configuration.size())) {
        std::perror("the screen's configuration");
        std::exit(2);
    }
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=/proc/self/fd/" + std::to_string(file)).c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    giveTheScreenItsSize();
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
