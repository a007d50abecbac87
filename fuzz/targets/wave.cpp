// WAVE files as the platform reads them for every program (recordings fed in, sounds played,
// the browser's files, the voice tool's input).
#include "fuzz/fuzz_input.h"
#include "platform/audio/wave_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto layout = platform::audio::parseWave(fuzz::bytesOf(data, size));
    if (layout && (layout->dataOffset > size || layout->dataBytes > size - layout->dataOffset)) std::abort();
    const auto file = fuzz::writeScratchFile("sound.wav", fuzz::bytesOf(data, size));
    auto sound = platform::audio::readWaveFile(file);
    if (sound.has_value() != layout.has_value()) std::abort();
    return 0;
}
