// A text file of the user's read into the lyric editor (CP932, else UTF-8, at most the
// editor's room), and its lines as storing them as lyrics or saving them again takes them: left
// as read, every line can be stored.
#include "fuzz/fuzz_input.h"
#include "lyriccd/lyric_store.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::writeScratchFile("lyrics.txt", fuzz::bytesOf(data, size));
    const auto text = zelcdn::readLyricTextFile(file);
    if (!text) return 0;
    if (zelcdn::lyricLinesOf(text->utf8, text->lines).badLine != 0) std::abort();
    if (zelcdn::lyricFileBytes(text->utf8, text->lines).badLine != 0) std::abort();
    return 0;
}
