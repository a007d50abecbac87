#include "platform/testing/mount_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace testsupport {

namespace {

// Only calls that are safe after a fork of a process with threads: open, write, close, mkdir.
bool writeSmallFile(const char* path, std::string_view text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
}

bool makeEmptyFile(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

}  // namespace

std::function<void()> withTmpfsMountedAt(const std::filesystem::path& point, const std::vector<std::string>& entries) {
    // Made before the fork: the child only makes system calls.
    const bool root = ::geteuid() == 0;
    const std::string uidMap = std::to_string(::geteuid()) + " " + std::to_string(::geteuid()) + " 1\n";
    const std::string gidMap = std::to_string(::getegid()) + " " + std::to_string(::getegid()) + " 1\n";
    std::vector<std::string> paths;
    for (const std::string& entry : entries) paths.push_back((point / entry).native());
    return [root, uidMap, gidMap, target = point.native(), paths] {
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
        for (const std::string& path : paths) {
            const bool made = path.ends_with('/') ? ::mkdir(path.c_str(), 0755) == 0 : makeEmptyFile(path.c_str());
            if (!made) ::_exit(1);  // not the system's refusal: the test fails
        }
    };
}

}  // namespace testsupport
