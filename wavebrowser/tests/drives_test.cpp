// The drive list of the real PELNIX's folder form, with a volume mounted for it alone.
#include "platform/testing/mount_namespace.h"
#include "platform/testing/real_program.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "wavebrowser/wavdir_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using testsupport::RealProgram;

// A volume mounted on a folder named in CP932 (歌 89 cc) was missing from the drives of "New
// Directory ...": Qt's list of volumes took its mount point as text, which named no folder. It
// is a drive now, shown as it reads, and chosen by the keys it opens that folder by its bytes:
// the volume's own folder is listed, and OK keeps the mount point's bytes in the folder list.
TEST(PelnixDrives, AVolumeMountedOnAFolderNamedInCp932IsADrive) {
    testsupport::TempDir dir;
    const fs::path point = dir / "\x89\xcc" / "a b";
    fs::create_directories(point);
    const std::string mounted = fs::canonical(point).native();
    if (pelnix::driveRoots({mounted}).size() == 1) GTEST_SKIP() << "the temporary folder lies in a folder of the system's";
    const std::string shown = platform::text::pathForDisplay(mounted);
    RealProgram::Environment environment{{QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null")}};
    // Home on the folder list chooses its first item, "New Directory ..."; OK takes the folder.
    std::ranges::copy(testsupport::drivenBy("wait:main;key:Home;wait:wavdir;items:Drive1;pick:Drive1=" + shown +
                                            ";rows:Dir1;say:listed;click:Command3D1;wait:main;say:taken"),
                      std::back_inserter(environment));
    // Only on the volume, which only the program sees: a folder 曲 and a wave file 音.wav, in CP932.
    RealProgram program("PELNIX", dir.path(), {}, environment,
                        testsupport::withTmpfsMountedAt(point, {"\x8b\xc8/", "\x89\xb9.wav"}));
    if (!program.said("listed")) {
        if (program.process().exitCode() == testsupport::kNoMountNamespace) GTEST_SKIP() << "no mount namespace of its own here";
        FAIL() << program.errors();
    }
    EXPECT_TRUE(program.said("taken")) << program.errors();
    program.signal(SIGTERM);
    ASSERT_TRUE(program.endedWell()) << program.errors();
    EXPECT_TRUE(program.said("Drive1: /"));
    EXPECT_TRUE(program.said("Drive1: " + shown)) << shown;
    // The folder list of the volume: its mount point, then its folder, one level further in.
    const std::string indent((std::ranges::count(mounted, '/') + 1) * 2, ' ');
    EXPECT_TRUE(program.said("Dir1: " + indent.substr(2) + "a b"));
    EXPECT_TRUE(program.said("Dir1: " + indent + "曲"));
    EXPECT_EQ(testsupport::readFile(dir / "config" / "PELNIX" / "pelnix.dat"), testsupport::storedForm(mounted) + "\r\n");
}

}  // namespace
