// Voice analysis of WAVE recordings (16-bit mono 22050 Hz): time per second of audio and the
// notes found. Run bench/voice/run, which makes the recordings, scores the notes against the
// MIDI files they came from and puts aubionotes beside them.
//
//   voice_bench [--min-seconds S] FILE.wav...
//
// For each file it prints
//   file PATH seconds AUDIO_S runs N us_per_run T realtime X
//   note MIDI ONSET_S NEXT_S          (one line per detected note, octaves as heard)
// The analysis (segmentation, pitch, notes, note values) runs until S seconds (default 1) have
// passed, at least 3 times; T is the mean time of one whole analysis.

#include "composer/voice/voice_analyzer.h"
#include "platform/audio/wave_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool Analyse(const char* path, double minSeconds) {
    auto wave = platform::audio::readWaveFile(path);
    if (!wave) {
        std::fprintf(stderr, "%s: %s\n", path, wave.error().message.c_str());
        return false;
    }
    if (wave->format != platform::audio::PcmFormat{22050, 1, 16}) {
        std::fprintf(stderr, "%s: not 16-bit mono 22050 Hz\n", path);
        return false;
    }
    std::vector<std::int16_t> samples(wave->samples.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(wave->samples[2 * i] | (wave->samples[2 * i + 1] << 8));

    qor::CVoiceAnalyzer a;
    a.AllocBuffer(static_cast<std::uint32_t>(samples.size() / qor::kVoiceSampleRate + 1));
    a.SetRecording(samples);
    const double audioSeconds = double(samples.size()) / qor::kVoiceSampleRate;

    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    int runs = 0;
    std::chrono::duration<double> spent{};
    do {
        a.AnalyseRecording(120, false);
        ++runs;
        spent = Clock::now() - begin;
    } while (runs < 3 || spent.count() < minSeconds);
    const double perRun = spent.count() / runs;

    std::printf("file %s seconds %.3f runs %d us_per_run %.1f realtime %.0f\n", path, audioSeconds, runs,
                perRun * 1e6, audioSeconds / perRun);
    for (const qor::DetectedNote& n : a.GetDetectedNotes())
        std::printf("note %d %.4f %.4f\n", n.note, n.start / double(qor::kVoiceSampleRate),
                    n.nextStart / double(qor::kVoiceSampleRate));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    double minSeconds = 1.0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--min-seconds" && i + 1 < argc) {
            minSeconds = std::atof(argv[++i]);
            continue;
        }
        ok = Analyse(argv[i], minSeconds) && ok;
    }
    if (argc < 2) std::fprintf(stderr, "usage: voice_bench [--min-seconds S] FILE.wav...\n");
    return ok && argc >= 2 ? 0 : 1;
}
