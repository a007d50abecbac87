#pragma once
// Our programs started as another user beside the one the test runs as: a user id that no
// account holds (no entry in the password database, as in a container started with --user).
// Only root can start a program so; elsewhere the test skips.

#include "platform/testing/real_program.h"
#include "platform/testing/temp_dir.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace testsupport {

// What starts a built program as user `id` in a session with no runtime folder (su, cron, ssh
// without a login manager): a folder the user may enter, RealProgram's folders in it, and a home
// of the user's own.
struct SessionWithoutRuntimeFolder {
    std::unique_ptr<TempDir> dir;
    std::filesystem::path home;            // dir/home
    RealProgram::Environment environment;  // without SUITE_RUNTIME_DIR and XDG_RUNTIME_DIR
    std::function<void()> inChild;         // hands the folders over, then becomes the user
};
// nullopt, with the reason in `whyNot`, where the test cannot start `program` so. Each test
// takes its own `id`, so that tests running at once do not meet.
std::optional<SessionWithoutRuntimeFolder> sessionAsAnotherUser(::uid_t id, const std::string& program, std::string& whyNot);

// `path` made a folder of mode 0700 by the test's user, where nobody had made it, and removed
// again: a name in a shared folder that someone took first.
class FolderTakenFirst {
public:
    explicit FolderTakenFirst(std::filesystem::path path);
    ~FolderTakenFirst();
    FolderTakenFirst(const FolderTakenFirst&) = delete;
    FolderTakenFirst& operator=(const FolderTakenFirst&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    bool made_;
};

}  // namespace testsupport
