#include "synth/engine_tables.h"

#include <cassert>

namespace synth {
namespace {

// floor(2^(23 + k/12)) for the top octave, k = 0..11.
constexpr std::array<std::uint32_t, 12> kTopOctave = {
    8388608, 8887420, 9415894, 9975792, 10568983, 11197448,
    11863283, 12568710, 13316085, 14107900, 14946800, 15835583,
};

EngineTables build() {
    EngineTables t;
    std::uint64_t v = std::uint64_t{0xFFFF} << 32;  // 48-bit running value
    for (int k = 0; k < 256; ++k) {
        t.volume[255 - k] = static_cast<std::uint16_t>((v >> 40) & 0xFF);
        v = (v >> 16) * 0xF526;
    }
    for (int k = 0; k < 12; ++k) t.pitch[156 + k] = kTopOctave[k];
    for (int i = 155; i >= 0; --i) t.pitch[i] = t.pitch[i + 12] >> 1;
    for (int i = -12; i < 144; ++i) t.pitch34[i + 12] = t.pitch[12 + i] * 3 / 4;
    for (int i = 0; i < 144; ++i) t.pitch43[i] = t.pitch[i] * 4 / 3;
    return t;
}

}  // namespace

std::uint32_t EngineTables::step(int rateCode, int rateIndex, int note) const {
    // Row starts: rate code 0 at rate index 0 is pitch[36] (note 36 at the recording's own
    // pitch); two rate indices further down the ladder are an octave up; each two rate codes
    // down the ladder are an octave down; the odd rungs are the 3/4 rates.
    assert(rateCode >= 0 && rateCode < 8 && rateIndex >= 0 && rateIndex < kRateIndices && note >= 0 && note < 96);
    const int octavesDown = rateCode / 2;
    const int octavesUp = rateIndex / 2;
    const int shift = 12 * (octavesUp - octavesDown) + note;
    if (rateCode % 2 == 0) {
        if (rateIndex % 2 == 0) return pitch[static_cast<std::size_t>(36 + shift)];
        return pitch43[static_cast<std::size_t>(36 + shift)];
    }
    if (rateIndex % 2 == 0) return pitch34[static_cast<std::size_t>(24 + shift + 12)];
    return pitch[static_cast<std::size_t>(36 + shift)];
}

const EngineTables& EngineTables::get() {
    static const EngineTables tables = build();
    return tables;
}

}  // namespace synth
