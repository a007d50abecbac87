#include "platform/testing/mount_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace testsupport {

namespace {

// Only calls that are safe after a fork of a process with threads: open, write, close.
bool writeSmallFile(const char* path, std::string_view text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
}

}  // namespace

std::function<void()> withTmpfsMountedAt(const std::filesystem::path& point) {
    // Made before the fork: the child only makes system calls.
    const bool root = ::geteuid() == 0;
    const std::string uidMap = std::to_string(::geteuid()) + " " + std::to_string(::geteuid()) + " 1\n";
    const std::string gidMap = std::to_string(::getegid()) + " " + std::to_string(::getegid()) + " 1\n";
    return [root, uidMap, gidMap, target = point.native()] {
        if (root) {
            if (::unshare(CLONE_NEWNS) != 0) ::_exit(kNoMountNamespace);
        } else if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeSmallFile("/proc/self/setgroups", "deny") ||
                   !writeSmallFile("/proc/self/uid_map", uidMap) || !writeSmallFile("/proc/self/gid_map", gidMap)) {
            ::_exit(kNoMountNamespace);
        }
        // Private first, so that the mount stays in this namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", target.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=755") != 0)
            ::_exit(kNoMountNamespace);
    };
}

}  // namespace testsupport
