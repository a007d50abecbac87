#pragma once
// WAVE files in the encodings the system's wave audio device played, decoded to PCM: PCM of 8
// and 16 bits as they are, A-law and µ-law (G.711) and Microsoft ADPCM to 16 bits; one or two
// channels. Any other encoding is refused (WaveError::Kind::Unsupported). The input is treated
// as hostile like parseWave's.

#include "platform/audio/wave_file.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

namespace platform::audio {

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatMsAdpcm = 2;
inline constexpr std::uint16_t kWaveFormatALaw = 6;
inline constexpr std::uint16_t kWaveFormatMuLaw = 7;

std::expected<WaveSound, WaveError> decodeWave(std::span<const std::uint8_t> image);
std::expected<WaveSound, WaveError> decodeWaveFile(const std::filesystem::path& path,
                                                   std::size_t maxBytes = std::size_t{256} << 20);

// One G.711 byte as a 16-bit sample.
std::int16_t aLawToLinear(std::uint8_t value);
std::int16_t muLawToLinear(std::uint8_t value);

}  // namespace platform::audio
