#pragma once
// Curve blocks written into a line record byte by byte, as a song part file holds them.

#include "composer/document/companion_midi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qor::testing {

// Writes a curve block field little-endian at an absolute record offset, as a file holds it.
inline void putCurveField(LineRecord& line, std::size_t offset, const void* value, std::size_t size) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(&line);
    std::memcpy(bytes + offset, value, size);  // the test machine is little-endian, like the file
}

// A curve block (volume at 29, modulation at 64, pitch bend at 96).
inline void setCurve(LineRecord& line, CurveKind which, int type, int resolution, std::uint32_t position, double rate,
                     std::int16_t base, std::int16_t span, double phase) {
    static constexpr std::size_t kStart[3] = {29, 64, 96};
    static constexpr std::size_t kPosition[3] = {32, 68, 100};
    static constexpr std::size_t kRate[3] = {40, 72, 104};
    static constexpr std::size_t kBase[3] = {48, 80, 112};
    static constexpr std::size_t kPhase[3] = {56, 88, 120};
    auto* bytes = reinterpret_cast<std::uint8_t*>(&line);
    bytes[kStart[which]] = static_cast<std::uint8_t>(type);
    bytes[kStart[which] + 1] = static_cast<std::uint8_t>(resolution);
    putCurveField(line, kPosition[which], &position, 4);
    putCurveField(line, kRate[which], &rate, 8);
    putCurveField(line, kBase[which], &base, 2);
    putCurveField(line, kBase[which] + 2, &span, 2);
    putCurveField(line, kPhase[which], &phase, 8);
}

}  // namespace qor::testing
