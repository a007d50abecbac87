// The MIDI converter's voice-definition file ("kvx.cfg", "kvxgs.cfg"): every table index stays in
// its table.
#include "fuzz/fuzz_input.h"
#include "synth/smf/voice_definitions.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    synth::MessageBuffer log;
    auto defs = synth::smf::read_voice_defs(fuzz::bytesOf(data, size), log);
    if (!defs) return 0;
    for (const auto& name : defs->voiceNames) {
        if (name.size() > synth::smf::VoiceDefinitions::kMaxNameBytes) std::abort();
    }
    for (const auto& p : defs->programs) {
        if (p.voiceSlot < 0 || p.voiceSlot > 255) std::abort();
    }
    if (defs->drumSetFor(defs->drumSetPrograms[0]) >= synth::smf::VoiceDefinitions::kDrumSets) std::abort();
    return 0;
}
