/*
 * Byte-level path helpers. The text routines split, search and patch paths in the Windows or the
 * native spelling without touching the disk. IsExist, FolderExists, FileLength, AbsoluteFilePath,
 * TypedFolder, MakeDirPath and TempFileName consult the file system through POSIX calls and
 * std::filesystem. InStrText is the common search: IsNetworkPath and NetworkShareRoot are built on
 * its 1-based answers, where 0 means not found. Nothing is kept between calls; TempFileName reads
 * the environment and getcwd is asked again on every call.
 */
#include "waveextract/path_util.h"

#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "waveextract/utf8_chars.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace waveextract::PathUtil {
namespace {

// Only the space character is stripped; tabs and other blanks stay part of the text.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::size_t InStrText(std::size_t start, std::string_view text, std::string_view search, Compare compare) {
    // A start of 0, or one beyond the text, answers 0 before the empty-search rule applies:
    // InStrText(4, "abc", "") is 0, while InStrText(3, "abc", "") is 3.
    if (start < 1 || text.empty() || start > text.size()) return 0;
    if (search.empty()) return start;
    std::size_t at;
    if (compare == Compare::Binary) {
        at = text.find(search, start - 1);
    } else {
        // The hit found in the upper-cased copies is answered as a position in `text`: "ab.Wav"
        // searched for ".WAV" gives 3.
        at = asciiUpperText(text).find(asciiUpperText(search), start - 1);
    }
    // The 0-based hit becomes 1-based, so a match at the first byte answers 1 and 0 stays free to
    // mean none.
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string CutAtNul(std::string_view text) {
    std::size_t at = text.find('\0');
    return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

void AppendBackslash(std::string& path, PathStyle style) {
    const char sep = separatorOf(style);
    std::size_t end = path.find_last_not_of(' ');
    std::string_view trimmed = end == std::string::npos ? std::string_view{} : std::string_view(path).substr(0, end + 1);
    if (!trimmed.empty() && trimmed.back() == sep) return;
    // Otherwise the blanks are dropped before the separator is added. "C:\WAV  " becomes
    // "C:\WAV\", and an empty or all-blank path becomes a lone separator.
    path = std::string(trimmed) + sep;
}

std::string DriveRoot(std::string_view path) {
    if (path.size() > 1 && path[1] == ':') return std::string(1, path[0]) + ":\\";
    return {};
}

std::string FileNamePart(std::string_view path, PathStyle style) {
    // Removing everything up to the first '\' (or ':' when no '\' is left) again and again
    // ends after the last of either.
    std::size_t at = style == PathStyle::Windows ? path.find_last_of("\\:") : path.find_last_of('/');
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string GetExtension(std::string_view name) {
    // The scan runs backwards, so the last dot wins: "A.TAR.GZ" gives "GZ". "C:\W.D\README" meets
    // '\' first and gives nothing.
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] == '.') return std::string(name.substr(i + 1));
        if (name[i] == '\\' || name[i] == '/') return {};
    }
    return {};
}

std::string CheckPath(std::string_view path, std::string_view currentFolder, PathStyle style) {
    const char sep = separatorOf(style);
    std::string p(path);
    if (style == PathStyle::Windows) {
        for (char& c : p) c = c == '/' ? '\\' : c;
    }
    std::size_t last = p.rfind(sep);
    // Without a separator the path is a bare name and its folder is `currentFolder`. With one,
    // everything before the last separator is the folder: "C:\WAV\A.WAV" gives "C:\WAV".
    std::string folder = last != std::string::npos ? p.substr(0, last) : std::string(currentFolder);
    if (style == PathStyle::Windows) {
        // Only a `currentFolder` taken for a bare name loses its trailing separator here: a
        // current folder of "C:\WAV\" gives "C:\WAV".
        if (last == std::string::npos && !folder.empty() && folder.back() == sep) folder.pop_back();
        return folder;
    }
    // Native: the root stays "/", any other folder loses its trailing slashes.
    if (last == 0) return "/";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string CheckPath(std::string_view path) {
    std::vector<char> buffer(4096);
    // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles from 4096
    // bytes until the folder fits. If a 2 MiB buffer also fails, or on any other error, the path
    // is resolved against an empty current folder.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            return CheckPath(path, "", PathStyle::Native);
        }
        buffer.resize(buffer.size() * 2);
    }
    return CheckPath(path, buffer.data(), PathStyle::Native);
}

