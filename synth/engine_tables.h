#pragma once
// Fixed tables of the synthesis engine: the logarithmic volume table, the pitch steps and the
// output rates. All integer; built once and shared read-only.

#include <array>
#include <cstdint>

namespace synth {

inline constexpr int kRateIndices = 5;  // output rates the engine plays: 0..4
// Output sample rate by rate index (Hz).
inline constexpr std::array<int, kRateIndices> kSampleRates = {44100, 33075, 22050, 16538, 11025};
// The whole rate ladder, also the recording rates of voice rate codes 0..7 (Hz).
inline constexpr std::array<int, 8> kLadderRates = {44100, 33075, 22050, 16538, 11025, 8269, 5513, 4134};
// Output frames per tick unit (1/2756.25 s) by rate index.
inline constexpr std::array<std::uint32_t, 8> kTickUnitFrames = {16, 12, 8, 6, 4, 3, 2, 1};

struct EngineTables {
    // volume[k]: mixer gain 0..255; each step is 0.376 dB; entries 0..126 are 0.
    std::array<std::uint16_t, 256> volume{};
    // pitch[i]: 16.16 step per output frame, 14 octaves; pitch[72] = 1.0.
    std::array<std::uint32_t, 168> pitch{};
    // Three-quarter steps pitch[12 + i] * 3 / 4 for i = -12..143, stored from i = -12 so that
    // the lowest rate code's first octave has entries of its own.
    std::array<std::uint32_t, 156> pitch34{};
    // Four-thirds steps pitch[i] * 4 / 3, i = 0..143.
    std::array<std::uint32_t, 144> pitch43{};

    // Step for a voice of rate code 0..7 played at rate index 0..4, note 0..95.
    std::uint32_t step(int rateCode, int rateIndex, int note) const;

    static const EngineTables& get();
};

}  // namespace synth
