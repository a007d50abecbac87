// Render speed of the synthesiser engine on a 16-channel song, and the same music as a
// Standard MIDI File for the peer renderers (bench/synth/run drives both).
//
//   synth_bench render SECONDS [RATE_INDEX] [CHANNELS] [RUNS]
//       renders SECONDS of audio and prints "audio_seconds wall_seconds realtime_multiple
//       cpu_seconds cpu_realtime_multiple", medians of RUNS runs (the CPU time is the render
//       thread's own, which a shared machine does not stretch)
//   synth_bench write-midi PATH SECONDS     the comparable MIDI file (format 0)
//   synth_bench write-wave PATH SECONDS     the song rendered to a 16-bit WAVE (to listen to)
//   synth_bench effects SECONDS [RUNS]
//       renders the song with the MIDI converter's effect preamble (echo of 250 tick units,
//       two chorus set-ups) at effect settings 0 and 2 and prints both times and the extra cost
//       of the effects (goal: under 30 %)
//   synth_bench hash SECONDS [RATE_INDEX] [CHANNELS] [EFFECT]
//       prints a 64-bit FNV-1a hash of every output sample, to show that a change to the
//       engine leaves its output bit for bit as it was
//
// The song: 16 channels, each looping an eighth-note figure (24 ticks of 448 frames, the
// converter's tempo) over a 4-voice set of looped 44100 Hz waveforms, with vibrato on every
// other channel and the pan spread; every channel sounds all the time.

#include "synth/engine.h"
#include "synth/song_loader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <time.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace synth;

constexpr int kChannels = 16;
constexpr int kTicksPerNote = 24;
constexpr std::uint16_t kTempo = 28;  // tick units: 448 frames a tick at 44100 Hz
// Note figure (song note numbers; 36 is the voice's own pitch).
constexpr int kFigure[8] = {0, 4, 7, 12, 7, 4, 2, 5};

void putU16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

int channelBaseNote(int k) { return 24 + (k * 5) % 24; }

