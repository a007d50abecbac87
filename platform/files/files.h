#pragma once
// Whole-file reads, atomic whole-file writes, case-insensitive name lookup and the folders
// where a program keeps per-user settings and finds its read-only data.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::files {

namespace fs = std::filesystem;

struct FileError {
    enum class Kind { NotFound, AccessDenied, TooLarge, NotAFile, Io };
    Kind kind = Kind::Io;
    int errnum = 0;          // errno of the failing call, 0 when none applies
    std::string message;     // English, with the path as the user reads it (UTF-8), for logs and boxes
};

using Bytes = std::vector<std::uint8_t>;

// The error record of a failed call on `path` with errno `err` (0 when no errno applies).
FileError fileError(int err, const std::string& what, const fs::path& path);

// Writes all bytes at the file position, retrying after interruptions; false with errno set.
bool writeAll(int fd, const void* data, std::size_t bytes);

// A regular file opened for reading; closed with the object. open() never waits: a FIFO
// without a writer, a device or a socket would hold the program in open() or in its first
// read, so anything that is not a regular file is refused as NotAFile, as a folder is (errnum
// EISDIR for a folder, 0 otherwise). Such a path is not even opened, and the opened file is
// checked again in case the name was replaced in between. Links are followed.
class ReadableFile {
public:
    static std::expected<ReadableFile, FileError> open(const fs::path& path);

    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&&) = delete;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;
    ~ReadableFile();

    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }  // as it was at the open
    // Hands the descriptor over, for the caller to close.
    int release();
    // Reads from the file position until the end or until maxBytes are read, retrying after
    // interruptions.
    std::expected<Bytes, FileError> read(std::size_t maxBytes);

private:
    ReadableFile(int fd, std::uint64_t size, fs::path path) : fd_(fd), size_(size), path_(std::move(path)) {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
    fs::path path_;  // for messages
};

// Reads the whole file (a ReadableFile). Files larger than maxBytes are refused (TooLarge)
// without reading, so a hostile size never becomes a huge allocation.
std::expected<Bytes, FileError> readWholeFile(const fs::path& path,
                                              std::size_t maxBytes = std::size_t{256} << 20);

// Reads at most the first maxBytes of the file (a ReadableFile); a longer file is cut, not refused.
std::expected<Bytes, FileError> readFileHead(const fs::path& path, std::size_t maxBytes);

// The file a replacing write of `path` lands in. Symbolic links are followed to their final
// target (a relative link from its own folder), so a save through a link updates the file it
// names and the link stays. Refused: a link that leads to nothing (NotFound) or loops, a target
// that is not a regular file (NotAFile), and a read-only target (AccessDenied): one without any
// write permission bit, which counts even for root, or one we may not write. A missing `path`
// that is no link comes back as it is, for the write to create.
std::expected<fs::path, FileError> replaceTarget(const fs::path& path);

// A file written under a temporary name, ".NAME.XXXXXX" beside replaceTarget(target), and
// renamed over that target by commit(): the target is either the old file or the complete new
// one. Every write, the flush and the close are checked; a failed write or a ReplacingFile
// dropped without commit() removes the temporary file. A replaced file keeps its permission
// bits; a hard link to it keeps the old content, as the rename splits it from the new file.
// A successful commit() also removes the temporaries that earlier saves of the same target left
// behind when they were killed (by a signal such as the file-size limit's); one that a writer
// still holds open is left alone.
class ReplacingFile {
public:
    static std::expected<ReplacingFile, FileError> create(const fs::path& target);

    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&&) = delete;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    int fd() const { return fd_; }
    // Appends at the file position.
    std::expected<void, FileError> write(const void* data, std::size_t bytes);
    // Writes at `offset` without moving the file position (a header whose sizes are known last).
    std::expected<void, FileError> writeAt(std::uint64_t offset, const void* data, std::size_t bytes);
    std::expected<void, FileError> commit();

private:
    ReplacingFile(int fd, fs::path temp, fs::path target, fs::path shown)
        : fd_(fd), temp_(std::move(temp)), target_(std::move(target)), shown_(std::move(shown)) {}
    std::expected<void, FileError> failed(const char* what);
    void discard();

    int fd_ = -1;
    fs::path temp_;
    fs::path target_;  // links followed
    fs::path shown_;   // as the caller named it, for messages
};

// Whether ReplacingFile::commit() flushes the file to the disk before the rename (the default).
// A test that writes thousands of files to check something other than what a crash leaves on the
// disk (a sweep of damaged inputs) turns it off while it runs: each flush waits on the disk.
void setFlushOnCommit(bool flush);

