#include "composer/document/midi_helpers.h"

#include "composer/document/shared_field.h"

#include <bit>

namespace qor {

void NoteSetClear(NoteSet& set) {
    set.count = 0;
    for (auto& w : set.bits) w = 0;
}

bool NoteSetHas(const NoteSet& set, int note) {
    if (note < kLowestNote || note > kHighestNote) return false;
    const int i = note - kLowestNote;
    return (set.bits[i / 16] >> (i % 16)) & 1u;
}

int NoteSetNext(const NoteSet& set, int note) {
    if (note < kLowestNote) note = kLowestNote;
    for (int n = note; n <= kHighestNote; ++n) {
        if (NoteSetHas(set, n)) return n;
    }
    return -1;
}

int NoteSetBitCount(const NoteSet& set) {
    int c = 0;
    for (auto w : set.bits) c += std::popcount(static_cast<unsigned>(w));
    return c;
}

std::uint32_t LineLengthMs(const LineRecord& line) {
    const int kind = LineKindOf(line);
    // The effect sheet's test play may change the tempo while the player reads it.
    const std::uint16_t tempo = LoadShared(line.tempo);
    if (!IsMusicalKind(kind) || tempo == 0) return 0;
    // Length in thirty-seconds: 32, 16, 8, 4, 2, 1 for whole .. thirty-second.
    const std::uint64_t units = 32u >> ((kind - 1) % 6);
    std::uint64_t num = 1, den = 1;
    switch (LineDots(line)) {
    case 1: num = 3; den = 2; break;
    case 2: num = 7; den = 4; break;
    default: break;
    }
    // 240000 ms per whole note at tempo 1; one division keeps dotted values exact to the ms.
    std::uint64_t ms = (240000u * units * num) / (32u * tempo * den);
    const int k = TupletKind(line);
    if (k >= 3 && k <= 7) {
        const std::uint64_t scaled = (k - 1) * ms;
        ms = scaled / k;
        if (TupletPosition(line) == kTupletFirst) ms += scaled % k;
    }
    return static_cast<std::uint32_t>(ms);
}

}  // namespace qor
