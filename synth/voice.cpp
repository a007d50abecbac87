/*
 * Loads voice files held in memory into Voice. parseVoice checks the header and then either reads
 * 16-bit little-endian samples or gets 8-bit ones. The 8-bit samples are stored as they are or
 * unpacked by unpack_fspp, with PackedBits as its bit reader, and are widened to 16 bits. Both
 * paths append the guard copy of the loop-start sample and leave a zeroed slot after it. Each
 * refusal goes through formatError with the offset concerned.
 */
#include "synth/voice.h"

#include <algorithm>
#include <cstring>

namespace synth {
namespace {

// Compares the first four bytes; parseVoice calls it only after checking that a full header is
// present.
bool hasMagic(std::span<const std::uint8_t> b, const char* magic) {
    return std::memcmp(b.data(), magic, 4) == 0;
}

// The byte is read as signed before scaling: 0x7F gives 32512 and 0x80 gives -32768, so the
// results span the 16-bit range without overflow.
std::int16_t widen8(std::uint8_t sample) {
    return static_cast<std::int16_t>(static_cast<std::int8_t>(sample) * 256);
}

}  // namespace

// Builds the value most significant bit first. When a read finds no byte left, it sets the flag,
// drops any bits already gathered and returns 0. Every later read also returns 0, because the
// position no longer moves.
unsigned PackedBits::get_bits(int w) {
    unsigned value = 0;
    for (int i = 0; i < w; ++i) {
        if (byte_ >= stream_.size()) {
            exhausted_ = true;
            return 0;
        }
        const unsigned bit = (stream_[byte_] >> (7 - bit_)) & 1u;
        value = (value << 1) | bit;
        if (++bit_ == 8) {
            bit_ = 0;
            ++byte_;
        }
    }
    return value;
}

// Sample 0 is the first source byte as it is; the rest is a bit stream of runs, each opened by a
// 4-bit code. Codes 0..11 are delta runs: bit 0 picks a 6- or 4-bit count plus one, bit 1
// subtracts instead of adding, and code/4 + 2 gives 2-, 3- or 4-bit deltas. Codes 12..15 are
// literal runs of 8-bit samples with 2-, 4-, 8- or 16-bit counts, without the plus one.
bool unpack_fspp(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination, std::size_t n) {
    if (n == 0) return true;
    // An empty source has no first sample, and a destination shorter than n cannot hold the
    // result.
    if (source.empty() || destination.size() < n) return false;
    std::uint8_t current = source[0];
    destination[0] = current;
    // The writer's stream carries n samples after the first one; the last of them is not kept.
    std::size_t produced = 1;
    // The target includes the trailing sample the stream carries, but success needs only n, so a
    // stream that lacks the trailing sample still passes.
    const std::size_t wanted = n + 1;
    PackedBits bits(source.subspan(1));
    // Samples at index n and beyond are counted but not stored, which keeps every write inside
    // destination.
    auto emit = [&](std::uint8_t sample) {
        if (produced < n) destination[produced] = sample;
        ++produced;
    };
    while (produced < wanted) {
        const unsigned code = bits.get_bits(4);
        if (bits.exhausted()) break;
        // Example: code 9 has bit 0 set (6-bit count field) and bit 1 clear (adding), and 9/4 + 2
        // = 4-bit deltas.
        if (code <= 11) {
            const unsigned count = bits.get_bits((code & 1) ? 6 : 4) + 1;
            const int width = static_cast<int>(code / 4) + 2;
            const bool minus = (code & 2) != 0;
            for (unsigned i = 0; i < count && produced < wanted && !bits.exhausted(); ++i) {
                const unsigned delta = bits.get_bits(width);
                if (bits.exhausted()) break;
                // Arithmetic wraps modulo 256: 10 - 7 - 7 gives 252.
                current = static_cast<std::uint8_t>(minus ? current - delta : current + delta);
                emit(current);
            }
        } else {
            unsigned count = 0;
            switch (code) {
            case 12: count = bits.get_bits(2); break;
            case 13: count = bits.get_bits(4); break;
            case 14: count = bits.get_bits(8); break;
            // Code 15's count is two bytes, high byte first: 0x01 then 0x02 give 258.
            default: count = bits.get_bits(8) * 256; count += bits.get_bits(8); break;
            }
            for (unsigned i = 0; i < count && produced < wanted && !bits.exhausted(); ++i) {
                const auto sample = static_cast<std::uint8_t>(bits.get_bits(8));
                if (bits.exhausted()) break;
                current = sample;
                emit(current);
            }
        }
        if (bits.exhausted()) break;
    }
    return produced >= n;
}

// Reads the shared header fields first, then branches on the magic. The rate code is checked
// before the magic, so a rate code above 7 is refused even in a file of unknown format.
std::expected<Voice, LoadError> parseVoice(std::span<const std::uint8_t> file) {
    if (file.size() < kVoiceHeaderSize) return formatError(0, "voice file shorter than its header");
    Voice v;
    std::memcpy(v.header.data(), file.data(), kVoiceHeaderSize);
    v.loopFraction = file[voice_header::kLoopFraction];
    v.rateCode = file[voice_header::kRateCode];
    v.envelopeSelector = file[voice_header::kEnvelopeSelector];
    v.oneShot = file[voice_header::kOneShot];
    if (v.rateCode > 7) return formatError(voice_header::kRateCode, "rate code above 7");
    const std::size_t dataBytes = file.size() - kVoiceHeaderSize;

    std::size_t sampleCount = 0;  // samples present, the guard excluded
    if (hasMagic(file, "FSPW")) {
        v.wide = true;
        // The wide length and loop start each join a low u16 (at 6 or 8) with a high u16 (at 64 or
        // 66): low 10 and high 1 give 65546.
        v.length = u16At(file, voice_header::kLength) |
                   static_cast<std::uint32_t>(u16At(file, voice_header::kLengthHigh)) << 16;
        v.loopStart = u16At(file, voice_header::kLoopStart) |
                      static_cast<std::uint32_t>(u16At(file, voice_header::kLoopStartHigh)) << 16;
        // Each wide sample takes two bytes, so the length can be at most half the data bytes; an
        // odd trailing byte does not count.
        if (v.length > dataBytes / 2) return formatError(voice_header::kLength, "length beyond the samples present");
        // A loop start below the length also keeps guardAt + 1 inside the file, since the length
        // is at most dataBytes / 2.
        if (v.loopStart >= v.length) return formatError(voice_header::kLoopStart, "loop start not below the length");
        // The file, then the two guard bytes right after it, read as 16-bit samples.
        std::vector<std::uint8_t> block(file.begin(), file.end());
        const std::size_t guardAt = kVoiceHeaderSize + 2 * static_cast<std::size_t>(v.loopStart);
        const std::uint8_t guardLow = block[guardAt], guardHigh = block[guardAt + 1];
        block.push_back(guardLow);
        block.push_back(guardHigh);
        // Counts every byte pair after the header, guard included, so the count can exceed length
        // + 1 when the file holds more data. The extra slot added by resize stays zero.
        sampleCount = (block.size() - kVoiceHeaderSize) / 2;
        v.samples.resize(sampleCount + 1);
        for (std::size_t i = 0; i < sampleCount; ++i) {
            const std::size_t at = kVoiceHeaderSize + 2 * i;
            // Little-endian: the low byte comes first.
            v.samples[i] = static_cast<std::int16_t>(block[at] | block[at + 1] << 8);
        }
        return v;
    }
    if (!hasMagic(file, "FSPP")) return formatError(0, "unknown voice magic");

    std::vector<std::uint8_t> narrow;
    v.length = u16At(file, voice_header::kLength);
    if (file[voice_header::kStorage] == voice_header::kStoredAsIs) {
        narrow.assign(file.begin() + kVoiceHeaderSize, file.end());
        if (v.length > narrow.size()) return formatError(voice_header::kLength, "length beyond the samples present");
    } else {
        // Packed lengths are read as signed 16-bit, so 0x8000 and above become negative and are
        // refused, as is 0.
        const auto n = static_cast<std::int16_t>(v.length);
        if (n <= 0) return formatError(voice_header::kLength, "packed length not positive");
        narrow.resize(static_cast<std::size_t>(n));
        // The reported offset is the file size, where the stream ran out.
        if (!unpack_fspp(file.subspan(kVoiceHeaderSize), narrow, narrow.size()))
            return formatError(file.size(), "packed stream ends early");
    }
    v.loopStart = u16At(file, voice_header::kLoopStart);
    // Checked after the samples are in hand, for both narrow forms.
    if (v.loopStart >= v.length) return formatError(voice_header::kLoopStart, "loop start not below the length");
    sampleCount = narrow.size();
    // Two extra slots: the guard at sampleCount and a zero after it.
    v.samples.resize(sampleCount + 2);
    for (std::size_t i = 0; i < sampleCount; ++i) v.samples[i] = widen8(narrow[i]);
    v.samples[sampleCount] = v.samples[v.loopStart];
    return v;
}

}  // namespace synth
