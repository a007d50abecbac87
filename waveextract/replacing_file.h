#pragma once
// Files written beside their target and renamed over it when complete (the platform's
// ReplacingFile), and the small file helpers the copying routines share.

#include "platform/files/files.h"

#include <cstddef>
#include <expected>
#include <string>

namespace waveextract {

using platform::files::FileError;
using platform::files::ReplacingFile;

// Error record for a failed call on `path`, with errno `err`.
FileError fileErrorFrom(int err, const std::string& what, const std::string& path);

// True when `path` names the same file (device and inode) as the open `fd`.
bool isSameFile(int fd, const std::string& path);

// Writes all bytes, retrying after interruptions.
bool writeAll(int fd, const void* data, std::size_t bytes);

}  // namespace waveextract
