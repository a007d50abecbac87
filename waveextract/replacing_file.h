#pragma once
// Files written beside their target and renamed over it when complete (the platform's
// ReplacingFile), and the small file helpers the copying routines share.

#include "platform/files/files.h"

#include <string>

namespace waveextract {

using platform::files::FileError;
using platform::files::fileError;
using platform::files::ReplacingFile;
using platform::files::writeAll;

// True when `path` names the same file (device and inode) as the open `fd`.
bool isSameFile(int fd, const std::string& path);

}  // namespace waveextract