bool IsNetworkPath(std::string_view path) {
    return InStrText(1, "\\\\//\\", path.substr(0, 2), Compare::Text) > 0;
}

std::optional<std::string> NetworkShareRoot(std::string_view path) {
    if (!IsNetworkPath(path)) return std::nullopt;
    // The server name starts at byte 3, after the two leading slashes. For "\\SERVER\SHARE\WAV"
    // the backslash after it is at 9, and the share search starts at 10. Only backslashes are
    // searched, so "//SRV/SHARE" answers nullopt.
    std::size_t serverEnd = InStrText(3, path, "\\", Compare::Binary);
    if (serverEnd == 0) return std::nullopt;
    std::size_t shareEnd = InStrText(serverEnd + 1, path, "\\", Compare::Binary);
    // A path with no backslash after the share, such as "\\SERVER\SHARE", is its own root.
    if (shareEnd == 0) return std::string(path);
    // shareEnd is 1-based, so the first shareEnd - 1 bytes stop just before that backslash: 15 in
    // the example keeps the 14 bytes "\\SERVER\SHARE".
    return std::string(path.substr(0, shareEnd - 1));
}

std::string AbsoluteFilePath(std::string_view path) {
    namespace fs = std::filesystem;
    if (path.empty()) return {};
    std::error_code error;
    // fs::absolute joins a relative path to the current folder; if that fails, the path is
    // answered as given.
    const fs::path whole = fs::absolute(fs::path(std::string(path)), error);
    if (error) return std::string(path);
    const fs::path name = whole.filename();
    // "a/.." names a folder; a link among the folders makes ".." the link target's parent.
    if (name.empty() || name == "." || name == "..") {
        const fs::path real = fs::weakly_canonical(whole, error);
        return (error ? whole.lexically_normal() : real).string();
    }
    // Only the folder is canonicalized. A file that is itself a symbolic link keeps its own name
    // instead of being replaced by its target. A folder that does not exist leaves the path only
    // tidied.
    const fs::path folder = fs::canonical(whole.parent_path(), error);
    return (error ? whole.lexically_normal() : folder / name).string();
}

