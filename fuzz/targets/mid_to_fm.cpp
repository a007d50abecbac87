// MIDI files through the whole conversion into a song, with a voice-definition file that names
// voices, programs with octaves and vibrato, and two drum sets. A song that comes out must load.
#include "fuzz/fuzz_input.h"
#include "synth/smf/mid_to_fm.h"
#include "synth/song_loader.h"

#include <cstdlib>
#include <string>

namespace {

const synth::smf::VoiceDefinitions& definitions() {
    static const synth::smf::VoiceDefinitions defs = [] {
        std::string text = "*pcmfile\n0 piano\n1 organ\n2 kick\n3 snare\n*program\n";
        for (int p = 0; p < 128; ++p) text += std::to_string(p % 2) + " " + std::to_string(1 + p % 4) + " " + std::to_string(p % 5 - 1) + " 0 " + std::to_string(p % 3 * 10) + " 5\n";
        text += "*drumset 2 *drumsetno 1 26\n*drum\n";
        for (int n = 0; n < 128; ++n) text += "2 1 " + std::to_string(n) + " 0 " + std::to_string(n) + "\n";
        text += "*drum\n";
        for (int n = 0; n < 128; ++n) text += "3 2 " + std::to_string(n) + " -3 64\n";
        synth::MessageBuffer log;
        auto read = synth::smf::read_voice_defs({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, log);
        if (!read) std::abort();
        return *read;
    }();
    return defs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputFront front(data, size);
    const std::uint8_t effects = front.take();
    synth::MessageBuffer log;
    auto song = synth::smf::convertMidi(front.rest(), definitions(), {effects & 1 ? 90 : 0, effects & 2 ? 100 : 0, 15, -15}, log);
    if (song && !synth::parseSong(*song)) std::abort();
    return 0;
}
