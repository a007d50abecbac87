// gmvoices_play: plays an MML file with the voice set into a 16-bit mono 44,100 Hz WAVE file,
// the engine's own rendering without the player's windows; the likeness script compares it with
// fluidsynth.
//
//   gmvoices_play SONG.mml DEFINITIONS.cfg DATA_FOLDER OUT.wav

#include "platform/files/files.h"
#include "synth/engine.h"
#include "synth/mml/mml_compiler.h"
#include "synth/song_loader.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends v little-endian in the given number of bytes; the WAVE header fields and the samples
// both use it.
void put(Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

int failed(const std::string& message) {
    std::fprintf(stderr, "gmvoices_play: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: gmvoices_play SONG.mml DEFINITIONS.cfg DATA_FOLDER OUT.wav\n");
        return 2;
    }
    auto mml = platform::files::readWholeFile(argv[1]);
    if (!mml) return failed(std::string(argv[1]) + ": " + mml.error().message);
    const std::string cfg = argv[2];
    // Every request for definitions reads the single file named on the command line; a failed read
    // is reported as NotFound.
    const synth::mml::VoiceDefinitionSource source = [&]() -> std::expected<Bytes, synth::mml::SourceFailure> {
        auto bytes = platform::files::readWholeFile(cfg);
        if (!bytes) return std::unexpected(synth::mml::SourceFailure::NotFound);
        return *bytes;
    };
    synth::MessageBuffer log;
    auto song = synth::mml::compileMml(*mml, source, log);
    if (!song) return failed(log.text());
    // The compiled song goes through a file because load_song takes a path. The file is named
    // after the output with .fm appended and is removed as soon as loading returns, whether
    // loading succeeded or not.
    const std::string songPath = std::string(argv[4]) + ".fm";
    if (auto written = platform::files::writeFileAtomic(songPath, song->data(), song->size()); !written)
        return failed(written.error().message);
    const std::string data = argv[3];
    // Voices are looked up in the data folder with the pattern pcm*.
    auto loaded = synth::load_song(songPath, data + "/pcm*", data);
    std::remove(songPath.c_str());
    if (!loaded) return failed(loaded.error().message);

    synth::Engine engine;
    if (auto started = engine.start(*loaded, {0, 1, 0}); !started) return failed(started.error());
    std::array<std::int16_t, synth::kWorkSamples> work{};
    Bytes samples;
    // At most 2000 blocks. Only the first kBlockFrames values of each block are kept, since the
    // output is mono. The uint16 cast keeps the two's-complement bits for the little-endian write.
    for (int block = 0; block < 2000 && engine.render(work) >= 0; ++block)
        for (std::size_t i = 0; i < synth::kBlockFrames; ++i) put(samples, static_cast<std::uint16_t>(work[i]), 2);
    Bytes wave{'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after its own 8-byte header: 4 for WAVE, 24 for the fmt
    // chunk and 8 for the data header, 36 in all, plus the samples.
    put(wave, static_cast<std::uint32_t>(36 + samples.size()), 4);
    for (char c : std::string("WAVEfmt ")) wave.push_back(static_cast<std::uint8_t>(c));
    put(wave, 16, 4);
    // PCM format 1, one channel, 44,100 Hz, 88,200 bytes per second (44,100 × 2), 2-byte frames,
    // 16 bits per sample.
    put(wave, 1, 2);
    put(wave, 1, 2);
    put(wave, 44100, 4);
    put(wave, 88200, 4);
    put(wave, 2, 2);
    put(wave, 16, 2);
    for (char c : std::string("data")) wave.push_back(static_cast<std::uint8_t>(c));
    put(wave, static_cast<std::uint32_t>(samples.size()), 4);
    wave.insert(wave.end(), samples.begin(), samples.end());
    if (auto written = platform::files::writeFileAtomic(argv[4], wave.data(), wave.size()); !written)
        return failed(written.error().message);
    return 0;
}
