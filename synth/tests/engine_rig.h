#pragma once
// An engine on a small song where one rendered block is exactly one tick (2048 frames per tick),
// so tests can step the event interpreter tick by tick and look at a channel's state.

#include "synth/tests/test_support.h"

#include <gtest/gtest.h>

namespace synth::testing {

inline Bytes defaultVoiceFile() {
    return buildWideVoice(loopedVoice(sine(64, 64)));
}

struct Rig {
    explicit Rig(std::map<int, Bytes> channels, EngineSetup setup = {0, 2, 0},
                 std::map<int, Bytes> voices = {{0, defaultVoiceFile()}}, std::uint8_t defaultLength = 48) {
        SongSpec spec;
        spec.tempo = static_cast<std::uint16_t>(2048 / kTickUnitFrames[static_cast<std::size_t>(setup.rateIndex)]);
        spec.defaultLength = defaultLength;
        spec.channels = std::move(channels);
        song = makeSong(spec, voices);
        auto started = engine.start(song, setup);
        EXPECT_TRUE(started) << (started ? "" : started.error());
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    const Channel& ch(int k = 0) const { return engine.channel(k); }
    int tick() { return engine.render(work); }
    int ticks(int n) {
        int r = 0;
        for (int i = 0; i < n; ++i) r = tick();
        return r;
    }
    // Ticks until channel k has ended; -1 when it is still running after `limit` ticks.
    int ticksUntilEnded(int k, int limit) {
        for (int i = 1; i <= limit; ++i) {
            tick();
            if (ch(k).ended) return i;
        }
        return -1;
    }
    std::span<const std::int16_t> output() const { return std::span<const std::int16_t>(work).first(static_cast<std::size_t>(engine.outputChannels()) * kBlockFrames); }

    LoadedSong song;
    Engine engine;
    std::array<std::int16_t, kWorkSamples> work{};
};

}  // namespace synth::testing
