/*
 * Implements the common text, number, buffer, wait, path and file routines with POSIX calls.
 * Trimming and comparison work on UTF-8 bytes and treat the full-width blank as one three-byte
 * unit. The bounded copies check both ranges before touching anything. File reads go through
 * readFully, which retries interrupted reads. CopyFileOver streams the source into a ReplacingFile
 * and replaces the target only by the final commit.
 */
#include "waveextract/common_util.h"

#include "waveextract/replacing_file.h"
#include "waveextract/utf8_chars.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace waveextract::CommonUtil {
namespace {

// The three UTF-8 bytes are removed as one unit, never one byte at a time.
constexpr std::string_view kFullWidthBlank = "\xE3\x80\x80";  // U+3000

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // -1 tells HexToText to stop the current pair.
    return -1;
}

// Reads up to `bytes`, fewer only at the end of the file.
std::expected<std::size_t, int> readFully(int fd, void* data, std::size_t bytes) {
    char* p = static_cast<char*>(data);
    std::size_t got = 0;
    while (got < bytes) {
        ssize_t n = ::read(fd, p + got, bytes - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

}  // namespace

std::string TrimAll(std::string_view text) {
    while (!text.empty()) {
        char c = text.back();
        // Only the end is trimmed, and in any mix: "ab \xE3\x80\x80\t" becomes "ab". The last byte
        // of the full-width blank is not a blank, so that case falls through to ends_with.
        if (c == ' ' || c == '\0' || c == '\t') {
            text.remove_suffix(1);
        } else if (text.ends_with(kFullWidthBlank)) {
            text.remove_suffix(kFullWidthBlank.size());
        } else {
            break;
        }
    }
    return std::string(text);
}

// Unlike TrimAll, this trims both ends but leaves NULs and full-width blanks.
std::string Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return std::string(text);
}

// Leading blanks still count: "Abc  " equals "abc", but " abc" does not.
bool SameText(std::string_view a, std::string_view b) { return asciiLowerText(TrimAll(a)) == asciiLowerText(TrimAll(b)); }

std::string JoinComma(std::span<const std::int64_t> values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}

std::string JoinComma(std::span<const std::string> values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        out += values[i];
    }
    return out;
}

void SplitComma(std::string_view text, std::initializer_list<std::string*> variables) {
    constexpr std::size_t kMaxVariables = 8;
    if (text.empty()) return;  // an empty text has no parts
    std::size_t index = 0;
    std::size_t start = 0;
    for (auto it = variables.begin(); it != variables.end() && index < kMaxVariables; ++it, ++index) {
        // Tracing "a," with three variables: the first gets "a" and start becomes 2. The second
        // gets the empty part after the comma and start becomes 3. Since 3 exceeds the size of 2,
        // the third keeps its value.
        if (start > text.size()) break;  // no part left for this variable
        std::size_t comma = text.find(',', start);
        std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        if (*it != nullptr) **it = std::string(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string HexToText(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        std::string_view pair = hex.substr(i, 2);
        int value = 0;
        for (char c : pair) {
            int d = hexDigit(c);
            // A pair stops at its first non-hex character, so "4Z" gives byte 4 and "Z4" gives
            // byte 0.
            if (d < 0) break;
            value = value * 16 + d;
        }
        out += static_cast<char>(value);
    }
    return out;
}

std::string SetCaption(std::string_view title, std::string_view file, PathStyle style) {
    std::string caption(title);
    if (!file.empty()) caption += " - " + PathUtil::FileNamePart(file, style);
    return caption;
}

bool CopyBytesByDest(std::span<std::uint8_t> target, std::span<const std::uint8_t> source) {
    // The source needs at least as many bytes as the target. Any extra source bytes are ignored.
    if (source.size() < target.size()) return false;
    std::copy_n(source.begin(), target.size(), target.begin());
    return true;
}

bool CopyBytesBySource(std::span<std::uint8_t> target, std::span<const std::uint8_t> source) {
    if (target.size() < source.size()) return false;
    std::copy(source.begin(), source.end(), target.begin());
    return true;
}

bool CopyBytesRange(std::span<std::uint8_t> target, std::span<const std::uint8_t> source,
                    std::size_t targetStart, std::size_t sourceStart, std::size_t count) {
    // Compared by subtraction, so a large start plus count cannot wrap around and pass the check.
    if (targetStart > target.size() || count > target.size() - targetStart) return false;
    if (sourceStart > source.size() || count > source.size() - sourceStart) return false;
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(sourceStart), count,
                target.begin() + static_cast<std::ptrdiff_t>(targetStart));
    return true;
}

float SecondsSinceMidnight() {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local {};
    ::localtime_r(&now.tv_sec, &local);
    // The float is near 86400 late in the day, so readings then step by about 1/128 second.
    return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) +
           static_cast<float>(now.tv_nsec) / 1e9f;
}

