// The wave extractor's stored window rectangle ("left,top,width,height" in its settings): the
// first input byte chooses the border style, the rest is the stored text. What comes back fits
// the screen, and what it saves reads back as the same rectangle.
#include "fuzz/fuzz_input.h"
#include "waveextract/form_placement.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace waveextract::CommonUtil;
    fuzz::InputFront front(data, size);
    const int border = front.take() % 6;
    const auto rest = front.rest();
    const std::string_view stored(reinterpret_cast<const char*>(rest.data()), rest.size());
    constexpr int kScreenWidth = 15360, kScreenHeight = 11520;  // 1024 x 768 pixels in twips
    const FormRect present{120, 240, 4800, 3600};
    const FormRect rect = RestoreWindowRect(stored, present, border, kScreenWidth, kScreenHeight);
    const auto saved = SaveWindowRect(rect, WindowState::Normal);
    if (!saved || RestoreWindowRect(*saved, present, border, kScreenWidth, kScreenHeight) != rect) std::abort();
    return 0;
}