Bytes voiceFile(int kind) {
    // 2 seconds, looped over the last 1000 periods of a 64-sample cycle.
    const int period = 64, length = 44100 * 2 / period * period;
    Bytes b(256, 0);
    std::memcpy(b.data(), "FSPW", 4);
    putU16(b, 6, length & 0xFFFF);
    putU16(b, 8, (length - 1000 * period) & 0xFFFF);
    putU16(b, 64, length >> 16);
    putU16(b, 66, (length - 1000 * period) >> 16);
    b[13] = 255;  // built-in envelope
    b[15] = 255;
    std::uint32_t noise = 12345;
    for (int i = 0; i < length; ++i) {
        const double phase = static_cast<double>(i % period) / period;
        double s = 0;
        switch (kind) {
        case 0: s = std::sin(2 * std::numbers::pi * phase); break;
        case 1: s = 2 * phase - 1; break;
        case 2: s = phase < 0.5 ? 0.6 : -0.6; break;
        default:
            noise = noise * 1664525u + 1013904223u;
            s = 0.5 * std::sin(2 * std::numbers::pi * phase) + 0.2 * ((noise >> 16) / 32768.0 - 1);
            break;
        }
        const auto v = static_cast<std::int16_t>(std::lround(s * 28000));
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
    return b;
}

// The preamble the MIDI converter writes at the start of a song's first channel.
const Bytes kEffectPreamble = {0x7C, 90, 0x8C, 0xFA, 0x00, 0x00,
                               0xE6, 0x00, 0x00, 0xFF, 0x7D, 0x00, 0x00, 100, 0x00, 0x0A, 0x00, 0x02, 0x90, 0x01, 0x00,
                               0xE6, 0x00, 0x00, 0xFF, 0x7D, 0x00, 0x00, 100, 0x00, 0x0A, 0x00, 0x02, 0x90, 0x01, 0x00};

Bytes songFile(bool withEffects = false) {
    const int slots = 64;
    const std::size_t voiceTable = 16 + 2 * slots;
    Bytes b(voiceTable, 0xFF);
    std::memcpy(b.data(), "KVXM", 4);
    b[4] = kTicksPerNote;
    putU16(b, 5, kTempo);
    putU16(b, 7, static_cast<unsigned>(voiceTable));
    b[9] = 0;
    b[10] = 0;
    putU16(b, 11, 0xFFFF);
    for (int k = 0; k < kChannels; ++k) {
        putU16(b, 16 + 2 * static_cast<std::size_t>(k), static_cast<unsigned>(b.size()));
        Bytes events = {0x73, static_cast<std::uint8_t>(k % 4), 0x70, static_cast<std::uint8_t>((k - 8) * 2), 0x6D, 0x70};
        if (withEffects && k == 0) events.insert(events.begin(), kEffectPreamble.begin(), kEffectPreamble.end());
        if (withEffects && k % 4 == 3) events.insert(events.end(), {0x7B, 0x01});  // some channels on the send mix
        if (k % 2) events.insert(events.end(), {0x76, 24, 0, 1, 6, 4, 0});  // vibrato
        events.push_back(0x79);  // repeat point
        for (int n : kFigure) events.insert(events.end(), {static_cast<std::uint8_t>(channelBaseNote(k) + n), kTicksPerNote});
        events.push_back(0xFF);
        b.insert(b.end(), events.begin(), events.end());
    }
    return b;
}

LoadedSong loadSong(bool withEffects = false) {
    auto image = parseSong(songFile(withEffects));
    if (!image) {
        std::fprintf(stderr, "song: %s\n", image.error().detail.c_str());
        std::exit(1);
    }
    LoadedSong song;
    song.song = std::move(*image);
    for (int v = 0; v < 4; ++v) {
        auto voice = parseVoice(voiceFile(v));
        if (!voice) {
            std::fprintf(stderr, "voice: %s\n", voice.error().detail.c_str());
            std::exit(1);
        }
        song.voices[static_cast<std::size_t>(v)] = std::make_shared<const Voice>(std::move(*voice));
    }
    return song;
}

template <typename Sink>
std::size_t render(const LoadedSong& song, EngineSetup setup, double seconds, Sink&& sink) {
    Engine engine;
    if (auto started = engine.start(song, setup); !started) {
        std::fprintf(stderr, "%s\n", started.error().c_str());
        std::exit(1);
    }
    std::vector<std::int16_t> work(kWorkSamples);
    const auto blocks = static_cast<std::size_t>(std::ceil(seconds * engine.sampleRate() / kBlockFrames));
    for (std::size_t i = 0; i < blocks; ++i) {
        engine.render(std::span<std::int16_t, kWorkSamples>(work.data(), kWorkSamples));
        sink(std::span<const std::int16_t>(work.data(), static_cast<std::size_t>(engine.outputChannels()) * kBlockFrames));
    }
    return blocks * kBlockFrames;
}

double threadSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int commandRender(int argc, char** argv) {
    const double seconds = std::atof(argv[2]);
    const int rateIndex = argc > 3 ? std::atoi(argv[3]) : 0;
    const int channels = argc > 4 ? std::atoi(argv[4]) : 2;
    const int runs = std::max(argc > 5 ? std::atoi(argv[5]) : 3, 1);
    const LoadedSong song = loadSong();
    std::vector<double> walls, cpus;
    std::size_t frames = 0;
    std::int64_t checksum = 0;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = threadSeconds();
        frames = render(song, {rateIndex, channels, 0}, seconds, [&](std::span<const std::int16_t> out) {
            checksum += out[0] + out[out.size() - 1];
        });
        cpus.push_back(threadSeconds() - c0);
        walls.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    const double audio = static_cast<double>(frames) / kSampleRates[static_cast<std::size_t>(rateIndex)];
    const double wall = median(walls), cpu = median(cpus);
    std::printf("%.3f %.6f %.1f %.6f %.1f\n", audio, wall, audio / wall, cpu, audio / cpu);
    std::fprintf(stderr, "checksum %lld\n", static_cast<long long>(checksum));
    return 0;
}

int commandEffects(int argc, char** argv) {
    const double seconds = std::atof(argv[2]);
    const int runs = std::max(argc > 3 ? std::atoi(argv[3]) : 5, 1);
    const LoadedSong song = loadSong(true);
    double best[3] = {1e9, 1e9, 1e9};
    for (int run = 0; run < runs; ++run) {
        for (int effect : {0, 2}) {
            const double c0 = threadSeconds();
            std::int64_t checksum = 0;
            render(song, {0, 2, effect}, seconds, [&](std::span<const std::int16_t> out) { checksum += out[0]; });
            best[effect] = std::min(best[effect], threadSeconds() - c0);
            if (checksum == 1) std::fprintf(stderr, " ");
        }
    }
    std::printf("effects 0: %.4f s  effects 2: %.4f s  extra %.1f %% (%.0f s of audio, best of %d)\n", best[0], best[2],
                (best[2] / best[0] - 1) * 100, seconds, runs);
    return 0;
}

int commandHash(int argc, char** argv) {
    const double seconds = std::atof(argv[2]);
    const EngineSetup setup{argc > 3 ? std::atoi(argv[3]) : 0, argc > 4 ? std::atoi(argv[4]) : 2,
                            argc > 5 ? std::atoi(argv[5]) : 0};
    std::uint64_t hash = 0xcbf29ce484222325u;
    const std::size_t frames = render(loadSong(), setup, seconds, [&](std::span<const std::int16_t> out) {
        for (std::int16_t v : out) {
            const auto u = static_cast<std::uint16_t>(v);
            hash = (hash ^ (u & 0xFFu)) * 0x100000001b3u;
            hash = (hash ^ (u >> 8u)) * 0x100000001b3u;
        }
    });
    std::printf("%016llx frames %zu\n", static_cast<unsigned long long>(hash), frames);
    return 0;
}

void writeBigEndian(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void writeVarLen(Bytes& b, std::uint32_t v) {
    std::uint8_t buffer[5];
    int n = 0;
    buffer[n++] = static_cast<std::uint8_t>(v & 0x7F);
    while (v >>= 7) buffer[n++] = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
    while (n) b.push_back(buffer[--n]);
}

// The same figures as MIDI: 16 parts on channels 0..8 and 10..15 (channel 9 is percussion, so
// part 15 shares channel 0), quarter note = 48 ticks at 0.4876 s (the song's 48 x 448 frames).
int commandWriteMidi(const char* path, double seconds) {
    struct Event {
        std::uint32_t tick;
        int order;  // note-offs before note-ons at the same tick
        Bytes data;
    };
    std::vector<Event> events;
    const int ppq = 48;
    const double quarterSeconds = 48.0 * 448 / 44100;
    const auto microsPerQuarter = static_cast<std::uint32_t>(std::lround(quarterSeconds * 1e6));
    events.push_back({0, 0, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(microsPerQuarter >> 16),
                             static_cast<std::uint8_t>(microsPerQuarter >> 8), static_cast<std::uint8_t>(microsPerQuarter)}});
    const int programs[4] = {80, 81, 80, 48};  // square lead, saw lead, square lead, strings
    const auto totalTicks = static_cast<std::uint32_t>(seconds / quarterSeconds * ppq);
    for (int k = 0; k < kChannels; ++k) {
        const int channel = k < 9 ? k : (k < 15 ? k + 1 : 0);
        const auto status = static_cast<std::uint8_t>(channel);
        if (k != 15) {
            events.push_back({0, 1, {static_cast<std::uint8_t>(0xC0 | status), static_cast<std::uint8_t>(programs[k % 4])}});
            events.push_back({0, 1, {static_cast<std::uint8_t>(0xB0 | status), 10, static_cast<std::uint8_t>(64 + (k - 8) * 2)}});
            events.push_back({0, 1, {static_cast<std::uint8_t>(0xB0 | status), 91, 0}});  // no reverb send
            events.push_back({0, 1, {static_cast<std::uint8_t>(0xB0 | status), 93, 0}});  // no chorus send
        }
        for (std::uint32_t t = 0, i = 0; t + kTicksPerNote <= totalTicks; t += kTicksPerNote, ++i) {
            const auto note = static_cast<std::uint8_t>(channelBaseNote(k) + kFigure[i % 8] + 24);
            events.push_back({t, 2, {static_cast<std::uint8_t>(0x90 | status), note, 96}});
            events.push_back({t + kTicksPerNote, 0, {static_cast<std::uint8_t>(0x80 | status), note, 0}});
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
    Bytes track;
    std::uint32_t now = 0;
    for (const Event& e : events) {
        writeVarLen(track, e.tick - now);
        now = e.tick;
        track.insert(track.end(), e.data.begin(), e.data.end());
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::ofstream out(path, std::ios::binary);
    out.write("MThd", 4);
    writeBigEndian(out, 6, 4);
    writeBigEndian(out, 0, 2);
    writeBigEndian(out, 1, 2);
    writeBigEndian(out, ppq, 2);
    out.write("MTrk", 4);
    writeBigEndian(out, static_cast<std::uint32_t>(track.size()), 4);
    out.write(reinterpret_cast<const char*>(track.data()), static_cast<std::streamsize>(track.size()));
    return out ? 0 : 1;
}

int commandWriteWave(const char* path, double seconds) {
    const LoadedSong song = loadSong();
    std::vector<std::int16_t> all;
    render(song, {0, 2, 0}, seconds, [&](std::span<const std::int16_t> out) { all.insert(all.end(), out.begin(), out.end()); });
    std::ofstream out(path, std::ios::binary);
    auto le = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto data = static_cast<std::uint32_t>(all.size() * 2);
    out.write("RIFF", 4);
    le(data + 36, 4);
    out.write("WAVEfmt ", 8);
    le(16, 4);
    le(1, 2);
    le(2, 2);
    le(44100, 4);
    le(44100 * 4, 4);
    le(4, 2);
    le(16, 2);
    out.write("data", 4);
    le(data, 4);
    for (std::int16_t s : all) le(static_cast<std::uint16_t>(s), 2);
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "render" && argc > 2) return commandRender(argc, argv);
    if (command == "hash" && argc > 2) return commandHash(argc, argv);
    if (command == "effects" && argc > 2) return commandEffects(argc, argv);
    if (command == "write-midi" && argc > 3) return commandWriteMidi(argv[2], std::atof(argv[3]));
    if (command == "write-wave" && argc > 3) return commandWriteWave(argv[2], std::atof(argv[3]));
    std::fprintf(stderr,
                 "usage: synth_bench render SECONDS [RATE_INDEX] [CHANNELS] [RUNS]\n"
                 "       synth_bench write-midi PATH SECONDS\n"
                 "       synth_bench write-wave PATH SECONDS\n"
                 "       synth_bench effects SECONDS [RUNS]\n"
                 "       synth_bench hash SECONDS [RATE_INDEX] [CHANNELS] [EFFECT]\n");
    return 2;
}
