// The jukebox's song lists (TONEK.DT0/DT1): loading sets bad lines aside into TONEK.NG0; every
// line kept splits into its fields and loads into the list editor's fields (a line that loads
// is written back as a good line by Modify), the marks age, and the list saves back.
#include "fuzz/fuzz_input.h"
#include "jukebox/list_editor.h"
#include "jukebox/list_line.h"
#include "jukebox/song_list.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto list = fuzz::writeScratchFile("TONEK.DT0", fuzz::bytesOf(data, size));
    const auto bad = fuzz::scratchFolder() / "TONEK.NG0";
    std::filesystem::remove(bad);
    jukebox::SongList songs;
    const auto report = songs.load(0, list, bad);
    if (report.listError) return 0;
    for (std::size_t row = 0; row < songs.size(); ++row) {
        const auto line = jukebox::splitListLine(songs.line(row));
        (void)jukebox::ArtistOf(line.name);
        (void)jukebox::feelValue(line.feel);
        (void)jukebox::agedNewSongMark(line.name);
        if (const auto fields = jukebox::songFields(songs.line(row))) {
            if (!jukebox::CheckListLine(
                    jukebox::modifiedLine(fields->name, fields->path, fields->vol, fields->feel)))
                std::abort();
        }
    }
    if (!jukebox::ageNewSongMarks(songs, fuzz::scratchFolder() / "TONEK.AGE")) std::abort();
    (void)songs.names();
    if (!songs.save(fuzz::scratchFolder() / "TONEK.DT1")) std::abort();
    return 0;
}
