// The drive list of the real Vakurot's folder chooser, with a volume mounted for it alone.
#include "platform/testing/mount_namespace.h"
#include "platform/testing/real_program.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::RealProgram;

// A volume mounted on a folder named in CP932 (歌 89 cc) was missing from the chooser's drives:
// Qt's list of volumes took its mount point as text, which named no folder. It is a drive now,
// shown as it reads.
TEST(VakurotDrives, AVolumeMountedOnAFolderNamedInCp932IsADrive) {
    testsupport::TempDir dir;
    const fs::path point = dir / "\x89\xcc" / "a b";
    fs::create_directories(point);
    const std::string mounted = fs::canonical(point).native();
    // The options' folder key opens the chooser.
    RealProgram program("Vakurot", dir.path(), QStringList{},
                        testsupport::drivenBy("wait:frmmain;menu:M_TS_3;wait:frmoption;click:cmddir;wait:frmdir;items:Drive1;say:listed"),
                        testsupport::withTmpfsMountedAt(point));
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
