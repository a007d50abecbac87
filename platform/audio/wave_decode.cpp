/*
 * Decodes an in-memory WAVE image into interleaved PCM samples. parseWaveChunks locates the chunks
 * and calls checkFormat, which accepts mono or stereo PCM, A-law, mu-law and Microsoft ADPCM. For
 * ADPCM it also reads the coefficient table and samples per block into a setup that decodeWave
 * uses afterwards. decodeWave then copies whole PCM frames, expands each G.711 byte to a 16-bit
 * sample, or decodes ADPCM block by block, each block starting from its own header with fresh
 * channel state. Errors carry a kind, the byte offset in the image and a text ending with that
 * offset.
 */
#include "platform/audio/wave_decode.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

namespace platform::audio {
namespace {

using K = WaveError::Kind;

// Reads a little-endian 16-bit value at byte at and reinterprets it as signed: bytes FF FF give
// -1.
std::int16_t sample16(std::span<const std::uint8_t> s, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(s[at] | s[at + 1] << 8));
}

// Builds the error result; the text ends with the offset, as in "ADPCM fmt chunk too short at byte
// 20".
std::optional<WaveError> refuse(K kind, std::size_t offset, const std::string& what) {
    return WaveError{kind, offset, what + " at byte " + std::to_string(offset)};
}

// Appends a 16-bit sample low byte first: -2 becomes FE then FF.
void put16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Microsoft ADPCM: the coefficient pairs and the samples per block of the "fmt " chunk.
struct AdpcmSetup {
    // Samples per channel in a full block, as read from the fmt chunk.
    int samplesPerBlock = 0;
    // One pair per predictor index that a block header may name.
    std::vector<std::array<int, 2>> coefficients;
};

std::optional<WaveError> readAdpcmSetup(std::span<const std::uint8_t> image, const WaveChunks& c, AdpcmSetup& setup) {
    const std::size_t f = c.formatOffset;
    // Offsets are counted from the fmt chunk's body: block size at 12, bits per sample at 14,
    // samples per block at 18, coefficient count at 20 and the pairs from 22.
    if (c.bitsPerSample != 4) return refuse(K::Unsupported, f + 14, std::to_string(c.bitsPerSample) + " bits per ADPCM sample");
    if (c.formatBytes < 22) return refuse(K::BadChunk, f, "ADPCM fmt chunk too short");
    // Read as unsigned, so the count lies in 0 to 65535, and each pair needs 4 bytes past byte 22.
    const int count = static_cast<std::uint16_t>(sample16(image, f + 20));
    if (count < 1 || c.formatBytes < 22 + 4 * static_cast<std::size_t>(count))
        return refuse(K::BadChunk, f + 20, "ADPCM coefficient table does not fit the fmt chunk");
    setup.samplesPerBlock = static_cast<std::uint16_t>(sample16(image, f + 18));
    // Per channel the block header holds a predictor byte, a 2-byte step and two 2-byte samples.
    // Example: mono blocks of 256 bytes leave 249 bytes after the header, so at most 2 + 249 * 2 =
    // 500 samples.
    const int header = 7 * c.channels;
    // Two samples come from the block header, two more from every byte of one channel.
    if (c.blockAlign <= header || setup.samplesPerBlock < 2 ||
        setup.samplesPerBlock > 2 + (c.blockAlign - header) * 2 / c.channels)
        return refuse(K::BadChunk, f + 12, "ADPCM block size does not hold its samples");
    // Each pair is two signed 16-bit values, 4 bytes per predictor.
    for (int i = 0; i < count; ++i)
        setup.coefficients.push_back({sample16(image, f + 22 + 4 * i), sample16(image, f + 24 + 4 * i)});
    return std::nullopt;
}

// Decoder state of one channel within a block: the current step size and the coefficient pair
// chosen by the block header.
struct AdpcmChannel {
    int step = 0;
    std::array<int, 2> coefficient{};
};

// Decodes one 4-bit code against the channel's two previous output samples. Example: step 100,
// code 9 (signed -7) and a prediction of 500 give -700 + 500 = -200, and the step for the next
// code becomes 614 * 100 >> 8 = 239.
int adpcmNibble(int code, AdpcmChannel& channel, int previous, int beforePrevious) {
    static constexpr int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                            768, 614, 512, 409, 307, 230, 230, 230};
    // A run of large codes grows the step without end: it is held where the next growth and the
    // code's multiple still fit an int.
    static constexpr int kMaxStep = std::numeric_limits<int>::max() / 768;
    const int step = channel.step;
    // The new step serves the next code; this code is scaled by the old step saved above. Steps
    // never fall below 16.
    channel.step = std::clamp((kAdaptation[code] * step) >> 8, 16, kMaxStep);
    // Two products of 16-bit values can sum past an int.
    const auto predicted = static_cast<int>((std::int64_t{previous} * channel.coefficient[0] +
                                             std::int64_t{beforePrevious} * channel.coefficient[1]) >> 8);
    // Codes 8 to 15 stand for -8 to -1: 12 becomes 12 - 16 = -4.
    const int signedCode = code - ((code & 0x08) << 1);
    return std::clamp(signedCode * step + predicted, -32768, 32767);
}

