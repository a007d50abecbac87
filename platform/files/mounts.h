#pragma once
// The mounted file systems, by the bytes of their mount points: Qt reads them as text, which
// cannot carry a mount point named in CP932 (QStorageInfo then drops the volume).
//
// Thread rules: none.

#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

// One line of /proc/self/mountinfo, its names unescaped to their bytes.
struct MountEntry {
    std::string mountPoint;
    std::string fileSystemType;
    std::string source;
    bool operator==(const MountEntry&) const = default;
};

// The entries of a mountinfo text, in its order. The kernel writes a blank, a tab, a line break
// and a backslash in a name as \ooo (three octal digits); those are undone, any other byte is
// kept as it is. Fields are parted by one blank each, so a source may be empty. A line without
// its fields (the mount point fifth, the file system type and the source after the " - " that
// ends the optional fields) is passed over.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// The mount points of the volumes a user keeps files on, as bytes, each once in mount order: the
// entries of `mountInfo` less the system's own (those under /dev, /proc, /sys, /var/run and
// /var/lock, and rootfs) and those that hold no room or cannot be asked (statvfs), "/" always,
// as QStorageInfo::mountedVolumes() chooses them.
std::vector<std::string> volumesOf(const std::vector<MountEntry>& mountInfo);

// volumesOf() the mounts of this process (/proc/self/mountinfo); "/" alone when it cannot be read.
std::vector<std::string> mountedVolumes();

}  // namespace platform::files
