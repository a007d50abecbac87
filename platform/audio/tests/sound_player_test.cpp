/*
 * Tests SoundPlayer against WAVE-file outputs and a null output whose time is driven by a
 * ManualClock, so each test decides how many frames have been heard by calling advance. Input
 * tones are made by sox in a per-test temp directory. Results are checked by comparing the sample
 * bytes read back with readWaveFile, and by sox's own decoding and soxi. The tests cover
 * byte-exact playback, a new play stopping the previous sound, an empty name stopping, refused
 * files, error text that names the file, synchronous play, and the environment variable that sends
 * the system player to a file.
 */
#include "platform/audio/sound_player.h"

#include "platform/audio/tests/audio_test_support.h"
#include "platform/audio/wave_decode.h"
#include "platform/audio/wave_file.h"

#include <functional>

namespace {

using namespace platform::audio;
namespace fs = std::filesystem;

class SoundPlayerTest : public ::testing::Test {
protected:
    audio_test::TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

    // A sox failure is recorded but does not end the test, and the path is returned anyway, so a
    // later read reports the missing file.
    fs::path soxTone(const std::string& name, const std::string& format, const char* seconds, int frequency) {
        const auto path = dir / name;
        const auto made = audio_test::soxSine(path, format, seconds, frequency);
        EXPECT_EQ(made.exitCode, 0) << "sox failed for " << name << ": " << made.err;
        return path;
    }
    // The sample bytes of a WAVE file as they are stored in it.
    static std::vector<std::uint8_t> samplesOf(const fs::path& wav) {
        auto sound = readWaveFile(wav);
        EXPECT_TRUE(sound) << sound.error().message;
        // On failure this returns an empty vector, so the comparison that follows fails instead of
        // reading a missing value.
        return sound ? sound->samples : std::vector<std::uint8_t>{};
    }
};

TEST_F(SoundPlayerTest, PlaysTheFileIntoTheWaveOutputByteForByte) {
    struct Case {
        const char* format;
        int bits;
    };
    // The cases are signed 16-bit mono, signed 16-bit stereo and unsigned 8-bit mono, each with
    // the bit depth that sox uses to decode it below.
    for (const Case c : {Case{"-r 22050 -c 1 -b 16 -e signed-integer", 16}, Case{"-r 44100 -c 2 -b 16 -e signed-integer", 16},
                         Case{"-r 11025 -c 1 -b 8 -e unsigned-integer", 8}}) {
        const auto in = soxTone("in.wav", c.format, "0.3", 523);
        const auto out = dir / "out.wav";
        SoundPlayer player(OutputTarget::waveFile(out, Pacing::Manual, clock));
        ASSERT_TRUE(player.play(in));
        EXPECT_TRUE(player.isPlaying());
        // 100000 frames is far past the 0.3 s tone at any of these rates (at most 13230 frames at
        // 44100 Hz), so the sound has ended.
        clock->advance(100000);
        EXPECT_FALSE(player.isPlaying()) << "the sound has ended by itself";
        player.stop();  // closes the WAVE output
        EXPECT_EQ(samplesOf(out), samplesOf(in)) << c.format;
        // Besides the stored bytes, sox's decoding of both files must agree, which catches an
        // output header that disagrees with its data.
        EXPECT_EQ(audio_test::soxRawSamples(out, c.bits), audio_test::soxRawSamples(in, c.bits)) << c.format;
        EXPECT_EQ(audio_test::soxi("-r", out), audio_test::soxi("-r", in));
        EXPECT_EQ(audio_test::soxi("-c", out), audio_test::soxi("-c", in));
    }
}

TEST_F(SoundPlayerTest, ANewSoundStopsThePreviousOne) {
    const auto first = soxTone("first.wav", "-r 22050 -c 1 -b 16", "1", 440);
    const auto second = soxTone("second.wav", "-r 22050 -c 1 -b 16", "0.2", 880);
    // The name pattern gives each sound its own output file, and the files are found below by
    // their out- prefix.
    SoundPlayer player(OutputTarget::waveFile(dir / "out-%n.wav", Pacing::Manual, clock));
    ASSERT_TRUE(player.play(first));
    clock->advance(1000);
    ASSERT_TRUE(player.play(second));
    clock->advance(100000);
    player.stop();
    // Find the two outputs: the first holds only the 1000 frames heard before the switch.
    std::vector<fs::path> outs;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().starts_with("out-")) outs.push_back(e.path());
    // Shorter names sort first and equal lengths sort lexically, so a numbered name keeps numeric
    // order and outs[0] is the first sound's file.
    std::sort(outs.begin(), outs.end(), [](const fs::path& a, const fs::path& b) {
        return a.string().size() != b.string().size() ? a.string().size() < b.string().size() : a < b;
    });
    ASSERT_EQ(outs.size(), 2u);
    const auto firstSamples = samplesOf(first);
    // 1000 mono 16-bit frames are 2000 bytes, so the first output must be exactly the first 2000
    // bytes of the first tone.
    EXPECT_EQ(samplesOf(outs[0]), std::vector<std::uint8_t>(firstSamples.begin(), firstSamples.begin() + 2000));
    EXPECT_EQ(samplesOf(outs[1]), samplesOf(second));
}

