// The channel labels the synthesiser's keyboard display finds in a song (.FM): in the image the
// loader accepted, and in the same bytes taken without the loader's checks (every offset slot
// used, the offset scale from the header).
#include "fuzz/fuzz_input.h"
#include "synth/app/keyboard_panel.h"
#include "synth/song_loader.h"

#include <cstdlib>
#include <vector>

namespace {

void scan(const synth::SongImage& song) {
    const auto labels = synth::app::keys::channelLabels(song);
    if (labels.size() > 32) std::abort();
    for (const auto& label : labels)
        if (label.row < 0 || label.row >= 18 || label.text.size() > 255) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (auto song = synth::parseSong(bytes)) scan(*song);
    synth::SongImage raw;
    raw.header.voiceTableOffset = static_cast<std::uint16_t>(synth::kSongHeaderSize + 2 * synth::kMaxChannelSlots);
    raw.header.offsetScale = size > 10 ? data[10] : 0;
    raw.bytes = std::move(bytes);
    scan(raw);
    return 0;
}