// One block of `bytes` bytes: the header's two samples per channel, then a nibble per sample.
std::optional<WaveError> decodeAdpcmBlock(std::span<const std::uint8_t> block, std::size_t offset, int channels,
                                          int samples, const AdpcmSetup& setup, std::vector<std::uint8_t>& out) {
    // Two slots cover every case, since checkFormat accepts only mono and stereo.
    std::array<AdpcmChannel, 2> state{};
    std::size_t at = 0;
    for (int ch = 0; ch < channels; ++ch) {
        // Header order: all predictors, then all steps, then one sample per channel, then a second
        // sample per channel.
        const std::size_t predictor = block[at++];
        if (predictor >= setup.coefficients.size())
            return refuse(K::BadChunk, offset + at - 1, "ADPCM predictor outside the coefficient table");
        state[ch].coefficient = setup.coefficients[predictor];
    }
    for (int ch = 0; ch < channels; ++ch, at += 2) state[ch].step = sample16(block, at);
    std::vector<int> frames(static_cast<std::size_t>(samples) * channels);
    // The first sample read per channel goes to the second output frame, and the one read next
    // goes to the first.
    for (int ch = 0; ch < channels; ++ch, at += 2) frames[channels + ch] = sample16(block, at);
    for (int ch = 0; ch < channels; ++ch, at += 2) frames[ch] = sample16(block, at);
    // Decoding starts after the two frames taken from the header; each frame reads the same
    // channel one and two frames back.
    std::size_t i = 2 * static_cast<std::size_t>(channels);
    int ch = 0;
    // Stops when the block's sample count is reached or its bytes run out; the high nibble comes
    // before the low one, and channels alternate per nibble.
    for (; i < frames.size() && at < block.size(); ++at) {
        for (int code : {block[at] >> 4, block[at] & 0x0F}) {
            if (i >= frames.size()) break;
            frames[i] = adpcmNibble(code, state[ch], frames[i - channels], frames[i - 2 * channels]);
            ++i;
            ch = (ch + 1) % channels;
        }
    }
    // Frames left unfilled because the bytes ran out first are written as zero.
    for (int v : frames) put16(out, v);
    return std::nullopt;
}

// Checks run in order: channels, rate, then the per-format rules; the first failure is returned
// with the offset of the fmt field at fault.
std::optional<WaveError> checkFormat(std::span<const std::uint8_t> image, const WaveChunks& c, AdpcmSetup& adpcm) {
    const std::size_t f = c.formatOffset;
    if (c.channels != 1 && c.channels != 2) return refuse(K::Unsupported, f + 2, std::to_string(c.channels) + " channels");
    // Rates outside 1000 to 384000 Hz are refused.
    if (c.sampleRate < 1000 || c.sampleRate > 384000) return refuse(K::Unsupported, f + 4, "sample rate " + std::to_string(c.sampleRate));
    switch (c.formatTag) {
        case kWaveFormatPcm:
            if (c.bitsPerSample != 8 && c.bitsPerSample != 16)
                return refuse(K::Unsupported, f + 14, std::to_string(c.bitsPerSample) + " bits per sample");
            // A frame is one sample per channel, so 16-bit stereo needs a block alignment of 4.
            if (c.blockAlign != c.channels * (c.bitsPerSample / 8))
                return refuse(K::BadChunk, f + 12, "block alignment does not match channels and bits");
            return std::nullopt;
        case kWaveFormatALaw:
        case kWaveFormatMuLaw:
            if (c.bitsPerSample != 8) return refuse(K::Unsupported, f + 14, std::to_string(c.bitsPerSample) + " bits per G.711 sample");
            // G.711 stores one byte per sample, so a frame is one byte per channel.
            if (c.blockAlign != c.channels) return refuse(K::BadChunk, f + 12, "block alignment does not match the channels");
            return std::nullopt;
        // Only this case fills adpcm, which decodeWave reads later.
        case kWaveFormatMsAdpcm: return readAdpcmSetup(image, c, adpcm);
        default: return refuse(K::Unsupported, f, "format tag " + std::to_string(c.formatTag) + " cannot be played");
    }
}

}  // namespace

