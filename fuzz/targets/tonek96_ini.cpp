// The jukebox's settings file (TONEK96.INI) and its window-position file (TONEK96.POS). What
// was read is within its bounds, so it saves, and what is saved reads back the same.
#include "fuzz/fuzz_input.h"
#include "jukebox/positions.h"
#include "jukebox/settings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::writeScratchFile("TONEK96.INI", fuzz::bytesOf(data, size));
    if (auto settings = jukebox::loadSettings(file)) {
        if (!jukebox::saveSettings(file, *settings)) std::abort();
        const auto again = jukebox::loadSettings(file);
        if (!again || *again != *settings) std::abort();
    }
    const auto pos = fuzz::writeScratchFile("TONEK96.POS", fuzz::bytesOf(data, size));
    if (auto positions = jukebox::readPositions(pos); positions && *positions) {
        if (!jukebox::savePositions(pos, **positions)) std::abort();
        const auto again = jukebox::readPositions(pos);
        if (!again || *again != *positions) std::abort();
    }
    return 0;
}
