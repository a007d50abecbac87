// The jukebox's settings file (TONEK96.INI) and its window-position file (TONEK96.POS).
#include "fuzz/fuzz_input.h"
#include "jukebox/positions.h"
#include "jukebox/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::writeScratchFile("TONEK96.INI", fuzz::bytesOf(data, size));
    if (auto settings = jukebox::loadSettings(file)) (void)jukebox::saveSettings(file, *settings);
    const auto pos = fuzz::writeScratchFile("TONEK96.POS", fuzz::bytesOf(data, size));
    (void)jukebox::readPositions(pos);
    return 0;
}
