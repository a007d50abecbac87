// Songs rendered into WAVE files through the platform's WAVE-file output, checked by sox.

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "synth/tests/sox_stat.h"
#include "synth/tests/test_support.h"
#include "synth/tests/wave_render.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace synth;
using namespace synth::testing;
using testsupport::runTool;
using testsupport::TempDir;

namespace {

// A sine of 64 samples a period recorded at 44100 Hz: note 36 sounds at 689.06 Hz.
constexpr double kSineHz = 44100.0 / 64;
// Its peak at full envelope and the default channel volume 0x6F (volume-table index 202 of
// the logarithmic table, about -20 dB from full volume), as a fraction of full scale.
const double kNotePeak = ((32000 * EngineTables::get().volume[202]) >> 9) / 32768.0;

struct RenderedSong {
    LoadedSong song;
    Engine engine;
};

void startSong(RenderedSong& r, const SongSpec& spec, EngineSetup setup) {
    r.song = makeSong(spec, {{0, buildWideVoice(loopedVoice(sine(64, 64)))}});
    ASSERT_TRUE(r.engine.start(r.song, setup));
}

}  // namespace

TEST(SynthRenderedWave, OneNoteSongHasItsPitchAndLength) {
    struct Case {
        int rateIndex;
        int channels;
        int note;
        double hz;
    };
    const Case cases[] = {
        {0, 1, 36, kSineHz},
        {0, 2, 48, 2 * kSineHz},
        {2, 1, 36, kSineHz},          // 22050 Hz output of a 44100 Hz voice
        {4, 2, 31, kSineHz * std::pow(2.0, -5.0 / 12)},
    };
    for (const Case& c : cases) {
        TempDir dir;
        SongSpec spec;
        spec.tempo = 28;  // 28 tick units: 448 frames at 44100 Hz
        spec.channels[0] = {static_cast<std::uint8_t>(c.note), 96, 0xFF};
        RenderedSong r;
        startSong(r, spec, {c.rateIndex, c.channels, 0});
        const auto path = dir.path() / "one.wav";
        renderToWave(r.engine, path);
        // The channel ends on tick 96, on the last frame of a block; that block is not written.
        const int rate = kSampleRates[static_cast<std::size_t>(c.rateIndex)];
        const std::size_t framesPerTick = 28 * kTickUnitFrames[static_cast<std::size_t>(c.rateIndex)];
        const std::size_t expectedFrames = (96 * framesPerTick - 1) / kBlockFrames * kBlockFrames;
        EXPECT_EQ(runTool({"soxi", "-s", path.string()}).out, std::to_string(expectedFrames) + "\n");
        EXPECT_EQ(runTool({"soxi", "-r", path.string()}).out, std::to_string(rate) + "\n");
        EXPECT_EQ(runTool({"soxi", "-c", path.string()}).out, std::to_string(c.channels) + "\n");
        const std::string stat = soxStatText(path.string());
        EXPECT_NEAR(soxStat(stat, "Rough\\s+frequency"), c.hz, c.hz * 0.02) << "rate " << rate << " note " << c.note;
        EXPECT_NEAR(soxStat(stat, "Maximum amplitude"), kNotePeak, 0.002);
    }
}

TEST(SynthRenderedWave, SilenceWhereTheSongRests) {
    TempDir dir;
    SongSpec spec;
    spec.tempo = 28;
    // 0.5 s note, 0.5 s rest, 0.5 s note (50 ticks each at 448 frames a tick). The no-op 0xE9
    // keeps the rest from being absorbed into the note (whose release would ring on into it):
    // the note is damped at its end instead.
    spec.channels[0] = {0x24, 50, 0xE9, 0x75, 50, 0x24, 50, 0xFF};
    RenderedSong r;
    startSong(r, spec, {0, 1, 0});
    const auto path = dir.path() / "rest.wav";
    renderToWave(r.engine, path);
    const double tick = 448.0 / 44100;
    const double noteLevel = soxStat(soxStatText(path.string(), 5 * tick, 40 * tick), "Maximum amplitude");
    const double restLevel = soxStat(soxStatText(path.string(), 55 * tick, 40 * tick), "Maximum amplitude");
    const double secondNote = soxStat(soxStatText(path.string(), 105 * tick, 30 * tick), "Maximum amplitude");
    EXPECT_NEAR(noteLevel, kNotePeak, 0.002);
    EXPECT_EQ(restLevel, 0.0);
    EXPECT_NEAR(secondNote, kNotePeak, 0.002);
}

TEST(SynthRenderedWave, VibratoIsMeasurable) {
    TempDir dir;
    SongSpec spec;
    spec.tempo = 28;
    // Oscillator: cycle 16 ticks, a change every tick, no delay, 30/4096 a step: the pitch
    // rises to +240/4096 (5.9 %) at tick 8, falls to -240/4096 at tick 24, back at tick 40.
    spec.channels[0] = {0x76, 16, 0, 1, 0, 30, 0, 0x24, 200, 0xFF};
    RenderedSong r;
    startSong(r, spec, {0, 1, 0});
    const auto path = dir.path() / "vibrato.wav";
    renderToWave(r.engine, path);
    const double tick = 448.0 / 44100;
    const double high = soxStat(soxStatText(path.string(), 6 * tick, 4 * tick), "Rough\\s+frequency");
    const double low = soxStat(soxStatText(path.string(), 22 * tick, 4 * tick), "Rough\\s+frequency");
    const double again = soxStat(soxStatText(path.string(), 38 * tick, 4 * tick), "Rough\\s+frequency");
    EXPECT_NEAR(high, kSineHz * (1 + 225.0 / 4096), 15);
    EXPECT_NEAR(low, kSineHz * (1 - 225.0 / 4096), 15);
    EXPECT_NEAR(again, high, 15);

    // Without the oscillator the same windows have one pitch.
    TempDir plainDir;
    spec.channels[0] = {0x24, 200, 0xFF};
    RenderedSong plain;
    startSong(plain, spec, {0, 1, 0});
    const auto plainPath = plainDir.path() / "plain.wav";
    renderToWave(plain.engine, plainPath);
    const double a = soxStat(soxStatText(plainPath.string(), 6 * tick, 4 * tick), "Rough\\s+frequency");
    const double b = soxStat(soxStatText(plainPath.string(), 22 * tick, 4 * tick), "Rough\\s+frequency");
    EXPECT_NEAR(a, b, 5);
}
