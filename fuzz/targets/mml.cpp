// MML texts: the compiler, with a voice-definition file for voices no V line defines; a song
// that comes out must load.
#include "fuzz/fuzz_input.h"
#include "synth/mml/mml_compiler.h"
#include "synth/song_loader.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::string_view kDefinitions = "*pcmfile\r\n0 piano \\36\r\n1 organ\r\n5 flute\r\n200 x\r\n";
    const synth::mml::VoiceDefinitionSource definitions = [] {
        return synth::mml::Bytes(kDefinitions.begin(), kDefinitions.end());
    };
    synth::MessageBuffer log;
    auto song = synth::mml::compileMml(fuzz::bytesOf(data, size), definitions, log);
    if (song && !synth::parseSong(*song)) std::abort();
    return 0;
}
