// The synthesiser's voice files (.KVV: "FSPW" stored as is, "FSPP" packed).
#include "fuzz/fuzz_input.h"
#include "synth/voice.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto voice = synth::parseVoice(fuzz::bytesOf(data, size));
    // The engine reads up to two samples past the length (interpolation) and loops below it.
    if (voice && (voice->loopStart >= voice->length || voice->samples.size() < std::size_t{voice->length} + 2))
        std::abort();
    return 0;
}
