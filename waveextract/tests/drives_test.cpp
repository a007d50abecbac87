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
// shown as it reads, and chosen by the keys it opens that folder by its bytes: the volume's own
// folder and file are listed, and the chooser names the folder.
TEST(VakurotDrives, AVolumeMountedOnAFolderNamedInCp932IsADrive) {
    testsupport::TempDir dir;
    const fs::path point = dir / "\x89\xcc" / "a b";
    fs::create_directories(point);
    const std::string mounted = fs::canonical(point).native();
    const std::string shown = platform::text::pathForDisplay(mounted);
    // The options' folder key opens the chooser.
    // Only on the volume, which only the program sees: a folder 曲 and a wave file 音.wav, in CP932.
    RealProgram program("Vakurot", dir.path(), QStringList{},
                        testsupport::drivenBy("wait:frmmain;menu:M_TS_3;wait:frmoption;click:cmddir;wait:frmdir;items:Drive1;pick:Drive1=" +
                                              shown + ";rows:Dir1;rows:File1;say:listed"),
                        testsupport::withTmpfsMountedAt(point, {"\x8b\xc8/", "\x89\xb9.wav"}));
    if (!program.said("listed")) {
        if (program.process().exitCode() == testsupport::kNoMountNamespace) GTEST_SKIP() << "no mount namespace of its own here";
        FAIL() << program.errors();
    }
    program.signal(SIGTERM);
    ASSERT_TRUE(program.endedWell()) << program.errors();
    EXPECT_TRUE(program.said("Drive1: /"));
    EXPECT_TRUE(program.said("Drive1: " + shown)) << shown;
    EXPECT_TRUE(program.said("Dir1: 曲"));
    EXPECT_TRUE(program.said("File1: 音.wav"));
}

}  // namespace
