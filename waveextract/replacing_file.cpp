#include "waveextract/replacing_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace waveextract {

FileError fileErrorFrom(int err, const std::string& what, const std::string& path) {
    FileError e;
    e.errnum = err;
    switch (err) {
    case ENOENT: case ENOTDIR: e.kind = FileError::Kind::NotFound; break;
    case EACCES: case EPERM: case EROFS: e.kind = FileError::Kind::AccessDenied; break;
    case EISDIR: e.kind = FileError::Kind::NotAFile; break;
    default: e.kind = FileError::Kind::Io; break;
    }
    e.message = what + " " + path + (err != 0 ? std::string(": ") + std::strerror(err) : std::string());
    return e;
}

bool isSameFile(int fd, const std::string& path) {
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool writeAll(int fd, const void* data, std::size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t n = ::write(fd, p, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace waveextract
