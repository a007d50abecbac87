#include "tools/kvvvoice/voice_builder.h"

#include "synth/engine_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kvvvoice {
namespace {

void putU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

double sinc(double x) { return x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

// Blackman-windowed sinc interpolation of `in` at position x, low-passed at `cutoff` (a fraction
// of the input's Nyquist frequency, 0 < cutoff <= 1); the kernel spans 2 * halfWidth input
// samples and its weights are normalised, so a constant stays constant.
double interpolate(std::span<const std::int16_t> in, double x, double cutoff, int halfWidth) {
    const auto centre = static_cast<long>(std::floor(x));
    double sum = 0, weights = 0;
    for (long i = centre - halfWidth + 1; i <= centre + halfWidth; ++i) {
        const double d = x - static_cast<double>(i);
        if (std::abs(d) >= halfWidth) continue;
        const double window = 0.42 + 0.5 * std::cos(std::numbers::pi * d / halfWidth) +
                              0.08 * std::cos(2 * std::numbers::pi * d / halfWidth);
        const double k = sinc(cutoff * d) * window;
        weights += k;
        if (i >= 0 && static_cast<std::size_t>(i) < in.size()) sum += k * in[static_cast<std::size_t>(i)];
    }
    return weights != 0 ? sum / weights : 0;
}

}  // namespace

std::optional<double> estimatePitch(std::span<const std::int16_t> samples, int sampleRate) {
    const int minLag = std::max(2, sampleRate / 2000);
    const int maxLag = sampleRate / 40;
    const std::size_t window = static_cast<std::size_t>(2 * maxLag);
    if (samples.size() < window + static_cast<std::size_t>(maxLag) + 2) return std::nullopt;
    const std::size_t start = (samples.size() - window - static_cast<std::size_t>(maxLag)) / 2;
    std::vector<double> d(static_cast<std::size_t>(maxLag) + 2, 0.0);
    for (int lag = 1; lag <= maxLag + 1; ++lag) {
        double s = 0;
        for (std::size_t i = 0; i < window; ++i) {
            const double diff = static_cast<double>(samples[start + i]) - samples[start + i + static_cast<std::size_t>(lag)];
            s += diff * diff;
        }
        d[static_cast<std::size_t>(lag)] = s;
    }
    // Cumulative mean normalised difference; the first dip below the threshold is the period.
    std::vector<double> cmnd(d.size(), 1.0);
    double running = 0;
    for (std::size_t lag = 1; lag < d.size(); ++lag) {
        running += d[lag];
        cmnd[lag] = running > 0 ? d[lag] * static_cast<double>(lag) / running : 1.0;
    }
    for (auto lag = static_cast<std::size_t>(minLag); lag <= static_cast<std::size_t>(maxLag); ++lag) {
        if (cmnd[lag] >= 0.1) continue;
        while (lag + 1 <= static_cast<std::size_t>(maxLag) && cmnd[lag + 1] < cmnd[lag]) ++lag;
        // Parabola through the dip and its neighbours for a fractional period.
        const double a = cmnd[lag - 1], b = cmnd[lag], c = cmnd[lag + 1];
        const double denominator = a - 2 * b + c;
        const double shift = denominator != 0 ? 0.5 * (a - c) / denominator : 0;
        return sampleRate / (static_cast<double>(lag) + shift);
    }
    return std::nullopt;
}

std::expected<BuiltVoice, std::string> buildVoice(std::span<const std::int16_t> samples, int sampleRate,
                                                  const BuildOptions& options) {
    if (options.rateCode < 0 || options.rateCode > 7) return std::unexpected("rate code must be 0..7");
    if (samples.empty() || sampleRate <= 0) return std::unexpected("the recording is empty");
    // Written so that NaN fails too. Below 20 Hz no note is heard, and the bound keeps the
    // resampling step and its kernel width finite and within int.
    if (options.pitchHz && !(*options.pitchHz >= 20 && *options.pitchHz <= sampleRate / 2.0))
        return std::unexpected("the pitch must be from 20 Hz to half the recording's sample rate");
    if (options.loopStartSeconds &&
        !(*options.loopStartSeconds >= 0 && *options.loopStartSeconds * sampleRate <= static_cast<double>(samples.size())))
        return std::unexpected("the loop start must lie within the recording");
    BuiltVoice built;
    if (options.pitchHz) {
        built.pitchHz = *options.pitchHz;
    } else if (auto estimated = estimatePitch(samples, sampleRate)) {
        built.pitchHz = *estimated;
    } else {
        return std::unexpected("no pitch found in the recording; give it with --pitch");
    }

    // Output sample j sits at input position j * step: one period of the recording becomes
    // outputRate / C4 output samples.
    const double outputRate = synth::kLadderRates[static_cast<std::size_t>(options.rateCode)];
    const double step = static_cast<double>(sampleRate) * kMiddleC / (built.pitchHz * outputRate);
    const double lengthD = std::floor(static_cast<double>(samples.size() - 1) / step) + 1;
    if (lengthD < 2 || lengthD > 0xFFFFFFF0u / 2) return std::unexpected("the voice would be too short or too long");
    built.length = static_cast<std::uint32_t>(lengthD);
    const double cutoff = std::min(1.0, 1.0 / step);
    std::vector<std::int16_t> out(built.length);
    for (std::uint32_t j = 0; j < built.length; ++j) {
        const double v = interpolate(samples, j * step, cutoff, static_cast<int>(std::ceil(16 / cutoff)));
        out[j] = static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
    }

    std::uint32_t loopStart = 0;
    std::uint8_t loopFraction = 0;
    if (options.loopStartSeconds) {
        // The loop runs to the end and is moved so that it holds whole periods.
        const double period = outputRate / kMiddleC;
        const double wanted = *options.loopStartSeconds * sampleRate / step;
        const double periods = std::floor((built.length - wanted) / period);
        if (periods < 1) return std::unexpected("the loop start leaves less than one period to loop");
        const double start = built.length - periods * period;
        loopStart = static_cast<std::uint32_t>(std::floor(start));
        long fraction = std::lround((start - loopStart) * 256);
        if (fraction == 256) {
            ++loopStart;
            fraction = 0;
        }
        if (loopStart + (fraction ? 1 : 0) >= built.length) return std::unexpected("the loop is too short");
        loopFraction = static_cast<std::uint8_t>(fraction);
        built.loopStart = loopStart + fraction / 256.0;
    }

    std::vector<std::uint8_t>& f = built.file;
    f.assign(256, 0);
    std::memcpy(f.data(), "FSPW", 4);
    putU16(f, 6, built.length & 0xFFFF);
    putU16(f, 64, built.length >> 16);
    putU16(f, 8, loopStart & 0xFFFF);
    putU16(f, 66, loopStart >> 16);
    f[10] = loopFraction;
    f[11] = static_cast<std::uint8_t>(options.rateCode);
    f[13] = 255;                                  // the engine's built-in envelope
    f[14] = options.loopStartSeconds ? 0 : 1;     // without a loop the note ends with the sample
    f[15] = 255;                                  // samples stored as they are
    std::fill(f.begin() + 48, f.begin() + 56, 0xFF);  // envelope limits: defaults
    f.reserve(256 + 2 * out.size());
    for (std::int16_t s : out) {
        f.push_back(static_cast<std::uint8_t>(s));
        f.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return built;
}

}  // namespace kvvvoice