bool IsExist(std::string_view path) {
    std::string p(path);
    // Only one trailing '/' is removed, so "/" alone becomes empty and answers false.
    if (!p.empty() && p.back() == '/') p.pop_back();
    if (p.empty()) return false;
    // O_NONBLOCK so that a FIFO does not hang the test.
    int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    // fstat on the open descriptor tests the very file that was opened. A folder or device that
    // opens still answers false, because only S_ISREG counts.
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

bool FolderExists(std::string_view path) {
    if (path.empty()) return false;
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string TypedFolder(std::string_view typed, std::string_view given) {
    if (typed.empty()) return {};
    // While the box still shows exactly what `given` reads as, `given` itself is answered, keeping
    // bytes that may not be valid text.
    if (!given.empty() && platform::text::pathForDisplay(given) == typed) return std::string(given);
    std::string absolute(typed);
    // A relative text is joined to the current folder. If that cannot be read, current_path
    // answers an empty path and the text stays relative.
    if (absolute.front() != '/') {
        std::error_code error;
        absolute = (std::filesystem::current_path(error) / absolute).native();
    }
    // A box edited over a folder given by its bytes: the parts left as they read keep them.
    absolute = std::filesystem::path(absolute).lexically_normal().native();
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    // An absolute `given` is matched part by part against the edited text, and that answer is
    // taken only when the folder it names exists.
    if (given.starts_with('/'))
        if (auto edited = platform::text::editedPath(given, absolute, platform::text::PathBytes::OnDisk); edited && FolderExists(*edited))
            return *edited;
    std::string onDisk = platform::text::shownPathOnDisk(absolute);
    return onDisk.empty() ? std::string(typed) : onDisk;
}

std::int64_t FileLength(std::string_view path) {
    if (path.empty()) return -1;
    struct stat st {};
    // A folder, a device or a missing path also gives -1, so an answer of 0 always means an
    // existing, empty regular file.
    if (::stat(std::string(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool MakeDirPath(std::string_view path) {
    std::string p(path);
    // A trailing '/' is added so that the last level also ends in a separator and is made by the
    // loop: "a/b" is treated as "a/b/".
    if (p.empty() || p.back() != '/') p += '/';
    // Every separator after a leading root one ends a folder level: "/a/b" makes "/a", "/a/b";
    // a relative "a/b" makes "a", "a/b".
    for (std::size_t i = 1; i < p.size(); ++i) {
        // Starting at index 1 skips a leading root '/'. A '/' right after another is skipped, so
        // "a//b" tries the level "a" only once.
        if (p[i] != '/' || p[i - 1] == '/') continue;
        std::string level = p.substr(0, i);
        struct stat st {};
        // A level that stat finds, of any kind, is left alone. Only a missing level goes to mkdir
        // with 0777, which the process umask narrows.
        if (::stat(level.c_str(), &st) != 0) (void)::mkdir(level.c_str(), 0777);
    }
    return true;
}

std::string TempFileName(std::string_view prefix) { return TempFileName(prefix, "TMP"); }

std::string TempFileName(std::string_view prefix, std::string_view extension) {
    std::string folder;
    // The first of the three variables holding more than spaces names the folder; a variable set
    // to blanks only is passed over like an unset one.
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value == nullptr) continue;
        std::string_view trimmed = trimBlanks(value);
        if (!trimmed.empty()) {
            folder = trimmed;
            break;
        }
    }
    if (folder.empty()) folder = "/tmp";
    if (folder.back() != '/') folder += '/';
    // With no variable set, the prefix "$" and the extension "TMP" give the pattern
    // "/tmp/$XXXXXX.TMP".
    std::string pattern = folder + std::string(prefix.substr(0, charPrefixBytes(prefix, 3))) + "XXXXXX." + std::string(extension);
    // mkstemps replaces the six X's and must leave the last extension.size() + 1 bytes untouched,
    // which are the dot and the extension. It creates and opens the file; the descriptor is closed
    // at once, so only the name is handed on.
    int fd = ::mkstemps(pattern.data(), static_cast<int>(extension.size()) + 1);
    if (fd < 0) return {};
    ::close(fd);
    return pattern;
}

// Leaves `position` on the 1-based byte that ended the field: its comma, or one past the line's
// end. In the line A, "B C" ,D, position 1 gives "A" and leaves 2 on the first comma. From 3 the
// quoted field gives "B C" and leaves 10 on the second comma.
std::string ParseField(std::string_view line, std::size_t& position, int& status) {
    auto fail = [&status] {
        status = -1;
        return std::string();
    };
    // Position 0 is taken as 1.
    std::size_t i = position == 0 ? 0 : position - 1;
    while (i < line.size() && line[i] == ' ') ++i;
    std::string_view field;
    if (i < line.size() && line[i] == '"') {
        std::size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) {
            // A quote that is never closed fails and moves `position` past the end of the line.
            position = line.size() + 1;
            return fail();
        }
        field = line.substr(i + 1, close - i - 1);
        i = close + 1;
        while (i < line.size() && line[i] == ' ') ++i;
        position = i + 1;
        // Anything but a comma after the closing quote and its blanks fails, with `position` left
        // on that byte.
        if (i < line.size() && line[i] != ',') return fail();
    } else {
        std::size_t comma = i < line.size() ? line.find(',', i) : std::string_view::npos;
        std::size_t end = comma == std::string_view::npos ? line.size() : comma;
        field = i < line.size() ? line.substr(i, end - i) : std::string_view{};
        position = end + 1;
    }
    // Blanks inside quotes are trimmed too, so " B " and B give the same field. An empty or
    // all-blank field fails.
    field = trimBlanks(field);
    if (field.empty()) return fail();
    status = 0;
    return std::string(field);
}

}  // namespace waveextract::PathUtil
