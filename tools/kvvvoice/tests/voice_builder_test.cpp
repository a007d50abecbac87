#include "tools/kvvvoice/voice_builder.h"

#include "platform/testing/build_paths.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "synth/engine.h"
#include "synth/song_loader.h"
#include "synth/tests/sox_stat.h"
#include "synth/tests/test_support.h"
#include "synth/tests/wave_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace kvvvoice;
using namespace synth::testing;
using testsupport::runTool;
using testsupport::TempDir;
using testsupport::ToolResult;

namespace {

std::vector<std::int16_t> tone(double hz, int rate, double seconds, bool squareWave = false) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double v = std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate);
        s[i] = static_cast<std::int16_t>(std::lround((squareWave ? (v >= 0 ? 0.5 : -0.5) : v) * 20000));
    }
    return s;
}

// A song that plays `note` on voice "voice" (slot 0) for 200 ticks of 448 frames (2.03 s).
Bytes oneNoteSong(std::uint8_t note) {
    SongSpec spec;
    spec.tempo = 28;
    spec.voices = {{0, "voice"}};
    spec.channels[0] = {0x6D, 0x87, note, 200, 0xFF};
    return buildSong(spec);
}

}  // namespace

TEST(KvvVoice, EstimatesThePitchOfPeriodicRecordings) {
    struct Case {
        double hz;
        int rate;
        bool square;
    };
    const Case cases[] = {{440, 48000, false}, {220, 22050, true}, {82.41, 44100, false}, {1046.5, 44100, true}};
    for (const Case& c : cases) {
        const auto pitch = estimatePitch(tone(c.hz, c.rate, 0.5, c.square), c.rate);
        ASSERT_TRUE(pitch) << c.hz;
        EXPECT_NEAR(*pitch, c.hz, c.hz * 0.003) << c.hz;
    }
    EXPECT_FALSE(estimatePitch(std::vector<std::int16_t>(100, 0), 44100));
}

TEST(KvvVoice, BuildsALoadableRetunedVoice) {
    const auto recording = tone(440, 44100, 1.0);
    BuildOptions options;
    options.pitchHz = 440;
    options.loopStartSeconds = 0.5;
    for (int rateCode : {0, 3, 4, 7}) {
        options.rateCode = rateCode;
        auto built = buildVoice(recording, 44100, options);
        ASSERT_TRUE(built) << built.error();
        auto voice = synth::parseVoice(built->file);
        ASSERT_TRUE(voice) << voice.error().detail;
        EXPECT_EQ(voice->rateCode, rateCode);
        EXPECT_EQ(voice->oneShot, 0);
        // One second at 440 Hz becomes 440 periods of C4 at the rung's rate.
        const double rung = synth::kLadderRates[static_cast<std::size_t>(rateCode)];
        EXPECT_NEAR(voice->length, 440.0 / kMiddleC * rung, 2.0);
        // The loop holds whole periods of C4.
        const double loopLength = voice->length - (voice->loopStart + voice->loopFraction / 256.0);
        const double periods = loopLength / (rung / kMiddleC);
        EXPECT_NEAR(periods, std::round(periods), 0.01) << rateCode;
        EXPECT_NEAR(voice->loopStart, voice->length / 2.0, rung / kMiddleC + 1);
    }
    options.loopStartSeconds.reset();
    auto oneShot = buildVoice(recording, 44100, options);
    ASSERT_TRUE(oneShot);
    EXPECT_EQ(oneShot->file[14], 1);
}

TEST(KvvVoice, RefusesWhatItCannotBuild) {
    BuildOptions options;
    options.rateCode = 8;
    EXPECT_FALSE(buildVoice(tone(440, 44100, 0.1), 44100, options));
    options.rateCode = 0;
    EXPECT_FALSE(buildVoice(std::vector<std::int16_t>(5000, 0), 44100, options));  // no pitch to find
    options.pitchHz = 440;
    options.loopStartSeconds = 0.0999;  // less than one period left
    EXPECT_FALSE(buildVoice(tone(440, 44100, 0.1), 44100, options));
    // NaN passes no comparison: a NaN loop start once built a voice with an undefined loop.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double seconds : {nan, inf, -0.01, 0.2}) {
        options.loopStartSeconds = seconds;
        EXPECT_FALSE(buildVoice(tone(440, 44100, 0.1), 44100, options)) << seconds;
    }
    options.loopStartSeconds.reset();
    for (double hz : {nan, inf, 0.0, 19.0, 22051.0}) {
        options.pitchHz = hz;
        EXPECT_FALSE(buildVoice(tone(440, 44100, 0.1), 44100, options)) << hz;
    }
}

