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
// is a drive now, shown as it reads.
TEST(PelnixDrives, AVolumeMountedOnAFolderNamedInCp932IsADrive) {
    testsupport::TempDir dir;
    const fs::path point = dir / "\x89\xcc" / "a b";
    fs::create_directories(point);
    const std::string mounted = fs::canonical(point).native();
    if (pelnix::driveRoots({mounted}).size() == 1) GTEST_SKIP() << "the temporary folder lies in a folder of the system's";
    RealProgram::Environment environment{{QStringLiteral("SUITE_AUDIO_OUT"), QStringLiteral("null")}};
    // Home on the folder list chooses its first item, "New Directory ...".
    std::ranges::copy(testsupport::drivenBy("wait:main;key:Home;wait:wavdir;items:Drive1;say:listed"), std::back_inserter(environment));
    RealProgram program("PELNIX", dir.path(), {}, environment, testsupport::withTmpfsMountedAt(point));
    if (!program.said("listed")) {
        if (program.process().exitCode() == testsupport::kNoMountNamespace) GTEST_SKIP() << "no mount namespace of its own here";
        FAIL() << program.errors();
    }
    program.signal(SIGTERM);
    ASSERT_TRUE(program.endedWell()) << program.errors();
    EXPECT_TRUE(program.said("Drive1: /"));
    EXPECT_TRUE(program.said("Drive1: " + platform::text::pathForDisplay(mounted))) << platform::text::pathForDisplay(mounted);
}

}  // namespace
