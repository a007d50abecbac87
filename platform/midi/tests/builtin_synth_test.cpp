#include "platform/audio/output_stream.h"
#include "platform/midi/builtin_synth.h"
#include "platform/midi/devices.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace platform::midi;
namespace audio = platform::audio;

namespace {

constexpr std::size_t kRate = 44100;

// The synthesiser renders into a WAVE file on a manual audio clock, so the test decides exactly
// which frames each message falls into.
class SynthToWave : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir / "synth.wav";
        clock = std::make_shared<audio::ManualClock>();
        audio::setOutputOverride(audio::OutputTarget::waveFile(path, audio::Pacing::Manual, clock));
    }
    void TearDown() override {
        audio::setOutputOverride(std::nullopt);
        setBuiltInSynthVolume(0xFFFFFFFFu);
        setSoundFontPath({});
    }

    // sox's "stat" figure named `what` for the seconds [from, from + length) of the file, on the
    // given channel (1 left, 2 right).
    double soxStat(const std::string& what, double from, double length, int channel = 1) {
        const auto r = testsupport::runTool({"sox", path.string(), "-n", "remix", std::to_string(channel), "trim",
                                             std::to_string(from), std::to_string(length), "stat"});
        std::istringstream lines(r.err);  // sox prints its statistics on standard error
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind(what, 0) == 0) {
                const auto colon = line.find(':');
                return std::stod(line.substr(colon + 1));
            }
        }
        ADD_FAILURE() << "no '" << what << "' in sox output: " << r.err;
        return -1;
    }

    testsupport::TempDir dir;
    std::filesystem::path path;
    std::shared_ptr<audio::ManualClock> clock;
};

}  // namespace

TEST_F(SynthToWave, ANoteSoundsWhileHeldAndTheFileIsCdQualityStereo) {
    {
        auto out = openOutput(kMidiMapper);  // the mapper opens the built-in synthesiser
        ASSERT_TRUE(out) << out.error().message;
        EXPECT_EQ((*out)->name(), kBuiltInSynthName);
        clock->advance(kRate / 10);           // 0.1 s of silence
        (*out)->programChange(0, 0);
        (*out)->noteOn(0, 60, 110);
        clock->advance(kRate / 2);            // the note for 0.5 s
        (*out)->noteOff(0, 60);
        clock->advance(kRate * 2);            // 2 s: release and silence
    }
    const auto info = testsupport::runTool({"soxi", path.string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Channels       : 2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Sample Rate    : 44100"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Precision      : 16-bit"), std::string::npos) << info.out;

    EXPECT_LT(soxStat("Maximum amplitude", 0.0, 0.09), 0.001);   // nothing before the note
    EXPECT_GT(soxStat("RMS     amplitude", 0.15, 0.4), 0.02);    // the note is heard
    EXPECT_LT(soxStat("Maximum amplitude", 0.15, 0.4), 0.999);   // and does not clip
    EXPECT_LT(soxStat("RMS     amplitude", 2.2, 0.3), 0.001);    // silent again after its release
}

TEST_F(SynthToWave, DeviceVolumeScalesEachSideAndNeedsNoOpenHandle) {
    ASSERT_TRUE(setOutputVolume(0, 0x0000FFFFu));  // left full, right off
    EXPECT_EQ(outputVolume(kMidiMapper).value(), 0x0000FFFFu);
    {
        auto out = openOutput(0);
        ASSERT_TRUE(out) << out.error().message;
        (*out)->noteOn(0, 64, 120);
        clock->advance(kRate / 2);
        (*out)->noteOff(0, 64);
        clock->advance(kRate / 10);
    }
    EXPECT_GT(soxStat("RMS     amplitude", 0.05, 0.4, 1), 0.02);
    EXPECT_EQ(soxStat("Maximum amplitude", 0.0, 0.6, 2), 0.0);  // scaled to 0, dither included
}

TEST_F(SynthToWave, GmSystemOnAndResetsPassAndNotesDoNotSurviveAClose) {
    {
        auto out = openOutput(0);
        ASSERT_TRUE(out);
        const std::uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
        EXPECT_TRUE((*out)->longMessage(gmOn));
        (*out)->noteOn(0, 60, 100);  // never switched off
        clock->advance(kRate / 4);
    }
    {
        auto again = openOutput(0);  // the SoundFont is kept; only the stream starts again
        ASSERT_TRUE(again);
        clock->advance(kRate / 5);
    }
    // The second stream replaced the file: it holds only the second open, which is silent but
    // for FluidSynth's dither (a few LSB).
    EXPECT_LT(soxStat("Maximum amplitude", 0.0, 0.2), 0.001);
}

TEST_F(SynthToWave, AMissingSoundFontIsAClearErrorAndTheDefaultComesBack) {
    // One in a folder named in CP932 bytes (歌) was named by its bytes, "/nonexistent/��/none.sf2".
    struct Missing {
        const char* path;
        const char* named;
    };
    for (const Missing& m : {Missing{"/nonexistent/none.sf2", "/nonexistent/none.sf2"},
                             Missing{"/nonexistent/\x89\xcc/none.sf2", "/nonexistent/歌/none.sf2"}}) {
        setSoundFontPath(m.path);
        EXPECT_EQ(soundFontPath(), std::filesystem::path(m.path));
        auto out = openOutput(0);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error().kind, MidiError::Kind::Unavailable);
        EXPECT_EQ(out.error().message, std::string("SoundFont not found: ") + m.named);
    }
    setSoundFontPath({});
    EXPECT_EQ(soundFontPath(), defaultSoundFontPath());
    ASSERT_TRUE(std::filesystem::exists(defaultSoundFontPath()));
    EXPECT_TRUE(openOutput(0));
}