// sox makes the recording, the tool makes the voice, the song plays it, sox measures the pitch.
TEST(KvvVoice, SoxToneBecomesAVoiceThatPlaysInTune) {
    struct Case {
        int rateCode;
        int recordingRate;
        const char* hz;
        std::uint8_t note;
        double expected;
    };
    const Case cases[] = {
        {0, 48000, "440", 45, 440.0},              // A4 recorded, note 45 (o4a) plays A4
        {0, 48000, "440", 36, kMiddleC},           // note 36 plays C4
        {4, 22050, "300", 48, 2 * kMiddleC},       // an 11025 Hz voice at 44100 Hz output
        {2, 44100, "523.25", 40, kMiddleC * std::pow(2.0, 4.0 / 12)},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string in = dir.str("tone.wav");
        ASSERT_EQ(runTool({"sox", "-n", "-r", std::to_string(c.recordingRate), "-b", "16", "-c", "1", in, "synth", "1",
                           "sine", c.hz}).exitCode, 0);
        const std::string kvv = dir.str("pcm/voice.kvv");
        std::filesystem::create_directories(dir / "pcm");
        const ToolResult made = runTool({testsupport::builtProgram("kvvvoice"), "--rate-code", std::to_string(c.rateCode),
                                         "--loop-start", "0.5", in, kvv});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        testsupport::writeBytes(dir / "song.fm", oneNoteSong(c.note));
        auto song = synth::load_song(dir / "song.fm", dir.str("pcm*"), "");
        ASSERT_TRUE(song) << song.error().message;
        synth::Engine engine;
        ASSERT_TRUE(engine.start(*song, {0, 1, 0}));
        const std::string out = dir.str("out.wav");
        renderToWave(engine, out);
        // Early in the note and late in it, after the one-second recording has looped.
        for (double start : {0.2, 1.6}) {
            const std::string stat = soxStatText(out, start, 0.3);
            EXPECT_NEAR(soxStat(stat, "Rough\\s+frequency"), c.expected, c.expected * 0.015)
                << "rate code " << c.rateCode << " note " << int(c.note) << " at " << start << " s";
            EXPECT_GT(soxStat(stat, "Maximum amplitude"), 0.2);
        }
    }
}

TEST(KvvVoice, ProgramRefusesStereoAndMissingInput) {
    TempDir dir;
    const std::string stereo = dir.str("stereo.wav");
    ASSERT_EQ(runTool({"sox", "-n", "-r", "44100", "-b", "16", "-c", "2", stereo, "synth", "0.2", "sine", "440"}).exitCode, 0);
    const ToolResult refused = runTool({testsupport::builtProgram("kvvvoice"), stereo, dir.str("x.kvv")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("mono 16-bit"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.kvv"));
    EXPECT_EQ(runTool({testsupport::builtProgram("kvvvoice"), dir.str("none.wav"), dir.str("y.kvv")}).exitCode, 1);
    EXPECT_EQ(runTool({testsupport::builtProgram("kvvvoice"), "--rate-code"}).exitCode, 2);
}

// Option values the tool must refuse before it builds anything: "nan" passed every comparison and
// made a voice with an undefined loop start; "1e20" overflowed the cast to an integer rate code;
// "inf" and extreme pitches divided by zero before the length check refused them.
TEST(KvvVoice, ProgramRefusesBadOptionValues) {
    TempDir dir;
    const std::string in = dir.str("tone.wav");
    ASSERT_EQ(runTool({"sox", "-n", "-r", "8000", "-b", "16", "-c", "1", in, "synth", "1", "sine", "440"}).exitCode, 0);
    struct Case {
        const char* option;
        const char* value;
        int exitCode;      // 2: not a usable number at all; 1: a number out of range for this recording
        const char* says;  // in the message
    };
    const Case cases[] = {
        {"--loop-start", "nan", 2, "--loop-start"},
        {"--loop-start", "inf", 2, "--loop-start"},
        {"--loop-start", "-0.5", 1, "loop start"},
        {"--loop-start", "1e300", 1, "loop start"},
        {"--rate-code", "1e20", 2, "--rate-code"},
        {"--rate-code", "2.5", 2, "--rate-code"},
        {"--rate-code", "8", 1, "rate code"},
        {"--pitch", "inf", 2, "--pitch"},
        {"--pitch", "-nan", 2, "--pitch"},
        {"--pitch", "1e-300", 1, "pitch"},
        {"--pitch", "1e308", 1, "pitch"},
    };
    for (const Case& c : cases) {
        const std::string out = dir.str("voice.kvv");
        std::filesystem::remove(out);
        const ToolResult r = runTool({testsupport::builtProgram("kvvvoice"), c.option, c.value, in, out});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.option << " " << c.value << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.option << " " << c.value << ": " << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.option << " " << c.value;
    }
}
