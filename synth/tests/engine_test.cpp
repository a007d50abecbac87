// Block rendering: start-up, tick scheduling, the mixer's arithmetic and the envelope stages.

#include "synth/tests/engine_rig.h"

#include <gtest/gtest.h>

using namespace synth;
using namespace synth::testing;

namespace {

// Left output of one frame for an interpolated sample s at the mixer volume v.
std::int16_t mixed(int s, std::uint32_t v) { return static_cast<std::int16_t>((s * static_cast<int>(v)) >> 9); }

// Volume-table value at full envelope (0xFE00) for channel volume 0x6F, centred.
std::uint32_t startVolume() { return EngineTables::get().volume[(0xFE00u * (2 * 0x6F - 18)) >> 16]; }

}  // namespace

TEST(SynthEngine, SongWithoutUsedChannelsEndsAtOnce) {
    SongSpec spec;
    LoadedSong song = makeSong(spec);
    Engine engine;
    ASSERT_TRUE(engine.start(song, {}));
    std::array<std::int16_t, kWorkSamples> work{};
    EXPECT_EQ(engine.render(work), -1);
}

TEST(SynthEngine, FramesPerTickAreLimitedTo65535) {
    SongSpec spec;
    spec.tempo = 0x1000;
    spec.channels[0] = {0x05, 1, 0xFF};
    LoadedSong song = makeSong(spec);
    Engine engine;
    ASSERT_TRUE(engine.start(song, {}));
    EXPECT_EQ(engine.framesPerTick(), 65535);
    ASSERT_TRUE(engine.start(song, {4, 2, 0}));
    EXPECT_EQ(engine.framesPerTick(), 0x4000);
}

// Rate indices 5 and 6 once read pitch rows past the end of the tables; they are refused.
TEST(SynthEngine, RefusesRatesWithoutAnOutputRate) {
    SongSpec spec;
    LoadedSong song = makeSong(spec);
    Engine engine;
    auto five = engine.start(song, {5, 2, 0});
    ASSERT_FALSE(five);
    EXPECT_EQ(five.error(), "Not supported ..8269Hz 16Bit 2Channel\nRetry monaural sound\n");
    auto six = engine.start(song, {6, 1, 0});
    ASSERT_FALSE(six);
    EXPECT_EQ(six.error(), "Not supported ..5513Hz 16Bit 1Channel");
    EXPECT_FALSE(engine.start(song, {0, 3, 0}));
    EXPECT_FALSE(engine.start(song, {0, 2, 3}));
}

TEST(SynthEngine, NoteStartsAtFullLevelAndMixesTheInterpolatedSample) {
    // Note 36 of a 44100 Hz voice at 44100 Hz: one sample per frame.
    std::vector<std::int16_t> ramp(4096);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i * 7);
    Rig rig({{0, {0x24, 100, 0xFF}}}, EngineSetup{}, {{0, buildWideVoice(loopedVoice(ramp))}});
    EXPECT_EQ(rig.ch().step, 0x10000u);
    rig.tick();
    const auto out = rig.output();
    const std::uint32_t v = startVolume();
    for (int f = 0; f < 1280; ++f) {
        ASSERT_EQ(out[2 * static_cast<std::size_t>(f)], mixed(f * 7, v)) << f;
        ASSERT_EQ(out[2 * static_cast<std::size_t>(f) + 1], mixed(f * 7, v)) << f;
    }
    // After 1280 frames the decay takes the level down one step.
    const std::uint32_t lower = EngineTables::get().volume[(0xFD00u * (2 * 0x6F - 18)) >> 16];
    EXPECT_EQ(out[2 * 1280], mixed(1280 * 7, lower));
}

// The vector mix reads a frame's two samples by lanes of a loaded window where the frames step
// through the samples slowly and gathers them where they step fast: every pitch mixes exactly
// the interpolation of the samples it passes, on noise that shows a sample taken from a wrong
// place.
TEST(SynthEngine, EveryPitchMixesTheInterpolatedSamplesItPasses) {
    std::vector<std::int16_t> noise(16384);
    std::uint32_t seed = 12345;
    for (auto& s : noise) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(seed >> 16);
    }
    const std::uint32_t v = startVolume();
    for (const std::uint8_t note : {0x0C, 0x18, 0x23, 0x24, 0x25, 0x29, 0x30, 0x31, 0x3C}) {
        Rig rig({{0, {note, 100, 0xFF}}}, EngineSetup{}, {{0, buildWideVoice(loopedVoice(noise))}});
        const std::uint64_t step = rig.ch().step;
        rig.tick();
        const auto out = rig.output();
        for (std::uint32_t f = 0; f < 1280; ++f) {
            const std::uint64_t at = f * step;
            const std::int32_t s0 = noise[at >> 16];
            const std::int32_t s1 = noise[(at >> 16) + 1];
            const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(s1 - s0) * (at & 0xFFFF));
            const int s = static_cast<std::int16_t>(s0 + (product >> 16));
            ASSERT_EQ(out[2 * std::size_t{f}], mixed(s, v)) << "note " << int(note) << " frame " << f;
            ASSERT_EQ(out[2 * std::size_t{f} + 1], mixed(s, v)) << "note " << int(note) << " frame " << f;
        }
    }
}

