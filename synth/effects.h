#pragma once
// What runs on the work area after the channels of a block are mixed: the chorus (modulated
// delay taps), the echo, and the effect send bus added into the output, with mono output folded
// from the left side. Songs configure the units with commands 0x7C, 0x7D and 0xE6; the player's
// effect setting chooses what runs (0 none, 1 the echo, 2 the chorus and the echo).
//
// Plain integer arithmetic on 16-bit samples: sums wrap around, nothing is clipped, and a term
// (a x b) >> 8 is bits 8..23 of the signed product. The 32,768-byte delay memory holds four
// lines of 4,096 samples: the echo uses it from the start (at most 8,192 samples), chorus unit u
// (0 or 1) uses line u + 2. Nothing allocates per block.

#include <array>
#include <cstdint>
#include <span>

namespace synth {

inline constexpr int kBlockFrames = 2048;
inline constexpr int kWorkSamples = 2 * 2 * kBlockFrames;  // main mix then send mix, stereo
inline constexpr int kChorusUnits = 6;  // units 0 and 1 run; 2..5 exist as records only
inline constexpr int kRunningChorusUnits = 2;
inline constexpr int kChorusTaps = 8;

// What the commands carry.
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

// The running units. Positions are sample indices into the delay memory.
struct EchoUnit {
    std::uint16_t gain = 0;       // 0: off
    std::uint16_t length = 0;     // samples of the line, both sides interleaved; 1..8,192
    std::uint16_t countdown = 0;  // samples until the line wraps
    std::uint16_t feedback = 0;
    std::uint32_t position = 0;
    std::uint8_t source = 0;
};

struct ChorusTap {
    std::uint16_t gain = 0;  // 0: off
    std::uint16_t feedback = 0;  // tap 0 only
    std::uint8_t stepsReload = 0;
    std::uint16_t intervalReload = 0;  // frames between rate changes
    std::uint32_t readPosition = 0;
    std::uint8_t readFraction = 0;  // 1/256 sample
    std::uint32_t readEnd = 0;      // line start + 4,095
    std::uint16_t rate = 0x100;     // 1/256 samples a frame
    std::uint16_t intervalCountdown = 0;
    std::uint8_t stepsLeft = 0;
    std::int16_t delta = 0;
    std::uint16_t leftMask = 0, rightMask = 0;  // 0 or 0xFFFF
};

struct ChorusUnit {
    std::array<ChorusTap, kChorusTaps> taps{};
    std::uint32_t writePosition = 0;
    std::uint32_t lineStart = 0;
    std::uint32_t lineEnd = 0;
};

class EffectUnits {
public:
    static constexpr std::size_t kDelaySamples = 16384;   // 32,768 bytes
    static constexpr std::uint32_t kLineSamples = 4096;
    static constexpr std::uint32_t kMaxEchoLength = 8192;  // the echo's half of the memory
    static constexpr std::uint32_t kMaxTapDelay = 4095;

    // Start-up: echo off, chorus units disabled, and the part of the delay memory the effect
    // setting uses (setting x 8,192 samples) cleared. Lengths and rates computed later use the
    // tick-unit factor (frames per tick unit at the output rate); mono output ignores the phase.
    void reset(int effectSetting = 0, std::uint32_t tickUnitFrames = 16, bool mono = false);
    // Command 0x7C.
    void setEcho(const EchoSettings& echo);
    // Command 0x7D: unit 0..5, tap 0..7 (callers drop other values). Restarts the unit's line.
    void setChorusTap(int unit, int tap, const ChorusTapSettings& settings);
    // Command 0xE6.
    void setChorusInput(int unit, std::uint8_t source, std::uint8_t spare);

    // Turns the work area into the block's output at its start: stereo frames, or for mono
    // output 2048 samples.
    void process(std::span<std::int16_t, kWorkSamples> work, int effectSetting, bool mono);

    const EchoSettings& echo() const { return echo_; }
    const ChorusUnitSettings& chorus(int unit) const { return chorus_[static_cast<std::size_t>(unit)]; }
    const EchoUnit& echoUnit() const { return echoUnit_; }
    const ChorusUnit& chorusUnit(int unit) const { return chorusUnits_[static_cast<std::size_t>(unit)]; }
    std::span<const std::int16_t, kDelaySamples> delayMemory() const { return delay_; }

private:
    void chorusPass(std::span<std::int16_t, kWorkSamples> work);
    void runTap(ChorusUnit& unit, ChorusTap& tap, std::int16_t* input, bool writeLine);
    void reverbPass(std::span<std::int16_t, kWorkSamples> work, bool mono);

    EchoSettings echo_;
    std::array<ChorusUnitSettings, kChorusUnits> chorus_{};
    EchoUnit echoUnit_;
    std::array<ChorusUnit, kRunningChorusUnits> chorusUnits_{};
    std::array<std::int16_t, kDelaySamples> delay_{};
    std::uint32_t tickUnitFrames_ = 16;
    bool mono_ = false;
};

}  // namespace synth
