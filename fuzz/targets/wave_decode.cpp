// WAVE files in every encoding the sound player decodes (PCM, A-law, µ-law, Microsoft ADPCM),
// from memory and from a file; a PCM file decodes to what the PCM reader finds.
#include "fuzz/fuzz_input.h"
#include "platform/audio/wave_decode.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace audio = platform::audio;
    const auto image = fuzz::bytesOf(data, size);
    const auto sound = audio::decodeWave(image);
    if (sound && sound->samples.size() % static_cast<std::size_t>(sound->format.bytesPerFrame()) != 0) std::abort();
    if (const auto layout = audio::parseWave(image)) {
        const auto pcm = image.subspan(layout->dataOffset, layout->dataBytes);
        if (!sound || !std::ranges::equal(sound->samples, pcm)) std::abort();
    }
    const auto file = fuzz::writeScratchFile("sound.wav", image);
    if (audio::decodeWaveFile(file).has_value() != sound.has_value()) std::abort();
    return 0;
}
