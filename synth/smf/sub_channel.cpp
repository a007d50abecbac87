/*
 * Writes a sub-channel's event stream: appends bounded by a capacity that depends on the
 * sub-channel's index, the conversion of input ticks into 48-per-quarter song ticks with the
 * rounding carried over, and the length that ends each pending event. write_length chooses the
 * length's form. A zero drops the event, the default length adds 0x80 to the pending byte, and a
 * third equal length sets a new default with 0x6A. Longer lengths are split into 192-tick pieces
 * joined by ties or rests, and a silent rest over 576 becomes a loop. Every byte goes through put,
 * so any form can throw StreamFull, and reset must run first to reserve the stream.
 */
#include "synth/smf/sub_channel.h"

namespace synth::smf {
namespace {

constexpr int kDefaultLengthCommand = 0x6A;
constexpr int kTieCommand = 0x74;
// Largest length one byte carries; longer ones are cut into pieces of 192.
constexpr std::int64_t kMaxLengthByte = 192;
constexpr std::int64_t kMaxDefaultForm = 96;

// A long rest: 192, then loops of 192-tick rests, then the remainder.
void writeLongRest(SubChannel& k, std::int64_t n) {
    k.put(static_cast<std::uint8_t>(kMaxLengthByte));
    n -= kMaxLengthByte;
    // Whole 192 pieces after the first one; a loop count is one byte, so at most 255 go into each
    // loop. For 1,000: 192, then q = 808 / 192 = 4 (768), then a rest of 40.
    std::int64_t q = n / kMaxLengthByte;
    while (q > 255) {
        for (std::uint8_t b : {0x60, 0xFF, 0x75, 0xC0, 0x61}) k.put(b);
        n -= 255 * kMaxLengthByte;
        q -= 255;
    }
    if (q > 0) {
        for (std::uint8_t b : {std::uint8_t{0x60}, static_cast<std::uint8_t>(q), std::uint8_t{0x75}, std::uint8_t{0xC0},
                               std::uint8_t{0x61}})
            k.put(b);
        n -= q * kMaxLengthByte;
    }
    // An exact multiple of 192 leaves no trailing rest.
    if (n != 0) {
        k.put(kRestEvent);
        k.put(static_cast<std::uint8_t>(n));
    }
}

}  // namespace

std::size_t SubChannel::capacityOf(int k) {
    if (k == 0) return 100000;
    if (k == 1) return 85714;
    if (k == 2) return 50000;
    if (k <= 5) return 33333;
    if (k <= 11) return 16666;
    if (k <= 19) return 10000;
    return 3333;
}

const char* SubChannel::overflowMessage(int k) {
    if (k <= 2) {
        static const char* const first[] = {"Too long track! Memory over. #0\n", "Too long track! Memory over. #1\n",
                                            "Too long track! Memory over. #2\n"};
        return first[k];
    }
    if (k <= 5) return "Too long track! Memory over. #3\n";
    if (k <= 19) return "Too long track! Memory over. #4\n";
    return "Too long track! Memory over. #5\n";
}

// The stream is moved out and back so its buffer survives the reset of every other field; with k
// unchanged, reserve allocates nothing.
void SubChannel::reset(int k) {
    std::vector<std::uint8_t> kept = std::move(stream);
    *this = SubChannel{};
    index = k;
    stream = std::move(kept);
    stream.clear();
    stream.reserve(capacityOf(k));
}

void SubChannel::put(std::uint8_t b) {
    // reset reserved exactly this capacity, so push_back never reallocates, and a full stream
    // keeps every byte written before the throw.
    if (stream.size() >= capacityOf(index)) throw StreamFull{overflowMessage(index)};
    stream.push_back(b);
}

void SubChannel::put16(std::uint16_t v) {
    put(static_cast<std::uint8_t>(v));
    put(static_cast<std::uint8_t>(v >> 8));
}

std::int64_t song_ticks(SubChannel& k, std::int64_t elapsed, std::int64_t now, int timeBase) {
    // Truncated first; the accumulator decides on one more. At time base 96, 3 ticks at a time:
    // now 3 gives 1 (144 - 96 is not above 48), now 6 gives 2 (288 - 192 = 96).
    std::int64_t t = elapsed * 48 / timeBase;
    k.accumulator += t * timeBase;
    if (now * 48 - k.accumulator > timeBase / 2) {
        k.accumulator += timeBase;
        ++t;
    }
    return t;
}

void write_length(SubChannel& k, std::int64_t n) {
    if (k.stream.empty()) return;
    if (n <= 0) {
        // A length of zero or less removes the pending event itself.
        k.stream.pop_back();
        return;
    }
    if (n <= kMaxDefaultForm) {
        auto& h = k.history;
        // A third equal length that differs from the default becomes the new default, written as
        // 0x6A, n, then the pending byte plus 0x80. Example: 30, 30, 30 while the default is 24.
        if (n != h[0] && n == h[1] && n == h[2]) {
            h[0] = static_cast<int>(n);
            const std::uint8_t pending = k.stream.back();
            k.stream.pop_back();
            k.put(kDefaultLengthCommand);
            k.put(static_cast<std::uint8_t>(n));
            k.put(static_cast<std::uint8_t>(pending + 0x80));
            return;
        }
        h[1] = h[2];
        h[2] = static_cast<int>(n);
        if (n == h[0]) {
            // At the default length only 0x80 is added to the pending byte; no length byte
            // follows.
            k.stream.back() = static_cast<std::uint8_t>(k.stream.back() + 0x80);
            return;
        }
    } else if (n > 3 * kMaxLengthByte && !k.sounding()) {
        writeLongRest(k, n);
        return;
    }
    // After each full piece, a tie repeating the output note or a new rest lets the next piece
    // carry on.
    while (n > kMaxLengthByte) {
        k.put(static_cast<std::uint8_t>(kMaxLengthByte));
        n -= kMaxLengthByte;
        if (k.sounding()) {
            k.put(kTieCommand);
            k.put(static_cast<std::uint8_t>(k.soundingOutput));
        } else {
            k.put(kRestEvent);
        }
    }
    k.put(static_cast<std::uint8_t>(n));
}

}  // namespace synth::smf
