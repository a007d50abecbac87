#pragma once
// Data the MML compiler's stages share during one compilation: the reader of the text, the song
// buffer, the timebase, the voice marks and the waits and sends kept for the synchronisation.

#include "synth/mml/mml_error.h"
#include "synth/mml/mml_reader.h"
#include "synth/mml/song_output.h"

#include <array>
#include <cstdint>
#include <vector>

namespace synth::mml {

inline constexpr int kParts = 64;        // banks 0..3, letters A..P; part k is channel k
inline constexpr int kMaxLoopDepth = 16;
inline constexpr int kMaxWaits = 128;
inline constexpr int kMaxSends = 128;

// Voice marks: a voice is defined by a V line, used by a part, or both.
inline constexpr std::uint8_t kVoiceDefined = 1;
inline constexpr std::uint8_t kVoiceUsed = 2;

inline char bankOf(int part) { return static_cast<char>('0' + part / 16); }
inline char letterOf(int part) { return static_cast<char>('A' + part % 16); }

// A 'w': the part pauses here until a send of another part names it.
struct WaitEntry {
    int part = 0;
    std::int64_t ticks = 0;        // part ticks at the w
    std::size_t output = 0;        // song offset where the rest goes
    int repeatPointsBefore = 0;    // L commands of the part before the w
    int line = 0;
    MmlReader::Mark mark;          // the w in the text, for error echoes
    int sequence = 0;              // order of recording among waits and sends
    bool open = true;
};

// An 's': releases one wait of each target part.
struct SendEntry {
    int part = 0;
    std::int64_t ticks = 0;
    std::array<std::uint16_t, 4> targets{};  // per bank, bit n for letter 'A' + n
    int line = 0;
    int sequence = 0;
    bool open = true;
};

// What the driver keeps of a compiled part.
struct PartSummary {
    bool used = false;
    bool waits = false;           // the part has a w
    std::int64_t ticks = 0;
    std::int64_t repeatTicks = -1;  // ticks at the last L, -1 without one
    int repeatPoints = 0;          // number of L commands
};

struct CompilerData {
    MmlReader* reader = nullptr;   // the text being read (MML, later the voice definitions)
    SongOutput out;
    int timebase = 192;            // ticks per whole note, 4..255
    std::array<std::uint8_t, 256> voiceMarks{};
    std::array<std::uint8_t, 256> noteTable;
    std::vector<WaitEntry> waits;
    std::vector<SendEntry> sends;
    int sequence = 0;
    std::array<PartSummary, kParts> parts{};

    CompilerData() { noteTable.fill(0xFF); }
};

// Tick arithmetic in 64 bits; a result outside that range is error 22.
inline std::int64_t addTicks(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) throw MmlError{kWaitTooLong};
    return sum;
}
inline std::int64_t multiplyTicks(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) throw MmlError{kWaitTooLong};
    return product;
}

}  // namespace synth::mml
