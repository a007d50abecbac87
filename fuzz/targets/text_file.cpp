// The wave extractor's text files (the contents of its text boxes, CP932 on disk).
#include "fuzz/fuzz_input.h"
#include "waveextract/text_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::writeScratchFile("text.txt", fuzz::bytesOf(data, size));
    // Every file within the size limit reads.
    if (!waveextract::DialogUtil::ReadTextFile(file.string())) std::abort();
    return 0;
}
