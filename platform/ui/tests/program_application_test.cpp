// Qt's own folders in a program started with its folders named in bytes that are no UTF-8.
#include "platform/testing/build_paths.h"
#include "platform/testing/qt_folder.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

const std::string kStandIn = "\xEF\xBF\xBD";

// The paths below `root`, relative to it, whose names hold a U+FFFD stand-in.
std::vector<std::string> standInNames(const fs::path& root) {
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        if (it->path().filename().native().find(kStandIn) != std::string::npos)
            found.push_back(fs::relative(it->path(), root).native());
    return found;
}

// Qt named its folders from the environment as text. With XDG_CONFIG_HOME or HOME named in other
// bytes it wrote QtProject.conf (what its file and colour dialogs keep) under a folder it made,
// named in U+FFFD stand-ins (for HOME, a whole false home tree). With XDG_RUNTIME_DIR so named,
// missing, relative, a link, another user's or open to others, it warned at every start and
// made a runtime folder of its own: one named in stand-ins, <TMPDIR>/runtime-<user>, or one
// below the current folder. Now Qt keeps its
// settings in the program's settings folder, and starts with a runtime folder of ours.
TEST(ProgramApplication, QtKeepsItsThingsInTheProgramsFoldersWhateverTheirNames) {
    struct Case {
        const char* what;
        const char* unset;                     // a variable the program starts without
        std::vector<std::string> environment;  // for env(1); <dir> is the test folder
        fs::path settings;                     // the program's settings folder, in the test folder
        std::function<void(const fs::path&)> prepare = {};  // given the test folder
        bool onlyAsRoot = false;                            // a folder handed to another user
    };
    const auto makeFolder = [](const char* name, fs::perms mode, ::uid_t owner = ::geteuid()) {
        return [=](const fs::path& dir) {
            fs::create_directory(dir / name);
            fs::permissions(dir / name, mode, fs::perm_options::replace);
            if (owner != ::geteuid()) {
                ASSERT_EQ(::chown((dir / name).c_str(), owner, owner), 0);
            }
        };
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME named in ff fe", nullptr, {"XDG_CONFIG_HOME=<dir>/\xff\xfe"}, "\xff\xfe/probe"},
        {"HOME named in 89 cc", "XDG_CONFIG_HOME", {"HOME=<dir>/\x89\xcc"}, "\x89\xcc/.config/probe"},
        {"XDG_RUNTIME_DIR named in 89 cc", nullptr, {"XDG_RUNTIME_DIR=<dir>/run\x89\xcc"}, "config/probe"},
        {"XDG_RUNTIME_DIR in a folder named in 89 cc", nullptr, {"XDG_RUNTIME_DIR=<dir>/\x89\xcc/run"}, "config/probe"},
        {"no XDG_RUNTIME_DIR", "XDG_RUNTIME_DIR", {}, "config/probe"},
        {"a relative XDG_RUNTIME_DIR", nullptr, {"XDG_RUNTIME_DIR=run"}, "config/probe"},
        {"a missing XDG_RUNTIME_DIR", nullptr, {"XDG_RUNTIME_DIR=<dir>/missing/run"}, "config/probe"},
        {"XDG_RUNTIME_DIR a link", nullptr, {"XDG_RUNTIME_DIR=<dir>/link"}, "config/probe",
         [](const fs::path& dir) {
             fs::create_directory(dir / "private");
             fs::permissions(dir / "private", fs::perms::owner_all, fs::perm_options::replace);
             fs::create_directory_symlink(dir / "private", dir / "link");
         }},
        {"XDG_RUNTIME_DIR of mode 0755", nullptr, {"XDG_RUNTIME_DIR=<dir>/open"}, "config/probe",
         makeFolder("open", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec)},
        {"another user's XDG_RUNTIME_DIR", nullptr, {"XDG_RUNTIME_DIR=<dir>/theirs"}, "config/probe",
         makeFolder("theirs", fs::perms::owner_all, 4242), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.onlyAsRoot && ::geteuid() != 0) continue;  // only root can give a folder to another user
        TempDir dir;
        if (c.prepare) c.prepare(dir.path());
        for (const char* folder : {"tmp", "home", "config", "cwd", "\x89\xcc", "\xff\xfe"}) fs::create_directories(dir / folder);
        // Our own runtime folder (for the single-instance sockets), where Qt can name it.
        std::unique_ptr<TempDir> ourRun;
        if (!testsupport::qtNamesFolder(dir.path())) ourRun = std::make_unique<TempDir>("/tmp");
        const fs::path run = ourRun ? ourRun->path() : dir / "run";
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
        std::vector<std::string> argv{"env", "-u", "SUITE_CONFIG_HOME"};
        for (const std::string& variable : {"TMPDIR=" + dir.str("tmp"), "HOME=" + dir.str("home"), "XDG_CONFIG_HOME=" + dir.str("config"),
                                           "SUITE_RUNTIME_DIR=" + run.native(), "XDG_RUNTIME_DIR=" + run.native()})
            if (!c.unset || !variable.starts_with(std::string(c.unset) + "=")) argv.push_back(variable);
        if (c.unset) argv.insert(argv.begin() + 1, {"-u", c.unset});
        argv.push_back("QT_QPA_PLATFORM=offscreen");
        for (std::string word : c.environment) {
            if (const auto at = word.find("<dir>"); at != std::string::npos) word.replace(at, 5, dir.path().native());
            argv.push_back(word);
        }
        argv.push_back(testsupport::builtProgram("platform_qt_folders_probe"));
        const auto r = testsupport::runTool(argv, {.workingDir = dir / "cwd"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("QStandardPaths"), std::string::npos) << r.err;
        EXPECT_EQ(standInNames(dir.path()), std::vector<std::string>{});
        EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "no runtime folder of Qt's own";
        EXPECT_TRUE(fs::is_empty(dir / "cwd"));
        const std::string kept = testsupport::readFile(dir / c.settings / "QtProject.conf");
        EXPECT_NE(kept.find("customColors"), std::string::npos) << kept;
        EXPECT_NE(kept.find("[FileDialog]"), std::string::npos) << kept;
    }
}

}  // namespace
