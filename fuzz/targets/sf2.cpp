// SoundFonts (.sf2) as the General MIDI voice set builder reads them. The first byte chooses
// whether the whole voice set is made from a font that reads; every zone's sound must lie
// inside the sample data and every voice made must read back as a voice.
#include "fuzz/fuzz_input.h"
#include "synth/voice.h"
#include "tools/gmvoices/sf2_reader.h"
#include "tools/gmvoices/voice_set.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputFront front(data, size);
    const bool wholeSet = front.take() & 1;
    auto font = gmvoices::parseSoundFont(front.rest());
    if (!font) return 0;
    for (const auto& preset : font->presets)
        for (const auto& zone : preset.zones) {
            auto sound = gmvoices::zoneSound(*font, zone);
            if (!sound) continue;
            const auto* first = font->data.data();
            if (sound->samples.data() < first || sound->samples.data() + sound->samples.size() > first + font->data.size() ||
                (sound->loopStart && *sound->loopStart >= sound->samples.size()))
                std::abort();
        }
    if (!wholeSet) return 0;
    auto set = gmvoices::buildVoiceSet(*font);
    if (!set) return 0;
    for (const auto& voice : set->voices)
        if (!synth::parseVoice(voice.bytes)) std::abort();
    return 0;
}
