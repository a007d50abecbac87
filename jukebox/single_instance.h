#pragma once
// One jukebox per user: a lock on a file in the per-user settings folder, held while the
// program runs. The system drops the lock when
// the process ends, however it ends, so a crash never leaves a stale lock behind.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace jukebox {

class InstanceLock {
public:
    // nullopt when another process (or another lock object) holds the lock. A lock file that
    // cannot be made or locked at all gives a lock that holds nothing and says why: the
    // program then runs.
    static std::optional<InstanceLock> acquire(const std::filesystem::path& lockFile);
    // The default lock file for the program `name`.
    static std::filesystem::path defaultLockFile(std::string_view name);

    InstanceLock(InstanceLock&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), error_(std::move(other.error_)) {}
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    bool holds() const { return fd_ >= 0; }
    // Why a lock holds nothing: the lock file (as it reads) and the system's reason.
    const std::string& error() const { return error_; }

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    static InstanceLock failed(const std::filesystem::path& lockFile, int err);
    int fd_ = -1;
    std::string error_;
};

}  // namespace jukebox
