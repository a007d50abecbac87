#pragma once
// The picture module: Windows bitmap (BMP), icon (ICO) and cursor (CUR) files. Header records
// with their little-endian byte layouts, the size arithmetic of colour tables, pixel rows and
// masks, short texts and a full header listing, readers that list the images of a file, and
// writers of new files. Positions in files are 1-based (the first byte is at position 1).
//
// Every size taken from a file is checked against the file's length before anything is
// allocated or read, so a damaged file gets the routine's error, never a huge buffer. Writers
// build the whole file and write it beside the target, renamed over it when complete.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace waveextract::PictureUtil {

using Bytes = std::vector<std::uint8_t>;

// Where a routine reports an error: the text (lines joined by "\n") and the routine's name as
// caption. The forms show it in a message box with the critical-stop icon; an empty sink drops it.
using MessageSink = std::function<void(const std::string& text, const std::string& caption)>;

// --- records (little-endian on disk) ---

inline constexpr std::uint16_t kBitmapType = 19778;  // "BM"

struct BitmapFileHeader {
    static constexpr std::size_t kBytes = 14;
    std::uint16_t bfType = 0;
    std::uint32_t bfSize = 0;
    std::uint16_t bfReserved1 = 0;
    std::uint16_t bfReserved2 = 0;
    std::uint32_t bfOffBits = 0;
    bool operator==(const BitmapFileHeader&) const = default;
};

struct BitmapInfoHeader {
    static constexpr std::size_t kBytes = 40;
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
    bool operator==(const BitmapInfoHeader&) const = default;
};

struct BitmapCoreHeader {
    static constexpr std::size_t kBytes = 12;
    std::uint32_t bcSize = 0;
    std::uint16_t bcWidth = 0;
    std::uint16_t bcHeight = 0;
    std::uint16_t bcPlanes = 0;
    std::uint16_t bcBitCount = 0;
    bool operator==(const BitmapCoreHeader&) const = default;
};

struct IconDirHeader {
    static constexpr std::size_t kBytes = 6;
    std::uint16_t idReserved = 0;
    std::uint16_t idType = 0;  // 1 icon, 2 cursor
    std::uint16_t idCount = 0;
    bool operator==(const IconDirHeader&) const = default;
};

struct IconDirEntry {
    static constexpr std::size_t kBytes = 16;
    std::uint8_t bWidth = 0;
    std::uint8_t bHeight = 0;
    std::uint16_t wColorCount = 0;  // the colour-count byte and the reserved byte after it
    std::uint16_t wPlanes = 0;
    std::uint16_t wBitCount = 0;
    std::uint32_t dwBytesInRes = 0;
    std::uint32_t dwImageOffset = 0;
    bool operator==(const IconDirEntry&) const = default;
};

struct CursorDirEntry {
    static constexpr std::size_t kBytes = 16;
    std::uint8_t bWidth = 0;
    std::uint8_t bHeight = 0;
    std::uint16_t wColorCount = 0;
    std::uint16_t wXHotspot = 0;
    std::uint16_t wYHotspot = 0;
    std::uint32_t dwBytesInRes = 0;
    std::uint32_t dwImageOffset = 0;
    bool operator==(const CursorDirEntry&) const = default;
};

Bytes ToBytes(const BitmapFileHeader& h);
Bytes ToBytes(const BitmapCoreHeader& h);
Bytes ToBytes(const IconDirHeader& h);
Bytes ToBytes(const IconDirEntry& h);
Bytes ToBytes(const CursorDirEntry& h);
// The first kBytes of `bytes` as a record; missing bytes count as zeros.
BitmapFileHeader BytesToFileHeader(std::span<const std::uint8_t> bytes);
BitmapCoreHeader BytesToCoreHeader(std::span<const std::uint8_t> bytes);
IconDirHeader BytesToDirHeader(std::span<const std::uint8_t> bytes);
IconDirEntry BytesToIconEntry(std::span<const std::uint8_t> bytes);
CursorDirEntry BytesToCursorEntry(std::span<const std::uint8_t> bytes);
BitmapInfoHeader BytesToInfoHeader(std::span<const std::uint8_t> bytes);
Bytes InfoHeaderToBytes(const BitmapInfoHeader& h);

