#pragma once
// What runs on the work area after the channels of a block are mixed: the effect send bus
// folded into the output, and the echo and chorus units that songs configure.
//
// FIXME: the echo and chorus passes are not built yet; their commands are read and their
// settings kept, and the block goes out dry (send bus mixed in, mono folded).

#include <array>
#include <cstdint>
#include <span>

namespace synth {

inline constexpr int kBlockFrames = 2048;
inline constexpr int kWorkSamples = 2 * 2 * kBlockFrames;  // main mix then send mix, stereo
inline constexpr int kChorusUnits = 6;  // units 0 and 1 run; 2..5 exist as records only
inline constexpr int kChorusTaps = 8;

struct EchoSettings {
    std::uint8_t gain = 0;  // 0 off
    std::uint8_t feedback = 0;
    std::uint16_t delayTickUnits = 0;
    std::uint8_t source = 0;  // 0 main, 1 send, 2 send added into main first
};

struct ChorusTapSettings {
    std::uint8_t gain = 0;  // 0 off
    std::uint8_t feedback = 0;
    std::uint16_t delayTickUnits = 0;
    std::uint8_t steps = 0, interval = 0, delta = 0, phase = 0;
};

struct ChorusUnitSettings {
    std::array<ChorusTapSettings, kChorusTaps> taps{};
    std::uint8_t source = 0;  // 0 main, other: send
    std::uint8_t spare = 0;   // third operand of 0xE6, no effect
    bool enabled = false;
};

class EffectUnits {
public:
    // Start-up: echo off, chorus units disabled.
    void reset();
    void setEcho(const EchoSettings& echo) { echo_ = echo; }
    // unit 0..5, tap 0..7 (callers drop other values).
    void setChorusTap(int unit, int tap, const ChorusTapSettings& settings);
    void setChorusInput(int unit, std::uint8_t source, std::uint8_t spare);

    // Turns the work area into the block's output at its start: stereo frames, or for mono
    // output 2048 samples taken from the left side.
    void process(std::span<std::int16_t, kWorkSamples> work, int effectSetting, bool mono) const;

    const EchoSettings& echo() const { return echo_; }
    const ChorusUnitSettings& chorus(int unit) const { return chorus_[static_cast<std::size_t>(unit)]; }

private:
    EchoSettings echo_;
    std::array<ChorusUnitSettings, kChorusUnits> chorus_{};
};

}  // namespace synth
