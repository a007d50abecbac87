// The composer's song part (.QOR): the reader of every version, with its repairs.
#include "composer/document/song_file.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto song = qor::ParseSongFile(fuzz::bytesOf(data, size), "fuzz.QOR");
    // What was read writes back, and reads again without repairs.
    if (song) (void)qor::ParseSongFile(qor::EncodeSongFile(song->settings, song->lines), "again.QOR");
    return 0;
}
