#pragma once
// RIFF WAVE files with PCM samples: a reader that treats its input as hostile and the
// canonical 44-byte header for writers.

#include "platform/audio/pcm_format.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::audio {

struct WaveError {
    enum class Kind {
        Io,           // the file could not be read
        NotRiff,      // no "RIFF" at 0
        NotWave,      // no "WAVE" at 8
        Truncated,    // a chunk or the RIFF header runs past the end of the file
        BadChunk,     // a chunk is malformed (short "fmt ", second "fmt " or "data", ...)
        NoFormat,     // no "fmt " chunk before the "data" chunk
        NoData,       // no "data" chunk
        Unsupported,  // not PCM, or not 1..2 channels of 8 or 16 bits
    };
    Kind kind = Kind::BadChunk;
    std::size_t offset = 0;   // byte offset where the fault was found
    std::string message;      // English, with the offset
};

struct WaveLayout {
    PcmFormat format;
    std::size_t dataOffset = 0;  // first sample byte
    std::size_t dataBytes = 0;   // whole frames only (a trailing partial frame is ignored)
};

// The chunks of a RIFF WAVE image in any encoding: the "fmt " fields and where the "data"
// chunk lies. WAVE_FORMAT_EXTENSIBLE with the PCM sub-format gives the PCM tag 1.
struct WaveChunks {
    std::uint16_t formatTag = 0;
    int channels = 0;
    std::uint32_t sampleRate = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;
    std::size_t formatOffset = 0;  // first byte of the "fmt " chunk's body
    std::size_t formatBytes = 0;   // its declared size (at least 16)
    std::size_t dataOffset = 0;    // first byte of the "data" chunk's body
    std::size_t dataBytes = 0;     // its declared size (inside the image)
};

// Walks the chunks with the checks of parseWave; `checkFormat`, when given, judges the "fmt "
// chunk as soon as it is read and its error is the answer.
std::expected<WaveChunks, WaveError> parseWaveChunks(
    std::span<const std::uint8_t> image,
    const std::function<std::optional<WaveError>(const WaveChunks&)>& checkFormat = {});

// Finds the format and the samples of a RIFF WAVE image. Chunks are walked within the RIFF
// size and the file; every size is checked before use. A RIFF size past the end of the file
// is an error (Truncated), as is a "data" chunk that runs past it.
std::expected<WaveLayout, WaveError> parseWave(std::span<const std::uint8_t> image);

struct WaveSound {
    PcmFormat format;
    std::vector<std::uint8_t> samples;  // whole frames
};

// Reads and parses a WAVE file (at most maxBytes; larger files are refused without reading).
std::expected<WaveSound, WaveError> readWaveFile(const std::filesystem::path& path,
                                                 std::size_t maxBytes = std::size_t{256} << 20);

// Reads a whole file (at most maxBytes) and hands its bytes to `decode`; an error names the file.
std::expected<WaveSound, WaveError> readWaveWith(
    const std::filesystem::path& path, std::size_t maxBytes,
    const std::function<std::expected<WaveSound, WaveError>(std::span<const std::uint8_t>)>& decode);

// The 44-byte header of a canonical PCM WAVE file holding `dataBytes` sample bytes.
std::array<std::uint8_t, 44> waveHeader(const PcmFormat& format, std::uint32_t dataBytes);

}  // namespace platform::audio
