#include "platform/files/files.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::files {
namespace {

// What a byte that is no text reads as (U+FFFD).
constexpr std::string_view kStandIn = "\xEF\xBF\xBD";

// One way a name reads as text (UTF-8 without stand-ins).
struct Reading {
    std::string text;
    bool cp932 = false;       // its CP932 reading, which its UTF-8 reading (if any) is not
    bool besideUtf8 = false;  // the same, for bytes that are UTF-8 too: not how they are shown
};

// The ways a name reads: its bytes where they are UTF-8, and its CP932 reading where its bytes are
// CP932 text that reads otherwise, as many half-width katakana do (ﾃｽ c3 bd also reads "ý"). None
// for bytes that are text in neither code (a lone first byte, ff), nor for UTF-8 that holds a
// stand-in, which would be alike to such bytes.
std::vector<Reading> readingsOf(std::string_view name) {
    std::vector<Reading> readings;
    if (text::isUtf8(name) && name.find(kStandIn) == std::string_view::npos) readings.push_back({std::string(name)});
    if (auto cp932 = text::cp932ToUtf8(name, text::Conversion::Strict); cp932 && *cp932 != name)
        readings.push_back({std::move(*cp932), true, !readings.empty()});
    return readings;
}

// Whether a reading of a name looked for, or of a pattern, may meet a reading of an entry: every
// one of the name's, as stored bytes read in either code, and those of the entry it is shown by.
// A UTF-8 name's CP932 reading is met only by a name read in CP932 too, so that stored ﾃｽ (c3 bd)
// finds c3 bd named so, while text meets it as shown: a typed ﾃ* is no pattern for ý (c3 bd),
// nor ?? for 表 (e8 a1 a8, in CP932 a kanji and ｨ).
bool meets(const Reading& ofName, const Reading& ofEntry) { return !ofEntry.besideUtf8 || ofName.cp932; }

// The width in bytes of the character at `at` in a name: a code point where the name is UTF-8
// (`utf8`), else a CP932 character (a first byte takes the next byte only where it can follow
// it). A byte inside a code point (where a pattern's lone byte left off) stands alone.
std::size_t characterWidth(std::string_view name, std::size_t at, bool utf8) {
    if (!utf8) return text::characterBytes(name, at);
    const auto c = static_cast<unsigned char>(name[at]);
    const std::size_t width = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(width, name.size() - at);
}

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The keys under which a look-up without regard to case files a name: each of its readings with
// ASCII letters folded; for a name in bytes that are no text, those bytes with the letters that
// are characters of their own folded. A reading is UTF-8 without stand-ins, and such bytes are no
// UTF-8 or hold a stand-in, so the two kinds of key never meet.
std::vector<Reading> caselessKeys(std::string_view name) {
    std::vector<Reading> keys = readingsOf(name);
    if (!keys.empty()) {
        // In UTF-8 every ASCII byte is a character of its own.
        for (Reading& key : keys) std::ranges::transform(key.text, key.text.begin(), foldAscii);
        return keys;
    }
    std::string key(name);
    const bool utf8 = text::isUtf8(name);
    for (std::size_t at = 0; at < key.size();) {
        const std::size_t width = characterWidth(key, at, utf8);
        if (width == 1) key[at] = foldAscii(key[at]);
        at += width;
    }
    keys.push_back({std::move(key)});
    return keys;
}

// Of the entries whose keys meet those of `name`, the one a look-up takes: its own bytes, else
// one that reads as it with its case (in either code), else any; each in byte order.
std::optional<std::string> chosenEntry(const std::vector<std::string>& alike, std::string_view name) {
    const std::vector<Reading> readings = readingsOf(name);
    const auto rank = [&](const std::string& entry) {
        if (entry == name) return 0;
        for (const Reading& ofEntry : readingsOf(entry))
            for (const Reading& ofName : readings)
                if (meets(ofName, ofEntry) && ofName.text == ofEntry.text) return 1;
        return 2;
    };
    std::optional<std::string> best;
    int bestRank = 3;
    for (const std::string& entry : alike) {
        const int r = rank(entry);
        if (r < bestRank || (r == bestRank && entry < *best)) {
            best = entry;
            bestRank = r;
        }
    }
    return best;
}

// `name` against `pattern`, each stepped by its own characters (code points where `...Utf8`, else
// CP932 characters). A character of the pattern matches the name's bytes where it stands, so a
// pattern's lone first byte matches the first byte of a name's character; ASCII case is ignored
// where both are characters of their own. A wild card after such a byte starts after the rest of
// that character: restarted inside it, the pattern would compare its second byte as a character.
bool matchesCharacters(std::string_view pattern, bool patternUtf8, std::string_view name, bool nameUtf8) {
    constexpr std::size_t none = std::string_view::npos;
    std::size_t p = 0, n = 0, starP = none, starN = 0;
    std::size_t characterEnd = 0;  // the end of the name's character that the last match ended in
    while (n < name.size()) {
        if (p < pattern.size()) {
            const std::size_t patternWidth = characterWidth(pattern, p, patternUtf8);
            const std::string_view wanted = pattern.substr(p, patternWidth);
            if (wanted == "*") {
                starP = p++;
                starN = n = std::max(n, characterEnd);
                continue;
            }
            if (wanted == "?") {
                n = std::max(n, characterEnd);
                if (n < name.size()) {
                    p += patternWidth;
                    n += characterWidth(name, n, nameUtf8);
                    continue;
                }
            } else {
                const std::size_t nameWidth = characterWidth(name, n, nameUtf8);
                const bool same = patternWidth == 1 && nameWidth == 1 ? foldAscii(wanted[0]) == foldAscii(name[n])
                                                                      : name.substr(n).starts_with(wanted);
                if (same) {
                    characterEnd = n;
                    while (characterEnd < n + patternWidth) characterEnd += characterWidth(name, characterEnd, nameUtf8);
                    p += patternWidth;
                    n += patternWidth;
                    continue;
                }
            }
        }
        if (starP == none) return false;
        // The last star takes one character more.
        starN += characterWidth(name, starN, nameUtf8);
        p = starP + 1;
        n = starN;
        characterEnd = 0;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Writes all bytes at the file position, or at `offset` when given, retrying after interruptions.
bool writeAllAt(int fd, const void* data, std::size_t bytes, std::optional<off_t> offset) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = offset ? ::pwrite(fd, p, bytes, *offset) : ::write(fd, p, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        bytes -= static_cast<std::size_t>(n);
        if (offset) *offset += n;
    }
    return true;
}

// Six characters of [A-Za-z0-9], as mkstemp would choose.
std::string randomSuffix() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t n = 0;
    // getrandom fails only on kernels without it; the pid and a counter still give new names.
    if (::getrandom(&n, sizeof n, 0) != static_cast<ssize_t>(sizeof n))
        n = (static_cast<std::uint64_t>(::getpid()) << 32) + counter.fetch_add(1);
    std::string suffix;
    for (int i = 0; i < 6; ++i, n /= 62) suffix += kLetters[n % 62];
    return suffix;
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

// Our temporary files for `target` are "<folder>/.NAME.XXXXXX".
fs::path folderOf(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}
std::string temporaryPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }

// The name of one of our temporary files for a target: `prefix` (".NAME.") and six of [A-Za-z0-9].
bool isTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Removes what earlier saves of `target` left when they were killed before their rename: only
// files named as our temporaries for it, regular, of our own user, and not locked by a writer
// (a killed writer's lock went with it).
void removeStaleTemporaries(const fs::path& target) {
    const std::string prefix = temporaryPrefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        if (!isTemporaryName(entry.filename().string(), prefix)) continue;
        struct stat named {}, opened {};
        if (::lstat(entry.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) continue;
        Fd fd(::open(entry.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || opened.st_dev != named.st_dev ||
            opened.st_ino != named.st_ino)
            continue;
        // Removed under the lock: a writer that locks it after us sees it gone and takes another.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(entry.c_str());
    }
}

}  // namespace

FileError fileError(int err, const std::string& what, const fs::path& path) {
    FileError e;
    e.errnum = err;
    switch (err) {
    case ENOENT: case ENOTDIR: e.kind = FileError::Kind::NotFound; break;
    case EACCES: case EPERM: case EROFS: e.kind = FileError::Kind::AccessDenied; break;
    case EISDIR: e.kind = FileError::Kind::NotAFile; break;
    default: e.kind = FileError::Kind::Io; break;
    }
    e.message = what + " " + text::pathForDisplay(path) + (err != 0 ? std::string(": ") + std::strerror(err) : std::string());
    return e;
}

bool writeAll(int fd, const void* data, std::size_t bytes) { return writeAllAt(fd, data, bytes, std::nullopt); }

namespace {

FileError notAFile(const fs::path& path, mode_t mode) {
    return FileError{FileError::Kind::NotAFile, S_ISDIR(mode) ? EISDIR : 0, "not a regular file: " + text::pathForDisplay(path)};
}

}  // namespace

std::expected<ReadableFile, FileError> ReadableFile::open(const fs::path& path) {
    // Looked at before the open: opening some devices (a tape, a modem line) does something.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::unexpected(fileError(errno, "cannot open", path));
    if (!S_ISREG(st.st_mode)) return std::unexpected(notAFile(path, st.st_mode));
    // O_NONBLOCK in case the name became a FIFO since: its open then returns at once.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(fileError(errno, "cannot open", path));
    if (::fstat(fd.get(), &st) != 0) return std::unexpected(fileError(errno, "cannot stat", path));
    if (!S_ISREG(st.st_mode)) return std::unexpected(notAFile(path, st.st_mode));
    // A regular file reads the same either way; cleared so that no read can answer EAGAIN.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return std::unexpected(fileError(errno, "cannot open", path));
    return ReadableFile(fd.release(), static_cast<std::uint64_t>(st.st_size), path);
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), path_(std::move(other.path_)) {}

ReadableFile::~ReadableFile() {
    if (fd_ >= 0) ::close(fd_);
}

int ReadableFile::release() { return std::exchange(fd_, -1); }

std::expected<Bytes, FileError> ReadableFile::read(std::size_t maxBytes) {
    if (fd_ < 0) return std::unexpected(fileError(EBADF, "cannot read", path_));
    // Sized from the file, not from maxBytes, so a small file never costs a big allocation.
    Bytes data(static_cast<std::size_t>(std::min<std::uint64_t>(size_, maxBytes)));
    std::size_t got = 0;
    for (;;) {
        if (got == data.size()) {
            // The file may have grown since the open.
            if (got >= maxBytes) break;
            data.resize(got + std::min<std::size_t>(maxBytes - got, 64 << 10));
        }
        const ssize_t n = ::read(fd_, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(fileError(errno, "cannot read", path_));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    data.resize(got);
    return data;
}

std::expected<Bytes, FileError> readWholeFile(const fs::path& path, std::size_t maxBytes) {
    auto file = ReadableFile::open(path);
    if (!file) return std::unexpected(file.error());
    if (file->size() > maxBytes) {
        FileError e{FileError::Kind::TooLarge, 0, "file too large: " + text::pathForDisplay(path)};
        return std::unexpected(e);
    }
    return file->read(maxBytes);
}

std::expected<Bytes, FileError> readFileHead(const fs::path& path, std::size_t maxBytes) {
    auto file = ReadableFile::open(path);
    if (!file) return std::unexpected(file.error());
    return file->read(maxBytes);
}

std::expected<fs::path, FileError> replaceTarget(const fs::path& path) {
    constexpr int kMaxLinks = 40;  // as the kernel follows
    fs::path target = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            const int err = errno;
            if (links == 0) return target;  // a new file, or an error the write itself reports
            if (err != ENOENT && err != ENOTDIR) return std::unexpected(fileError(err, "cannot follow", path));
            // Creating the missing file would put the save somewhere the user did not choose.
            return std::unexpected(FileError{FileError::Kind::NotFound, err,
                                             "cannot write " + text::pathForDisplay(path) +
                                                 ": the symbolic link leads to missing " + text::pathForDisplay(target)});
        }
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISREG(st.st_mode))
                return std::unexpected(FileError{FileError::Kind::NotAFile, S_ISDIR(st.st_mode) ? EISDIR : 0,
                                                 "not a regular file: " + text::pathForDisplay(path)});
            // Root may write a file without write bits; a read-only file is kept all the same.
            if ((st.st_mode & 0222) == 0) return std::unexpected(fileError(EACCES, "read-only file", path));
            if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
                return std::unexpected(fileError(errno, "cannot write", path));
            return target;
        }
        if (links == kMaxLinks) return std::unexpected(fileError(ELOOP, "cannot follow", path));
        std::error_code ec;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) return std::unexpected(fileError(ec.value(), "cannot follow", path));
        // Kept as it is, not normalised: "dir/../x" means what the kernel makes of it.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
}

