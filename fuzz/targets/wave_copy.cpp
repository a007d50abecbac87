// The wave extractor's copies of the finds of any file. A copy for playback holds only what the
// file holds, its sizes cut to match, so that it never reads as running past its end; a saved
// copy holds the declared size, the file's bytes and then zeros.
#include "fuzz/fuzz_input.h"
#include "platform/audio/wave_file.h"
#include "waveextract/wave_util.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace waveextract;
    const std::string_view source = fuzz::textOf(data, size);
    const auto file = fuzz::writeScratchFile("program.exe", fuzz::bytesOf(data, size));
    const auto copy = fuzz::scratchFolder() / "copy.wav";
    FoundTable table;
    (void)ScanWaveData(table, file.string());
    for (int n = 1; n <= std::min(table.count(), 4); ++n) {
        const FoundEntry& e = *table.entry(n);
        const std::int64_t zeros = PaddingBytes(table, n);
        const std::int64_t held = e.FileSize - zeros;
        // A header may declare less than its own 34 bytes; the copy then holds what it declares.
        if (zeros < 0 || held < 8) std::abort();
        const std::string_view find = source.substr(static_cast<std::size_t>(e.Address - 1), static_cast<std::size_t>(held));

        if (!ExtractWave(table, n, copy.string(), Padding::SourceOnly)) std::abort();
        const std::string played = fileBytes(copy);
        if (played.size() != static_cast<std::size_t>(held) || played.substr(0, 4) != "RIFF" || played.substr(8, 8) != find.substr(8, 8))
            std::abort();
        if (zeros == 0 && played != find) std::abort();
        if (zeros > 0) {
            const auto parsed = platform::audio::parseWaveChunks(
                {reinterpret_cast<const std::uint8_t*>(played.data()), played.size()});
            if (!parsed && parsed.error().kind == platform::audio::WaveError::Kind::Truncated) std::abort();
        }

        if (e.FileSize > (64 << 10)) continue;  // zeros in bulk teach nothing
        if (!ExtractWave(table, n, copy.string())) std::abort();
        const std::string saved = fileBytes(copy);
        if (saved.size() != static_cast<std::size_t>(e.FileSize) || saved.substr(0, find.size()) != find ||
            saved.find_first_not_of('\0', find.size()) != std::string::npos)
            std::abort();
    }
    return 0;
}
