// The voice-definition file (.CFG) the MML compiler reads for voices that no V line defines.
#include "fuzz/fuzz_input.h"
#include "synth/mml/mml_compiler.h"
#include "synth/song_loader.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::string_view kText = "T120,192\r\nA @0 c4 @1 d4\r\nB @5 e8 @127 f8\r\nC @200 g2 @255 a\r\n";
    const auto mml = fuzz::bytesOf(reinterpret_cast<const std::uint8_t*>(kText.data()), kText.size());
    const synth::mml::VoiceDefinitionSource definitions = [&] { return synth::mml::Bytes(data, data + size); };
    synth::MessageBuffer log;
    auto song = synth::mml::compileMml(mml, definitions, log);
    if (song && !synth::parseSong(*song)) std::abort();
    return 0;
}