std::expected<ReplacingFile, FileError> ReplacingFile::create(const fs::path& path) {
    if (path.filename().empty()) return std::unexpected(fileError(EISDIR, "cannot create", path));
    auto resolved = replaceTarget(path);
    if (!resolved) return std::unexpected(resolved.error());
    const fs::path& target = *resolved;
    // A replaced file keeps its permissions; a new one gets 0666 less the umask from open().
    std::optional<mode_t> keptMode;
    if (struct stat st {}; ::stat(target.c_str(), &st) == 0) keptMode = st.st_mode & 07777;

    for (int attempt = 0;; ++attempt) {
        fs::path temp = folderOf(target) / (temporaryPrefix(target) + randomSuffix());
        Fd fd(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.get() < 0) {
            if (errno == EEXIST && attempt < 100) continue;
            return std::unexpected(fileError(errno, "cannot create", path));
        }
        // Held until the rename, so that another save's clean-up leaves this file alone. Where
        // files cannot be locked, no clean-up can lock it either and it is left alone all the same.
        while (::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        // A clean-up that locked the new file before we did has removed it: take another name.
        if (struct stat st {}; ::fstat(fd.get(), &st) == 0 && st.st_nlink == 0 && attempt < 100) continue;
        ReplacingFile file(fd.release(), std::move(temp), target, path);
        if (keptMode && ::fchmod(file.fd_, *keptMode) != 0)
            return std::unexpected(file.failed("cannot set mode of").error());
        return file;
    }
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), temp_(std::move(other.temp_)), target_(std::move(other.target_)),
      shown_(std::move(other.shown_)) {
    other.temp_.clear();
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

std::expected<void, FileError> ReplacingFile::failed(const char* what) {
    FileError e = fileError(errno, what, shown_);
    discard();
    return std::unexpected(e);
}

std::expected<void, FileError> ReplacingFile::write(const void* data, std::size_t bytes) {
    if (fd_ < 0) return std::unexpected(fileError(EBADF, "cannot write", shown_));
    if (!writeAllAt(fd_, data, bytes, std::nullopt)) return failed("cannot write");
    return {};
}

std::expected<void, FileError> ReplacingFile::writeAt(std::uint64_t offset, const void* data, std::size_t bytes) {
    if (fd_ < 0) return std::unexpected(fileError(EBADF, "cannot write", shown_));
    if (!writeAllAt(fd_, data, bytes, static_cast<off_t>(offset))) return failed("cannot write");
    return {};
}

namespace {
std::atomic<bool> flushOnCommit{true};
}  // namespace

void setFlushOnCommit(bool flush) { flushOnCommit.store(flush, std::memory_order_relaxed); }

std::expected<void, FileError> ReplacingFile::commit() {
    if (fd_ < 0) return std::unexpected(fileError(EBADF, "cannot write", shown_));
    if (flushOnCommit.load(std::memory_order_relaxed) && ::fsync(fd_) != 0) return failed("cannot flush");
    // Renamed while still open and locked (see create()); after the flush the close has nothing
    // left to write.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return failed("cannot replace");
    temp_.clear();
    if (::close(std::exchange(fd_, -1)) != 0) return std::unexpected(fileError(errno, "cannot close", shown_));
    removeStaleTemporaries(target_);
    return {};
}

std::expected<void, FileError> writeFileAtomic(const fs::path& path, const void* data, std::size_t size) {
    auto file = ReplacingFile::create(path);
    if (!file) return std::unexpected(file.error());
    if (auto w = file->write(data, size); !w) return w;
    return file->commit();
}

std::optional<fs::path> findCaseInsensitive(const fs::path& folder, std::string_view name) {
    return CaselessLookup().find(folder, name);
}

std::optional<fs::path> CaselessLookup::find(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    fs::path exact = folder / std::string(name);
    if (fs::exists(exact, ec)) return exact;
    const auto [index, first] = folders_.try_emplace(folder.native());
    if (first)
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string entry = it->path().filename().native();
            for (const Reading& key : caselessKeys(entry))
                if (auto& entries = (key.besideUtf8 ? index->second.cp932 : index->second.shown)[key.text];
                    entries.empty() || entries.back() != entry)
                    entries.push_back(entry);
        }
    std::vector<std::string> alike;
    const auto add = [&](const std::unordered_map<std::string, std::vector<std::string>>& keys, const std::string& key) {
        const auto found = keys.find(key);
        if (found == keys.end()) return;
        for (const std::string& entry : found->second)
            if (std::ranges::find(alike, entry) == alike.end()) alike.push_back(entry);
    };
    for (const Reading& key : caselessKeys(name)) {
        add(index->second.shown, key.text);
        if (key.cp932) add(index->second.cp932, key.text);
    }
    if (auto entry = chosenEntry(alike, name)) return folder / *entry;
    return std::nullopt;
}

fs::path currentFolder() {
    // Allocated to the path's length, however long.
    std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    // A folder outside the process's root reads "(unreachable)/...": no path to open.
    if (!folder || folder.get()[0] != '/') return {};
    return fs::path(folder.get());
}

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return fs::path(home);
    return passwordHomeFolder();
}

