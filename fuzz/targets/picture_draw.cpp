// The wave extractor's picture drawing and conversion over bitmap, icon and cursor files: the
// decoder behind loading and drawing, and the conversions that read a file's first image or its
// rows. The first input byte chooses the conversion mode.
#include "fuzz/fuzz_input.h"
#include "waveextract/picture_draw.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace waveextract::PictureUtil;
    fuzz::InputFront front(data, size);
    const int mode = front.take() % 8;
    const auto file = fuzz::writeScratchFile("picture.bin", front.rest()).string();
    const auto out = (fuzz::scratchFolder() / "out.bin").string();

    auto loaded = LoadPictureFile(file);
    if (loaded && (loaded->isNull() || loaded->width() * std::int64_t{loaded->height()} > kMaxPicturePixels)) std::abort();
    PictureBox box;
    if (ShowBitmapFile(box, file) && box.image.isNull()) std::abort();
    (void)ConvertPicture(file, out, mode);
    (void)bitmap2imagemask(file, out, out);
    return 0;
}
