// Cue sheets of disc images (SUITE_CDAUDIO_IMAGE): the sheet is the input; it may name
// "disc.bin", a bin file of 300 sectors beside it. A disc that loads plays a few sectors of
// every track.
#include "fuzz/fuzz_input.h"
#include "platform/mci/cdaudio_image_drive.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::mci;
    static const auto bin = [] {
        std::vector<std::uint8_t> sectors(std::size_t{300} * kCdBytesPerSector);
        for (std::size_t i = 0; i < sectors.size(); ++i) sectors[i] = static_cast<std::uint8_t>(i * 7);
        return fuzz::writeScratchFile("disc.bin", sectors);
    }();
    (void)bin;
    const auto cue = fuzz::writeScratchFile("disc.cue", fuzz::bytesOf(data, size));
    CdImageDrive drive({});
    if (!drive.insert(cue)) return 0;
    auto toc = drive.toc();
    if (!toc) return 0;
    std::vector<std::int16_t> out(std::size_t{2} * kCdSampleFramesPerSector * 2);
    for (const CdTrack& track : toc->tracks()) {
        (void)drive.readAudio(track.start, 2, out);
        (void)drive.readAudio(toc->trackEnd(track.number) - 1, 2, out);
    }
    return 0;
}