fs::path passwordHomeFolder() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int err = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (err == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (err != 0 || !found || !found->pw_dir || !*found->pw_dir) return {};
        return fs::path(found->pw_dir);
    }
}

fs::path programFile() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

fs::path programFolder() { return programFile().parent_path(); }

bool liesIn(std::string_view path, std::string_view folder) {
    while (folder.ends_with('/')) folder.remove_suffix(1);
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::optional<std::size_t> rootHolding(const std::vector<std::string>& roots, std::string_view folder) {
    std::optional<std::size_t> best;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        std::string_view root = roots[i];
        while (root.ends_with('/')) root.remove_suffix(1);
        if (liesIn(folder, root) && (!best || root.size() > bestLength)) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

fs::path temporaryFolder() {
    std::error_code ec;
    fs::path folder = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : folder;
}

fs::path settingsBase() {
    if (const char* s = std::getenv("SUITE_CONFIG_HOME"); s && *s) return s;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return x;  // a relative one is ignored, as the XDG rules say
    // Never the temporary folder, where anyone may make the folder first and plant settings that
    // name programs to start. Without a home at all, a folder only root may make.
    const fs::path home = homeFolder();
    return (home.empty() ? fs::path("/") : home) / ".config";
}

fs::path settingsDir(std::string_view program) {
    fs::path dir = settingsBase() / std::string(program);
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

fs::path programDataDir(std::string_view program) {
    if (const char* d = std::getenv("SUITE_DATA_DIR"); d && *d) return fs::path(d) / std::string(program);
    const fs::path folder = programFolder();
    if (folder.empty()) return fs::path("share") / std::string(program);
    return folder.parent_path() / "share" / std::string(program);
}

std::optional<fs::path> findProgramData(std::string_view program, std::string_view name) {
    return findCaseInsensitive(programDataDir(program), name);
}

bool matchesWildcard(std::string_view pattern, std::string_view name) {
    const std::vector<Reading> patternReadings = readingsOf(pattern);
    // A pattern with stand-ins would match any name whose bytes read as them.
    if (patternReadings.empty()) return matchesCharacters(pattern, text::isUtf8(pattern), name, text::isUtf8(name));
    std::vector<Reading> nameReadings = readingsOf(name);
    if (nameReadings.empty()) nameReadings.push_back({text::nameForDisplay(name)});  // with its stand-ins
    for (const Reading& p : patternReadings)
        for (const Reading& n : nameReadings)
            if (meets(p, n) && matchesCharacters(p.text, true, n.text, true)) return true;
    return false;
}

}  // namespace platform::files
