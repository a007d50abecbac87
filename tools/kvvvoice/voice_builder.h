#pragma once
// Turns a mono 16-bit recording into a PCM voice (".kvv", 16-bit "FSPW"): resampled to one of
// the eight rates of the voice rate ladder and retuned so that note 36 (o4c) sounds as C4
// (261.63 Hz), the pitch at which the engine plays a voice's own recording.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvvvoice {

inline constexpr double kMiddleC = 261.6255653005986;  // Hz

struct BuildOptions {
    int rateCode = 0;                  // 0..7: 44100, 33075, 22050, 16538, 11025, 8269, 5513, 4134 Hz
    std::optional<double> pitchHz;     // the recording's fundamental, 20 Hz..half its rate; estimated when absent
    std::optional<double> loopStartSeconds;  // within the recording; loop from here (moved so the loop is whole periods)
};

struct BuiltVoice {
    std::vector<std::uint8_t> file;  // the .kvv bytes
    double pitchHz = 0;              // the fundamental used for the retuning
    std::uint32_t length = 0;        // samples
    std::optional<double> loopStart;  // in output samples, fraction included
};

// The fundamental of a periodic recording (40..2000 Hz), from the cumulative mean normalised
// difference of its middle part; none when nothing periodic is found.
std::optional<double> estimatePitch(std::span<const std::int16_t> samples, int sampleRate);

std::expected<BuiltVoice, std::string> buildVoice(std::span<const std::int16_t> samples, int sampleRate,
                                                  const BuildOptions& options);

}  // namespace kvvvoice
