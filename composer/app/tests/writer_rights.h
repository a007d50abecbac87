#pragma once
// Runs a write as a writer that may not change a folder, also when the tests run as root.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace qor::testing {

// Runs `write` as a writer that may not change `folder`: as root (whom folder permissions do
// not stop) in a child process that has become the user "nobody"; otherwise with the folder
// made read-only. Gives what `write` gave.
inline bool asWriterWithoutFolderRights(const std::filesystem::path& folder, const std::function<bool()>& write) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        const bool r = write();
        fs::permissions(folder, fs::perms::owner_all);
        return r;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(write() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qor::testing
