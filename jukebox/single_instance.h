#pragma once
// One jukebox per user: a lock on a file in the per-user settings folder, held while the
// program runs. The system drops the lock when
// the process ends, however it ends, so a crash never leaves a stale lock behind.

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace jukebox {

class InstanceLock {
public:
    // nullopt when another process (or another lock object) holds the lock. A lock file that
    // cannot be made at all gives a lock that holds nothing: the program then runs.
    static std::optional<InstanceLock> acquire(const std::filesystem::path& lockFile);
    // The default lock file for the program `name`.
    static std::filesystem::path defaultLockFile(std::string_view name);

    InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    bool holds() const { return fd_ >= 0; }

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace jukebox
