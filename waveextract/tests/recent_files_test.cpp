// The built program started on a file named in CP932 bytes, as a desktop starts it on a file
// copied from an old Windows disk. Its recent-file list turned the name into "?" in registry.txt,
// so after a restart the item named no file. The list keeps the bytes, and the item opens the
// file again in the next run.
#include "platform/testing/real_program.h"
#include "platform/testing/registry_file.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932_paths.h"
#include "waveextract/settings_store.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using testsupport::RealProgram;

namespace {

TEST(RecentFilesOfTheProgram, AFileNamedInCp932BytesIsKeptAndReopenedAfterARestart) {
    testsupport::TempDir dir;
    const fs::path folder = fs::canonical(dir.path()) / "\x89\xcc";  // 歌
    const fs::path file = folder / "\x89\xb9\x90\xba.wav";               // 音声.wav
    fs::create_directories(folder);
    const fs::path tone = dir / "tone.wav";
    ASSERT_EQ(testsupport::runTool({"sox", "-n", "-r", "8000", "-b", "16", "-c", "1", tone.string(), "synth", "0.1", "sine", "440"})
                  .exitCode,
              0)
        << "sox is needed";
    fs::copy_file(tone, file);
    const fs::path registry = dir / "config" / "Vakurot" / "registry.txt";
    {
        // Ended by its exit command once the file is scanned (at start, before the window waits).
        RealProgram run("Vakurot", dir.path(), RealProgram::ByteArguments({file.native()}),
                        testsupport::drivenBy("wait:frmmain;say:ready;menu:M_FS_4"));
        ASSERT_TRUE(run.said("ready")) << run.errors();
        ASSERT_TRUE(run.endedWell()) << run.errors();
    }
    // Kept as a CP932 file keeps it: the test folder's UTF-8 names in their CP932 form, the
    // names in CP932 bytes as they are.
    const std::string kept = testsupport::storedForm(folder.parent_path()) + "/\x89\xcc/\x89\xb9\x90\xba.wav";
    EXPECT_EQ(testsupport::registryString(registry, "VAKUROT\\recent", "frmmain0"), kept) << testsupport::readFile(registry);
    EXPECT_EQ(waveextract::SettingsStore(registry).GetSettingBytes("recent", "frmmain0"), kept);

    // The property form opens only on a find of a file the item scanned; a file not found would
    // leave its box on top instead.
    RealProgram again("Vakurot", dir.path(), QStringList{},
                      testsupport::drivenBy("wait:frmmain;menu:M_F_FILEHIST_0;wait:frmmain;key:Right;key:F7;wait:frmpropaty;say:opened"));
    ASSERT_TRUE(again.said("opened")) << again.errors();
    again.signal(SIGTERM);
    EXPECT_TRUE(again.endedWell()) << again.errors();
    EXPECT_EQ(again.errors().find("見つかりせん"), std::string::npos) << again.errors();
}

}  // namespace
