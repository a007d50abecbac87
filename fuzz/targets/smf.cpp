// Standard MIDI Files as the sequencer reads them (the jukebox's songs, the composer's exports).
#include "fuzz/fuzz_input.h"
#include "platform/mci/sequencer_smf.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto song = platform::mci::parseStandardMidiFile(fuzz::bytesOf(data, size));
    if (!song) return 0;
    // Every message lies inside the message bytes, in time order.
    std::int64_t last = 0;
    for (const auto& e : song->events) {
        if (std::size_t{e.offset} + e.size > song->bytes.size() || e.timeUs < last) std::abort();
        last = e.timeUs;
    }
    return 0;
}
