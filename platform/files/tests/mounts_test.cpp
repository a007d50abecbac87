#include "platform/files/mounts.h"

#include "platform/testing/build_paths.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace platform::files;

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// As the kernel writes them: a name's blank, tab, line break and backslash as octal escapes, its
// other bytes as they are (歌 in CP932 here), and optional fields before the " - ".
const std::string kMountInfo =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,discard\n"
    "40 27 0:40 / /mnt/\x89\xcc rw,nosuid shared:5 master:2 - tmpfs tmpfs rw,size=1024k\n"
    "41 27 8:17 /sub /mnt/a\\040b rw - ext4 /dev/sdb1 rw\n"
    "42 27 0:42 / /mnt/tab\\011and\\012line rw - fuse.sshfs user@host:/a\\040b rw\n"
    "43 27 8:33 / /mnt/back\\134slash\\134 rw - vfat /dev/sdc1 rw\n"
    // No source (a tmpfs mounted with an empty one): the field is there, empty.
    "44 27 0:44 / /mnt/nameless rw - tmpfs  rw,size=4k\n"
    "45 27 0:45 / /mnt/nameless2 rw shared:7 - tmpfs  rw\n";

const std::vector<MountEntry> kEntries = {
    {"/proc", "proc", "proc"},
    {"/", "ext4", "/dev/vda"},
    {"/mnt/\x89\xcc", "tmpfs", "tmpfs"},
    {"/mnt/a b", "ext4", "/dev/sdb1"},
    {"/mnt/tab\tand\nline", "fuse.sshfs", "user@host:/a b"},
    {"/mnt/back\\slash\\", "vfat", "/dev/sdc1"},
    {"/mnt/nameless", "tmpfs", ""},
    {"/mnt/nameless2", "tmpfs", ""},
};

// findmnt's raw output: fields apart by blanks, the bytes of a name that are unsafe as \xHH.
std::vector<std::vector<std::string>> rawFields(const std::string& out) {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\n') {
            lines.push_back(std::move(fields));
            fields.assign(1, {});
        } else if (out[i] == ' ') {
            fields.emplace_back();
        } else if (out.compare(i, 2, "\\x") == 0 && i + 3 < out.size()) {
            fields.back() += static_cast<char>(std::stoi(out.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            fields.back() += out[i];
        }
    }
    return lines;
}

TEST(Mounts, AMountInfoTextIsReadByItsBytesAsFindmntReadsIt) {
    EXPECT_EQ(parseMountInfo(kMountInfo), kEntries);
    // The same file through util-linux.
    TempDir dir;
    const fs::path file = dir.write("mountinfo", kMountInfo);
    // --nofsroot: the source alone, without the "[/sub]" of a mount of a folder inside a volume.
    const auto run = testsupport::runTool(
        {"findmnt", "--tab-file", file.native(), "--raw", "--noheadings", "--nofsroot", "--output", "TARGET,FSTYPE,SOURCE"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::vector<std::string>> ours;
    for (const MountEntry& e : parseMountInfo(kMountInfo)) ours.push_back({e.mountPoint, e.fileSystemType, e.source});
    EXPECT_EQ(rawFields(run.out), ours);
}

// A line cut short or not of the kernel's making names no mount; the lines around it still do.
TEST(Mounts, ALineWithoutItsFieldsIsPassedOver) {
    const std::string good = "50 1 0:50 / /media/usb rw - vfat /dev/sdd1 rw";
    const char* const bad[] = {
        "",
        "garbage",
        "50 1 0:50 / /media/x rw shared:1 vfat /dev/sdd1 rw",  // no " - "
        "50 1 0:50 / /media/x rw - vfat",                      // no source
        "50 1 0:50 / media/x rw - vfat /dev/sdd1 rw",          // no absolute mount point
        "50 1 0:50 /",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(parseMountInfo(line).empty());
        const std::vector<MountEntry> around = parseMountInfo(good + "\n" + line + "\n" + good);
        ASSERT_EQ(around.size(), 2u);
        EXPECT_EQ(around[0].mountPoint, "/media/usb");
    }
    // An escape the kernel never writes stays as it reads.
    EXPECT_EQ(parseMountInfo("1 1 0:1 / /a\\777\\08\\04 rw - t s").at(0).mountPoint, "/a\\777\\08\\04");
}

// The volumes are those QStorageInfo lists (the system's own and the empty left out, "/" always),
// each once, by their bytes.
TEST(Mounts, TheVolumesAreTheMountsAUserKeepsFilesOn) {
    TempDir dir;
    const fs::path song = dir / "\x89\xcc", blank = dir / "a b";
    fs::create_directories(song);
    fs::create_directories(blank);
    const std::vector<MountEntry> entries = {
        {"/", "rootfs", "rootfs"},
        {"/", "ext4", "/dev/vda"},
        {"/proc", "proc", "proc"},
        {"/dev/shm", "tmpfs", "tmpfs"},
        {"/sys/fs/cgroup", "tmpfs", "tmpfs"},
        {"/var/run/user/1000", "tmpfs", "tmpfs"},
        {"/var/lock", "tmpfs", "tmpfs"},
        {song.native(), "tmpfs", "tmpfs"},
        {blank.native(), "ext4", "/dev/sdb1"},
        {song.native(), "vfat", "/dev/sdc1"},        // mounted over: still one volume
        {(dir / "gone").native(), "nfs", "host:/"},  // cannot be asked
    };
    EXPECT_EQ(volumesOf(entries), (std::vector<std::string>{"/", song.native(), blank.native()}));
}

// A volume mounted on a folder named in CP932 was dropped from PELNIX's and Vakurot's drive
// lists: QStorageInfo took its mount point as text, which named no folder. Mounted for real in a
// mount namespace of the test's own, where it can make one.
TEST(Mounts, AVolumeMountedOnAFolderNamedInCp932IsListedByItsBytes) {
    TempDir dir;
    const fs::path point = dir / "\x89\xcc" / "a b";
    fs::create_directories(point);
    const auto run = testsupport::runTool({"unshare", "--map-root-user", "--mount", "sh", "-c",
                                           "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99; exec \"$2\"", "sh",
                                           point.native(), testsupport::builtProgram("platform_files_mounts_probe")});
    if (run.exitCode == 99 || (run.exitCode != 0 && run.err.starts_with("unshare:")))
        GTEST_SKIP() << "no mount namespace of our own here: " << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> volumes;
    for (std::size_t at = 0; at < run.out.size();) {
        const std::size_t end = run.out.find('\0', at);
        volumes.push_back(run.out.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_NE(std::ranges::find(volumes, fs::canonical(point).native()), volumes.end());
    EXPECT_EQ(volumes.front(), "/");
}

}  // namespace
