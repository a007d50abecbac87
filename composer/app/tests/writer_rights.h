#pragma once
// Runs a write that may not put a new file into a folder, also when the tests run as root.

#include "platform/testing/file_size_limit.h"

#include <unistd.h>

#include <filesystem>
#include <functional>

namespace qor::testing {

// Runs `write` where no new file can be written into `folder`: for an ordinary user with the
// folder made read-only; for root, whom folder rights do not stop, under a file-size limit of
// zero, so that the new file is made but cannot take a byte. Gives what `write` gave.
inline bool withNewFilesRefused(const std::filesystem::path& folder, const std::function<bool()>& write) {
    namespace fs = std::filesystem;
    if (::geteuid() == 0) {
        testsupport::FileSizeLimit full(0);
        return full.active() && write();
    }
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const bool r = write();
    fs::permissions(folder, fs::perms::owner_all);
    return r;
}

}  // namespace qor::testing