// Writes `data` through a ReplacingFile: on failure the old file is untouched.
std::expected<void, FileError> writeFileAtomic(const fs::path& path, const void* data, std::size_t size);
inline std::expected<void, FileError> writeFileAtomic(const fs::path& path, std::string_view data) {
    return writeFileAtomic(path, data.data(), data.size());
}
inline std::expected<void, FileError> writeFileAtomic(const fs::path& path, const Bytes& data) {
    return writeFileAtomic(path, data.data(), data.size());
}

// Names are compared as they read (platform::text::nameForDisplay): a name in UTF-8 bytes and one
// in CP932 bytes that read alike are alike, character by character, ASCII case ignored only in a
// character of its own, never in the second byte of a CP932 character (ア 83 41 is not ヂ 83 61).
// The name looked for, or the pattern, may be stored CP932 bytes that also read as UTF-8 (ﾃｽ,
// c3 bd, reads "ý"): it reads in either code, and where it reads in CP932, it meets an entry so
// read too, though the entry is shown as UTF-8. A name, or pattern, in bytes that are no text (a
// lone first byte, ff) reads with stand-ins that would make it alike to other such names: it goes
// by its bytes, ASCII case ignored as above.

// The entry of `folder` whose name reads as `name` ignoring ASCII case. `name` is a name on disk,
// or a stored name as its file keeps it (CP932 bytes, read in either code), never a text made from
// such bytes: made UTF-8, ﾃｽ.MID misses c3 bd 2e 6d 69 64 (shown as ý.mid), and ア.TXT takes ア.TXT
// in UTF-8 before 83 41 .TXT, the stored name's own bytes.
// Of several: the entry of its own bytes, else one that reads as it with its case, else one that
// reads as it ignoring case; of several such, the first in byte order.
std::optional<fs::path> findCaseInsensitive(const fs::path& folder, std::string_view name);

// The same for a caller that looks up many names (a list of thousands of songs): each folder is
// read once, at the first name not there by its own bytes, so a look-up costs about a stat. An
// entry made after that stays unseen; keep one for one pass over the names.
class CaselessLookup {
public:
    std::optional<fs::path> find(const fs::path& folder, std::string_view name);

private:
    // A folder's entries by their caseless keys: those of the readings they are shown by, and
    // those of the CP932 readings of names in UTF-8, which only a name read in CP932 meets.
    struct Index {
        std::unordered_map<std::string, std::vector<std::string>> shown, cp932;
    };
    std::unordered_map<std::string, Index> folders_;
};

// A file name against a pattern with wild cards: * any run of characters, ? any one character,
// as both read, in either code (表*.WAV finds 表1.WAV named in CP932 bytes); ASCII case ignored.
// A pattern in bytes that are no text is matched by its bytes: a lone first byte in it matches
// that byte, also where a name's character starts with it ("x\x89*" matches 78 89 79); a wild
// card after it starts after that character.
bool matchesWildcard(std::string_view pattern, std::string_view name);

// The folders a program starts from, as the file system names them: Qt gives them as text,
// which cannot carry a name in bytes that are no UTF-8 (a folder named in CP932 reads as another
// that is not there). Each is empty when it cannot be named.
// The current folder (getcwd): empty when it was removed or cannot be read.
fs::path currentFolder();
// The home folder: $HOME when it is a whole path, else the user's entry in the password
// database (a relative HOME would name a folder below wherever the program started).
fs::path homeFolder();
// The home folder of the user's entry in the password database; empty when there is none.
fs::path passwordHomeFolder();
// The running program's file and its folder (/proc/self/exe, links resolved).
fs::path programFile();
fs::path programFolder();

// Whether `path` is `folder` or lies in it, by their names alone (a folder's final '/' aside, so
// "/" holds every full path).
bool liesIn(std::string_view path, std::string_view folder);

// Of `roots` (folders as the file system names them), the index of the longest that `folder` is
// or lies in; nullopt when none holds it.
std::optional<std::size_t> rootHolding(const std::vector<std::string>& roots, std::string_view folder);

// The folder for temporary files: $TMPDIR as std::filesystem gives it, or /tmp when that names
// no folder (never the current folder, never an exception).
fs::path temporaryFolder();

// The folder that holds each program's settings folder: $XDG_CONFIG_HOME (default ~/.config, the
// home as homeFolder() finds it); a relative XDG_CONFIG_HOME is ignored. SUITE_CONFIG_HOME
// overrides it (tests use it). Nothing is made.
fs::path settingsBase();

// settingsBase()/<program>, created when missing.
fs::path settingsDir(std::string_view program);

// Read-only data of a program: $SUITE_DATA_DIR/<program> when set, else
// <executable folder>/../share/<program> (build tree and installed layout alike).
fs::path programDataDir(std::string_view program);

// A file in the program data folder found case-insensitively; nullopt when absent.
std::optional<fs::path> findProgramData(std::string_view program, std::string_view name);

}  // namespace platform::files