TEST(SynthEngine, LoopWithFractionRestartsHalfASampleAfterTheLoopStartAndReadsTheGuard) {
    VoiceSpec spec;
    spec.samples = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000};
    spec.loopStart = 4;
    spec.loopFraction = 0x80;
    Rig rig({{0, {0x24, 100, 0xFF}}}, EngineSetup{}, {{0, buildWideVoice(spec)}});
    rig.tick();
    const auto out = rig.output();
    const std::uint32_t v = startVolume();
    // Positions 0..9, then 4.5 .. 9.5 (9.5 interpolates towards the guard, a copy of 4000),
    // then 5.0 .. 9.0, then 4.5 again.
    const int expected[] = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000,
                            4500, 5500, 6500, 7500, 8500, 6500, 5000, 6000, 7000, 8000, 9000, 4500};
    for (std::size_t f = 0; f < std::size(expected); ++f) EXPECT_EQ(out[2 * f], mixed(expected[f], v)) << f;
}

TEST(SynthEngine, OneShotVoiceFallsSilentAtItsEndWhileEventsGoOn) {
    VoiceSpec spec;
    spec.samples.assign(100, 8000);
    spec.oneShot = 1;
    Rig rig({{0, {0x24, 2, 0x24, 2, 0xFF}}}, EngineSetup{}, {{0, buildWideVoice(spec)}});
    rig.tick();
    auto out = rig.output();
    EXPECT_NE(out[2 * 99], 0);
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_EQ(rig.ch().level, 0);
    rig.tick();  // the next note starts on the last frame of this block
    EXPECT_EQ(rig.ch().level, 0xFE00);
    EXPECT_EQ(rig.ticksUntilEnded(0, 5), 2);
}

TEST(SynthEngine, StartAtLoopBeginsNotesAtTheLoopStart) {
    VoiceSpec spec;
    spec.samples = {100, 200, 300, 400, 500, 600};
    spec.loopStart = 3;
    Rig rig({{0, {0xE2, 1, 0x24, 100, 0xFF}}}, EngineSetup{}, {{0, buildWideVoice(spec)}});
    EXPECT_EQ(rig.ch().samplePosition >> 16, 3u);
    spec.oneShot = 1;  // ignored for one-shot voices
    Rig oneShot({{0, {0xE2, 1, 0x24, 100, 0xFF}}}, EngineSetup{}, {{0, buildWideVoice(spec)}});
    EXPECT_EQ(oneShot.ch().samplePosition >> 16, 0u);
}

TEST(SynthEngine, ChannelSumsWrapAroundIn16Bits) {
    VoiceSpec spec;
    spec.samples.assign(64, 32767);
    const Bytes loud = {0x6D, 0x87, 0x24, 100, 0xFF};
    Rig rig({{0, loud}, {1, loud}, {2, loud}}, EngineSetup{}, {{0, buildWideVoice(spec)}});
    rig.tick();
    const std::uint32_t v = EngineTables::get().volume[(0xFE00u * 252) >> 16];
    const int one = mixed(32767, v);
    EXPECT_GT(3 * one, 32767);
    EXPECT_EQ(rig.output()[0], static_cast<std::int16_t>(3 * one));  // wrapped, not clipped
}

TEST(SynthEngine, MonoOutputIsTheLeftSideOfTheMix) {
    const Bytes stream = {0x24, 100, 0xFF};
    Rig stereo({{0, stream}});
    Rig mono({{0, stream}}, EngineSetup{0, 1, 0});
    stereo.tick();
    mono.tick();
    EXPECT_EQ(mono.engine.outputChannels(), 1);
    for (std::size_t i = 0; i < kBlockFrames; ++i) ASSERT_EQ(mono.output()[i], stereo.output()[2 * i]) << i;
}

