// Converts one MIDI file held in memory into a song, many times, and prints the best time.
// Usage: bench_midi_convert FILE.mid [RUNS]. The voice definitions are built in: 128 programs
// and a drum set, as the shipped definition files hold.

#include "synth/smf/mid_to_fm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.mid [RUNS]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> midi{std::istreambuf_iterator<char>(in), {}};
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;

    std::string text = "*pcmfile\n";
    for (int v = 0; v < 64; ++v) text += std::to_string(v) + " voice" + std::to_string(v) + "\n";
    text += "*program\n";
    for (int p = 0; p < 128; ++p) text += std::to_string(p % 48) + " 1 1 0 " + std::to_string(p % 2 * 20) + " 5\n";
    text += "*drum\n";
    for (int n = 0; n < 128; ++n) text += std::to_string(48 + n % 16) + " 2 " + std::to_string(n) + " 0 64\n";
    synth::MessageBuffer log;
    const auto defs = synth::smf::read_voice_defs({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, log);
    if (!defs) return 1;

    double best = 1e9;
    std::size_t songBytes = 0;
    for (int i = 0; i < runs; ++i) {
        synth::MessageBuffer messages;
        const auto start = std::chrono::steady_clock::now();
        const auto song = synth::smf::convertMidi(midi, *defs, {90, 100, 0, 0}, messages);
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        if (!song) {
            std::fprintf(stderr, "conversion failed:\n%s", messages.text().c_str());
            return 1;
        }
        songBytes = song->size();
        best = std::min(best, spent.count());
    }
    std::printf("convert %.3f ms (%zu MIDI bytes -> %zu song bytes, best of %d)\n", best, midi.size(), songBytes, runs);
    return 0;
}