// --- picture entries ---

enum PictureKind : std::int16_t {
    kNoPicture = 0,
    kIconImage = 1,
    kCursorImage = 2,
    kInfoBitmap = 3,  // bitmap with a 40-byte info header
    kCoreBitmap = 4,  // bitmap with a 12-byte core header
};

// One image found in a file.
struct PictureEntry {
    std::string FileName;
    std::int16_t Kind = kNoPicture;
    std::int32_t Position = 0;  // of the image's info header (icons, cursors) or of the header after the file header
    std::int32_t Size = 0;      // bytes of the image from Position
    BitmapFileHeader FileHeader;  // bitmaps
    BitmapInfoHeader InfoHeader;  // kind 3, icons, cursors
    BitmapCoreHeader CoreHeader;  // kind 4
    IconDirHeader DirHeader;      // icons, cursors
    IconDirEntry IconEntry;       // icons
    CursorDirEntry CursorEntry;   // cursors
};

// --- size arithmetic (results saturate at INT64_MAX rather than overflow) ---

// Bytes of one pixel row: width x bits raised to a multiple of 32, over 8.
std::int64_t RowBytes(std::int64_t width, std::int64_t bits);
// RowBytes(width, bits) x height.
std::int64_t ImageBytes(std::int64_t width, std::int64_t height, std::int64_t bits);

enum class HeaderKind { Info = 0, Core = 1 };
// Size in bytes of a colour table. Info: 0 above 8 bits; else bitsOffset - 54 when bitsOffset
// is above 0; else biClrUsed x 4 when not 0; else 2^bits x 4. Core: 0 above 8 bits; else
// bitsOffset - 26 when above 0; else 2^bits x 3. Any other kind (passed as an int) gives 0.
std::int64_t PaletteBytes(std::int64_t bitsOffset, const BitmapInfoHeader& info, const BitmapCoreHeader& core, int kind);

// Byte size of an icon or cursor image whose info header is `info` (height twice the image's):
// colour table, padded colour rows, padded mask rows (at least 64 bytes) and the 40-byte header.
// 0, after a message captioned "calciconsize", for a negative size or one past 2^31 - 1.
std::int32_t calciconsize(std::int64_t bitsOffset, const BitmapInfoHeader& info, const MessageSink& sink = {});

struct IconBuffers {
    std::int64_t paletteSize = 0;       // 0 above 8 bits, else 2^bits x 4
    std::int64_t imageSize = 0;         // ImageBytes(width, height, bits)
    std::int64_t paletteImageSize = 0;  // paletteSize + imageSize
    Bytes paletteImage;                 // that many zero bytes
    std::int64_t maskSize = 0;          // RowBytes(width, 1) x height, at least 64
    Bytes mask;
};
// The buffers of an icon image. False, and nothing allocated, when a size is negative or
// above kMaxPictureBytes (the caller checks sizes against its file first).
bool PrepareIconBuffers(std::int64_t width, std::int64_t height, std::int64_t bits, IconBuffers& buffers);

// The largest picture buffer any routine here allocates.
inline constexpr std::int64_t kMaxPictureBytes = std::int64_t{256} << 20;

// 2 -> 1; 4, 8 -> 2; 16 -> 4; 256 -> 8; 65536 -> 16; 16777216 -> 24; else 0.
int BitsFromColors(std::int64_t colors);
// 1, 2, 4, 8 bits -> 2, 4, 16, 256. Mode 0: 16 -> 65536, 24 and 32 -> 16777216, else 0;
// mode 1: any other positive count -> 256; any other mode 0.
std::int64_t ColorsFromBits(std::int64_t bits, int mode);

// --- texts ---

std::string ColorDepthText(std::int64_t bits);
// "ｱｲｺﾝ 32x32 16色", "ｶｰｿﾙ 32x32 2色", "... 16M" (24, 32 bits), "... 65K" (16 bits).
std::string IconDescription(bool cursor, std::int64_t size, std::int64_t bits);
// The header listing of a bitmap, icon or cursor file, lines joined by "\r\n"; empty after a
// message captioned "pictureinfo".
std::string pictureinfo(const std::string& file, const MessageSink& sink = {});

