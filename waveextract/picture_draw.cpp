/*
 * Reads, converts and writes bitmap, icon and cursor files, and moves pictures between them and
 * PictureBox images. Decoding goes through DecodeDib, which turns a packed header, colour table
 * and rows into a Bitmap. LoadPictureFile feeds it either a bitmap file or an icon's colour part
 * with its stored height halved, then paints the masked pixels. Encoding runs the other way,
 * through packBitmap with encodeRows or encodeRle and the tables of StandardPalette.
 * ConvertPicture's modes copy or recombine the parts of one file, while iconcnv, imagemask2icon
 * and the bitmap2imagemask routines chain these steps through temporary files and PictureBoxes.
 * PictureFile positions count from 1, and most failures are reported through the MessageSink with
 * the routine's name as caption.
 */
#include "waveextract/picture_draw.h"

#include "platform/text/cp932.h"
#include "platform/ui/canvas.h"
#include "waveextract/common_util.h"
#include "waveextract/path_util.h"
#include "waveextract/picture_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <unordered_map>

namespace waveextract::PictureUtil {

using platform::ui::Bitmap;
using platform::ui::Rgb;

namespace {

// Reported when there is no picture to pack: by packBitmap, and again by savebitmap.
constexpr std::string_view kInvalidPictureText = "ピクチャが無効です。";

// The colour table of monochrome bitmaps: black, then white.
constexpr std::array<std::uint8_t, 8> kMaskColorTable = {0, 0, 0, 0, 255, 255, 255, 0};

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// A channel of a pixel under a bit mask, scaled to 8 bits.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask);
    const std::uint64_t v = (pixel & mask) >> shift;
    const std::uint64_t top = (std::uint64_t{1} << width) - 1;
    return static_cast<std::uint8_t>(v * 255 / top);
}

// Colour tables as they stand in a file (blue, green, red, 0) and back.
Bytes tableBytes(std::span<const Rgb> colors) {
    Bytes out;
    // Each colour takes four bytes in file order: blue, green, red, then a zero.
    for (const Rgb& c : colors) out.insert(out.end(), {c.b, c.g, c.r, 0});
    return out;
}
std::vector<Rgb> tableColors(std::span<const std::uint8_t> table) {
    std::vector<Rgb> out;
    // Trailing bytes that do not fill a whole four-byte entry are dropped, and the fourth byte of
    // each entry is ignored.
    for (std::size_t i = 0; i + 3 < table.size(); i += 4) out.emplace_back(table[i + 2], table[i + 1], table[i]);
    return out;
}

// Nearest colour of a table, remembered per colour.
class NearestColor {
public:
    // The span views the table without owning it, so the table must outlive this object.
    explicit NearestColor(std::span<const Rgb> table) : table_(table) {}
    // The squared distance over the three channels picks the entry. On a tie the earlier index
    // stays, because only a strictly smaller distance replaces it. An empty table answers index 0.
    std::uint8_t operator()(std::uint32_t pixel) {
        const auto found = cache_.find(pixel);
        if (found != cache_.end()) return found->second;
        const Rgb c = Rgb::fromPixel(pixel);
        std::size_t best = 0;
        long bestDistance = -1;
        for (std::size_t i = 0; i < table_.size(); ++i) {
            const long dr = long{c.r} - table_[i].r, dg = long{c.g} - table_[i].g, db = long{c.b} - table_[i].b;
            const long d = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        // Each distinct pixel value is searched once; later pixels of the same value come from the
        // cache.
        return cache_[pixel] = static_cast<std::uint8_t>(best);
    }

private:
    std::span<const Rgb> table_;
    std::unordered_map<std::uint32_t, std::uint8_t> cache_;
};

// The picture's rows, bottom row first, at `bits` (colour indices into `table` up to 8 bits).
Bytes encodeRows(const Bitmap& image, int bits, std::span<const Rgb> table) {
    const int w = image.width(), h = image.height();
    // Rows are rowBytes apart, as RowBytes gives them, and start zeroed. Padding bytes and the
    // fourth byte of 32-bit pixels therefore stay 0, and index bits can simply be ORed in.
    const auto rowBytes = static_cast<std::size_t>(RowBytes(w, bits));
    Bytes out(rowBytes * static_cast<std::size_t>(h), 0);
    NearestColor nearest(table);
    for (int fileRow = 0; fileRow < h; ++fileRow) {
        // File row 0 is the picture's bottom row, because uncompressed rows are stored bottom-up.
        const std::uint32_t* src = image.row(h - 1 - fileRow);
        std::uint8_t* dst = out.data() + rowBytes * static_cast<std::size_t>(fileRow);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = src[x];
            const Rgb c = Rgb::fromPixel(p);
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
                // Indices fill each byte from its high bits. At 4 bits, x = 2 lands in byte 1
                // shifted by 8 - 4 - 0 = 4 (the high nibble), and x = 3 lands in byte 1 shifted by
                // 0 (the low nibble).
                dst[bit / 8] = static_cast<std::uint8_t>(dst[bit / 8] | (nearest(p) << (8 - bits - static_cast<int>(bit % 8))));
                break;
            }
            case 16: {
                // Each 8-bit channel is rounded to 5 bits, red highest. 255 gives (7905 + 127) /
                // 255 = 31 and 128 gives 16; bit 15 stays 0.
                auto five = [](std::uint8_t v) { return static_cast<unsigned>((v * 31 + 127) / 255); };
                const unsigned v = (five(c.r) << 10) | (five(c.g) << 5) | five(c.b);
                dst[2 * x] = static_cast<std::uint8_t>(v);
                dst[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case 24:
                dst[3 * x] = c.b;
                dst[3 * x + 1] = c.g;
                dst[3 * x + 2] = c.r;
                break;
            // Every bit count other than 1, 4, 8, 16 and 24 is written as 32 bits: blue, green,
            // red and a zero byte.
            default:  // 32
                dst[4 * x] = c.b;
                dst[4 * x + 1] = c.g;
                dst[4 * x + 2] = c.r;
                break;
            }
        }
    }
    return out;
}

// Run-length data of 4- or 8-bit rows: runs of one index (at most 255), an end of line after
// every row but the last, which ends the bitmap.
Bytes encodeRle(const Bitmap& image, int bits, std::span<const Rgb> table) {
    const int w = image.width(), h = image.height();
    Bytes out;
    NearestColor nearest(table);
    for (int fileRow = 0; fileRow < h; ++fileRow) {
        const std::uint32_t* src = image.row(h - 1 - fileRow);
        for (int x = 0; x < w;) {
            const std::uint8_t index = nearest(src[x]);
            int n = 1;
            while (x + n < w && n < 255 && nearest(src[x + n]) == index) ++n;
            out.push_back(static_cast<std::uint8_t>(n));
            // At 4 bits the index fills both nibbles, since the decoder alternates high and low
            // nibble within an encoded run.
            out.push_back(bits == 4 ? static_cast<std::uint8_t>((index << 4) | index) : index);
            x += n;
        }
        out.push_back(0);
        out.push_back(fileRow + 1 < h ? 0 : 1);
    }
    return out;
}

// Where a decoded file row lands and how its pixels are set.
struct DibTarget {
    Bitmap& image;
    bool topDown;
    std::span<const Rgb> palette;
    void set(std::int64_t x, std::int64_t fileRow, std::uint32_t index) {
        // Coordinates outside the picture, which RLE deltas or runs can produce, are dropped
        // instead of written.
        if (x < 0 || x >= image.width() || fileRow < 0 || fileRow >= image.height()) return;
        // Bottom-up data puts file row 0 on the picture's last row; top-down data keeps the order.
        const int y = topDown ? static_cast<int>(fileRow) : image.height() - 1 - static_cast<int>(fileRow);
        // An index past the palette draws black.
        image.row(y)[x] = (index < palette.size() ? palette[index] : platform::ui::colors::black).pixel();
    }
};

// Walks RLE8 or RLE4 data two bytes at a time. A non-zero first byte is a run of that many pixels
// of the second byte's index, and 0 introduces an escape. Decoding stops at the end-of-bitmap
// escape, when fewer than two bytes remain, when a delta or absolute run is cut short, or once the
// row reaches the picture's height. Pixels never reached keep the black that DecodeDib filled in.
void decodeRle(std::span<const std::uint8_t> data, int bits, DibTarget& t) {
    std::int64_t x = 0, row = 0;
    std::size_t i = 0;
    const std::int64_t height = t.image.height();
    while (i + 1 < data.size() && row < height) {
        const std::uint8_t n = data[i], v = data[i + 1];
        i += 2;
        if (n > 0) {
            // At 4 bits a run alternates the high and low nibble: value 0x12 with count 3 gives
            // indices 1, 2, 1.
            for (int k = 0; k < n; ++k) t.set(x++, row, bits == 4 ? (k % 2 == 0 ? v >> 4 : v & 15) : v);
            continue;
        }
        if (v == 0) {
            x = 0;
            ++row;
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            if (i + 1 >= data.size()) break;
            // A delta moves x and the file row on by the next two bytes without drawing; x is not
            // reset.
            x += data[i];
            row += data[i + 1];
            i += 2;
        } else {
            // An absolute run of v indices takes v bytes at 8 bits, or (v + 1) / 2 at 4 bits. With
            // v = 5 at 4 bits that is 3 bytes, plus 1 of padding, so i moves on by 4.
            const std::size_t bytes = bits == 4 ? (v + 1u) / 2 : v;
            if (i + bytes > data.size()) break;
            for (int k = 0; k < v; ++k) {
                const std::uint8_t b = data[i + (bits == 4 ? static_cast<std::size_t>(k / 2) : static_cast<std::size_t>(k))];
                t.set(x++, row, bits == 4 ? (k % 2 == 0 ? b >> 4 : b & 15) : b);
            }
            i += bytes + (bytes % 2);  // absolute runs are padded to 16 bits
        }
    }
}

struct BitmapSource {
    BitmapFileHeader fileHeader;
    BitmapInfoHeader info;
    Bytes table;   // colour table
    Bytes pixels;  // pixel rows
};

// A bitmap file with a 40-byte info header and uncompressed rows, every size checked against
// the file's length.
std::expected<BitmapSource, std::string> readBitmapSource(const std::string& file) {
    auto f = PictureFile::open(file);
    if (!f) return std::unexpected(fileErrorText(f.error()));
    // The 14-byte file header and the 40-byte info header are read from position 1, so whatever
    // follows them starts at position 55.
    auto head = f->read(1, BitmapFileHeader::kBytes + BitmapInfoHeader::kBytes);
    if (!head) return std::unexpected(fileErrorText(head.error()));
    BitmapSource s;
    s.fileHeader = BytesToFileHeader(*head);
    s.info = BytesToInfoHeader(std::span<const std::uint8_t>(*head).subspan(14));
    const auto& h = s.info;
    // Only a 40-byte info header with uncompressed rows and a positive width and height is
    // accepted. Top-down bitmaps (negative height) and RLE bitmaps are refused.
    if (h.biSize != 40 || h.biCompression != 0 || h.biWidth <= 0 || h.biHeight <= 0) {
        return std::unexpected(std::string(kBadFormatText));
    }
    // PaletteBytes derives the colour table's length from the header's pixel offset. The rows are
    // then taken right after the table, ImageBytes long.
    const std::int64_t palette = PaletteBytes(s.fileHeader.bfOffBits, h, {}, static_cast<int>(HeaderKind::Info));
    const std::int64_t image = ImageBytes(h.biWidth, h.biHeight, h.biBitCount);
    if (palette < 0 || palette > kMaxPictureBytes) return std::unexpected(std::string(kBadFormatText));
    // Both spans are checked against the file's length before any read, so a short file gets the
    // past-end text rather than a partial read.
    if (!f->has(55, palette) || !f->has(55 + palette, image)) return std::unexpected(std::string(kPastEndText));
    auto table = f->read(55, static_cast<std::size_t>(palette));
    auto pixels = f->read(55 + palette, static_cast<std::size_t>(image));
    if (!table) return std::unexpected(fileErrorText(table.error()));
    if (!pixels) return std::unexpected(fileErrorText(pixels.error()));
    s.table = std::move(*table);
    s.pixels = std::move(*pixels);
    return s;
}

struct IconSource {
    IconDirHeader dir;
    IconDirEntry iconEntry;
    CursorDirEntry cursorEntry;
    BitmapInfoHeader info;
    int width = 0, height = 0, bits = 0;
    IconBuffers buffers;  // colour table with colour rows, and mask rows, as read
};

// The first image of an icon or cursor file, found where its directory entry says.
std::expected<IconSource, std::string> readIconSource(const std::string& file) {
    auto f = PictureFile::open(file);
    if (!f) return std::unexpected(fileErrorText(f.error()));
    auto head = f->read(1, IconDirHeader::kBytes + IconDirEntry::kBytes);
    if (!head) return std::unexpected(fileErrorText(head.error()));
    IconSource s;
    const auto bytes = std::span<const std::uint8_t>(*head);
    s.dir = BytesToDirHeader(bytes);
    s.iconEntry = BytesToIconEntry(bytes.subspan(6));
    // The same bytes are read both as an icon entry and as a cursor entry. The cursor view
    // supplies only the hot spot; the icon view gives the sizes and the image offset.
    s.cursorEntry = BytesToCursorEntry(bytes.subspan(6));
    if (s.dir.idCount == 0) return std::unexpected(std::string(kBadFormatText));
    // The entry's offset is 0-based, hence the + 1 for PictureFile's positions.
    const std::int64_t at = std::int64_t{s.iconEntry.dwImageOffset} + 1;
    if (!f->has(at, BitmapInfoHeader::kBytes)) return std::unexpected(std::string(kPastEndText));
    auto info = f->read(at, BitmapInfoHeader::kBytes);
    if (!info) return std::unexpected(fileErrorText(info.error()));
    s.info = BytesToInfoHeader(*info);
    // A width or height byte of 0 stands for 256.
    s.width = s.iconEntry.bWidth == 0 ? 256 : s.iconEntry.bWidth;
    s.height = s.iconEntry.bHeight == 0 ? 256 : s.iconEntry.bHeight;
    s.bits = s.info.biBitCount;
    // The stored header must be a 40-byte info header. Its bit count, together with the entry's
    // width and height, sizes the buffers.
    if (s.info.biSize != 40 || !PrepareIconBuffers(s.width, s.height, s.bits, s.buffers)) {
        return std::unexpected(std::string(kBadFormatText));
    }
    auto& b = s.buffers;
    // The colour table and colour rows follow the 40-byte header directly, and the mask rows
    // follow them.
    const std::int64_t rows = at + 40;
    if (!f->has(rows, b.paletteImageSize) || !f->has(rows + b.paletteImageSize, RowBytes(s.width, 1) * s.height)) {
        return std::unexpected(std::string(kPastEndText));
    }
    auto colour = f->read(rows, b.paletteImage.size());
    auto mask = f->read(rows + b.paletteImageSize, b.mask.size());  // the 64-byte minimum may run past the end
    if (!colour) return std::unexpected(fileErrorText(colour.error()));
    if (!mask) return std::unexpected(fileErrorText(mask.error()));
    b.paletteImage = std::move(*colour);
    b.mask = std::move(*mask);
    return s;
}

// Icon buffers holding a bitmap's colour table (cut or padded to 2^bits colours) and rows.
std::expected<IconBuffers, std::string> iconBuffersOf(const BitmapSource& s) {
    IconBuffers b;
    if (!PrepareIconBuffers(s.info.biWidth, s.info.biHeight, s.info.biBitCount, b)) {
        return std::unexpected(std::string(kBadFormatText));
    }
    // The table and rows are copied cut to the buffer sizes; bytes the source lacks keep whatever
    // PrepareIconBuffers left there.
    std::copy_n(s.table.begin(), std::min<std::size_t>(s.table.size(), static_cast<std::size_t>(b.paletteSize)),
                b.paletteImage.begin());
    std::copy_n(s.pixels.begin(), std::min<std::size_t>(s.pixels.size(), static_cast<std::size_t>(b.imageSize)),
                b.paletteImage.begin() + b.paletteSize);
    return b;
}

// Without a mask, an all-zero mask of the same size is written, so every pixel of the colour image
// shows.
bool writeIcon(const std::string& target, int w, int h, int bits, const IconBuffers& b, bool withMask,
               const MessageSink& sink) {
    IconDirHeader dir;
    IconDirEntry entry;
    BitmapInfoHeader info;
    MakeIconHeaders(dir, entry, info, w, h, bits, b.imageSize, b.paletteImageSize, b.maskSize);
    const Bytes zeros(withMask ? 0 : b.mask.size(), 0);
    return WriteIconFile(target, dir, entry, info, b.paletteImage, withMask ? b.mask : zeros, sink);
}

// Works as writeIcon does, with the hot spot stored in the cursor entry.
bool writeCursor(const std::string& target, int w, int h, int bits, const IconBuffers& b, bool withMask,
                 std::pair<int, int> hot, const MessageSink& sink) {
    IconDirHeader dir;
    CursorDirEntry entry;
    BitmapInfoHeader info;
    MakeCursorHeaders(dir, entry, info, w, h, bits, b.imageSize, b.paletteImageSize, b.maskSize, hot.first, hot.second);
    const Bytes zeros(withMask ? 0 : b.mask.size(), 0);
    return WriteCursorFile(target, dir, entry, info, b.paletteImage, withMask ? b.mask : zeros, sink);
}

// One half of a double-height bitmap: the upper half is the second half of the rows in the file.
bool writeHalf(const BitmapSource& s, bool upper, const std::string& target, const MessageSink& sink) {
    const auto& h = s.info;
    // For an odd height the middle row goes to neither half. With height 33, half is 16: the lower
    // half is file rows 0 to 15, and the upper half starts after 17 rows, at file row 17.
    const std::int32_t half = h.biHeight / 2;
    const std::int64_t halfBytes = ImageBytes(h.biWidth, half, h.biBitCount);
    const std::int64_t from = upper ? ImageBytes(h.biWidth, h.biHeight - half, h.biBitCount) : 0;
    const auto palette = static_cast<std::int64_t>(s.table.size());
    BitmapFileHeader fh;
    BitmapInfoHeader ih;
    // The half keeps the source's colour table, so palette indices in the copied rows stay valid.
    MakeBitmapHeaders(fh, ih, h.biWidth, half, h.biBitCount, palette, halfBytes, palette + halfBytes);
    Bytes data = s.table;
    append(data, std::span<const std::uint8_t>(s.pixels).subspan(static_cast<std::size_t>(from),
                                                                 static_cast<std::size_t>(halfBytes)));
    return WriteBitmapFile(target, fh, ih, data, sink);
}

// Temporary files made by one routine and deleted when it is done, whatever the outcome.
class TempFiles {
public:
    std::string make() {
        std::string name = PathUtil::TempFileName("$");
        // A failed TempFileName gives an empty name, which is handed back but not recorded for
        // deletion.
        if (!name.empty()) names_.push_back(name);
        return name;
    }
    ~TempFiles() {
        // The destructor runs on every return path of the routine that owns the object, so each
        // recorded file is removed however that routine ends.
        for (const auto& n : names_) std::remove(n.c_str());
    }

private:
    std::vector<std::string> names_;
};

// The bit count the encoder writes for a requested one: the picture's own 24 for a count it
// does not write.
int encoderBits(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32 ? bits : 24;
}

// The packed file image of a picture; an error text when there is no picture.
std::expected<Bytes, std::string> packBitmap(const Bitmap& image, BitmapFileHeader& fh, BitmapInfoHeader& info,
                                             int bits, bool compress) {
    if (image.isNull()) return std::unexpected(std::string(kInvalidPictureText));
    bits = encoderBits(bits);
    // Only 1, 4 and 8 bits carry a colour table, of 2^bits entries. StandardPalette gives exactly
    // 2, 16 and 256 colours for these and none for 16, 24 and 32.
    const int colors = bits <= 8 ? 1 << bits : 0;
    const auto table = StandardPalette(bits);
    info = BitmapInfoHeader{};
    info.biSize = 40;
    info.biWidth = image.width();
    info.biHeight = image.height();
    info.biPlanes = 1;
    info.biBitCount = static_cast<std::uint16_t>(bits);
    const bool rle = compress && (bits == 4 || bits == 8);
    // Compression 1 is RLE8 and 2 is RLE4. Other bit counts ignore `compress` and are stored
    // uncompressed.
    info.biCompression = rle ? (bits == 4 ? 2u : 1u) : 0u;
    const Bytes pixels = rle ? encodeRle(image, bits, table) : encodeRows(image, bits, table);
    // biSizeImage holds the encoded length, so an RLE file records its compressed size.
    info.biSizeImage = static_cast<std::uint32_t>(pixels.size());
    // The pixels start behind the 14-byte file header, the 40-byte info header and 4 bytes per
    // colour. 8 bits give 54 + 1024 = 1078; 24 bits give 54.
    const auto headerBytes = static_cast<std::uint32_t>(colors * 4 + 54);
    fh = BitmapFileHeader{kBitmapType, static_cast<std::uint32_t>(headerBytes + pixels.size()), 0, 0, headerBytes};
    Bytes data = ToBytes(fh);
    append(data, InfoHeaderToBytes(info));
    append(data, tableBytes(table));
    append(data, pixels);
    return data;
}

}  // namespace

