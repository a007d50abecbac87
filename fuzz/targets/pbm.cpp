// Plain PBM pictures (the programs' black-and-white pictures kept as text images).
#include "fuzz/fuzz_input.h"
#include "platform/ui/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)platform::ui::parsePlainPbm(fuzz::textOf(data, size));
    return 0;
}
