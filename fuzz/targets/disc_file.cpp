// The lyric player's per-disc file (an INI file named from the track count and the disc length):
// opening checks and repairs it, then the title, song names and lyric lines are read as the
// windows read them. The first input byte is the disc's track count.
#include "fuzz/fuzz_input.h"
#include "lyriccd/disc_file.h"
#include "lyriccd/font_record.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelcdn;
    fuzz::InputFront front(data, size);
    const int tracks = 1 + front.take() % kMaxTracks;
    const std::uint32_t length = 150000;
    const auto folder = fuzz::scratchFolder();
    fuzz::writeScratchFile(DiscFile::fileName(tracks, length), front.rest());
    DiscFile file;
    PlayOrder order;
    if (!file.open(folder, tracks, length, order)) return 0;
    (void)file.title();
    (void)file.artist();
    (void)songListEntries(file, order);
    for (int t = 1; t <= tracks; ++t) {
        (void)decodeFontText(file.readText(disc_keys::fontSection(), std::to_string(t)).value_or(""));
        (void)file.readInt(disc_keys::timesSection(t), "1");
        (void)file.readText(disc_keys::linesSection(t), "1");
    }
    return 0;
}
