/*
 * Sets up a test to start a built program as a bare numeric user id. Only root may do this, and
 * setpriv first checks that the id can execute the program. A temp folder then gets a home, and a
 * child hook hands the folders to the id before dropping to it. FolderTakenFirst claims a path
 * with mkdir.
 */
#include "platform/testing/another_user.h"

#include "platform/testing/build_paths.h"
#include "platform/testing/ordinary_user.h"
#include "platform/testing/run_tool.h"

#include <QString>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <utility>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

std::optional<SessionWithoutRuntimeFolder> sessionAsAnotherUser(::uid_t id, const std::string& program, std::string& whyNot) {
    if (::geteuid() != 0) {
        whyNot = "only root can start a program as another user";
        return std::nullopt;
    }
    const std::string user = std::to_string(id);
    // The same id serves as user and group with no extra groups, so test -x judges the program as
    // the child later will.
    const auto reach = runTool({"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups", "test", "-x", builtProgram(program)});
    if (reach.exitCode != 0) {
        whyNot = "another user cannot start " + builtProgram(program) + " here " + reach.err;
        return std::nullopt;
    }
    SessionWithoutRuntimeFolder session;
    session.dir = folderForOrdinaryUser(whyNot);
    if (!session.dir) return std::nullopt;
    session.home = *session.dir / "home";
    fs::create_directories(session.home);
    session.environment = {{QStringLiteral("SUITE_RUNTIME_DIR"), EnvironmentValue::unset()},
                           {QStringLiteral("XDG_RUNTIME_DIR"), EnvironmentValue::unset()},
                           {QStringLiteral("HOME"), session.home}};
    // The home and RealProgram's own folders, which it makes before the program starts.
    std::vector<fs::path> folders{session.home, *session.dir / "config", *session.dir / "run", *session.dir / "tmp"};
    session.inChild = [id, folders = std::move(folders)] {
        // In the child before it starts the program: system calls only.
        for (const auto& folder : folders)
            if (::lchown(folder.c_str(), id, id) != 0) ::_exit(125);
        // The groups and gid change before setuid, because once setuid succeeds the process could
        // no longer change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(126);
    };
    return session;
}

// made_ holds only if this mkdir created the folder, so a folder already there is never removed.
FolderTakenFirst::FolderTakenFirst(fs::path path) : path_(std::move(path)), made_(::mkdir(path_.c_str(), 0700) == 0) {}

FolderTakenFirst::~FolderTakenFirst() {
    std::error_code ec;
    if (made_) fs::remove_all(path_, ec);
}

}  // namespace testsupport