void WaitSeconds(float seconds, const std::function<float()>& clock, const std::function<void()>& pumpMessages) {
    const float start = clock();
    float now = start;
    // A wait of zero or fewer seconds returns without pumping. With start 86399 and a reading of
    // 0.5, the reading becomes 86400.5 and 1.5 seconds have passed.
    while (now - start < seconds) {
        now = clock();
        if (now < start) now += 86400.0f;  // the clock passed midnight
        pumpMessages();
    }
}

std::string AddBackslash(std::string_view path, PathStyle style) {
    const char sep = separatorOf(style);
    std::string out(path);
    if (out.empty() || out.back() != sep) out += sep;
    return out;
}

std::string StripBackslash(std::string_view path, PathStyle style) {
    const char sep = separatorOf(style);
    if (path.empty() || path.back() != sep) return std::string(path);
    // Windows style counts characters, so "C:\" (3 characters) is kept and "C:\a\" loses its
    // separator. Native style keeps a lone "/".
    if (style == PathStyle::Windows ? charCount(path) < 4 : path.size() < 2) return std::string(path);
    return std::string(path.substr(0, path.size() - 1));
}

std::string ShortenPath(std::string_view path, PathStyle style) {
    constexpr std::size_t kShortChars = 50;
    constexpr std::size_t kTailChars = 47;
    const char sep = separatorOf(style);
    if (charCount(path) <= kShortChars) return asciiLowerText(path);
    std::size_t first = path.find(sep);
    std::string_view head = first == std::string_view::npos ? std::string_view{} : path.substr(0, first + 1);
    std::size_t tailStart = std::string_view::npos;
    std::size_t lastAfterFirstChar = std::string_view::npos;
    // The search starts at 1, so a leading separator never begins the tail. The first separator
    // leaving fewer than 47 characters is used, else the last one. For example, "c:\" + "..." +
    // "\dir\file.wav".
    for (std::size_t k = path.find(sep, 1); k != std::string_view::npos; k = path.find(sep, k + 1)) {
        lastAfterFirstChar = k;
        if (charCount(path.substr(k + 1)) < kTailChars) {
            tailStart = k;
            break;
        }
    }
    if (tailStart == std::string_view::npos) tailStart = lastAfterFirstChar;
    // Without any separator, the whole path follows "...".
    std::string_view tail = tailStart == std::string_view::npos ? path : path.substr(tailStart);
    return asciiLowerText(std::string(head) + "..." + std::string(tail));
}

std::expected<void, FileError> CopyFileBytes(int fromFd, int toFd, std::int64_t& count) {
    auto piece = [&](std::int64_t bytes) -> std::expected<void, FileError> {
        // The buffer is zero-filled and written whole, so bytes a short read at end of file did
        // not fill go out as zeros.
        std::vector<std::uint8_t> buffer = ZeroBytes(static_cast<std::size_t>(bytes));
        auto got = readFully(fromFd, buffer.data(), buffer.size());
        if (!got) return std::unexpected(fileError(got.error(), "cannot read", "the source file"));
        if (!writeAll(toFd, buffer.data(), buffer.size()))
            return std::unexpected(fileError(errno, "cannot write", "the target file"));
        return {};
    };
    while (count > kCopyPieceBytes) {
        if (auto r = piece(kCopyPieceBytes); !r) return r;
        count -= kCopyPieceBytes;
    }
    // The last piece leaves `count` unchanged. For example, 40000 runs two pieces of 19200 and
    // then 1600, and `count` ends at 1600.
    if (count > 0) return piece(count);
    return {};
}

std::expected<void, FileError> CopyFileOver(std::string_view source, std::string_view target) {
    const std::string from(source), to(target);
    // O_NONBLOCK keeps opening a FIFO from waiting for a writer; the S_ISREG check below then
    // refuses it. O_NOCTTY keeps a terminal from becoming the controlling terminal.
    int fd = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::unexpected(fileError(errno, "cannot open", from));
    struct Closer {
        int fd;
        // Closes the source on every return path.
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::unexpected(fileError(errno, "cannot open", from));
    if (!S_ISREG(st.st_mode)) return std::unexpected(fileError(0, "not a regular file:", from));
    if (isSameFile(fd, to)) return std::unexpected(fileError(0, "cannot copy a file onto itself:", to));
    auto out = ReplacingFile::create(to);
    if (!out) return std::unexpected(out.error());
    std::vector<std::uint8_t> buffer(std::size_t{1} << 16);
    while (true) {
        auto got = readFully(fd, buffer.data(), buffer.size());
        if (!got) return std::unexpected(fileError(got.error(), "cannot read", from));
        // readFully returns fewer bytes only at end of file, so 0 means everything has been
        // copied.
        if (*got == 0) break;
        // An error returns before commit, so the target is replaced only after every byte has been
        // written.
        if (auto w = out->write(buffer.data(), *got); !w) return w;
    }
    return out->commit();
}

}  // namespace waveextract::CommonUtil
