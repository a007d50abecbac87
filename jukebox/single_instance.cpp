#include "jukebox/single_instance.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace jukebox {

std::optional<InstanceLock> InstanceLock::acquire(const std::filesystem::path& lockFile) {
    std::error_code ec;
    std::filesystem::create_directories(lockFile.parent_path(), ec);
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return failed(lockFile, errno);
    // Each open of the file is a lock of its own, so a second lock in the same process is
    // refused like one in another process.
    int rc = 0;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return std::nullopt;
        return failed(lockFile, err);  // a file system without locks: run anyway
    }
    return InstanceLock(fd);
}

InstanceLock InstanceLock::failed(const std::filesystem::path& lockFile, int err) {
    InstanceLock lock(-1);
    lock.error_ = platform::text::pathForDisplay(lockFile) + ": " + std::strerror(err);
    return lock;
}

std::filesystem::path InstanceLock::defaultLockFile(std::string_view name) {
    return platform::files::settingsDir(name) / (std::string(name) + ".lock");
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = std::move(other.error_);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace jukebox
