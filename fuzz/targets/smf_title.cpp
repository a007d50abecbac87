// The jukebox's title of a new song: the first text or track-name event of a Standard MIDI File.
// The new list line is one the list accepts, and splits back into the title read from the same
// bytes in memory, the path, "+0" and feel "1".
#include "fuzz/fuzz_input.h"
#include "jukebox/list_line.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::writeScratchFile("SONG.MID", fuzz::bytesOf(data, size));
    const auto line = jukebox::newSongLine(file.string());
    if (!line || !jukebox::CheckListLine(*line)) std::abort();
    const jukebox::PlayListLine fields = jukebox::splitListLine(*line);
    const std::string title = jukebox::smfTitleFromBytes(fuzz::textOf(data, size), "SONG.MID");
    if (fields.name != "!1 " + title || fields.path != file.string() || fields.vol != "+0" || fields.feel != "1")
        std::abort();
    return 0;
}