TEST(SynthEngine, SendMixIsAddedWhenEffectsAreOn) {
    const Bytes dry = {0x24, 100, 0xFF};
    const Bytes sent = {0x7B, 1, 0x24, 100, 0xFF};
    for (int channels : {1, 2}) {
        Rig both({{0, dry}, {1, sent}}, EngineSetup{0, channels, 1});
        Rig plain({{0, dry}, {1, dry}}, EngineSetup{0, channels, 0});
        EXPECT_EQ(both.ch(1).send, 1);
        both.tick();
        plain.tick();
        for (std::size_t i = 0; i < both.output().size(); ++i) ASSERT_EQ(both.output()[i], plain.output()[i]) << i;
    }
}

TEST(SynthEngine, RenderReportsTheFewestLoopPasses) {
    Rig rig({{0, {0x79, 0x24, 1, 0xFF}}, {1, {0x79, 0x24, 3, 0xFF}}, {2, {0x24, 2, 0xFF}}});
    std::vector<int> results;
    for (int i = 0; i < 7; ++i) results.push_back(rig.tick());
    // Channel 2 (never loops) holds the result at 0 until it ends after tick 2.
    EXPECT_EQ(results, (std::vector<int>{0, 0, 1, 1, 1, 2, 2}));
}

TEST(SynthEngine, EnvelopeStagesAtGivenFrames) {
    // Voice set 0: start 0x40, fastest attack (16 frames a step at 44100 Hz) to the ceiling
    // 0x7F, decay rate 0x28 (1280 frames) by 3, second decay held, release 0x5C (64 frames).
    VoiceSpec spec = loopedVoice(sine(64, 64));
    spec.envelopeSelector = 0;
    spec.envelopeSets[0] = {0x40, 0x5F, 0x28, 0x03, 0x00, 0x00, 0x5A, 0x5C};
    Rig rig({{0, {0x24, 100, 0xFF}}}, EngineSetup{}, {{0, buildWideVoice(spec)}});
    EXPECT_EQ(rig.ch().level, 0x80 << 8);
    EXPECT_EQ(rig.ch().segment, 1);
    EXPECT_EQ(rig.ch().segmentPeriod, 16u);
    rig.tick();  // 2048 frames: 126 rising steps end at frame 2016, then decay
    EXPECT_EQ(rig.ch().level, 0xFE00);
    EXPECT_EQ(rig.ch().segment, 2);
    EXPECT_EQ(rig.ch().segmentPeriod, 1280u);
    rig.tick();  // frame 4096: one decay step at 2016 + 1280
    EXPECT_EQ(rig.ch().level, 0xFD00);
    rig.tick();  // frame 6144: steps at 3296 and 4576 and 5856
    EXPECT_EQ(rig.ch().level, 0xFB00);
    rig.ticks(2);  // frames 8192, 10240: six decay steps by 9696, then the lasting hold
    EXPECT_EQ(rig.ch().level, 0xF800);
    EXPECT_EQ(rig.ch().segment, 3);
    EXPECT_EQ(rig.ch().stepsLeft, 255);
    EXPECT_EQ(rig.ch().segmentPeriod, 160u * 16 * 32);
}

TEST(SynthEngine, DefaultEnvelopeSkipsTheAttackAndHoldsAfterTheDecay) {
    Rig rig({{0, {0x24, 200, 0xFF}}});
    EXPECT_EQ(rig.ch().startLevel, 0xFE);
    EXPECT_EQ(rig.ch().segment, 2);
    EXPECT_EQ(rig.ch().segments[3].period, 0u);  // the chain ends after the lasting hold
    rig.ticks(20);
    EXPECT_EQ(rig.ch().level, 0xF800);
}

TEST(SynthEngine, SilentChannelsSkipStraightToTheirTicks) {
    // A rest-only channel touches no samples but keeps its tick schedule with a sounding one.
    Rig rig({{0, {0x75, 3, 0x24, 2, 0xFF}}, {1, {0x24, 3, 0x24, 2, 0xFF}}});
    EXPECT_EQ(rig.ch(0).level, 0);
    rig.ticks(3);
    EXPECT_EQ(rig.ch(0).level, 0xFE00);
    EXPECT_EQ(rig.ch(0).framesToTick, rig.ch(1).framesToTick);
    EXPECT_EQ(rig.ticksUntilEnded(0, 5), 2);
    EXPECT_TRUE(rig.ch(1).ended);
}