// Expands one G.711 A-law byte to a linear 16-bit sample: after the XOR, bits 4 to 6 pick the
// segment, the low four bits the step within it, and bit 7 the sign. Example: 0xD5 gives a = 0x80,
// segment 0 and t = 8, so +8.
std::int16_t aLawToLinear(std::uint8_t value) {
    const int a = value ^ 0x55;
    int t = (a & 0x0F) << 4;
    const int segment = (a & 0x70) >> 4;
    if (segment == 0) {
        t += 8;
    } else {
        t = (t + 0x108) << (segment - 1);
    }
    return static_cast<std::int16_t>((a & 0x80) ? t : -t);
}

// Expands one G.711 mu-law byte after inverting it: 0xFF gives u = 0 and t = 0x84, so the result
// is 0.
std::int16_t muLawToLinear(std::uint8_t value) {
    const int u = static_cast<std::uint8_t>(~value);
    const int t = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return static_cast<std::int16_t>((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

std::expected<WaveSound, WaveError> decodeWave(std::span<const std::uint8_t> image) {
    AdpcmSetup adpcm;
    // checkFormat runs through parseWaveChunks and is what fills adpcm for the ADPCM case below.
    auto chunks = parseWaveChunks(image, [&](const WaveChunks& c) { return checkFormat(image, c, adpcm); });
    if (!chunks) return std::unexpected(chunks.error());
    const WaveChunks& c = *chunks;
    // The decoders read only this span of the image.
    const auto data = image.subspan(c.dataOffset, c.dataBytes);
    WaveSound sound;
    // Only PCM keeps its own bit depth; G.711 and ADPCM are decoded to 16-bit.
    sound.format = PcmFormat{static_cast<int>(c.sampleRate), c.channels, c.formatTag == kWaveFormatPcm ? c.bitsPerSample : 16};
    switch (c.formatTag) {
        case kWaveFormatPcm: {
            const std::size_t frame = static_cast<std::size_t>(sound.format.bytesPerFrame());
            // A trailing partial frame is dropped: 1003 bytes of 16-bit stereo keep 1000.
            sound.samples.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(data.size() / frame * frame));
            break;
        }
        case kWaveFormatALaw:
        case kWaveFormatMuLaw: {
            // Whole frames only: 101 stereo bytes keep 100, which become 200 output bytes.
            const std::size_t usable = data.size() / static_cast<std::size_t>(c.channels) * static_cast<std::size_t>(c.channels);
            sound.samples.reserve(usable * 2);
            for (std::size_t i = 0; i < usable; ++i)
                put16(sound.samples, c.formatTag == kWaveFormatALaw ? aLawToLinear(data[i]) : muLawToLinear(data[i]));
            break;
        }
        case kWaveFormatMsAdpcm: {
            const std::size_t block = static_cast<std::size_t>(c.blockAlign);
            const std::size_t header = 7 * static_cast<std::size_t>(c.channels);
            // A block is decoded only if its header fits, so a shorter tail is skipped. Example:
            // 1030 bytes in 512-byte mono blocks decode the blocks at 0 and 512 and drop the 6
            // bytes at 1024.
            for (std::size_t at = 0; at + header <= data.size(); at += block) {
                const std::size_t bytes = std::min(block, data.size() - at);
                // A short last block holds two header samples and two per byte of one channel.
                const int samples = bytes == block ? adpcm.samplesPerBlock
                                                   : static_cast<int>(2 + (bytes - header) * 2 / static_cast<std::size_t>(c.channels));
                // Example of a short last block: 88 mono bytes give 2 + 81 * 2 = 164 samples. The
                // offset passed is counted in the whole image, so errors point at the image byte.
                if (auto error = decodeAdpcmBlock(data.subspan(at, bytes), c.dataOffset + at, c.channels, samples, adpcm,
                                                  sound.samples))
                    return std::unexpected(std::move(*error));
            }
            break;
        }
        default: break;
    }
    return sound;
}

// Hands decodeWave to readWaveWith as the decoder for the file's bytes, passing maxBytes along.
std::expected<WaveSound, WaveError> decodeWaveFile(const std::filesystem::path& path, std::size_t maxBytes) {
    return readWaveWith(path, maxBytes, [](std::span<const std::uint8_t> image) { return decodeWave(image); });
}

}  // namespace platform::audio
