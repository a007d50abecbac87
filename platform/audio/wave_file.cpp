/*
 * Parses RIFF WAVE images, reads WAVE files into memory and builds the canonical 44-byte PCM
 * header. parseWaveChunks walks the chunks, checking every size against the RIFF size and the
 * image before reading, and hands the "fmt " fields to an optional check. parseWave supplies a
 * PCM-only check and trims the data to whole frames, and readWaveFile reads through readWaveWith
 * and copies those frames out. The little-endian readers do no range checks, so each caller proves
 * the range first.
 */
#include "platform/audio/wave_file.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"

#include <cstring>

namespace platform::audio {
namespace {

// Little-endian read of four bytes; span indexing is unchecked, so at + 4 must already be known to
// lie inside s.
std::uint32_t le32(std::span<const std::uint8_t> s, std::size_t at) {
    return std::uint32_t(s[at]) | std::uint32_t(s[at + 1]) << 8 | std::uint32_t(s[at + 2]) << 16 |
           std::uint32_t(s[at + 3]) << 24;
}
std::uint16_t le16(std::span<const std::uint8_t> s, std::size_t at) {
    return static_cast<std::uint16_t>(s[at] | s[at + 1] << 8);
}
bool tagIs(std::span<const std::uint8_t> s, std::size_t at, const char* tag) {
    return std::memcmp(s.data() + at, tag, 4) == 0;
}

// Every failure goes through here; the message ends with the offset, so a missing tag at 0 reads
// "no RIFF header at byte 0".
std::unexpected<WaveError> fail(WaveError::Kind kind, std::size_t offset, const std::string& what) {
    return std::unexpected(WaveError{kind, offset, what + " at byte " + std::to_string(offset)});
}

// The PCM sub-format of WAVE_FORMAT_EXTENSIBLE: 00000001-0000-0010-8000-00aa00389b71.
constexpr std::uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8); p[2] = std::uint8_t(v >> 16); p[3] = std::uint8_t(v >> 24);
}
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8);
}

}  // namespace

