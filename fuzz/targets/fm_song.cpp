// The synthesiser's song (.FM): the loader, then the engine's event interpreter over a few
// blocks with voices in the first slots, as the player plays a song it loaded.
#include "fuzz/fuzz_input.h"
#include "synth/engine.h"
#include "synth/song_loader.h"
#include "tools/kvvvoice/voice_builder.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Voices as the voice tool makes them from a recording: a looped tone and a short one-shot.
std::array<std::shared_ptr<const synth::Voice>, 2> builtVoices() {
    std::array<std::shared_ptr<const synth::Voice>, 2> voices;
    for (std::size_t v = 0; v < voices.size(); ++v) {
        std::vector<std::int16_t> samples(v == 0 ? 2205 : 300);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(12000 * std::sin(static_cast<double>(i) * (0.06 + 0.05 * v)));
        kvvvoice::BuildOptions options;
        options.pitchHz = (0.06 + 0.05 * static_cast<double>(v)) * 22050 / (2 * std::numbers::pi);
        if (v == 0) options.loopStartSeconds = 0.02;
        auto built = kvvvoice::buildVoice(samples, 22050, options);
        if (!built) continue;
        auto voice = synth::parseVoice(built->file);
        if (voice) voices[v] = std::make_shared<const synth::Voice>(std::move(*voice));
    }
    return voices;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto voices = builtVoices();
    fuzz::InputFront front(data, size);
    const std::uint8_t setupByte = front.take();
    const auto rest = front.rest();
    auto song = synth::parseSong(std::vector<std::uint8_t>(rest.begin(), rest.end()));
    if (!song) return 0;
    auto loaded = std::make_unique<synth::LoadedSong>();
    loaded->song = std::move(*song);
    (void)loaded->titleLine();
    for (std::size_t slot = 0; slot < voices.size(); ++slot) loaded->voices[slot] = voices[slot];
    const synth::EngineSetup setup{setupByte % 5, 1 + (setupByte >> 3) % 2, (setupByte >> 4) % 3};
    auto engine = std::make_unique<synth::Engine>();
    if (!engine->start(*loaded, setup)) return 0;
    engine->setFadeInterval((setupByte >> 6) % 2);
    auto work = std::make_unique<std::array<std::int16_t, synth::kWorkSamples>>();
    for (int block = 0; block < 6; ++block)
        if (engine->render(*work) < 0) break;
    return 0;
}
