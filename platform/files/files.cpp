#include "platform/files/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {
namespace {

FileError errorFrom(int err, const std::string& what, const fs::path& path) {
    FileError e;
    e.errnum = err;
    switch (err) {
    case ENOENT: case ENOTDIR: e.kind = FileError::Kind::NotFound; break;
    case EACCES: case EPERM: case EROFS: e.kind = FileError::Kind::AccessDenied; break;
    default: e.kind = FileError::Kind::Io; break;
    }
    e.message = what + " " + path.string() + ": " + std::strerror(err);
    return e;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { int f = fd_; fd_ = -1; return f; }
private:
    int fd_;
};

}  // namespace

std::expected<Bytes, FileError> readWholeFile(const fs::path& path, std::size_t maxBytes) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(errorFrom(errno, "cannot open", path));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(errorFrom(errno, "cannot stat", path));
    if (!S_ISREG(st.st_mode)) {
        FileError e{FileError::Kind::NotAFile, 0, "not a regular file: " + path.string()};
        return std::unexpected(e);
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        FileError e{FileError::Kind::TooLarge, 0, "file too large: " + path.string()};
        return std::unexpected(e);
    }
    Bytes data(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < data.size()) {
        ssize_t n = ::read(fd.get(), data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errorFrom(errno, "cannot read", path));
        }
        if (n == 0) break;  // the file shrank while we read it
        got += static_cast<std::size_t>(n);
    }
    data.resize(got);
    return data;
}

std::expected<void, FileError> writeFileAtomic(const fs::path& path, const void* data, std::size_t size) {
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::string tempName = path.filename().string();
    tempName.insert(tempName.begin(), '.');
    tempName.append(".XXXXXX");
    std::string pattern = (folder / tempName).string();
    int raw = ::mkstemp(pattern.data());
    if (raw < 0) return std::unexpected(errorFrom(errno, "cannot create", path));
    Fd fd(raw);
    const fs::path temp = pattern;
    auto fail = [&](const char* what) {
        int err = errno;
        ::close(fd.release());
        ::unlink(temp.c_str());
        return std::unexpected(errorFrom(err, what, path));
    };
    // Keep the permissions of the file we replace; new files get the usual 0666 & ~umask.
    struct stat st {};
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0) return fail("cannot set mode of");
    const char* p = static_cast<const char*>(data);
    std::size_t left = size;
    while (left > 0) {
        ssize_t n = ::write(fd.get(), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) return fail("cannot flush");
    if (::close(fd.release()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return std::unexpected(errorFrom(err, "cannot close", path));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return std::unexpected(errorFrom(err, "cannot replace", path));
    }
    return {};
}

std::optional<fs::path> findCaseInsensitive(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    fs::path exact = folder / std::string(name);
    if (fs::exists(exact, ec)) return exact;
    std::optional<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (equalsIgnoringAsciiCase(entry, name)) {
            // Several entries can differ only in case: take the first in name order so the choice is stable.
            if (!found || entry < found->filename().string()) found = it->path();
        }
    }
    return found;
}

fs::path settingsDir(std::string_view program) {
    fs::path base;
    if (const char* s = std::getenv("SUITE_CONFIG_HOME"); s && *s) {
        base = s;
    } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = fs::path(h) / ".config";
    } else {
        base = fs::temp_directory_path();
    }
    fs::path dir = base / std::string(program);
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

fs::path programDataDir(std::string_view program) {
    if (const char* d = std::getenv("SUITE_DATA_DIR"); d && *d) return fs::path(d) / std::string(program);
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::path("share") / std::string(program);
    return exe.parent_path().parent_path() / "share" / std::string(program);
}

std::optional<fs::path> findProgramData(std::string_view program, std::string_view name) {
    return findCaseInsensitive(programDataDir(program), name);
}

}  // namespace platform::files
