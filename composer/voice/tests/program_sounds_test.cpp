// Sounds played by name come from the composer's data folder only, never from the current
// folder, and reach the output as the file holds them.
#include "composer/voice/program_sounds.h"
#include "composer/voice/tests/voice_test_support.h"
#include "platform/audio/wave_file.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace qor;
using platform::audio::OutputTarget;
using platform::audio::Pacing;
using platform::audio::PlayMode;
using testsupport::runTool;
using testsupport::TempDir;
using voice_test::ToolExists;

namespace {

class QorProgramSounds : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "data" / "qor");
        std::filesystem::create_directories(dir / "cwd");
        // Keeps any earlier SUITE_DATA_DIR so TearDown can put it back, or unset it when there was
        // none; an empty optional means the variable was absent.
        if (const char* d = std::getenv("SUITE_DATA_DIR")) oldData_ = d;
        ::setenv("SUITE_DATA_DIR", (dir / "data").c_str(), 1);
        // The test runs inside cwd, so a sound placed there sits in the current folder; a lookup
        // that searched the current folder would find it there, and the tests expect it not to be
        // found.
        oldCwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir / "cwd");
    }
    void TearDown() override {
        std::filesystem::current_path(oldCwd_);
        if (oldData_) ::setenv("SUITE_DATA_DIR", oldData_->c_str(), 1);
        else ::unsetenv("SUITE_DATA_DIR");
        // A test may route output to a WAVE file; clearing the override stops it carrying over
        // into later tests.
        platform::audio::setOutputOverride(std::nullopt);
    }
    // Writes a 0.2 s sine of `hz` as 22050 Hz, 16-bit mono with sox; true when sox exits with code
    // 0.
    bool tone(const std::filesystem::path& wav, const char* hz) {
        return runTool({"sox", "-n", "-r", "22050", "-b", "16", "-c", "1", wav.string(), "synth", "0.2", "sine", hz})
                   .exitCode == 0;
    }
    TempDir dir;

private:
    std::optional<std::string> oldData_;
    std::filesystem::path oldCwd_;
};

}  // namespace

TEST_F(QorProgramSounds, SoundsAreFoundInTheDataFolderOnlyIgnoringCase) {
    if (!ToolExists("/usr/bin/sox")) GTEST_SKIP() << "sox is not installed";
    // The stored name is mixed case, and the lookup by "pinpon.wav" must return the path with the
    // stored spelling.
    ASSERT_TRUE(tone(dir / "data" / "qor" / "PinPon.WAV", "880"));
    ASSERT_TRUE(tone(dir / "cwd" / "buu.wav", "220"));  // beside the user's files, not ours
    ASSERT_TRUE(tone(dir / "data" / "ganba.wav", "440"));  // one folder too high

    EXPECT_EQ(FindProgramSound("pinpon.wav"), dir / "data" / "qor" / "PinPon.WAV");
    // Each name must be refused: the file in the current folder, a name that does not exist,
    // relative paths that leave the qor folder (even one that leads back into it), the dot names
    // and the empty name.
    for (const char* name : {"buu.wav", "prob.wav", "../ganba.wav", "../qor/PinPon.WAV", ".", "..", ""})
        EXPECT_FALSE(FindProgramSound(name)) << name;

    const auto out = dir / "played.wav";
    // Unpaced output to a WAVE file lets Sync playback finish without real-time waiting and leaves
    // the played samples in `out`.
    platform::audio::setOutputOverride(OutputTarget::waveFile(out, Pacing::Unpaced));
    // A sound that is not found gives an error naming it and opens no output, so the file must not
    // exist afterwards.
    auto missing = PlayProgramSound("buu.wav", PlayMode::Sync);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("buu.wav"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out)) << "nothing played";

    ASSERT_TRUE(PlayProgramSound("pinpon.wav", PlayMode::Sync));
    StopProgramSound();
    const auto played = platform::audio::readWaveFile(out);
    const auto source = platform::audio::readWaveFile(dir / "data" / "qor" / "PinPon.WAV");
    ASSERT_TRUE(played && source);
    // The output may be longer than the source, so only the source's bytes are compared, from the
    // start.
    ASSERT_GE(played->samples.size(), source->samples.size());
    EXPECT_EQ(std::memcmp(played->samples.data(), source->samples.data(), source->samples.size()), 0);
}

// A data folder named in CP932 bytes (歌) was named in the reason by its bytes, "…/��/qor".
TEST_F(QorProgramSounds, TheReasonNamesTheDataFolderAsItReads) {
    std::filesystem::create_directories(dir / "\x89\xcc" / "qor");
    ::setenv("SUITE_DATA_DIR", (dir / "\x89\xcc").c_str(), 1);
    auto missing = PlayProgramSound("buu.wav", PlayMode::Sync);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "sound buu.wav is not in " + dir.shown("歌/qor"));
}
