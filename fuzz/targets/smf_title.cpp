// The jukebox's title of a new song: the first text or track-name event of a Standard MIDI File.
#include "fuzz/fuzz_input.h"
#include "jukebox/list_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::writeScratchFile("SONG.MID", fuzz::bytesOf(data, size));
    (void)jukebox::newSongLine(file.string());
    return 0;
}
