// MIDI files as the converter reads them: the header, the format-0 split and the walk over every
// track chunk. A split image must itself read back.
#include "fuzz/fuzz_input.h"
#include "synth/smf/smf_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    synth::MessageBuffer log;
    synth::smf::SmfInput in(synth::smf::Bytes(data, data + size));
    auto timeBase = in.open_smf(log, {});
    if (!timeBase) return 0;
    if (*timeBase <= 0) std::abort();
    if (in.format0Converted()) {
        synth::smf::SmfInput again(in.bytes());
        if (!again.open_smf(log, {}) || again.format0Converted()) std::abort();
    }
    while (in.next_track(log)) {
        while (in.get() >= 0 && in.position() % 64 != 0) {
        }
    }
    return 0;
}
