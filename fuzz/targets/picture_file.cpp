// The wave extractor's picture library over bitmap, icon and cursor files: the image list, the
// header listing, the kind test, the bitmap read for drawing and the saving of each listed image.
// The first input byte chooses the file's ending (which decides how the list reads it).
#include "fuzz/fuzz_input.h"
#include "waveextract/picture_util.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace waveextract::PictureUtil;
    fuzz::InputFront front(data, size);
    static const char* const kEndings[] = {"bmp", "ico", "cur", "ani"};
    const char* ending = kEndings[front.take() % 4];
    const auto file = fuzz::writeScratchFile(std::string("picture.") + ending, front.rest()).string();
    const auto length = static_cast<std::int64_t>(front.rest().size());

    std::vector<PictureEntry> entries;
    const int count = ReadPictureEntries(file, entries);
    if (count != static_cast<int>(entries.size())) std::abort();
    const auto saved = (fuzz::scratchFolder() / "saved").string();
    for (const auto& e : entries) {
        // Every listed image lies inside its file.
        if (e.Kind != kNoPicture && (e.Position < 1 || e.Size < 0 || e.Position - 1 + std::int64_t{e.Size} > length)) {
            std::abort();
        }
        if (e.Kind != kNoPicture && !SavePictureEntry(e, saved)) std::abort();
    }
    (void)pictureinfo(file);
    IconDirHeader dir;
    IconDirEntry iconEntry;
    CursorDirEntry cursorEntry;
    BitmapFileHeader fileHeader;
    BitmapInfoHeader info;
    BitmapCoreHeader core;
    (void)getpicturetype(file, dir, iconEntry, cursorEntry, fileHeader, info, core);
    BitmapFileImage image;
    if (readbitmapfile(file, image) && static_cast<std::int64_t>(image.Packed.size()) > length) std::abort();
    return 0;
}
