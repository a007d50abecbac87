// The synthesiser player's settings block ("kvx95.ini", 928 bytes), read from a file as the
// player reads it at start.
#include "fuzz/fuzz_input.h"
#include "synth/app/settings_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::writeScratchFile("kvx95.ini", fuzz::bytesOf(data, size));
    const auto settings = synth::app::loadSettingsFile(file, "/program");
    // What was read is within range, so that it writes back and reads the same again.
    const auto bytes = settings.toBytes();
    if (synth::PlayerSettings::fromBytes(bytes, "/program").toBytes() != bytes) std::abort();
    return 0;
}
