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

namespace testsupport {

namespace fs = std::filesystem;

std::string AnotherUser::whyNot(const std::string& program) const {
    if (::geteuid() != 0) return "only root can start a program as another user";
    const std::string id = std::to_string(id_);
    const auto r = runTool({"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "test", "-x", builtProgram(program)});
    if (r.exitCode != 0) return "another user cannot start " + builtProgram(program) + " here " + r.err;
    return {};
}

std::function<void()> AnotherUser::become(std::vector<fs::path> folders) const {
    return [id = id_, folders = std::move(folders)] {
        // In the child before it starts the program: system calls only.
        for (const auto& folder : folders)
            if (::lchown(folder.c_str(), id, id) != 0) ::_exit(125);
        if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(126);
    };
}

std::optional<AnotherUser::Session> AnotherUser::sessionWithoutRuntimeFolder(const std::string& program, std::string& whyNot) const {
    whyNot = this->whyNot(program);
    if (!whyNot.empty()) return std::nullopt;
    Session session;
    session.dir = folderForOrdinaryUser(whyNot);
    if (!session.dir) return std::nullopt;
    session.home = *session.dir / "home";
    fs::create_directories(session.home);
    session.environment = {{QStringLiteral("SUITE_RUNTIME_DIR"), EnvironmentValue::unset()},
                           {QStringLiteral("XDG_RUNTIME_DIR"), EnvironmentValue::unset()},
                           {QStringLiteral("HOME"), session.home}};
    // RealProgram's own folders, which it makes before the program starts.
    session.inChild = become({session.home, *session.dir / "config", *session.dir / "run", *session.dir / "tmp"});
    return session;
}

FolderTakenFirst::FolderTakenFirst(fs::path path) : path_(std::move(path)), made_(::mkdir(path_.c_str(), 0700) == 0) {}

FolderTakenFirst::~FolderTakenFirst() {
    std::error_code ec;
    if (made_) fs::remove_all(path_, ec);
}

}  // namespace testsupport
