// kvvvoice: makes a PCM voice (.kvv) for the synthesiser player from a mono 16-bit WAVE file
// (as sox writes one), resampled to a rate of the voice rate ladder and retuned to sound as C.
//
//   kvvvoice [--rate-code N] [--pitch HZ] [--loop-start SECONDS] IN.wav OUT.kvv
//
// Without --pitch the recording's fundamental is estimated. Without --loop-start the voice is
// one-shot: a note ends with the sample.

#include "platform/audio/wave_file.h"
#include "platform/files/files.h"
#include "tools/kvvvoice/voice_builder.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: kvvvoice [--rate-code 0..7] [--pitch HZ] [--loop-start SECONDS] IN.wav OUT.kvv\n");
    return 2;
}

// strtod also reads "nan" and "inf", which no option can use.
std::optional<double> finiteNumber(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;  // from_chars refuses a value outside int instead of wrapping it
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int badValue(const char* option, const char* wanted, const char* text) {
    std::fprintf(stderr, "kvvvoice: %s wants %s, not \"%s\"\n", option, wanted, text);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    kvvvoice::BuildOptions options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--rate-code" || arg == "--pitch" || arg == "--loop-start") && i + 1 < argc) {
            // Only the form of each value is checked here; buildVoice checks its range.
            const char* option = argv[i];
            const char* text = argv[++i];
            if (arg == "--rate-code") {
                const auto code = wholeNumber(text);
                if (!code) return badValue(option, "a whole number", text);
                options.rateCode = *code;
            } else {
                const auto value = finiteNumber(text);
                if (!value) return badValue(option, "a finite number", text);
                (arg == "--pitch" ? options.pitchHz : options.loopStartSeconds) = *value;
            }
        } else if (arg.starts_with("--")) {
            return usage();
        } else {
            files.emplace_back(arg);
        }
    }
    if (files.size() != 2) return usage();

    auto wave = platform::audio::readWaveFile(files[0]);
    if (!wave) {
        std::fprintf(stderr, "kvvvoice: %s: %s\n", files[0].c_str(), wave.error().message.c_str());
        return 1;
    }
    if (wave->format.channels != 1 || wave->format.bitsPerSample != 16) {
        std::fprintf(stderr, "kvvvoice: %s: need mono 16-bit samples (sox IN -c 1 -b 16 OUT.wav)\n", files[0].c_str());
        return 1;
    }
    std::vector<std::int16_t> samples(wave->samples.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(wave->samples[2 * i] | wave->samples[2 * i + 1] << 8);

    auto voice = kvvvoice::buildVoice(samples, wave->format.sampleRate, options);
    if (!voice) {
        std::fprintf(stderr, "kvvvoice: %s\n", voice.error().c_str());
        return 1;
    }
    if (auto written = platform::files::writeFileAtomic(files[1], voice->file); !written) {
        std::fprintf(stderr, "kvvvoice: %s\n", written.error().message.c_str());
        return 1;
    }
    std::printf("%s: %u samples, pitch %.2f Hz retuned to C, rate code %d%s\n", files[1].c_str(), voice->length,
                voice->pitchHz, options.rateCode, voice->loopStart ? ", looped" : ", one-shot");
    return 0;
}
