/*
 * Pulls engine output into a WAVE-file output stream through a callback that keeps one rendered
 * block pending and copies whole frames out of it as the stream asks. A manual clock is stepped
 * until the stream reports it has finished, and the frames it played are returned.
 */
#pragma once
// Renders a started engine into a WAVE file through the platform's WAVE-file output, block by
// block as the player's WAVE writer does, until the engine reports that every channel has ended
// (that block is not written). Returns the frames written.

#include "platform/audio/output_stream.h"
#include "synth/engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace synth::testing {

// maxBlocks caps the blocks rendered, so an engine that never ends still stops.
inline std::size_t renderToWave(Engine& engine, const std::filesystem::path& path, int maxBlocks = 2000) {
    std::array<std::int16_t, kWorkSamples> work{};
    std::vector<std::int16_t> pending;
    std::size_t next = 0;
    bool ended = false;
    int blocks = 0;
    const std::size_t channels = static_cast<std::size_t>(engine.outputChannels());
    auto pull = [&](std::span<std::uint8_t> out) -> std::size_t {
        // Bytes hold interleaved 16-bit samples, two bytes per channel per frame; for stereo, 4096
        // bytes are 1024 frames.
        const std::size_t frames = out.size() / (2 * channels);
        std::size_t written = 0;
        while (written < frames) {
            if (next == pending.size()) {
                // After the end or the cap, the pull returns fewer frames than asked, which the
                // FinishOnShortPull end option is set to handle.
                if (ended || blocks == maxBlocks) break;
                const int result = engine.render(work);
                ++blocks;
                // A negative result marks the end, and that block's contents are dropped.
                if (result < 0) {
                    ended = true;
                    break;
                }
                // Only channels × kBlockFrames values of the work buffer belong to the block.
                pending.assign(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(channels * kBlockFrames));
                next = 0;
            }
            // Whole frames only, limited both by what is left in the pending block and by what the
            // request still needs.
            const std::size_t take = std::min((pending.size() - next) / channels, frames - written);
            std::memcpy(out.data() + written * 2 * channels, pending.data() + next, take * 2 * channels);
            next += take * channels;
            written += take;
        }
        return written;
    };
    auto clock = std::make_shared<platform::audio::ManualClock>();
    const platform::audio::PcmFormat format{engine.sampleRate(), engine.outputChannels(), 16};
    auto stream = platform::audio::openOutputStream(platform::audio::OutputTarget::waveFile(path, platform::audio::Pacing::Manual, clock), format,
                                          pull, {platform::audio::StreamEnd::FinishOnShortPull, {}});
    EXPECT_TRUE(stream) << (stream ? "" : stream.error().message);
    if (!stream) return 0;
    EXPECT_TRUE((*stream)->start());
    while (!(*stream)->finished()) clock->advance(4096);
    const std::uint64_t frames = (*stream)->framesPlayed();
    EXPECT_TRUE((*stream)->close());
    return static_cast<std::size_t>(frames);
}

}  // namespace synth::testing
