// The wave extractor's scan of any file for embedded WAVE data, in memory and from a file read
// in small blocks (so that headers fall across block boundaries); both find the same.
#include "fuzz/fuzz_input.h"
#include "waveextract/wave_finder.h"

#include <cstdlib>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace waveextract;
    std::vector<std::pair<std::uint64_t, WaveHeader>> inMemory, fromFile;
    (void)FindWavesInBytes(fuzz::bytesOf(data, size), [&](std::uint64_t offset, const WaveHeader& header) {
        inMemory.emplace_back(offset, header);
        return true;
    });
    const auto file = fuzz::writeScratchFile("program.exe", fuzz::bytesOf(data, size));
    auto scanned = FindWavesInFile(file.string(), [&](std::uint64_t offset, const WaveHeader& header) {
        fromFile.emplace_back(offset, header);
        return true;
    }, 64);
    if (scanned && inMemory != fromFile) std::abort();
    return 0;
}
