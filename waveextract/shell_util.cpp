/*
 * Finds the file a shortcut names by reading the shortcut's last bytes and taking the path that
 * sits before its last pair of zero bytes, keeping it only when it is a readable regular file;
 * also sets the current folder, turns CP932 bytes into UTF-8 and maps help codes to actions.
 */
#include "waveextract/shell_util.h"

#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "waveextract/path_util.h"
#include "waveextract/utf8_chars.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace waveextract::ShellUtil {
namespace {

// The last bytes of a regular file, read without waiting on anything that is not one.
std::optional<std::vector<std::uint8_t>> readTail(const std::string& path, std::size_t bytes) {
    // O_NONBLOCK keeps the open from waiting on a FIFO or a device; the stat check below then
    // reads regular files only.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const auto size = static_cast<std::uint64_t>(st.st_size);
        const std::size_t want = size >= bytes ? bytes : static_cast<std::size_t>(size);
        std::vector<std::uint8_t> buffer(want);
        std::size_t got = 0;
        while (got < want) {
            // Looped because pread may return fewer bytes than asked; a 1000-byte file asked for
            // 1500 is read whole, from offset 1000 - 1000 + 0 = 0.
            const ssize_t n = ::pread(fd, buffer.data() + got, want - got, static_cast<off_t>(size - want + got));
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // A read error or an early end returns nullopt, never a partial tail.
        if (got == want) out = std::move(buffer);
    }
    ::close(fd);
    return out;
}

bool isReadableRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::string ShortcutTarget(std::span<const std::uint8_t> tail) {
    if (tail.size() < 3) return {};
    std::size_t pair = tail.size();
    // The loop keeps the last zero pair: for 'X',0,'A','B',0,0 pair is 4, the scan back from 3
    // stops at the zero at 1 and the target is 'A','B'. No pair, a pair at 0 or no zero before it
    // gives empty.
    for (std::size_t i = 0; i + 1 < tail.size(); ++i)
        if (tail[i] == 0 && tail[i + 1] == 0) pair = i;
    if (pair == tail.size() || pair == 0) return {};
    std::size_t zero = pair - 1;
    while (zero > 0 && tail[zero] != 0) --zero;
    if (tail[zero] != 0) return {};
    const auto target = tail.subspan(zero + 1, pair - zero - 1);
    return platform::text::cp932PathOnDisk(std::string_view(reinterpret_cast<const char*>(target.data()), target.size()));
}

std::string ResolveShortcut(std::string_view path) {
    if (path.empty()) return {};
    if (asciiUpperText(PathUtil::GetExtension(PathUtil::ShortPathName(path))) != "LNK") return std::string(path);
    const auto tail = readTail(std::string(path), kShortcutTailBytes);
    if (!tail) return {};
    std::string target = ShortcutTarget(*tail);
    // An empty target fails this check too, so each failure comes back as an empty string.
    return isReadableRegularFile(target) ? target : std::string();
}

void ChangeToFolder(std::string_view path) {
    if (path.empty()) return;
    const std::string folder = PathUtil::CheckPath(path);
    if (folder.empty()) return;
    [[maybe_unused]] const int ignored = ::chdir(folder.c_str());
}

std::string BytesToText(std::span<const std::uint8_t> bytes) {
    return platform::text::toUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

HelpAction HelpActionFor(int code) {
    switch (code) {
        case 0: return HelpAction::Contents;
        case 1: return HelpAction::KeywordSearch;
        case 4: return HelpAction::HelpOnHelp;
        case 5: return HelpAction::Close;
        default: return HelpAction::None;
    }
}

}  // namespace waveextract::ShellUtil
