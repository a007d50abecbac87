/*
 * Compares the device and inode of an open descriptor and a path; false when either stat fails.
 */
#include "waveextract/replacing_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace waveextract {

bool isSameFile(int fd, const std::string& path) {
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace waveextract