std::expected<WaveChunks, WaveError> parseWaveChunks(
    std::span<const std::uint8_t> image, const std::function<std::optional<WaveError>(const WaveChunks&)>& checkFormat) {
    using K = WaveError::Kind;
    // Under 12 bytes there is no room for RIFF, size and WAVE: four or more bytes that are not
    // RIFF give NotRiff, anything else Truncated at the image length (3 bytes give offset 3).
    if (image.size() < 12) {
        if (image.size() >= 4 && !tagIs(image, 0, "RIFF")) return fail(K::NotRiff, 0, "no RIFF header");
        return fail(K::Truncated, image.size(), "file ends inside the RIFF header");
    }
    if (!tagIs(image, 0, "RIFF")) return fail(K::NotRiff, 0, "no RIFF header");
    if (!tagIs(image, 8, "WAVE")) return fail(K::NotWave, 8, "RIFF form is not WAVE");
    // The RIFF size counts from byte 8 and is computed in 64 bits so a size of 0xFFFFFFFF cannot
    // wrap; a size of 36 ends the RIFF data at byte 44.
    const std::uint64_t riffEnd = std::uint64_t{le32(image, 4)} + 8;
    if (riffEnd > image.size()) return fail(K::Truncated, 4, "RIFF size runs past the end of the file");
    if (riffEnd < 12) return fail(K::BadChunk, 4, "RIFF size too small");

    WaveChunks chunks;
    bool haveFormat = false;
    std::uint64_t at = 12;
    // Only a whole 8-byte chunk header inside the RIFF data is read, and riffEnd is at most the
    // image size, so the tag and size reads stay in range.
    while (at + 8 <= riffEnd) {
        const std::size_t chunk = static_cast<std::size_t>(at);
        const std::uint64_t size = le32(image, chunk + 4);
        const std::uint64_t body = at + 8;
        if (body + size > riffEnd) return fail(K::Truncated, chunk, "chunk runs past the end of the RIFF data");
        if (tagIs(image, chunk, "fmt ")) {
            if (haveFormat) return fail(K::BadChunk, chunk, "second fmt chunk");
            if (size < 16) return fail(K::BadChunk, chunk, "fmt chunk shorter than 16 bytes");
            const std::size_t f = static_cast<std::size_t>(body);
            chunks.formatTag = le16(image, f);
            chunks.channels = le16(image, f + 2);
            chunks.sampleRate = le32(image, f + 4);
            chunks.blockAlign = le16(image, f + 12);
            chunks.bitsPerSample = le16(image, f + 14);
            chunks.formatOffset = f;
            chunks.formatBytes = static_cast<std::size_t>(size);
            if (chunks.formatTag == 0xFFFE) {  // extensible: the real format is the sub-format GUID
                // The extension size at f + 16 must be at least 22 and the chunk at least 40
                // bytes, so the sub-format at f + 24 through f + 39 lies inside it.
                if (size < 40 || le16(image, f + 16) < 22)
                    return fail(K::BadChunk, chunk, "extensible fmt chunk too short");
                if (std::memcmp(image.data() + f + 24, kPcmSubFormat, 16) != 0)
                    return fail(K::Unsupported, f + 24, "extensible format is not PCM");
                // Extensible PCM is reported as tag 1, so the check and callers see plain PCM.
                chunks.formatTag = 1;
            }
            // Runs before the chunk counts as read; the check's error is returned as it is, offset
            // and all.
            if (checkFormat)
                if (auto error = checkFormat(chunks)) return std::unexpected(std::move(*error));
            haveFormat = true;
        } else if (tagIs(image, chunk, "data")) {
            if (!haveFormat) return fail(K::NoFormat, chunk, "data chunk before any fmt chunk");
            chunks.dataOffset = static_cast<std::size_t>(body);
            chunks.dataBytes = static_cast<std::size_t>(size);
            return chunks;
        }
        // A 5-byte chunk at 12 puts the next header at 12 + 8 + 5 + 1 = 26; the walk may end one
        // byte past riffEnd.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    // No data chunk inside the RIFF data; a missing fmt is reported ahead of it.
    if (!haveFormat) return fail(K::NoFormat, static_cast<std::size_t>(at), "no fmt chunk");
    return fail(K::NoData, static_cast<std::size_t>(at), "no data chunk");
}

std::expected<WaveLayout, WaveError> parseWave(std::span<const std::uint8_t> image) {
    using K = WaveError::Kind;
    // Admits only PCM, one or two channels, 8 or 16 bits, 1000 to 384000 Hz, and a block alignment
    // of exactly one frame (4 for 16-bit stereo); each refusal points at its field in the fmt
    // body.
    auto pcmOnly = [](const WaveChunks& c) -> std::optional<WaveError> {
        const std::size_t f = c.formatOffset;
        auto bad = [](WaveError::Kind kind, std::size_t offset, const std::string& what) {
            return std::optional<WaveError>(fail(kind, offset, what).error());
        };
        if (c.formatTag != 1) return bad(K::Unsupported, f, "format tag " + std::to_string(c.formatTag) + " is not PCM");
        if (c.channels != 1 && c.channels != 2) return bad(K::Unsupported, f + 2, std::to_string(c.channels) + " channels");
        if (c.bitsPerSample != 8 && c.bitsPerSample != 16)
            return bad(K::Unsupported, f + 14, std::to_string(c.bitsPerSample) + " bits per sample");
        if (c.sampleRate < 1000 || c.sampleRate > 384000)
            return bad(K::Unsupported, f + 4, "sample rate " + std::to_string(c.sampleRate));
        if (c.blockAlign != c.channels * (c.bitsPerSample / 8))
            return bad(K::BadChunk, f + 12, "block alignment does not match channels and bits");
        return std::nullopt;
    };
    auto chunks = parseWaveChunks(image, pcmOnly);
    if (!chunks) return std::unexpected(chunks.error());
    WaveLayout layout;
    layout.format = PcmFormat{static_cast<int>(chunks->sampleRate), chunks->channels, chunks->bitsPerSample};
    const std::size_t frame = static_cast<std::size_t>(layout.format.bytesPerFrame());
    layout.dataOffset = chunks->dataOffset;
    // Trims to whole frames: with 4-byte frames a declared 1001 bytes gives 1000.
    layout.dataBytes = chunks->dataBytes / frame * frame;
    return layout;
}

std::expected<WaveSound, WaveError> readWaveWith(
    const std::filesystem::path& path, std::size_t maxBytes,
    const std::function<std::expected<WaveSound, WaveError>(std::span<const std::uint8_t>)>& decode) {
    auto bytes = files::readWholeFile(path, maxBytes);
    if (!bytes) return std::unexpected(WaveError{WaveError::Kind::Io, 0, bytes.error().message});
    auto sound = decode(*bytes);
    if (!sound) {
        WaveError e = sound.error();
        // Decode errors keep their kind and offset and gain the file's display name in front.
        e.message = text::pathForDisplay(path) + ": " + e.message;
        return std::unexpected(std::move(e));
    }
    return sound;
}

std::expected<WaveSound, WaveError> readWaveFile(const std::filesystem::path& path, std::size_t maxBytes) {
    return readWaveWith(path, maxBytes, [](std::span<const std::uint8_t> image) -> std::expected<WaveSound, WaveError> {
        auto layout = parseWave(image);
        if (!layout) return std::unexpected(layout.error());
        WaveSound sound;
        sound.format = layout->format;
        sound.samples.assign(image.begin() + static_cast<std::ptrdiff_t>(layout->dataOffset),
                             image.begin() + static_cast<std::ptrdiff_t>(layout->dataOffset + layout->dataBytes));
        return sound;
    });
}

std::array<std::uint8_t, 44> waveHeader(const PcmFormat& format, std::uint32_t dataBytes) {
    std::array<std::uint8_t, 44> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes, which is 36 more header bytes plus
    // the data, so 1000 data bytes give 1036.
    put32(h.data() + 4, dataBytes + 36);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);
    put16(h.data() + 20, 1);
    put16(h.data() + 22, static_cast<std::uint16_t>(format.channels));
    put32(h.data() + 24, static_cast<std::uint32_t>(format.sampleRate));
    put32(h.data() + 28, static_cast<std::uint32_t>(format.bytesPerSecond()));
    put16(h.data() + 32, static_cast<std::uint16_t>(format.bytesPerFrame()));
    put16(h.data() + 34, static_cast<std::uint16_t>(format.bitsPerSample));
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, dataBytes);
    return h;
}

}  // namespace platform::audio
