#pragma once
// One channel of the synthesis engine: its place in its event stream, the note it plays from
// one voice, its pitch modulators, its level (envelope, volume, pan, fade) and its gate timing.
// Widths are those of the arithmetic the sound depends on; wrap-around is part of it.

#include <array>
#include <cstdint>

namespace synth {

struct Voice;

namespace channel_flags {
inline constexpr std::uint8_t kPitchChanged = 0x01;
inline constexpr std::uint8_t kTiePending = 0x08;
inline constexpr std::uint8_t kBeforeRelease = 0x20;  // envelope not yet released
inline constexpr std::uint8_t kVolumeChanged = 0x40;  // volume to recompute
}  // namespace channel_flags

inline constexpr std::uint16_t kNoPoint = 0xFFFF;  // gate or damp point not armed

struct EnvelopeSegment {
    std::uint32_t period = 0;  // frames per step; 0 ends the chain
    std::uint8_t steps = 0;
    std::int8_t change = 0;    // subtracted from the level each step (negative rises)
};

struct PitchOscillator {
    std::int16_t value = 0;  // pitch offset in 1/4096 of the pitch
    std::uint16_t cycle = 0;  // ticks per swing; 0 off, 0xFFFF never turns
    std::uint8_t speed = 0;   // ticks per change
    std::uint8_t delay = 0;   // ticks before the first change
    std::int16_t step = 0;
    std::uint8_t speedCounter = 0;
    std::uint16_t halfCycle = 0;
    std::int16_t currentStep = 0;
    std::uint8_t delayCounter = 0;
};

struct PitchSweep {
    std::int32_t accumulator = 0;  // high 16 bits: pitch offset in 1/4096
    std::uint32_t magnitude = 0;
    std::int8_t direction = 0;     // 0 off
    std::int8_t startDirection = 0;
    std::uint32_t limit = 0;
    std::uint8_t count = 0;        // for command 0xE4
};

struct VolumeEnvelope {
    struct Group {
        std::uint8_t ticks = 0;  // 0 ends the list
        std::int16_t delta = 0;
    };
    static constexpr int kGroups = 9;
    std::uint8_t mode = 0;  // 0 off; 1..4 as written; 5 and 6 internal
    std::int16_t value = 0;  // high byte: volume offset
    std::uint16_t start = 0;
    std::int16_t delta = 0;
    std::uint8_t ticksLeft = 0;
    std::uint8_t next = 0;   // next group
    std::array<Group, kGroups + 1> groups{};
};

struct LoopEntry {
    std::uint8_t count = 0;  // passes left, 0 meaning 256
    std::uint32_t position = 0;
};

struct Channel {
    // Stream (byte offsets into the song image).
    bool hasData = false;
    std::uint32_t position = 0;
    bool hasRepeatPoint = false;
    std::uint32_t repeatPoint = 0;
    std::uint16_t wait = 1;  // ticks until the next event
    bool ended = false;
    std::uint8_t loopPasses = 0;
    std::uint16_t framesToTick = 0;
    std::uint8_t flags = 0;
    std::uint8_t loopDepth = 0;  // 0..16
    std::array<LoopEntry, 16> loops{};
    bool hasPhraseStart = false;
    std::uint32_t phraseStart = 0;
    bool hasPhraseReturn = false;
    std::uint32_t phraseReturn = 0;
    std::uint8_t defaultLength = 0;

    // Sample playback, in 16-bit sample units relative to the voice's first sample.
    const Voice* voice = nullptr;          // selected voice; none: notes are rests
    const std::int16_t* samples = nullptr;
    std::uint32_t sampleEnd = 0;
    std::uint64_t samplePosition = 0;      // 32.16: position and fraction in one
    std::uint32_t loopLength = 0;          // 0: no loop
    std::uint8_t loopFraction = 0;         // 1/256 sample
    std::uint8_t oneShot = 0;
    std::uint8_t startAtLoop = 0;
    std::uint8_t rateCode = 0;
    std::uint16_t voiceSlot = 0;

    // Pitch.
    std::uint32_t baseStep = 0;  // 16.16
    std::uint32_t step = 0;      // 16.16, used per output frame
    std::int8_t transposition = 0;
    std::uint8_t octaveShift = 0;
    std::int16_t detune = 0;
    std::array<PitchOscillator, 2> oscillators{};
    PitchSweep sweep;

    // Level.
    std::uint8_t volume = 0x6F;
    std::int8_t pan = 0;
    std::uint8_t send = 0;
    std::uint8_t fadeAttenuation = 0;
    std::uint32_t fadeCountdown = 1;
    std::uint16_t leftScale = 0, rightScale = 0;
    std::uint32_t leftVolume = 0, rightVolume = 0;  // volume-table values 0..255
    VolumeEnvelope volumeEnvelope;

    // Envelope: parameters 0..7, ceiling (8), rate shift (9).
    std::array<std::uint8_t, 10> envelopeParams{0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0};
    std::uint8_t startLevel = 0;
    std::array<EnvelopeSegment, 5> segments{};
    std::uint16_t level = 0;  // high byte 0..254; 0 silent
    std::uint32_t segmentPeriod = 0;
    std::uint32_t segmentCountdown = 0;
    std::uint8_t stepsLeft = 0;
    std::int8_t stepChange = 0;
    std::uint8_t segment = 0;  // 1..5 once a note has started

    // Timing.
    std::uint16_t gatePoint = kNoPoint;
    std::uint16_t dampPoint = kNoPoint;
    std::uint16_t dampSetting = 1;
    std::uint8_t gateRatio = 0;  // 32 - q
    std::uint8_t gateAdd = 0;
    std::uint8_t gateMin = 0;
};

}  // namespace synth
