// The composer's song part (.QOR): the reader of every version, with its repairs.
#include "composer/document/song_file.h"
#include "fuzz/fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto song = qor::ParseSongFile(fuzz::bytesOf(data, size), "fuzz.QOR");
    if (!song) return 0;
    // What was read writes back, and reads again without repairs to the same song.
    const auto written = qor::EncodeSongFile(song->settings, song->lines);
    const auto again = qor::ParseSongFile(written, "again.QOR");
    if (!again || again->repairs != 0 || again->version != qor::kSongFileVersion ||
        again->lines.size() != song->lines.size() || qor::EncodeSongFile(again->settings, again->lines) != written)
        std::abort();
    return 0;
}
