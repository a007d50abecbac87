// A text file of the user's read into the lyric editor (CP932, else UTF-8, at most the
// editor's room), and its lines as storing them as lyrics takes them.
#include "fuzz/fuzz_input.h"
#include "lyriccd/lyric_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::writeScratchFile("lyrics.txt", fuzz::bytesOf(data, size));
    const auto text = zelcdn::readLyricTextFile(file);
    if (text) (void)zelcdn::lyricLinesOf(*text);
    return 0;
}
