// The registry file of platform/registry (the lyric player's settings): read whole, or salvaged
// line by line; what reads writes back and reads the same again.
#include "fuzz/fuzz_input.h"
#include "platform/registry/registry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::registry::Registry;
    const auto text = fuzz::textOf(data, size);
    auto salvaged = Registry::salvage(text);
    auto whole = Registry::parse(text);
    if (whole && salvaged.error) std::abort();  // a file that reads whole needs no salvage
    Registry& r = salvaged.registry;
    for (const std::string& key : r.keyPaths())
        for (const std::string& name : r.valueNames(key)) (void)r.value(key, name);
    const std::string written = r.serialize();
    auto again = Registry::parse(written);
    if (!again || again->serialize() != written) std::abort();
    const auto keys = r.keyPaths();
    if (!keys.empty()) {
        (void)r.deleteKey(keys.back());
        (void)r.setValue(keys.front(), "fuzz", platform::registry::Value::dword(1));
        (void)Registry::parse(r.serialize());
    }
    return 0;
}
