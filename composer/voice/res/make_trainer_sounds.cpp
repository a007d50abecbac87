// Writes the singing trainers' four sounds into the folder named by its argument, each a PCM
// WAVE file, 16-bit mono at 22050 Hz, under 1.5 s, peaks well below full scale:
//   prob.wav    a short two-note cue before the question (0.32 s)
//   pinpon.wav  a bright two-tone chime, high then low, for a right answer (0.9 s)
//   buu.wav     a low buzzer for a wrong answer (0.6 s)
//   ganba.wav   a cheerful rising arpeggio that encourages after three wrong answers (1.1 s)
#include "platform/audio/wave_file.h"
#include "platform/files/files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kFadeSeconds = 0.004;  // keeps every start and end free of clicks

using Samples = std::vector<double>;  // -1..1

// One tone of `seconds` at `hz` with the given partials (relative amplitudes of harmonics 1, 2,
// ...), an exponential decay of `decayPerSecond` and short fades at both ends.
Samples Tone(double hz, double seconds, std::vector<double> partials, double decayPerSecond) {
    const int n = static_cast<int>(seconds * kRate);
    const int fade = static_cast<int>(kFadeSeconds * kRate);
    Samples out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (std::size_t k = 0; k < partials.size(); ++k)
            v += partials[k] * std::sin(2 * std::numbers::pi * hz * static_cast<double>(k + 1) * t);
        double envelope = std::exp(-decayPerSecond * t);
        if (i < fade) envelope *= static_cast<double>(i) / fade;
        if (n - 1 - i < fade) envelope *= static_cast<double>(n - 1 - i) / fade;
        out[static_cast<std::size_t>(i)] = v * envelope;
    }
    return out;
}

void Append(Samples& to, const Samples& more) { to.insert(to.end(), more.begin(), more.end()); }

// Scaled so that the loudest sample is `peak` of full scale.
std::vector<std::uint8_t> WaveFile(const Samples& samples, double peak) {
    double largest = 0;
    for (double s : samples) largest = std::max(largest, std::abs(s));
    const double gain = largest > 0 ? peak * 32767.0 / largest : 0;
    const platform::audio::PcmFormat format{.sampleRate = kRate, .channels = 1, .bitsPerSample = 16};
    const auto header = platform::audio::waveHeader(format, static_cast<std::uint32_t>(samples.size() * 2));
    std::vector<std::uint8_t> file(header.begin(), header.end());
    for (double s : samples) {
        const auto v = static_cast<std::uint16_t>(
            static_cast<std::int16_t>(std::lround(std::clamp(s * gain, -32767.0, 32767.0))));
        file.push_back(static_cast<std::uint8_t>(v));
        file.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return file;
}

Samples Question() {
    Samples s = Tone(988, 0.12, {1.0, 0.2}, 6);  // B5
    Append(s, Samples(static_cast<std::size_t>(0.04 * kRate), 0.0));
    Append(s, Tone(1319, 0.16, {1.0, 0.2}, 8));  // E6
    return s;
}

Samples Right() {
    Samples s = Tone(1568, 0.3, {1.0, 0.35, 0.1}, 4);  // G6 ("pin")
    Append(s, Tone(1245, 0.6, {1.0, 0.35, 0.1}, 3.5));  // D#6 ("pon")
    return s;
}

Samples Wrong() {
    // A square-like buzz from odd harmonics, held and then dying away.
    return Tone(98, 0.6, {1.0, 0, 0.5, 0, 0.33, 0, 0.25, 0, 0.2}, 1.5);
}

Samples Encourage() {
    Samples s;
    for (double hz : {523.25, 659.25, 783.99}) Append(s, Tone(hz, 0.16, {1.0, 0.3, 0.1}, 5));  // C5 E5 G5
    Append(s, Tone(1046.5, 0.62, {1.0, 0.3, 0.1}, 3));  // C6
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const struct {
        const char* name;
        Samples samples;
        double peak;
    } sounds[] = {
        {"prob.wav", Question(), 0.5},
        {"pinpon.wav", Right(), 0.6},
        {"buu.wav", Wrong(), 0.5},
        {"ganba.wav", Encourage(), 0.6},
    };
    for (const auto& s : sounds) {
        if (auto written = platform::files::writeFileAtomic(folder / s.name, WaveFile(s.samples, s.peak)); !written) {
            std::fprintf(stderr, "%s\n", written.error().message.c_str());
            return 1;
        }
    }
    return 0;
}
