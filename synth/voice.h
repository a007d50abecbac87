#pragma once
// PCM voice files (".kvv"): a 256-byte header and samples, 16-bit ("FSPW") or 8-bit ("FSPP",
// stored as they are or packed into a bit stream of delta and literal runs). A loaded voice
// holds its samples widened to signed 16 bits, followed by the guard sample (a copy of the
// loop-start sample, so that interpolation past the last sample reads the loop start).

#include "synth/load_error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

namespace synth {

inline constexpr std::size_t kVoiceHeaderSize = 256;

// Header byte offsets the engine reads.
namespace voice_header {
inline constexpr std::size_t kLength = 6;          // u16; FSPW: low half
inline constexpr std::size_t kLoopStart = 8;       // u16; FSPW: low half
inline constexpr std::size_t kLoopFraction = 10;   // 1/256 sample
inline constexpr std::size_t kRateCode = 11;       // 0..7 on the rate ladder
inline constexpr std::size_t kEnvelopeSelector = 13;  // low two bits: set; 255 built-in
inline constexpr std::size_t kOneShot = 14;
inline constexpr std::size_t kStorage = 15;        // 255 stored as is, else packed (FSPP)
inline constexpr std::size_t kEnvelopeSets = 16;   // 4 x 8 parameter bytes
inline constexpr std::size_t kEnvelopeLimits = 48;  // 4 x (ceiling, rate shift); 255 default
inline constexpr std::size_t kLengthHigh = 64;     // FSPW
inline constexpr std::size_t kLoopStartHigh = 66;  // FSPW
inline constexpr std::uint8_t kStoredAsIs = 255;
inline constexpr std::uint8_t kBuiltInEnvelope = 255;
}  // namespace voice_header

struct Voice {
    std::array<std::uint8_t, kVoiceHeaderSize> header{};
    // The samples, then the guard sample, then one zero so that a note started at a loop of
    // zero length (start-at-loop) reads nothing outside the voice.
    std::vector<std::int16_t> samples;
    std::uint32_t length = 0;     // samples the note plays before it loops or ends
    std::uint32_t loopStart = 0;  // sample index, below length
    std::uint8_t loopFraction = 0;
    std::uint8_t rateCode = 0;    // 0..7
    std::uint8_t envelopeSelector = voice_header::kBuiltInEnvelope;
    std::uint8_t oneShot = 0;
    bool wide = false;            // "FSPW"
};

// Reads a voice file held in memory. Refuses ("Not FM data: Format Error!") a bad magic, a
// length or loop start outside the samples present, a rate code above 7, and a packed stream
// with a non-positive length or too few samples.
std::expected<Voice, LoadError> parseVoice(std::span<const std::uint8_t> file);

// The packed stream's bit reader: most significant bit first, byte after byte.
class PackedBits {
public:
    explicit PackedBits(std::span<const std::uint8_t> stream) : stream_(stream) {}
    // The next w bits (1..8) as an unsigned number; 0 and exhausted() once the stream is used up.
    unsigned get_bits(int w);
    bool exhausted() const { return exhausted_; }

private:
    std::span<const std::uint8_t> stream_;
    std::size_t byte_ = 0;
    int bit_ = 0;  // bits of the current byte already taken
    bool exhausted_ = false;
};

// Unpacks n samples (8-bit) of a packed stream into `destination` (n bytes). False when the
// stream ends before n samples were produced.
bool unpack_fspp(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination, std::size_t n);

}  // namespace synth