std::vector<Rgb> StandardPalette(int bits) {
    static const std::vector<Rgb> standard16 = {
        {0, 0, 0},     {128, 0, 0},   {0, 128, 0}, {128, 128, 0}, {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
        {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
    };
    switch (bits) {
    case 1: return {platform::ui::colors::black, platform::ui::colors::white};
    case 4: return standard16;
    // The 16 standard colours, then a 6 x 6 x 6 cube in steps of 51 (0 to 255), then 24 greys from
    // 8 to 238 in steps of 10: 16 + 216 + 24 = 256 entries.
    case 8: {
        std::vector<Rgb> out = standard16;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    out.emplace_back(static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                                     static_cast<std::uint8_t>(51 * b));
        for (int i = 0; i < 24; ++i) {
            const auto v = static_cast<std::uint8_t>(8 + 10 * i);
            out.emplace_back(v, v, v);
        }
        return out;
    }
    // 16, 24 and 32 bits, and any other count, get no table.
    default: return {};
    }
}

// Each entry takes four bytes: the first three become its colour in the order given, the fourth
// its flags. Too few bytes, or a count of 0 or less, gives an empty palette with no new id.
LogicalPalette MakePalette(std::span<const std::uint8_t> entries, int count) {
    LogicalPalette p;
    if (count <= 0 || entries.size() / 4 < static_cast<std::size_t>(count)) return p;
    // The counter is shared by the whole process and atomic, so every palette made gets a distinct
    // id, the first being 1.
    static std::atomic<int> lastId{0};
    p.id = ++lastId;
    for (int i = 0; i < count; ++i) {
        const auto e = entries.subspan(static_cast<std::size_t>(4 * i), 4);
        p.colors.emplace_back(e[0], e[1], e[2]);
        p.flags.push_back(e[3]);
    }
    return p;
}

// Decodes a packed bitmap, header first, into a Bitmap. A 12-byte core header gives 16-bit sizes
// and 3-byte colour entries; a header of 40 or more bytes gives 32-bit sizes, the compression and
// the colours used. `pixelsAt`, counted from the header's first byte, says where the rows start;
// without it they follow the colour table.
std::expected<Bitmap, std::string> DecodeDib(std::span<const std::uint8_t> dib, std::optional<std::size_t> pixelsAt) {
    const auto bad = [] { return std::unexpected(std::string(kBadFormatText)); };
    const auto short_ = [] { return std::unexpected(std::string(kPastEndText)); };
    if (dib.size() < 12) return short_();
    const std::uint32_t headerSize = le32(dib, 0);
    std::int64_t width = 0, height = 0;
    int bits = 0;
    std::uint32_t compression = 0, used = 0;
    std::size_t entryBytes = 4, tableAt = headerSize;
    std::array<std::uint32_t, 3> masks{};
    if (headerSize == 12) {
        width = le16(dib, 4);
        height = le16(dib, 6);
        bits = le16(dib, 10);
        entryBytes = 3;
    } else if (headerSize >= 40 && headerSize <= dib.size()) {
        const BitmapInfoHeader h = BytesToInfoHeader(dib);
        width = h.biWidth;
        height = h.biHeight;
        bits = h.biBitCount;
        compression = h.biCompression;
        used = h.biClrUsed;
        // Compression 3 supplies three channel masks. After a plain 40-byte header they occupy the
        // 12 bytes behind it, which moves the colour table to 52. A larger header holds them at
        // the same offsets inside itself.
        if (compression == 3) {
            if (headerSize == 40) {
                if (dib.size() < 52) return short_();
                tableAt = 52;
            }
            masks = {le32(dib, 40), le32(dib, 44), le32(dib, 48)};
        }
    } else {
        return bad();
    }
    // A negative height marks rows stored top-down.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    const bool fits = (compression == 0 && (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                      (compression == 1 && bits == 8) || (compression == 2 && bits == 4) ||
                      (compression == 3 && (bits == 16 || bits == 32));
    // The size limit is tested as a division, so width times height is never computed.
    if (!fits || width <= 0 || height <= 0 || width > kMaxPicturePixels / height) return bad();
    // Uncompressed 16 and 32 bits always use the fixed 5-5-5 and 8-8-8 layouts.
    if (compression == 0 && bits == 16) masks = {0x7C00, 0x03E0, 0x001F};
    if (compression == 0 && bits == 32) masks = {0xFF0000, 0xFF00, 0xFF};
    std::vector<Rgb> palette;
    if (bits <= 8) {
        // biClrUsed, when set, shortens the table but never beyond 2^bits entries. 8 bits with 20
        // used reads 20 entries; 0 used reads all 256.
        const std::size_t count = used != 0 ? std::min<std::size_t>(used, std::size_t{1} << bits) : std::size_t{1} << bits;
        if (tableAt + count * entryBytes > dib.size()) return short_();
        for (std::size_t i = 0; i < count; ++i) {
            const auto e = dib.subspan(tableAt + i * entryBytes, 3);
            palette.emplace_back(e[2], e[1], e[0]);
        }
    }
    const std::size_t start = pixelsAt.value_or(tableAt + palette.size() * entryBytes);
    if (start > dib.size()) return short_();
    // The picture starts black, so pixels that an RLE stream skips stay black.
    Bitmap image(static_cast<int>(width), static_cast<int>(height), platform::ui::colors::black);
    DibTarget target{image, topDown, palette};
    const auto data = dib.subspan(start);
    if (compression == 1 || compression == 2) {
        decodeRle(data, bits, target);
        // RLE data has no fixed length, so it is not checked against the row count.
        return image;
    }
    const auto rowBytes = static_cast<std::size_t>(RowBytes(width, bits));
    // Every row must be present in full, rows being rowBytes apart including their padding.
    if (static_cast<std::int64_t>(data.size() / rowBytes) < height) return short_();
    for (std::int64_t row = 0; row < height; ++row) {
        const std::uint8_t* p = data.data() + rowBytes * static_cast<std::size_t>(row);
        for (std::int64_t x = 0; x < width; ++x) {
            if (bits <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
                target.set(x, row, (p[bit / 8] >> (8 - bits - static_cast<int>(bit % 8))) & ((1u << bits) - 1));
                continue;
            }
            std::uint32_t v = 0;
            if (bits == 16) v = static_cast<std::uint32_t>(p[2 * x] | (p[2 * x + 1] << 8));
            if (bits == 24) v = static_cast<std::uint32_t>(p[3 * x] | (p[3 * x + 1] << 8) | (p[3 * x + 2] << 16));
            if (bits == 32) v = le32({p, rowBytes}, static_cast<std::size_t>(4 * x));
            // 24-bit pixels are read directly as blue, green and red bytes; 16 and 32 bits go
            // through the masks.
            const Rgb c = bits == 24 ? Rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                           static_cast<std::uint8_t>(v))
                                     : Rgb(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
            const int y = topDown ? static_cast<int>(row) : static_cast<int>(height - 1 - row);
            image.row(y)[x] = c.pixel();
        }
    }
    return image;
}

// Reads the whole file, up to kMaxPictureBytes. It decodes either a bitmap file or the first image
// of an icon or cursor file, whose masked pixels are painted with `background`.
std::expected<Bitmap, std::string> LoadPictureFile(const std::string& file, Rgb background) {
    auto f = PictureFile::open(file);
    if (!f) return std::unexpected(fileErrorText(f.error()));
    if (f->length() > kMaxPictureBytes) return std::unexpected(std::string(kOverflowText));
    auto whole = f->read(1, static_cast<std::size_t>(f->length()));
    if (!whole) return std::unexpected(fileErrorText(whole.error()));
    const auto bytes = std::span<const std::uint8_t>(*whole);
    if (bytes.size() < 6) return std::unexpected(std::string(kBadFormatText));
    const BitmapFileHeader fh = BytesToFileHeader(bytes);
    if (fh.bfType == kBitmapType) {
        if (bytes.size() < 18) return std::unexpected(std::string(kPastEndText));
        const auto dib = bytes.subspan(14);
        // The pixels where the file header says, when that lies behind the header.
        std::optional<std::size_t> at;
        // The offset must leave room for the 14-byte file header plus the DIB header. An offset
        // inside the headers or past the end of the file is ignored, and the rows are then looked
        // for right after the colour table.
        if (fh.bfOffBits >= 14 + le32(dib, 0) && fh.bfOffBits <= bytes.size()) at = fh.bfOffBits - 14;
        return DecodeDib(dib, at);
    }
    const IconDirHeader dir = BytesToDirHeader(bytes);
    // Type 1 is an icon and type 2 a cursor. The 22 bytes cover the 6-byte directory and the first
    // 16-byte entry.
    if ((dir.idType != 1 && dir.idType != 2) || dir.idCount == 0 || bytes.size() < 22) {
        return std::unexpected(std::string(kBadFormatText));
    }
    const IconDirEntry entry = BytesToIconEntry(bytes.subspan(6));
    if (std::uint64_t{entry.dwImageOffset} + 40 > bytes.size()) return std::unexpected(std::string(kPastEndText));
    // The colour part is a bitmap of half the stored height; the mask rows follow it.
    Bytes dib(bytes.begin() + entry.dwImageOffset, bytes.end());
    BitmapInfoHeader info = BytesToInfoHeader(dib);
    if (info.biSize != 40 || info.biHeight <= 0) return std::unexpected(std::string(kBadFormatText));
    info.biHeight /= 2;
    const Bytes header = InfoHeaderToBytes(info);
    // The copy's header is overwritten with the halved height, so DecodeDib reads only the colour
    // rows.
    std::copy(header.begin(), header.end(), dib.begin());
    auto image = DecodeDib(dib);
    if (!image) return image;
    // The mask's offset counts a full table of 2^bits four-byte entries.
    const std::size_t palette = info.biBitCount <= 8 ? (std::size_t{4} << info.biBitCount) : 0;
    const auto maskAt = 40 + palette + static_cast<std::size_t>(ImageBytes(info.biWidth, info.biHeight, info.biBitCount));
    const auto maskRow = static_cast<std::size_t>(RowBytes(info.biWidth, 1));
    if (maskAt + maskRow * static_cast<std::size_t>(info.biHeight) > dib.size()) return std::unexpected(std::string(kPastEndText));
    for (int row = 0; row < info.biHeight; ++row) {
        const std::uint8_t* m = dib.data() + maskAt + maskRow * static_cast<std::size_t>(row);
        std::uint32_t* line = image->row(info.biHeight - 1 - row);
        for (int x = 0; x < info.biWidth; ++x)
            if (m[x / 8] & (0x80 >> (x % 8))) line[x] = background.pixel();
    }
    return image;
}

// On failure the error and the file's path as shown are reported under `caption`, and box.image is
// left as it was.
bool LoadPicture(PictureBox& box, const std::string& file, const MessageSink& sink, const std::string& caption) {
    auto image = LoadPictureFile(file, box.background);
    if (!image) {
        report(sink, image.error() + "\n" + platform::text::pathForDisplay(file), caption);
        return false;
    }
    box.image = std::move(*image);
    return true;
}

// Fills the headers, and fills `data` with the complete file image, headers first; `data` is left
// untouched on failure.
bool makebitmapbit(const PictureBox& box, BitmapFileHeader& fileHeader, BitmapInfoHeader& info, Bytes& data, int bits,
                   bool compress, const MessageSink& sink) {
    auto packed = packBitmap(box.image, fileHeader, info, bits, compress);
    if (!packed) {
        report(sink, packed.error(), "makebitmapbit");
        return false;
    }
    data = std::move(*packed);
    return true;
}

bool savebitmap(const PictureBox& box, const std::string& file, int bits, bool compress, const MessageSink& sink) {
    BitmapFileHeader fh;
    BitmapInfoHeader info;
    Bytes data;
    std::string error;
    // A packing failure is reported by makebitmapbit and then once more here, with the
    // invalid-picture text.
    if (!makebitmapbit(box, fh, info, data, bits, compress, sink)) {
        error = std::string(kInvalidPictureText);
    } else if (auto w = writeWhole(file, data); !w) {
        error = w.error() + "\n" + platform::text::pathForDisplay(file);
    }
    if (error.empty()) return true;
    report(sink, error, "savebitmap");
    return false;
}

// Builds a width x height picture in the target's background and copies the source unscaled to its
// top left. It then stretches the source rectangle over the rectangle at x, y, so anything outside
// that rectangle shows the unscaled copy. The result is saved to `file`.
bool StretchToBitmap(PictureBox& target, const PictureBox& source, const std::string& file, int x, int y, int width,
                     int height, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int bits, bool compress,
                     const MessageSink& sink) {
    // The product of width and height is checked by division, so it is never computed.
    if (width <= 0 || height <= 0 || width > kMaxPicturePixels / height) {
        report(sink, kOverflowText, "StretchToBitmap");
        return false;
    }
    const Bitmap picture = source.image;  // the target may be the source
    target.image = Bitmap(width, height, target.background);
    platform::ui::Canvas canvas(target.image);
    canvas.bitBlt(0, 0, picture);
    canvas.setStretchMode(platform::ui::StretchMode::ColorOnColor);
    canvas.stretchBlt(platform::ui::Rect::fromSize(x, y, width, height), picture,
                      platform::ui::Rect::fromSize(sourceX, sourceY, sourceWidth, sourceHeight), platform::ui::Rop3::SrcCopy);
    return savebitmap(target, file, bits, compress, sink);
}

bool ShowBitmapFile(PictureBox& box, const std::string& file, const MessageSink& sink) {
    BitmapFileImage image;
    if (!readbitmapfile(file, image, sink)) return false;
    std::size_t pixelsAt = 0;
    if (image.Kind == 0) {
        const int bits = image.Info.biBitCount;
        // The rows start after the 40-byte info header and its colour bytes. For bit counts above
        // 8 with compression 3 they start after the 12 mask bytes; for any other kind, after a
        // 12-byte core header and its colours.
        pixelsAt = 40 + (bits <= 8 ? image.Colors.size() : (image.Info.biCompression == 3 ? 12 : 0));
    } else {
        pixelsAt = 12 + image.Colors.size();
    }
    auto picture = DecodeDib(image.Packed, pixelsAt);
    // A decode failure answers false without a report.
    if (!picture) return false;
    // The box gets a new image at the picture's size only when it has none; otherwise the picture
    // is drawn over the image it already has.
    if (box.image.isNull()) box.image = Bitmap(picture->width(), picture->height(), box.background);
    platform::ui::Canvas(box.image).bitBlt(0, 0, *picture);
    return true;
}

// Mode 0 writes the colour part as a bitmap and mode 1 the mask as a 1-bit bitmap. Modes 2 and 3
// write an icon without and with its mask, 4 and 5 a cursor without and with it, and 6 and 7 the
// upper and lower half of a double-height bitmap. A missing source answers false unreported; a
// mode outside 0 to 7 answers true with nothing written.
bool ConvertPicture(const std::string& source, const std::string& target, int mode, std::optional<int> hotX,
                    std::optional<int> hotY, const MessageSink& sink) {
    if (!PathUtil::IsExist(source)) return false;
    if (mode < 0 || mode > 7) return true;
    auto fail = [&](const std::string& text) {
        report(sink, text + "\n" + platform::text::pathForDisplay(source), "ConvertPicture");
        return false;
    };
    auto copyUnchanged = [&] {
        auto c = CommonUtil::CopyFileOver(source, target);
        return c ? true : fail(c.error().kind == platform::files::FileError::Kind::NotFound ? fileErrorText(ENOENT)
                                                                                          : fileErrorText(c.error().errnum));
    };
    auto f = PictureFile::open(source);
    if (!f) return fail(fileErrorText(f.error()));
    // Only the file header's bytes are read to tell the kinds apart; the icon directory's type
    // sits in bytes 2 and 3 of the same bytes.
    auto head = f->read(1, BitmapFileHeader::kBytes);
    if (!head) return fail(fileErrorText(head.error()));
    const bool isBitmap = BytesToFileHeader(*head).bfType == kBitmapType;
    const IconDirHeader dir = BytesToDirHeader(*head);
    const bool isIcon = !isBitmap && dir.idType == 1;
    // Anything that is neither a bitmap nor of type 1 is handled as a cursor, and its hot spot
    // comes from the cursor entry.
    const bool isCursor = !isBitmap && !isIcon;

    // Modes 6 and 7, and every mode of a bitmap source, read the source as a bitmap.
    if (mode >= 6 || isBitmap) {
        // A bitmap converted to a bitmap (mode 0 or 1) is copied byte for byte.
        if (isBitmap && mode <= 1) return copyUnchanged();
        auto bitmap = readBitmapSource(source);
        if (!bitmap) return fail(bitmap.error());
        if (mode >= 6) return writeHalf(*bitmap, mode == 6, target, sink);
        auto b = iconBuffersOf(*bitmap);
        if (!b) return fail(b.error());
        const auto& h = bitmap->info;
        // A bitmap has no mask, so modes 2 and 3 both give an icon, and 4 and 5 a cursor, with an
        // all-zero mask.
        if (mode <= 3) return writeIcon(target, h.biWidth, h.biHeight, h.biBitCount, *b, false, sink);
        return writeCursor(target, h.biWidth, h.biHeight, h.biBitCount, *b, false, {hotX.value_or(0), hotY.value_or(0)}, sink);
    }
    // Mode 3 of an icon is the file itself, so it is copied.
    if (isIcon && mode == 3) return copyUnchanged();
    auto icon = readIconSource(source);
    if (!icon) return fail(icon.error());
    const auto& s = *icon;
    const auto& b = s.buffers;
    // A cursor keeps its own hot spot unless both coordinates are given.
    std::pair<int, int> hot{hotX.value_or(0), hotY.value_or(0)};
    if (isCursor && !(hotX && hotY)) hot = {s.cursorEntry.wXHotspot, s.cursorEntry.wYHotspot};
    switch (mode) {
    case 0: {
        BitmapFileHeader fh;
        BitmapInfoHeader ih;
        MakeBitmapHeaders(fh, ih, s.width, s.height, s.bits, b.paletteSize, b.imageSize, b.paletteImageSize);
        return WriteBitmapFile(target, fh, ih, b.paletteImage, sink);
    }
    case 1: {
        BitmapFileHeader fh;
        BitmapInfoHeader ih;
        // The mask is written as a 1-bit bitmap, with the 8-byte black-and-white table before its
        // rows.
        MakeBitmapHeaders(fh, ih, s.width, s.height, 1, 8, b.maskSize, b.maskSize + 8);
        Bytes data(kMaskColorTable.begin(), kMaskColorTable.end());
        append(data, b.mask);
        return WriteBitmapFile(target, fh, ih, data, sink);
    }
    case 2: return writeIcon(target, s.width, s.height, s.bits, b, false, sink);
    case 3: return writeIcon(target, s.width, s.height, s.bits, b, true, sink);
    case 4: return writeCursor(target, s.width, s.height, s.bits, b, false, hot, sink);
    default: return writeCursor(target, s.width, s.height, s.bits, b, true, hot, sink);
    }
}

namespace {

// A bitmap file made by savebitmap as icon buffers: its colour table and rows, or with
// `asMask` its rows as the mask of `into`.
bool takeBitmapInto(const std::string& file, IconBuffers& into, bool asMask, std::string& error) {
    auto bitmap = readBitmapSource(file);
    if (!bitmap) {
        error = bitmap.error();
        return false;
    }
    // As a mask, only the rows are copied, cut to the mask's size, and the colour parts of `into`
    // stay. Otherwise all of `into`, mask included, is replaced, so the colour must be taken
    // before the mask.
    if (asMask) {
        std::copy_n(bitmap->pixels.begin(), std::min(bitmap->pixels.size(), into.mask.size()), into.mask.begin());
        return true;
    }
    auto b = iconBuffersOf(*bitmap);
    if (!b) {
        error = b.error();
        return false;
    }
    into = std::move(*b);
    return true;
}

}  // namespace

// Resizes an icon or cursor to width x height. The colour part is written out as a bitmap, loaded,
// stretched and saved at `bits`; the mask goes the same way at 1 bit. Both are then joined in icon
// buffers and written as the source's kind, a cursor keeping its hot spot. The first temporary
// file is reused for the mask once the colour has been stretched.
bool iconcnv(const std::string& source, const std::string& target, int width, int height, int bits,
             PictureBox& drawingBox, PictureBox& workBox, const MessageSink& sink) {
    auto fail = [&](const std::string& text) {
        report(sink, text, "iconcnv");
        return false;
    };
    const std::string unreadable = std::string(kBadFormatText) + "\n" + platform::text::pathForDisplay(source);
    TempFiles temps;
    const std::string first = temps.make(), second = temps.make(), third = temps.make();
    // A temporary file that cannot be made is reported with the text for EACCES.
    if (first.empty() || second.empty() || third.empty()) return fail(fileErrorText(EACCES));
    if (!ConvertPicture(source, first, 0, {}, {}, sink)) return fail(unreadable);
    if (!LoadPicture(drawingBox, first, sink, "iconcnv")) return false;
    if (!StretchToBitmap(workBox, drawingBox, second, 0, 0, width, height, 0, 0, drawingBox.width(), drawingBox.height(),
                         bits, false, sink)) {
        return false;
    }
    if (!ConvertPicture(source, first, 1, {}, {}, sink)) return fail(unreadable);
    if (!LoadPicture(drawingBox, first, sink, "iconcnv")) return false;
    if (!StretchToBitmap(workBox, drawingBox, third, 0, 0, width, height, 0, 0, drawingBox.width(), drawingBox.height(), 1,
                         false, sink)) {
        return false;
    }
    IconBuffers b;
    std::string error;
    // Colour first, then mask, because taking the colour replaces the whole buffers.
    if (!takeBitmapInto(second, b, false, error) || !takeBitmapInto(third, b, true, error)) return fail(error);
    // The header gets the bit count that savebitmap actually wrote, which is 24 for a count it
    // does not write.
    const int newBits = encoderBits(bits);
    auto f = PictureFile::open(source);
    if (!f) return fail(fileErrorText(f.error()));
    // Enough bytes for the directory and a cursor entry, whose hot spot is used for type 2.
    auto head = f->read(1, IconDirHeader::kBytes + CursorDirEntry::kBytes);
    if (!head) return fail(fileErrorText(head.error()));
    const IconDirHeader dir = BytesToDirHeader(*head);
    if (BytesToFileHeader(*head).bfType == kBitmapType) return true;  // a bitmap's size field is no directory type
    if (dir.idType == 1) return writeIcon(target, width, height, newBits, b, true, sink);
    if (dir.idType == 2) {
        const CursorDirEntry e = BytesToCursorEntry(std::span<const std::uint8_t>(*head).subspan(6));
        return writeCursor(target, width, height, newBits, b, true, {e.wXHotspot, e.wYHotspot}, sink);
    }
    // A type other than 1 or 2 writes nothing and still answers true.
    return true;
}

// Joins a colour bitmap and a mask picture into an icon (kind 0) or a cursor (kind 1), at the
// colour bitmap's size and bit count; any other kind writes nothing and answers true. The colour
// file must be an uncompressed bitmap, while the mask file may be anything LoadPicture reads.
bool imagemask2icon(int kind, const std::string& target, const std::string& maskFile, const std::string& colorFile,
                    PictureBox& box, int hotX, int hotY, const MessageSink& sink) {
    auto fail = [&](const std::string& text) {
        report(sink, text, "imagemask2icon");
        return false;
    };
    // The mask at 1 bit goes through a temporary file: the caller's mask file stays as it is.
    TempFiles temps;
    const std::string mask = temps.make();
    if (mask.empty()) return fail(fileErrorText(EACCES));
    if (!LoadPicture(box, maskFile, sink, "imagemask2icon")) return false;
    // savebitmap stores the mask picture at 1 bit against black and white, the nearer of the two
    // deciding each bit.
    if (!savebitmap(box, mask, 1, false, sink)) return false;
    auto colour = readBitmapSource(colorFile);
    if (!colour) return fail(colour.error() + "\n" + platform::text::pathForDisplay(colorFile));
    auto b = iconBuffersOf(*colour);
    if (!b) return fail(b.error() + "\n" + platform::text::pathForDisplay(colorFile));
    std::string error;
    if (!takeBitmapInto(mask, *b, true, error)) return fail(error);
    const auto& h = colour->info;
    if (kind == 0) return writeIcon(target, h.biWidth, h.biHeight, h.biBitCount, *b, true, sink);
    if (kind == 1) return writeCursor(target, h.biWidth, h.biHeight, h.biBitCount, *b, true, {hotX, hotY}, sink);
    return true;
}

// Splits a double-height bitmap. The lower half is written first, and the upper half only if the
// lower one succeeded.
bool bitmap2imagemask(const std::string& source, const std::string& upper, const std::string& lower,
                      const MessageSink& sink) {
    auto bitmap = readBitmapSource(source);
    if (!bitmap) {
        report(sink, bitmap.error() + "\n" + platform::text::pathForDisplay(source) + "\nbitmap2imagemask", "bitmap2imagemask");
        return false;
    }
    return writeHalf(*bitmap, false, lower, sink) && writeHalf(*bitmap, true, upper, sink);
}

// Works the other way from bitmap2imagemask. The bitmap file gives the lower half as it stands;
// the picture file, stretched to the bitmap's size and encoded in its bit count and table, gives
// the upper half; both go into one bitmap of double height.
bool bitmap2imagemaskplus(const std::string& target, const std::string& pictureFile, const std::string& bitmapFile,
                          PictureBox& box, PictureBox& workBox, const MessageSink& sink) {
    auto fail = [&](const std::string& text) {
        report(sink, text, "bitmap2imagemaskplus");
        return false;
    };
    auto bitmap = readBitmapSource(bitmapFile);
    if (!bitmap) return fail(bitmap.error() + "\n" + platform::text::pathForDisplay(bitmapFile));
    const auto& h = bitmap->info;
    if (!LoadPicture(box, pictureFile, sink, "bitmap2imagemaskplus")) return false;
    // biHeight is positive here, because readBitmapSource refuses anything else, so the division
    // is defined.
    if (h.biWidth > kMaxPicturePixels / h.biHeight) return fail(std::string(kOverflowText));
    // The picture at the bitmap's size, in the bitmap's bit count and colour table.
    workBox.image = Bitmap(h.biWidth, h.biHeight, workBox.background);
    platform::ui::Canvas canvas(workBox.image);
    canvas.setStretchMode(platform::ui::StretchMode::ColorOnColor);
    canvas.stretchBlt(platform::ui::Rect::fromSize(0, 0, h.biWidth, h.biHeight), box.image, box.image.rect(),
                      platform::ui::Rop3::SrcCopy);
    int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return fail(std::string(kBadFormatText));
    std::vector<Rgb> table = tableColors(bitmap->table);
    // A bitmap of 8 bits or fewer without table bytes is matched against the standard palette
    // instead.
    if (bits <= 8 && table.empty()) table = StandardPalette(bits);
    const Bytes picture = encodeRows(workBox.image, bits, table);
    const auto palette = static_cast<std::int64_t>(bitmap->table.size());
    const auto pixels = static_cast<std::int64_t>(bitmap->pixels.size());
    BitmapFileHeader fh;
    BitmapInfoHeader ih;
    // The header describes double the height: the table is written once and the pixel bytes count
    // twice, with the bitmap's rows first as the lower half.
    MakeBitmapHeaders(fh, ih, h.biWidth, h.biHeight * 2, bits, palette, pixels * 2, pixels * 2 + palette);
    Bytes data = bitmap->table;
    append(data, bitmap->pixels);
    append(data, picture);
    return WriteBitmapFile(target, fh, ih, data, sink);
}

}  // namespace waveextract::PictureUtil
