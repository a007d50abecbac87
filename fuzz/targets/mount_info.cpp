// The mounted volumes' list (/proc/self/mountinfo) as PELNIX's and Vakurot's drive lists read it.
#include "fuzz/fuzz_input.h"
#include "platform/files/mounts.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const platform::files::MountEntry& entry : platform::files::parseMountInfo(fuzz::textOf(data, size)))
        if (entry.mountPoint.empty() || entry.mountPoint.front() != '/') std::abort();
    return 0;
}