TEST_F(SoundPlayerTest, EmptyNameStops) {
    const auto tone = soxTone("tone.wav", "-r 8000 -c 1 -b 16", "1", 440);
    // The null output writes nothing, so only isPlaying is observed here.
    SoundPlayer player(OutputTarget::null(Pacing::Manual, clock));
    ASSERT_TRUE(player.play(tone));
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(player.play(""));
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(SoundPlayerTest, BadFilesAreRefusedAndStopThePreviousSound) {
    const auto tone = soxTone("tone.wav", "-r 8000 -c 1 -b 16", "1", 440);
    auto bytes = audio_test::readBytes(tone);
    // Halving the file keeps its header but cuts its data, while text.wav is five bytes with no
    // RIFF header at all.
    bytes.resize(bytes.size() / 2);
    audio_test::writeBytes(dir / "cut.wav", bytes);
    audio_test::writeBytes(dir / "text.wav", {'h', 'e', 'l', 'l', 'o'});
    SoundPlayer player(OutputTarget::null(Pacing::Manual, clock));
    for (const char* name : {"cut.wav", "text.wav"}) {
        // Each round starts a good tone first, so the refused play is also seen to stop it.
        ASSERT_TRUE(player.play(tone));
        auto result = player.play(dir / name);
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error().kind, AudioError::Kind::BadFile) << name;
        EXPECT_FALSE(player.isPlaying()) << name;
    }
    // A file that does not exist is reported as Io, not BadFile.
    auto missing = player.play(dir / "missing.wav");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, AudioError::Kind::Io);
}

// A file in a folder named in CP932 bytes (歌) was named in the reason by its bytes, which a
// window showed as "…/��/text.wav: no RIFF header at byte 0".
TEST_F(SoundPlayerTest, ReasonsNameTheFileAsItReads) {
    SoundPlayer player(OutputTarget::null(Pacing::Manual, clock));
    struct Case {
        const char* what;
        std::function<std::string(const fs::path&)> reason;
    };
    // Success is turned into a marker string, so a wrongly accepted file shows up plainly in the
    // failure text.
    const auto reasonOf = [](const auto& result) {
        return result ? std::string("(no error)") : result.error().message;
    };
    const Case cases[] = {
        {"readWaveFile", [&](const fs::path& p) { return reasonOf(readWaveFile(p)); }},
        {"decodeWaveFile", [&](const fs::path& p) { return reasonOf(decodeWaveFile(p)); }},
        {"SoundPlayer::play", [&](const fs::path& p) { return reasonOf(player.play(p)); }},
    };
    const fs::path file = dir / "\x89\xcc" / "text.wav";
    audio_test::writeBytes(file, {'n', 'o', 't', ' ', 'a', ' ', 'R', 'I', 'F', 'F', ' ', 'f', 'i', 'l', 'e'});
    // dir.shown gives the expected display form of a path under the temp directory, and all three
    // readers must produce exactly that prefix.
    const std::string shown = dir.shown("歌/text.wav");
    for (const Case& c : cases) {
        EXPECT_EQ(c.reason(file), shown + ": no RIFF header at byte 0") << c.what;
    }
}

TEST_F(SoundPlayerTest, SyncPlayReturnsWhenTheSoundHasEnded) {
    const auto tone = soxTone("short.wav", "-r 22050 -c 1 -b 16", "0.05", 440);
    // With RealTime pacing, a Sync play blocks for the whole 0.05 s tone, so the player is idle
    // when the call returns.
    SoundPlayer player(OutputTarget::null(Pacing::RealTime));
    ASSERT_TRUE(player.play(tone, PlayMode::Sync));
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(SoundPlayerTest, EnvironmentSendsTheSystemPlayerToAWaveFile) {
    const auto tone = soxTone("env.wav", "-r 22050 -c 1 -b 16", "0.05", 440);
    const auto out = dir / "system.wav";
    ::setenv("SUITE_AUDIO_OUT", ("wav-unpaced:" + out.string()).c_str(), 1);
    ASSERT_TRUE(systemSoundPlayer().play(tone, PlayMode::Sync));
    ::unsetenv("SUITE_AUDIO_OUT");
    // The system player's output must hold the tone's samples byte for byte.
    EXPECT_EQ(samplesOf(out), samplesOf(tone));
}

}  // namespace
