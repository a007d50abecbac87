#pragma once
// A file written beside its target and renamed over it when complete, so a failed write
// leaves the old target as it was. Every write, the flush and the close are checked.

#include "platform/files/files.h"

#include <cstddef>
#include <expected>
#include <string>

namespace waveextract {

using platform::files::FileError;

class ReplacingFile {
public:
    // Creates the temporary file in the target's folder.
    static std::expected<ReplacingFile, FileError> create(const std::string& target);

    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&&) = delete;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();  // removes the temporary file unless committed

    int fd() const { return fd_; }
    std::expected<void, FileError> write(const void* data, std::size_t bytes);
    // Flushes, closes and renames over the target.
    std::expected<void, FileError> commit();

private:
    ReplacingFile(int fd, std::string temp, std::string target)
        : fd_(fd), temp_(std::move(temp)), target_(std::move(target)) {}
    void discard();

    int fd_ = -1;
    std::string temp_;
    std::string target_;
};

// Error record for a failed call on `path`, with errno `err`.
FileError fileErrorFrom(int err, const std::string& what, const std::string& path);

// True when `path` names the same file (device and inode) as the open `fd`.
bool isSameFile(int fd, const std::string& path);

// Writes all bytes, retrying after interruptions.
bool writeAll(int fd, const void* data, std::size_t bytes);

}  // namespace waveextract
