#include "platform/files/mounts.h"

#include "platform/files/files.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <array>

namespace platform::files {
namespace {

// A name as the kernel escapes it, back to its bytes.
std::string unescaped(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) && octal(field[i + 3])) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            if (value <= 0xFF) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The kernel parts the fields by one blank each: an empty one (a mount without a source) is a
// field too, or the next would be taken for it.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        fields.push_back(line.substr(at, end - at));
        if (end == line.size()) return fields;
        at = end + 1;
    }
}

bool isSystemMount(const MountEntry& m) {
    constexpr std::array<std::string_view, 5> kSystem = {"/dev", "/proc", "/sys", "/var/run", "/var/lock"};
    return m.fileSystemType == "rootfs" ||
           std::ranges::any_of(kSystem, [&](std::string_view s) { return liesIn(m.mountPoint, s); });
}

bool holdsRoom(const std::string& mountPoint) {
    struct statvfs room {};
    return ::statvfs(mountPoint.c_str(), &room) == 0 && room.f_blocks > 0;
}

}  // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::vector<std::string_view> fields = fieldsOf(text.substr(at, end - at));
        at = end + 1;
        // id, parent, major:minor, root, mount point, options, optional fields..., "-", type, source.
        if (fields.size() < 9 || fields[4].empty() || fields[4].front() != '/') continue;
        const auto dash = std::find(fields.begin() + 6, fields.end(), std::string_view("-"));
        if (fields.end() - dash < 3) continue;
        entries.push_back({unescaped(fields[4]), unescaped(dash[1]), unescaped(dash[2])});
    }
    return entries;
}

std::vector<std::string> volumesOf(const std::vector<MountEntry>& mountInfo) {
    std::vector<std::string> volumes;
    for (const MountEntry& m : mountInfo) {
        if (isSystemMount(m) || std::ranges::find(volumes, m.mountPoint) != volumes.end()) continue;
        if (m.mountPoint != "/" && !holdsRoom(m.mountPoint)) continue;
        volumes.push_back(m.mountPoint);
    }
    return volumes;
}

std::vector<std::string> mountedVolumes() {
    // The kernel writes the file as it is read: its size says nothing.
    const auto text = readFileHead("/proc/self/mountinfo", std::size_t{16} << 20);
    if (!text) return {"/"};
    std::vector<std::string> volumes =
        volumesOf(parseMountInfo(std::string_view(reinterpret_cast<const char*>(text->data()), text->size())));
    return volumes.empty() ? std::vector<std::string>{"/"} : volumes;
}

}  // namespace platform::files
