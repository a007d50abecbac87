/*
 * Writes a file through a hidden temporary in the target's folder, then renames it over the target
 * on commit. Until then the target keeps its old content. create opens the temporary, write
 * appends to it, and commit flushes, closes and renames it. A failure in write or commit closes
 * and unlinks the temporary, and so does destroying an uncommitted object. After such a failure
 * the object holds no file, and later calls report EBADF.
 */
#include "waveextract/ReplacingFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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
    // For example err ENOENT with "cannot create" and "/a/b" gives "cannot create /a/b: " followed
    // by strerror's text; err 0 adds no colon part.
    e.message = what + " " + path + (err != 0 ? std::string(": ") + std::strerror(err) : std::string());
    return e;
}

bool isSameFile(int fd, const std::string& path) {
    struct stat a {}, b {};
    // False also when either stat fails.
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Repeats on short writes and on EINTR; on failure errno is still write's, so the caller can read
// it.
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

std::expected<ReplacingFile, FileError> ReplacingFile::create(const std::string& target) {
    if (target.empty()) return std::unexpected(fileErrorFrom(ENOENT, "cannot create", target));
    std::size_t slash = target.rfind('/');
    // "/a/b.wav" gives the temporary "/a/.b.wav.XXXXXX", and "b.wav" gives "./.b.wav.XXXXXX". The
    // temporary sits in the target's folder, so the final rename stays on one file system. A
    // target ending in '/' has an empty name and is refused with EISDIR.
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return std::unexpected(fileErrorFrom(EISDIR, "cannot create", target));
    std::string pattern = folder + "/." + name + ".XXXXXX";
    // mkostemp fills in the X's in place, so pattern becomes the temporary's path.
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(fileErrorFrom(errno, "cannot create", target));
    // Keep the permissions of the file we replace; new files get the usual 0666 & ~umask.
    struct stat st {};
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put back at once. fchmod
        // below is needed because mkostemp creates the file as 0600.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        return std::unexpected(fileErrorFrom(err, "cannot set mode of", target));
    }
    return ReplacingFile(fd, std::move(pattern), target);
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), temp_(std::move(other.temp_)), target_(std::move(other.target_)) {
    // Clearing the moved-from name makes its destructor unlink nothing, since a moved-from string
    // need not be empty.
    other.temp_.clear();
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

std::expected<void, FileError> ReplacingFile::write(const void* data, std::size_t bytes) {
    if (fd_ < 0) return std::unexpected(fileErrorFrom(EBADF, "cannot write", target_));
    if (!writeAll(fd_, data, bytes)) {
        FileError e = fileErrorFrom(errno, "cannot write", target_);
        // After the discard, a later write or commit returns EBADF.
        discard();
        return std::unexpected(e);
    }
    return {};
}

std::expected<void, FileError> ReplacingFile::commit() {
    if (fd_ < 0) return std::unexpected(fileErrorFrom(EBADF, "cannot write", target_));
    // fsync comes before the rename so the data is on disk before the target's name points to it.
    if (::fsync(fd_) != 0) {
        FileError e = fileErrorFrom(errno, "cannot flush", target_);
        discard();
        return std::unexpected(e);
    }
    // fd_ is -1 before close, so a discard after a failed close does not close it twice but still
    // unlinks the temporary.
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        FileError e = fileErrorFrom(errno, "cannot close", target_);
        discard();
        return std::unexpected(e);
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        FileError e = fileErrorFrom(errno, "cannot replace", target_);
        discard();
        return std::unexpected(e);
    }
    // The temporary's name now belongs to the target, so clearing it keeps the destructor from
    // unlinking the new file.
    temp_.clear();
    return {};
}

}  // namespace waveextract
