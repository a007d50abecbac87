#pragma once
// The picture module's second half: a picture turned into a bitmap file at a chosen bit count,
// bitmap files drawn into a picture, logical palettes, and conversions between icon, cursor and
// bitmap files (resized, split into colour image and mask, and joined).
//
// A picture box is a small picture object: its image in true colour. Files are decoded by our
// own reader (1, 4, 8, 16, 24 and 32 bits, RLE4 and RLE8, core headers; an icon's or cursor's
// first image with its mask) and written by our own encoder with fixed colour tables:
//   1 bit: black and white;
//   4 bits: the 16 standard colours (black, maroon, green, olive, navy, purple, teal, silver,
//           grey, red, lime, yellow, blue, fuchsia, aqua, white);
//   8 bits: those 16, a 6 x 6 x 6 colour cube (levels 0, 51, ..., 255) and 24 greys (8 to 238
//           in steps of 10);
// each pixel taking the nearest colour, and 5-5-5 for 16 bits.

#include "platform/ui/bitmap.h"
#include "waveextract/picture_util.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace waveextract::PictureUtil {

struct PictureBox {
    platform::ui::Bitmap image;
    // What shows through the transparent parts of an icon loaded into the box.
    platform::ui::Rgb background = platform::ui::colors::white;
    int width() const { return image.width(); }
    int height() const { return image.height(); }
};

// The largest picture decoded or drawn, in pixels.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 24;

// The colour tables of the encoder (4 bytes a colour: blue, green, red, 0 as in a file).
std::vector<platform::ui::Rgb> StandardPalette(int bits);

// A logical palette: version 768, its colours, and an id (0 for none).
struct LogicalPalette {
    int id = 0;
    std::uint16_t version = 0x300;
    std::vector<platform::ui::Rgb> colors;
    std::vector<std::uint8_t> flags;
};
// `count` entries of 4 bytes (red, green, blue, flags); id 0 when count is 0 or the bytes run short.
LogicalPalette MakePalette(std::span<const std::uint8_t> entries, int count);

// A device-independent bitmap (from its header on, as in a file after the file header) as a
// picture. `pixelsAt` is where its pixel rows start within `dib`; by default right after the
// header, the colour masks and the colour table. An error text for a damaged or unsupported one.
std::expected<platform::ui::Bitmap, std::string> DecodeDib(std::span<const std::uint8_t> dib,
                                                           std::optional<std::size_t> pixelsAt = {});

// A bitmap, icon or cursor file as a picture (an icon's first image, its transparent parts in
// `background`). An error text when it is none of these or is damaged.
std::expected<platform::ui::Bitmap, std::string> LoadPictureFile(const std::string& file,
                                                                 platform::ui::Rgb background = platform::ui::colors::white);
// Loads the file into the box (LoadPicture): the box takes the picture and its size.
bool LoadPicture(PictureBox& box, const std::string& file, const MessageSink& sink = {},
                 const std::string& caption = "LoadPicture");

// The packed bitmap file image of the box's picture at `bits` (1, 4, 8, 16, 24 or 32; any other
// count gives 24), run-length encoded at 4 and 8 bits with `compress`: file header, info header,
// colour table and pixel rows in `data`. False after a message captioned "makebitmapbit".
bool makebitmapbit(const PictureBox& box, BitmapFileHeader& fileHeader, BitmapInfoHeader& info, Bytes& data, int bits,
                   bool compress, const MessageSink& sink = {});
// makebitmapbit, written to `file` (replaced only when complete). Errors captioned "savebitmap".
bool savebitmap(const PictureBox& box, const std::string& file, int bits, bool compress, const MessageSink& sink = {});

// The target box takes the source's picture at width x height, the source rectangle stretched
// (nearest pixel) onto x, y, width, height, and is saved by savebitmap.
bool StretchToBitmap(PictureBox& target, const PictureBox& source, const std::string& file, int x, int y, int width,
                     int height, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int bits, bool compress,
                     const MessageSink& sink = {});

// Draws a bitmap file into the box at its top left corner; false (nothing drawn) when it cannot.
bool ShowBitmapFile(PictureBox& box, const std::string& file, const MessageSink& sink = {});

// Converts an icon, cursor or bitmap file by mode (0 colour bitmap, 1 mask bitmap, 2 and 3
// icon, 4 and 5 cursor, 6 and 7 upper and lower half of a double-height bitmap). Hot spots:
// for an icon or bitmap source the given coordinates, (0, 0) for one left out; a cursor keeps
// its own hot spot unless both coordinates are given. False for a missing source or after an
// error (captioned "ConvertPicture"); another mode writes nothing and answers true.
bool ConvertPicture(const std::string& source, const std::string& target, int mode,
                    std::optional<int> hotX = {}, std::optional<int> hotY = {}, const MessageSink& sink = {});

// An icon or cursor of the source's kind at a new size and bit count (a cursor keeps its hot
// spot). Errors captioned "iconcnv"; no temporary file is left behind.
bool iconcnv(const std::string& source, const std::string& target, int width, int height, int bits,
             PictureBox& drawingBox, PictureBox& workBox, const MessageSink& sink = {});

// An icon (kind 0) or cursor (kind 1) from a mask bitmap and a colour bitmap file; the mask is
// taken at 1 bit, the size and bit count from the colour file. Errors captioned "imagemask2icon".
bool imagemask2icon(int kind, const std::string& target, const std::string& maskFile, const std::string& colorFile,
                    PictureBox& box, int hotX, int hotY, const MessageSink& sink = {});

// Splits a double-height bitmap: its upper half to `upper`, its lower half (the first rows in
// the file) to `lower`, both with the source's colour table.
bool bitmap2imagemask(const std::string& source, const std::string& upper, const std::string& lower,
                      const MessageSink& sink = {});

// A double-height bitmap: the bitmap file below and the picture file, stretched to the same
// size and encoded in the bitmap's bit count and colour table, above.
bool bitmap2imagemaskplus(const std::string& target, const std::string& pictureFile, const std::string& bitmapFile,
                          PictureBox& box, PictureBox& workBox, const MessageSink& sink = {});

}  // namespace waveextract::PictureUtil