// --- reading (native paths) ---

// The kind of a picture file (3, 4 or 0 for a "BM" file; else 1 for an icon directory, 2 for
// anything else), filling the caller's records; 0 after a message captioned "getpicturetype"
// when the file cannot be read.
int getpicturetype(const std::string& file, IconDirHeader& dir, IconDirEntry& iconEntry, CursorDirEntry& cursorEntry,
                   BitmapFileHeader& fileHeader, BitmapInfoHeader& info, BitmapCoreHeader& core,
                   const MessageSink& sink = {});

// Replaces `entries` with the images of `file` (chosen by its ending: BMP, ICO, CUR) and answers
// their count; 0 and no entries for an empty, unreadable or damaged file, without a message.
int ReadPictureEntries(const std::string& file, std::vector<PictureEntry>& entries);

// A bitmap file read for drawing.
struct BitmapFileImage {
    int Kind = 0;                 // 0: 40-byte info header, 1: 12-byte core header
    BitmapInfoHeader Info;        // Kind 0
    BitmapCoreHeader Core;        // Kind 1
    Bytes Colors;                 // the colour table (1, 4 and 8 bits)
    std::int64_t PaletteSize = 0; // set for 1, 4 and 8 bits, else left as the caller had it
    Bytes Packed;                 // header, colour table and pixel rows from position 15 in one block
};
// False for a file that is no bitmap; false after a message captioned "readbitmapfile" for one
// that cannot be read or whose headers ask for more than the file holds. A compressed bitmap's
// packed image is everything from position 15 to the end.
bool readbitmapfile(const std::string& file, BitmapFileImage& image, const MessageSink& sink = {});

// --- writing ---

void MakeBitmapHeaders(BitmapFileHeader& fileHeader, BitmapInfoHeader& info, std::int32_t width, std::int32_t height,
                       int bits, std::int64_t paletteSize, std::int64_t imageSize, std::int64_t paletteImageSize);
void MakeIconHeaders(IconDirHeader& dir, IconDirEntry& entry, BitmapInfoHeader& info, std::int32_t width,
                     std::int32_t height, int bits, std::int64_t imageSize, std::int64_t paletteImageSize,
                     std::int64_t maskSize);
void MakeCursorHeaders(IconDirHeader& dir, CursorDirEntry& entry, BitmapInfoHeader& info, std::int32_t width,
                       std::int32_t height, int bits, std::int64_t imageSize, std::int64_t paletteImageSize,
                       std::int64_t maskSize, int hotX, int hotY);

// File header, info header, then `data` (colour table and pixel rows). On failure the old file
// stays and the sink gets the error text and, on the next line, the file name.
bool WriteBitmapFile(const std::string& file, const BitmapFileHeader& fileHeader, const BitmapInfoHeader& info,
                     std::span<const std::uint8_t> data, const MessageSink& sink = {});
// Directory header, entry, info header, colour table with colour rows, mask rows.
bool WriteIconFile(const std::string& file, const IconDirHeader& dir, const IconDirEntry& entry,
                   const BitmapInfoHeader& info, std::span<const std::uint8_t> paletteImage,
                   std::span<const std::uint8_t> mask, const MessageSink& sink = {});
bool WriteCursorFile(const std::string& file, const IconDirHeader& dir, const CursorDirEntry& entry,
                     const BitmapInfoHeader& info, std::span<const std::uint8_t> paletteImage,
                     std::span<const std::uint8_t> mask, const MessageSink& sink = {});

// A bitmap of one pixel that carries the first `paletteSize` bytes of `colorTable` as its
// colour table. Errors are captioned "colordibmake".
bool colordibmake(const std::string& file, std::span<const std::uint8_t> colorTable, std::int64_t paletteSize, int bits,
                  const MessageSink& sink = {});

// Writes the image of one entry as a file of its own (an icon or cursor of one image at offset
// 22, or the bitmap with its file header). False after a message naming the entry's file.
bool SavePictureEntry(const PictureEntry& entry, const std::string& target, const MessageSink& sink = {});

}  // namespace waveextract::PictureUtil
