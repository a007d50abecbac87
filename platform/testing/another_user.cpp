#include "platform/testing/another_user.h"

#include "platform/testing/build_paths.h"
#include "platform/testing/run_tool.h"

#include <grp.h>
#include <unistd.h>

#include <utility>

namespace testsupport {

std::string AnotherUser::whyNot(const std::string& program) const {
    if (::geteuid() != 0) return "only root can start a program as another user";
    const std::string id = std::to_string(id_);
    const auto r = runTool({"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "test", "-x", builtProgram(program)});
    if (r.exitCode != 0) return "another user cannot start " + builtProgram(program) + " here " + r.err;
    return {};
}

std::function<void()> AnotherUser::become(std::vector<std::filesystem::path> folders) const {
    return [id = id_, folders = std::move(folders)] {
        // In the child before it starts the program: system calls only.
        for (const auto& folder : folders)
            if (::lchown(folder.c_str(), id, id) != 0) ::_exit(125);
        if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(126);
    };
}

}  // namespace testsupport
