/*
 * Reads, describes and writes bitmap, icon and cursor files as little-endian byte records. A read
 * goes through PictureFile, whose read takes 1-based positions and zero-fills anything past the
 * end. Decoders turn those bytes into header structs, and the size helpers work out how many bytes
 * each palette, pixel block and mask takes. The writers do the reverse: they build header structs,
 * encode them, join them with the pixel data and hand the result to writeWhole. Failures go to an
 * optional MessageSink as a text and a caption naming the function.
 */
#include "waveextract/picture_util.h"

#include "waveextract/picture_file.h"
#include "platform/files/files.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace waveextract::PictureUtil {
namespace {

// Saturation ceilings for the size arithmetic. kInt32Max is kept as int64 so it can be compared
// with int64 totals without casts.
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// a x b, INT64_MAX when it does not fit.
std::int64_t mulSat(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    // Any overflow, positive or negative, gives INT64_MAX, so a caller only needs to test for one
    // value.
    return __builtin_mul_overflow(a, b, &r) ? kInt64Max : r;
}
// Same saturation rule for sums. Chained addSat calls stay at INT64_MAX once one step overflows.
std::int64_t addSat(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? kInt64Max : r;
}

// Little-endian fields of a record being read or written.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Each read advances the cursor even when it runs past the span. A short buffer therefore
    // decodes its missing fields as zero instead of failing.
    std::uint8_t u8() { return at(pos_++); }
    std::uint16_t u16() {
        std::uint16_t v = static_cast<std::uint16_t>(at(pos_) | (at(pos_ + 1) << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t u32() {
        std::uint32_t v = static_cast<std::uint32_t>(at(pos_)) | (static_cast<std::uint32_t>(at(pos_ + 1)) << 8) |
                          (static_cast<std::uint32_t>(at(pos_ + 2)) << 16) | (static_cast<std::uint32_t>(at(pos_ + 3)) << 24);
        pos_ += 4;
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

private:
    // Out-of-range indexes give 0, which is what makes a truncated header decode as zeros.
    std::uint8_t at(std::size_t i) const { return i < bytes_.size() ? bytes_[i] : 0; }
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Appends each field lowest byte first. Calls chain, and out is taken once the whole record has
// been written.
class Writer {
public:
    Writer& u8(std::uint8_t v) {
        out.push_back(v);
        return *this;
    }
    Writer& u16(std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    Writer& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Writer& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Bytes out;
};

// "744(2E8h)"
std::string decHex(std::int64_t value, std::uint64_t hexValue) {
    // The hex part is printed from an unsigned value, so callers pick the bit pattern to show.
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(hexValue));
    return std::to_string(value) + "(" + hex + "h)";
}
std::string decHex(std::uint32_t v) { return decHex(v, v); }
// A negative value shows its 32-bit two's-complement pattern: -1 becomes "-1(FFFFFFFFh)".
std::string decHex(std::int32_t v) { return decHex(v, static_cast<std::uint32_t>(v)); }
std::string decHex(std::uint16_t v) { return decHex(v, v); }
std::string decHex(std::uint8_t v) { return decHex(v, v); }

// 2^n in decimal; counts of 64 and more, which no real picture has, as "2^n".
std::string powerOfTwo(std::int64_t n) {
    // Outside 0..63 the shift would be undefined, so those counts, and negative ones, fall back to
    // the symbolic form.
    if (n < 0 || n > 63) return "2^" + std::to_string(n);
    return std::to_string(std::uint64_t{1} << n);
}

// "4(4h) 16"
std::string withColors(std::uint16_t bits) { return decHex(bits) + " " + powerOfTwo(bits); }

// Every report line ends in CRLF, and the label is taken to carry its own padding and colon.
void line(std::string& out, std::string_view label, const std::string& value) {
    out += label;
    out += value;
    out += "\r\n";
}

// Lists the eleven 40-byte info header fields in file order. Only biCompression is printed as
// plain decimal, without hex.
void infoHeaderLines(std::string& out, const BitmapInfoHeader& h) {
    line(out, "bisize          :", decHex(h.biSize));
    line(out, "biWidth         :", decHex(h.biWidth));
    line(out, "biheight        :", decHex(h.biHeight));
    line(out, "biplanes        :", decHex(h.biPlanes));
    line(out, "bibitcount      :", withColors(h.biBitCount));
    line(out, "bicompression   :", std::to_string(h.biCompression));
    line(out, "bisizeimage     :", decHex(h.biSizeImage));
    line(out, "biXPelsPerMeter :", decHex(h.biXPelsPerMeter));
    line(out, "biYPelsPerMeter :", decHex(h.biYPelsPerMeter));
    line(out, "biClrUsed       :", decHex(h.biClrUsed));
    line(out, "biclrimportant  :", decHex(h.biClrImportant));
}

// A string shorter than n is taken whole. Only ASCII a–z is uppercased, so "pic.bmp" with n=3
// gives "BMP".
std::string upperTail(std::string_view file, std::size_t n) {
    std::string tail(file.substr(file.size() >= n ? file.size() - n : 0));
    for (char& c : tail)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return tail;
}

// Reads a record of type T from `position`, zeros past the end.
template <class T, class Decode>
std::expected<T, int> readRecord(const PictureFile& f, std::int64_t position, Decode decode) {
    auto bytes = f.read(position, T::kBytes);
    if (!bytes) return std::unexpected(bytes.error());
    return decode(*bytes);
}

// The writers' failure message: the error text and the file name on the next line.
bool writeReporting(const std::string& file, const Bytes& bytes, const MessageSink& sink, std::string_view caption) {
    auto w = writeWhole(file, bytes);
    if (w) return true;
    report(sink, w.error() + "\n" + platform::text::pathForDisplay(file), caption);
    return false;
}

// Icon or cursor layout: 6-byte directory, the already encoded 16-byte entry, the 40-byte info
// header, palette plus colour pixels, then the mask.
Bytes iconImage(const IconDirHeader& dir, const Bytes& entry, const BitmapInfoHeader& info,
                std::span<const std::uint8_t> paletteImage, std::span<const std::uint8_t> mask) {
    Bytes out = ToBytes(dir);
    append(out, entry);
    append(out, InfoHeaderToBytes(info));
    append(out, paletteImage);
    append(out, mask);
    return out;
}

// An icon or cursor file of one image at offset 22.
template <class Entry>
Bytes singleImage(IconDirHeader dir, Entry entry, std::span<const std::uint8_t> image) {
    // dir and entry are copies, so the caller's records keep their own count and offset. Offset 22
    // is the 6-byte directory plus one 16-byte entry, so the image bytes follow at once.
    dir.idCount = 1;
    entry.dwImageOffset = 22;
    Bytes out = ToBytes(dir);
    append(out, ToBytes(entry));
    append(out, image);
    return out;
}

}  // namespace

// --- module helpers ---

std::string fileErrorText(int errnum) {
    // Groups errno values into three fixed messages: not found, access, and disk full. Any other
    // code gets the generic device message with the system's strerror text appended.
    switch (errnum) {
    case ENOENT:
    case ENOTDIR: return "ファイルが見つかりません。";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENODEV: return "パス/ファイル アクセス エラーです。";
    case ENOSPC: return "ディスクの空き容量が不足しています。";
    default: return std::string("デバイス I/O エラーです。 (") + std::strerror(errnum) + ")";
    }
}

// An empty sink makes every report a no-op, so callers may pass none.
void report(const MessageSink& sink, std::string_view text, std::string_view caption) {
    if (sink) sink(std::string(text), std::string(caption));
}

// Opens read-only and keeps the size seen at this moment; later reads use that length, not the
// live file size.
std::expected<PictureFile, int> PictureFile::open(const std::string& path) {
    // O_NONBLOCK stops opening a FIFO or device from hanging, and O_NOCTTY stops a terminal from
    // becoming the controlling one.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::unexpected(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // st is zero-initialised, so when fstat itself fails S_ISDIR is false and the error
        // reported is ENODEV. A directory gives EISDIR. The descriptor is closed on both paths.
        int err = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        return std::unexpected(err);
    }
    return PictureFile(fd, static_cast<std::int64_t>(st.st_size));
}

PictureFile::~PictureFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Positions are 1-based, so position 1 is the first byte. The result always holds exactly `bytes`
// bytes, and whatever lies before the start or past the end stays zero.
std::expected<Bytes, int> PictureFile::read(std::int64_t position, std::size_t bytes) const {
    Bytes out(bytes, 0);
    // A position of 0 or less, or one past the end, is not an error: the caller simply gets an
    // all-zero buffer.
    if (position < 1 || position - 1 >= length_) return out;
    std::size_t got = 0;
    // With length 10, position 8 and bytes 5, want is min(5, 10-7) = 3, so the last two bytes stay
    // zero.
    const auto want = std::min<std::int64_t>(static_cast<std::int64_t>(bytes), length_ - (position - 1));
    while (got < static_cast<std::size_t>(want)) {
        ssize_t n = ::pread(fd_, out.data() + got, static_cast<std::size_t>(want) - got,
                            static_cast<off_t>(position - 1) + static_cast<off_t>(got));
        if (n < 0) {
            // A read interrupted by a signal is retried. Every other pread failure ends the read
            // with its errno.
            if (errno == EINTR) continue;
            return std::unexpected(errno);
        }
        if (n == 0) break;  // the file shrank: the rest stays zero
        got += static_cast<std::size_t>(n);
    }
    return out;
}

// Writes go through platform::files::writeFileAtomic, and its error is turned into the same
// message texts that reads use.
std::expected<void, std::string> writeWhole(const std::string& file, std::span<const std::uint8_t> bytes) {
    auto w = platform::files::writeFileAtomic(file, bytes.data(), bytes.size());
    if (w) return {};
    // A target that is not a regular file is reported with the EISDIR wording.
    if (w.error().kind == platform::files::FileError::Kind::NotAFile) return std::unexpected(fileErrorText(EISDIR));
    // A failure with no errno falls back to EIO, which lands in the generic device message.
    return std::unexpected(fileErrorText(w.error().errnum != 0 ? w.error().errnum : EIO));
}

// --- records ---

Bytes ToBytes(const BitmapFileHeader& h) {
    // 14 bytes: type, size, two reserved words, and the offset of the pixel bits.
    return Writer().u16(h.bfType).u32(h.bfSize).u16(h.bfReserved1).u16(h.bfReserved2).u32(h.bfOffBits).out;
}
// 12-byte core header, with width and height as 16-bit values.
Bytes ToBytes(const BitmapCoreHeader& h) {
    return Writer().u32(h.bcSize).u16(h.bcWidth).u16(h.bcHeight).u16(h.bcPlanes).u16(h.bcBitCount).out;
}
// 6-byte icon or cursor directory header.
Bytes ToBytes(const IconDirHeader& h) { return Writer().u16(h.idReserved).u16(h.idType).u16(h.idCount).out; }
// 16-byte icon entry.
Bytes ToBytes(const IconDirEntry& h) {
    return Writer().u8(h.bWidth).u8(h.bHeight).u16(h.wColorCount).u16(h.wPlanes).u16(h.wBitCount)
        .u32(h.dwBytesInRes).u32(h.dwImageOffset).out;
}
// The cursor entry has the same 16-byte layout, with the two hotspot words in the slots the icon
// entry uses for planes and bit count.
Bytes ToBytes(const CursorDirEntry& h) {
    return Writer().u8(h.bWidth).u8(h.bHeight).u16(h.wColorCount).u16(h.wXHotspot).u16(h.wYHotspot)
        .u32(h.dwBytesInRes).u32(h.dwImageOffset).out;
}
// 40-byte info header. Width, height and both resolutions are written as signed values.
Bytes InfoHeaderToBytes(const BitmapInfoHeader& h) {
    return Writer().u32(h.biSize).i32(h.biWidth).i32(h.biHeight).u16(h.biPlanes).u16(h.biBitCount)
        .u32(h.biCompression).u32(h.biSizeImage).i32(h.biXPelsPerMeter).i32(h.biYPelsPerMeter)
        .u32(h.biClrUsed).u32(h.biClrImportant).out;
}

// Each decoder reads from the start of the span it is given, so callers pass a subspan for headers
// that sit further in. Fields beyond the span come out zero.
BitmapFileHeader BytesToFileHeader(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    BitmapFileHeader h;
    h.bfType = r.u16();
    h.bfSize = r.u32();
    h.bfReserved1 = r.u16();
    h.bfReserved2 = r.u16();
    h.bfOffBits = r.u32();
    return h;
}
BitmapCoreHeader BytesToCoreHeader(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    BitmapCoreHeader h;
    h.bcSize = r.u32();
    h.bcWidth = r.u16();
    h.bcHeight = r.u16();
    h.bcPlanes = r.u16();
    h.bcBitCount = r.u16();
    return h;
}
IconDirHeader BytesToDirHeader(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    IconDirHeader h;
    h.idReserved = r.u16();
    h.idType = r.u16();
    h.idCount = r.u16();
    return h;
}
IconDirEntry BytesToIconEntry(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    IconDirEntry h;
    h.bWidth = r.u8();
    h.bHeight = r.u8();
    h.wColorCount = r.u16();
    h.wPlanes = r.u16();
    h.wBitCount = r.u16();
    h.dwBytesInRes = r.u32();
    h.dwImageOffset = r.u32();
    return h;
}
CursorDirEntry BytesToCursorEntry(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    CursorDirEntry h;
    h.bWidth = r.u8();
    h.bHeight = r.u8();
    h.wColorCount = r.u16();
    h.wXHotspot = r.u16();
    h.wYHotspot = r.u16();
    h.dwBytesInRes = r.u32();
    h.dwImageOffset = r.u32();
    return h;
}
// Width and height are signed. A negative height stays negative here, and the callers handle it.
BitmapInfoHeader BytesToInfoHeader(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    BitmapInfoHeader h;
    h.biSize = r.u32();
    h.biWidth = r.i32();
    h.biHeight = r.i32();
    h.biPlanes = r.u16();
    h.biBitCount = r.u16();
    h.biCompression = r.u32();
    h.biSizeImage = r.u32();
    h.biXPelsPerMeter = r.i32();
    h.biYPelsPerMeter = r.i32();
    h.biClrUsed = r.u32();
    h.biClrImportant = r.u32();
    return h;
}

// --- size arithmetic ---

std::int64_t RowBytes(std::int64_t width, std::int64_t bits) {
    // Each row is padded to a multiple of 32 bits. When width times bits would overflow, or adding
    // 31 would, the result saturates.
    const std::int64_t total = mulSat(width, bits);
    if (total > kInt64Max - 31) return kInt64Max;
    // For a width of 10 at 4 bits: 40 bits, (40+31)/32 = 2 words, so 8 bytes per row. A negative
    // width gives a negative count, which callers reject.
    return (total + 31) / 32 * 4;
}

std::int64_t ImageBytes(std::int64_t width, std::int64_t height, std::int64_t bits) {
    const std::int64_t row = RowBytes(width, bits);
    // The saturation marker is passed through instead of being multiplied again.
    return row == kInt64Max ? kInt64Max : mulSat(row, height);
}

// Returns the size of the colour table in bytes, 0 for depths above 8 bits, and 0 when kind is
// neither Info nor Core.
std::int64_t PaletteBytes(std::int64_t bitsOffset, const BitmapInfoHeader& info, const BitmapCoreHeader& core, int kind) {
    if (kind == static_cast<int>(HeaderKind::Info)) {
        if (info.biBitCount > 8) return 0;
        // With a known pixel offset, the table is whatever lies between the 54 header bytes (14 +
        // 40) and the pixels. A smaller offset gives a negative size.
        if (bitsOffset > 0) return bitsOffset - 54;
        // Otherwise a non-zero colours-used count wins, at 4 bytes per entry.
        if (info.biClrUsed != 0) return static_cast<std::int64_t>(info.biClrUsed) * 4;
        // Otherwise the table is full for the depth: 8 bits gives 256 × 4 = 1024 bytes.
        return (std::int64_t{1} << info.biBitCount) * 4;
    }
    if (kind == static_cast<int>(HeaderKind::Core)) {
        if (core.bcBitCount > 8) return 0;
        // The core headers take 26 bytes (14 + 12), and core palette entries are 3 bytes each.
        if (bitsOffset > 0) return bitsOffset - 26;
        return (std::int64_t{1} << core.bcBitCount) * 3;
    }
    return 0;
}

// Works out the byte size of one icon image from its info header: palette, colour rows, mask rows
// and the 40-byte header. It returns 0, after a report, for negative dimensions, a negative
// palette, or a total above INT32_MAX.
std::int32_t calciconsize(std::int64_t bitsOffset, const BitmapInfoHeader& info, const MessageSink& sink) {
    const std::int64_t palette = PaletteBytes(bitsOffset, info, {}, static_cast<int>(HeaderKind::Info));
    // An icon's info height counts the colour rows and the mask rows together, so each part holds
    // half of it.
    const std::int64_t rows = info.biHeight / 2;
    if (info.biWidth < 0 || info.biHeight < 0 || palette < 0) {
        report(sink, kOverflowText, "calciconsize");
        return 0;
    }
    // Colour and mask rows are padded to 4 bytes as in the file.
    const std::int64_t colour = ImageBytes(info.biWidth, rows, info.biBitCount);
    // The mask is never counted as less than 64 bytes.
    const std::int64_t mask = std::max<std::int64_t>(ImageBytes(info.biWidth, rows, 1), 64);
    // A 32×32 4-bit icon (height 64): palette 16×4 = 64, colour 16 bytes × 32 rows = 512, mask 4 ×
    // 32 = 128, plus 40 gives 744, or 2E8h.
    const std::int64_t total = addSat(addSat(addSat(palette, colour), mask), 40);
    if (total > kInt32Max) {
        report(sink, kOverflowText, "calciconsize");
        return 0;
    }
    return static_cast<std::int32_t>(total);
}

// Works out the palette, image and mask sizes for a new icon image and allocates b's buffers as
// zeros. On false, b is left untouched.
bool PrepareIconBuffers(std::int64_t width, std::int64_t height, std::int64_t bits, IconBuffers& b) {
    // A negative depth gives -1 so that the check below fails. Depth 0 still counts a 4-byte
    // palette, and depths above 8 have none.
    const std::int64_t palette = bits > 8 ? 0 : (bits < 0 ? -1 : (std::int64_t{1} << bits) * 4);
    const std::int64_t image = ImageBytes(width, height, bits);
    const std::int64_t mask = std::max<std::int64_t>(ImageBytes(width, height, 1), 64);
    const std::int64_t both = addSat(palette, image);
    // Both the palette plus image buffer and the mask are capped at kMaxPictureBytes. That check
    // also catches the saturated INT64_MAX values.
    if (palette < 0 || image < 0 || width < 0 || height < 0 || both > kMaxPictureBytes || mask > kMaxPictureBytes) {
        return false;
    }
    b.paletteSize = palette;
    b.imageSize = image;
    b.paletteImageSize = both;
    b.paletteImage.assign(static_cast<std::size_t>(both), 0);
    b.maskSize = mask;
    b.mask.assign(static_cast<std::size_t>(mask), 0);
    return true;
}

// Maps a colour count back to a depth. Both 4 and 8 colours give 2 bits, and any count not listed
// gives 0.
int BitsFromColors(std::int64_t colors) {
    switch (colors) {
    case 2: return 1;
    case 4:
    case 8: return 2;
    case 16: return 4;
    case 256: return 8;
    case 65536: return 16;
    case 16777216: return 24;
    default: return 0;
    }
}

// Depths 1, 2, 4 and 8 give their exact counts whatever the mode.
std::int64_t ColorsFromBits(std::int64_t bits, int mode) {
    switch (bits) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 16;
    case 8: return 256;
    default: break;
    }
    // Mode 0 gives true counts for 16, 24 and 32 bits, and 0 for any other depth.
    if (mode == 0) {
        if (bits == 16) return 65536;
        if (bits == 24 || bits == 32) return 16777216;
        return 0;
    }
    // Mode 1 caps every other positive depth at 256. A non-positive depth, or any other mode,
    // gives 0.
    if (mode == 1) return bits > 0 ? 256 : 0;
    return 0;
}

// --- texts ---

std::string ColorDepthText(std::int64_t bits) {
    // 2-bit and 4-bit depths share one label. Depths not listed get a fallback label carrying the
    // number.
    switch (bits) {
    case 1: return "ﾓﾉｸﾛ";
    case 2:
    case 4: return "16色";
    case 8: return "256色";
    case 16: return "16bit ﾊｲｶﾗｰ";
    case 24: return "24bit ﾌﾙｶﾗｰ";
    case 32: return "32bit ﾌﾙｶﾗｰ";
    default: return "その他 " + std::to_string(bits) + "bit";
    }
}

// The size is used for both sides, so only square images are described. Depths up to 8 print as
// 2^bits, so 4 bits shows "16".
std::string IconDescription(bool cursor, std::int64_t size, std::int64_t bits) {
    std::string out = cursor ? "ｶｰｿﾙ " : "ｱｲｺﾝ ";
    out += std::to_string(size) + "x" + std::to_string(size) + " ";
    if (bits == 24 || bits == 32) return out + "16M";
    if (bits == 16) return out + "65K";
    return out + powerOfTwo(bits) + "色";
}

// Builds a CRLF text dump of a picture's headers. It returns an empty string, after reporting,
// when opening or a read fails or the directory would run past the end of the file.
std::string pictureinfo(const std::string& file, const MessageSink& sink) {
    auto fail = [&](std::string_view text) {
        report(sink, text, "pictureinfo");
        return std::string();
    };
    auto f = PictureFile::open(file);
    if (!f) return fail(fileErrorText(f.error()));
    // The first 14 bytes are decoded both ways. The BM type decides which reading is used, and the
    // directory view only needs the first 6.
    auto head = f->read(1, BitmapFileHeader::kBytes);
    if (!head) return fail(fileErrorText(head.error()));
    const BitmapFileHeader fh = BytesToFileHeader(*head);
    const IconDirHeader dir = BytesToDirHeader(*head);
    std::string out;
    if (fh.bfType == kBitmapType) {
        char type[8];
        std::snprintf(type, sizeof type, "%X", fh.bfType);
        // The bitmap dump opens with the file length and the type word in hex, each on its own
        // line.
        out += std::to_string(f->length()) + "\r\n" + type + "\r\n";
        line(out, "bftype          :", "BM");
        line(out, "bfsize          :", decHex(fh.bfSize));
        line(out, "bfReserved1     :", decHex(fh.bfReserved1));
        line(out, "bfReserved2     :", decHex(fh.bfReserved2));
        line(out, "bfoffbits       :", decHex(fh.bfOffBits));
        // Position 15 is the byte right after the 14-byte file header.
        auto header = f->read(15, BitmapInfoHeader::kBytes);
        if (!header) return fail(fileErrorText(header.error()));
        // The first dword of the header is its own size: 12 marks a core header, 40 an info
        // header, and any other value is printed as unknown.
        const std::uint32_t size = Reader(*header).u32();
        if (size == 12) {
            const BitmapCoreHeader core = BytesToCoreHeader(*header);
            out += "DIB Header\r\n";
            line(out, "bCsize          :", decHex(core.bcSize));
            line(out, "bCWidth         :", decHex(core.bcWidth));
            line(out, "bCheight        :", decHex(core.bcHeight));
            line(out, "bCplanes        :", decHex(core.bcPlanes));
            line(out, "bCbitcount      :", withColors(core.bcBitCount));
        } else if (size == 40) {
            out += "BMP Header\r\n";
            infoHeaderLines(out, BytesToInfoHeader(*header));
        } else {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", size);
            out += std::string(hex) + " Unknow BMP header\r\n";
        }
        return out;
    }
    // An icon or cursor directory: its entries must lie inside the file.
    if (!f->has(7, std::int64_t{16} * dir.idCount)) return fail(kPastEndText);
    out += "\r\n";
    line(out, "ih.idReserved    :", std::to_string(dir.idReserved));
    line(out, "ih.idtype        :", std::to_string(dir.idType));
    line(out, "ih.idcount       :", std::to_string(dir.idCount));
    // The entries start at position 7, right after the 6-byte directory, and take 16 bytes each.
    auto entries = f->read(7, std::size_t{16} * dir.idCount);
    if (!entries) return fail(fileErrorText(entries.error()));
    // Entries are dumped only for types 1 (icon) and 2 (cursor). Any other type leaves this loop
    // empty.
    for (std::size_t i = 0; i < dir.idCount && dir.idType <= 2 && dir.idType >= 1; ++i) {
        const auto bytes = std::span<const std::uint8_t>(*entries).subspan(16 * i, 16);
        if (dir.idType == 1) {
            const IconDirEntry e = BytesToIconEntry(bytes);
            line(out, "id.bwidth        :", decHex(e.bWidth));
            line(out, "id.bheight       :", decHex(e.bHeight));
            line(out, "id.bcolorcount   :", decHex(e.wColorCount));
            line(out, "id.wPlanes       :", decHex(e.wPlanes));
            line(out, "id.wbitcount     :", decHex(e.wBitCount));
            line(out, "id.dwBytesInRes  :", decHex(e.dwBytesInRes));
            line(out, "id.dwImageOffset :", decHex(e.dwImageOffset));
        } else {
            const CursorDirEntry e = BytesToCursorEntry(bytes);
            line(out, "ce.bwidth        :", decHex(e.bWidth));
            line(out, "ce.bheight       :", decHex(e.bHeight));
            line(out, "ce.bcolorcount   :", decHex(e.wColorCount));
            line(out, "ce.wXHOTSPOT     :", decHex(e.wXHotspot));
            line(out, "ce.wYHOTSPOT     :", decHex(e.wYHotspot));
            line(out, "ce.dwBytesInRes   :", decHex(e.dwBytesInRes));
            line(out, "ce.dwImageOffset :", decHex(e.dwImageOffset));
        }
    }
    // The images are taken to follow one another right after the directory.
    std::int64_t position = 7 + std::int64_t{16} * dir.idCount;
    // This loop runs for any directory type and reads idCount info headers one after another.
    for (std::size_t i = 0; i < dir.idCount; ++i) {
        auto header = f->read(position, BitmapInfoHeader::kBytes);
        if (!header) return fail(fileErrorText(header.error()));
        const BitmapInfoHeader ih = BytesToInfoHeader(*header);
        // With a pixel offset of 0, the palette size comes from the header's colours-used count or
        // its depth.
        const std::int32_t calc = calciconsize(0, ih, sink);
        line(out, " calc            :", decHex(calc));
        out += "BMP Header\r\n";
        infoHeaderLines(out, ih);
        // A zero result from calciconsize still moves on by the 40 header bytes, so the walk never
        // stalls on one place.
        position += std::max<std::int64_t>(calc, BitmapInfoHeader::kBytes);
    }
    return out;
}

// --- reading ---

int getpicturetype(const std::string& file, IconDirHeader& dir, IconDirEntry& iconEntry, CursorDirEntry& cursorEntry,
                   BitmapFileHeader& fileHeader, BitmapInfoHeader& info, BitmapCoreHeader& core, const MessageSink& sink) {
    // Fills the out-parameters from the file and returns its kind. It returns 0 after a report on
    // an open or read failure, and kNoPicture for a BM file whose header size is neither 40 nor
    // 12.
    auto f = PictureFile::open(file);
    if (!f) {
        report(sink, fileErrorText(f.error()), "getpicturetype");
        return 0;
    }
    // 54 bytes cover a file header and a full info header. Shorter files read as zeros.
    auto head = f->read(1, BitmapFileHeader::kBytes + BitmapInfoHeader::kBytes);
    if (!head) {
        report(sink, fileErrorText(head.error()), "getpicturetype");
        return 0;
    }
    const auto bytes = std::span<const std::uint8_t>(*head);
    dir = BytesToDirHeader(bytes);
    fileHeader = BytesToFileHeader(bytes);
    // For a bitmap both header views are filled, and the size field picks the kind, with 40 tested
    // first.
    if (fileHeader.bfType == kBitmapType) {
        info = BytesToInfoHeader(bytes.subspan(14));
        core = BytesToCoreHeader(bytes.subspan(14));
        if (info.biSize == 40) return kInfoBitmap;
        if (core.bcSize == 12) return kCoreBitmap;
        return kNoPicture;
    }
    // The first image's info header, where its entry says it is (right after the entry when
    // the file holds one image).
    std::uint32_t offset = 0;
    // Any directory type other than 1 is treated as a cursor, including invalid types.
    int kind = kCursorImage;
    if (dir.idType == 1) {
        iconEntry = BytesToIconEntry(bytes.subspan(6));
        offset = iconEntry.dwImageOffset;
        kind = kIconImage;
    } else {
        cursorEntry = BytesToCursorEntry(bytes.subspan(6));
        offset = cursorEntry.dwImageOffset;
    }
    // Offsets in the entry are 0-based, while read takes 1-based positions, hence the +1.
    auto header = f->read(std::int64_t{offset} + 1, BitmapInfoHeader::kBytes);
    if (!header) {
        report(sink, fileErrorText(header.error()), "getpicturetype");
        return 0;
    }
    info = BytesToInfoHeader(*header);
    return kind;
}

// Lists the images a file holds, choosing the format by its three-letter extension, not by its
// content. Every failure returns 0. entries is cleared at the start and stays empty in that case.
int ReadPictureEntries(const std::string& file, std::vector<PictureEntry>& entries) {
    entries.clear();
    auto f = PictureFile::open(file);
    // An empty file yields no entries.
    if (!f || f->length() == 0) return 0;
    const std::string ending = upperTail(file, 3);
    if (ending == "BMP") {
        PictureEntry e;
        e.FileName = file;
        // A bitmap entry covers everything after the 14-byte file header. SavePictureEntry puts
        // the stored file header back in front.
        e.Position = 15;
        auto head = f->read(1, BitmapFileHeader::kBytes + BitmapInfoHeader::kBytes);
        if (!head) return 0;
        const auto bytes = std::span<const std::uint8_t>(*head);
        e.FileHeader = BytesToFileHeader(bytes);
        const std::uint32_t size = Reader(bytes.subspan(14)).u32();
        std::int64_t imageSize = 0;
        if (size == 12) {
            e.CoreHeader = BytesToCoreHeader(bytes.subspan(14));
            const auto& c = e.CoreHeader;
            // Core size is pixels, plus palette from bfOffBits, plus the 12-byte header.
            imageSize = addSat(addSat(ImageBytes(c.bcWidth, c.bcHeight, c.bcBitCount),
                                      PaletteBytes(e.FileHeader.bfOffBits, {}, c, static_cast<int>(HeaderKind::Core))),
                               12);
            e.Kind = kCoreBitmap;
        } else if (size == 40) {
            e.InfoHeader = BytesToInfoHeader(bytes.subspan(14));
            const auto& h = e.InfoHeader;
            if (h.biCompression != 0) {
                // For compressed data the row arithmetic does not apply, so the size comes from
                // the file header's total minus its own 14 bytes.
                imageSize = static_cast<std::int64_t>(e.FileHeader.bfSize) - 14;
            } else {
                // A top-down bitmap (negative height) holds as many rows.
                const std::int64_t rows = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
                imageSize = addSat(addSat(ImageBytes(h.biWidth, rows, h.biBitCount),
                                          PaletteBytes(e.FileHeader.bfOffBits, h, {}, static_cast<int>(HeaderKind::Info))),
                                   40);
            }
            e.Kind = kInfoBitmap;
        }
        // A header size other than 12 or 40 leaves imageSize at 0 and Kind at its default, so the
        // entry is still added.
        if (!f->has(15, imageSize)) return 0;
        e.Size = static_cast<std::int32_t>(imageSize);
        entries.push_back(std::move(e));
        return 1;
    }
    // Any other extension gives no entries.
    if (ending != "ICO" && ending != "CUR") return 0;
    auto head = f->read(1, IconDirHeader::kBytes);
    if (!head) return 0;
    const IconDirHeader dir = BytesToDirHeader(*head);
    // The whole entry table must lie within the file before it is read.
    if (!f->has(7, std::int64_t{16} * dir.idCount)) return 0;
    auto table = f->read(7, std::size_t{16} * dir.idCount);
    if (!table) return 0;
    // One entry per directory slot, so on success the count returned equals idCount.
    std::vector<PictureEntry> found(dir.idCount);
    for (std::size_t i = 0; i < found.size(); ++i) {
        PictureEntry& e = found[i];
        e.FileName = file;
        // For a type other than 1 or 2, each entry keeps only its file name and default fields.
        if (dir.idType != 1 && dir.idType != 2) continue;
        const auto bytes = std::span<const std::uint8_t>(*table).subspan(16 * i, 16);
        e.DirHeader = dir;
        std::uint32_t offset = 0;
        if (dir.idType == 1) {
            e.Kind = kIconImage;
            e.IconEntry = BytesToIconEntry(bytes);
            offset = e.IconEntry.dwImageOffset;
        } else {
            e.Kind = kCursorImage;
            e.CursorEntry = BytesToCursorEntry(bytes);
            offset = e.CursorEntry.dwImageOffset;
        }
        // Each image's info header is read at its own offset, so here the images may sit anywhere
        // in the file.
        const std::int64_t position = std::int64_t{offset} + 1;
        if (!f->has(position, BitmapInfoHeader::kBytes)) return 0;
        auto info = f->read(position, BitmapInfoHeader::kBytes);
        if (!info) return 0;
        e.InfoHeader = BytesToInfoHeader(*info);
        const std::int32_t size = calciconsize(0, e.InfoHeader);
        // One unreadable or oversized image rejects the whole file, and the partly filled list is
        // thrown away.
        if (size == 0 || !f->has(position, size) || position > kInt32Max) return 0;
        e.Position = static_cast<std::int32_t>(position);
        e.Size = size;
    }
    // entries is replaced only after every image has passed its checks.
    entries = std::move(found);
    return static_cast<int>(entries.size());
}

// Loads a whole bitmap into image: Packed holds everything after the file header, and Colors holds
// a copy of the palette. A non-BM file returns false without a report.
bool readbitmapfile(const std::string& file, BitmapFileImage& image, const MessageSink& sink) {
    auto fail = [&](std::string_view text) {
        report(sink, text, "readbitmapfile");
        return false;
    };
    auto f = PictureFile::open(file);
    if (!f) return fail(fileErrorText(f.error()));
    auto head = f->read(1, BitmapFileHeader::kBytes + BitmapInfoHeader::kBytes);
    if (!head) return fail(fileErrorText(head.error()));
    const auto bytes = std::span<const std::uint8_t>(*head);
    const BitmapFileHeader fh = BytesToFileHeader(bytes);
    // A file that is not a bitmap is turned down quietly, unlike every other failure here.
    if (fh.bfType != kBitmapType) return false;
    const std::uint32_t headerSize = Reader(bytes.subspan(14)).u32();
    std::int64_t total = 0;
    std::int64_t palette = 0;
    std::int64_t colorsAt = 0;
    bool compressed = false;
    if (headerSize == 40) {
        if (!f->has(15, 40)) return fail(kPastEndText);
        image.Kind = 0;
        image.Info = BytesToInfoHeader(bytes.subspan(14));
        const auto& h = image.Info;
        if (h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8) {
            palette = PaletteBytes(fh.bfOffBits, h, {}, static_cast<int>(HeaderKind::Info));
            // Position 55 is the first byte after the 54 header bytes. The palette is only taken
            // for 1, 4 and 8 bits, so 2-bit images get none.
            colorsAt = 55;
        }
        const std::int64_t rows = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
        total = addSat(addSat(ImageBytes(h.biWidth, rows, h.biBitCount), palette), 40);
        compressed = h.biCompression != 0;
    } else if (headerSize == 12) {
        if (!f->has(15, 12)) return fail(kPastEndText);
        image.Kind = 1;
        image.Core = BytesToCoreHeader(bytes.subspan(14));
        const auto& c = image.Core;
        if (c.bcBitCount == 1 || c.bcBitCount == 4 || c.bcBitCount == 8) {
            palette = PaletteBytes(fh.bfOffBits, {}, c, static_cast<int>(HeaderKind::Core));
            // 27 is the first position after 14 + 12 header bytes.
            colorsAt = 27;
        }
        total = addSat(addSat(ImageBytes(c.bcWidth, c.bcHeight, c.bcBitCount), palette), 12);
    } else {
        return fail(kBadFormatText);
    }
    // A bfOffBits smaller than the headers makes PaletteBytes negative. Negative dimensions make
    // the total negative.
    if (palette < 0 || total < 0) return fail(kBadFormatText);
    // Run-length pixel data is shorter than its rows: everything to the end of the file.
    if (compressed) total = f->length() - 14;
    // The pixel span and, when there is one, the palette span must both lie within the file.
    if (!f->has(15, total) || (colorsAt != 0 && !f->has(colorsAt, palette))) return fail(kPastEndText);
    auto packed = f->read(15, static_cast<std::size_t>(total));
    if (!packed) return fail(fileErrorText(packed.error()));
    if (colorsAt != 0) {
        // Packed begins at position 15, so the palette sits at index 40 for an info header and
        // index 12 for a core header.
        const auto start = static_cast<std::size_t>(colorsAt - 15);
        image.Colors.assign(packed->begin() + static_cast<std::ptrdiff_t>(start),
                            packed->begin() + static_cast<std::ptrdiff_t>(start + static_cast<std::size_t>(palette)));
        image.PaletteSize = palette;
    } else {
        image.Colors.clear();
    }
    image.Packed = std::move(*packed);
    return true;
}

// --- writing ---

void MakeBitmapHeaders(BitmapFileHeader& fh, BitmapInfoHeader& info, std::int32_t width, std::int32_t height, int bits,
                       std::int64_t paletteSize, std::int64_t imageSize, std::int64_t paletteImageSize) {
    // Both records are reset first, so compression, resolution and colour counts come out as zero.
    fh = BitmapFileHeader{};
    fh.bfType = kBitmapType;
    // The file size is the 54 header bytes plus palette and pixels, and the pixel offset is the 54
    // header bytes plus palette.
    fh.bfSize = static_cast<std::uint32_t>(paletteImageSize + 54);
    fh.bfOffBits = static_cast<std::uint32_t>(paletteSize + 54);
    info = BitmapInfoHeader{};
    info.biSize = 40;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = static_cast<std::uint16_t>(bits);
    info.biSizeImage = static_cast<std::uint32_t>(imageSize);
}

namespace {

// Shared setup for the icon and cursor writers: a one-entry directory, an entry whose image starts
// at offset 22, and an info header.
template <class Entry>
void makeDirectory(IconDirHeader& dir, Entry& entry, BitmapInfoHeader& info, std::uint16_t type, std::int32_t width,
                   std::int32_t height, int bits, std::int64_t imageSize, std::int64_t paletteImageSize,
                   std::int64_t maskSize) {
    dir = IconDirHeader{0, type, 1};
    entry = Entry{};
    // Width and height are cut to one byte, so 256 is stored as 0.
    entry.bWidth = static_cast<std::uint8_t>(width);
    entry.bHeight = static_cast<std::uint8_t>(height);
    // 256 colours are written as the bytes 0 and 1.
    entry.wColorCount = static_cast<std::uint16_t>(bits >= 1 && bits <= 8 ? 1 << bits : bits);
    // Resource size: palette plus pixels, mask, and the 40-byte info header.
    entry.dwBytesInRes = static_cast<std::uint32_t>(paletteImageSize + maskSize + 40);
    entry.dwImageOffset = 22;
    info = BitmapInfoHeader{};
    info.biSize = 40;
    info.biWidth = width;
    // The height is doubled because the image holds colour rows and mask rows. biSizeImage counts
    // both.
    info.biHeight = height * 2;
    info.biPlanes = 1;
    info.biBitCount = static_cast<std::uint16_t>(bits);
    info.biSizeImage = static_cast<std::uint32_t>(imageSize + maskSize);
}

}  // namespace

void MakeIconHeaders(IconDirHeader& dir, IconDirEntry& entry, BitmapInfoHeader& info, std::int32_t width,
                     std::int32_t height, int bits, std::int64_t imageSize, std::int64_t paletteImageSize,
                     std::int64_t maskSize) {
    makeDirectory(dir, entry, info, 1, width, height, bits, imageSize, paletteImageSize, maskSize);
    // Planes and bit count are set only for icons.
    entry.wPlanes = 1;
    entry.wBitCount = static_cast<std::uint16_t>(bits);
}

void MakeCursorHeaders(IconDirHeader& dir, CursorDirEntry& entry, BitmapInfoHeader& info, std::int32_t width,
                       std::int32_t height, int bits, std::int64_t imageSize, std::int64_t paletteImageSize,
                       std::int64_t maskSize, int hotX, int hotY) {
    makeDirectory(dir, entry, info, 2, width, height, bits, imageSize, paletteImageSize, maskSize);
    // The hotspot takes the two words the icon entry uses for planes and bit count, so those stay
    // zero here.
    entry.wXHotspot = static_cast<std::uint16_t>(hotX);
    entry.wYHotspot = static_cast<std::uint16_t>(hotY);
}

// Writes the 14-byte file header, the 40-byte info header and data unchanged. No size fields are
// checked against data.
bool WriteBitmapFile(const std::string& file, const BitmapFileHeader& fh, const BitmapInfoHeader& info,
                     std::span<const std::uint8_t> data, const MessageSink& sink) {
    Bytes out = ToBytes(fh);
    append(out, InfoHeaderToBytes(info));
    append(out, data);
    return writeReporting(file, out, sink, "WriteBitmapFile");
}

// The icon and cursor writers differ only in the entry record and the caption.
bool WriteIconFile(const std::string& file, const IconDirHeader& dir, const IconDirEntry& entry,
                   const BitmapInfoHeader& info, std::span<const std::uint8_t> paletteImage,
                   std::span<const std::uint8_t> mask, const MessageSink& sink) {
    return writeReporting(file, iconImage(dir, ToBytes(entry), info, paletteImage, mask), sink, "WriteIconFile");
}

bool WriteCursorFile(const std::string& file, const IconDirHeader& dir, const CursorDirEntry& entry,
                     const BitmapInfoHeader& info, std::span<const std::uint8_t> paletteImage,
                     std::span<const std::uint8_t> mask, const MessageSink& sink) {
    return writeReporting(file, iconImage(dir, ToBytes(entry), info, paletteImage, mask), sink, "WriteCursorFile");
}

// Writes a 1×1 bitmap that carries the first paletteSize bytes of colorTable.
bool colordibmake(const std::string& file, std::span<const std::uint8_t> colorTable, std::int64_t paletteSize, int bits,
                  const MessageSink& sink) {
    // A palette size that is negative or larger than the table is refused before anything is
    // written.
    if (paletteSize < 0 || paletteSize > static_cast<std::int64_t>(colorTable.size())) {
        report(sink, kBadFormatText, "colordibmake");
        return false;
    }
    BitmapFileHeader fh;
    fh.bfType = kBitmapType;
    // 58 = 54 header bytes + one 4-byte pixel row.
    fh.bfSize = static_cast<std::uint32_t>(paletteSize + 58);
    fh.bfOffBits = static_cast<std::uint32_t>(paletteSize + 54);
    BitmapInfoHeader info;
    info.biSize = 40;
    info.biWidth = 1;
    info.biHeight = 1;
    info.biPlanes = 1;
    info.biBitCount = static_cast<std::uint16_t>(bits);
    Bytes out = ToBytes(fh);
    append(out, InfoHeaderToBytes(info));
    append(out, colorTable.first(static_cast<std::size_t>(paletteSize)));
    // The single pixel's row, padded to 4 bytes and all zero.
    out.insert(out.end(), 4, 0);
    auto w = writeWhole(file, out);
    if (w) return true;
    // Unlike writeReporting, this report leaves out the file name.
    report(sink, w.error(), "colordibmake");
    return false;
}

// Copies one listed image out of its source file into a standalone file at target. Every failure
// report names the source file, including a failed write.
bool SavePictureEntry(const PictureEntry& entry, const std::string& target, const MessageSink& sink) {
    auto fail = [&](std::string_view text) {
        report(sink, std::string(text) + "\n" + platform::text::pathForDisplay(entry.FileName), "SavePictureEntry");
        return false;
    };
    auto f = PictureFile::open(entry.FileName);
    if (!f) return fail(fileErrorText(f.error()));
    // Position and Size come from ReadPictureEntries, and the whole span must still lie within the
    // file.
    if (!f->has(entry.Position, entry.Size)) return fail(kPastEndText);
    auto bytes = f->read(entry.Position, static_cast<std::size_t>(entry.Size));
    if (!bytes) return fail(fileErrorText(bytes.error()));
    Bytes out;
    // Icons and cursors get a one-image directory. Bitmaps get their saved file header in front of
    // the bytes copied from position 15.
    switch (entry.Kind) {
    case kIconImage: out = singleImage(entry.DirHeader, entry.IconEntry, *bytes); break;
    case kCursorImage: out = singleImage(entry.DirHeader, entry.CursorEntry, *bytes); break;
    case kInfoBitmap:
    case kCoreBitmap:
        out = ToBytes(entry.FileHeader);
        append(out, *bytes);
        break;
    // An unknown kind leaves out empty, so an empty target file is written.
    default: break;
    }
    auto w = writeWhole(target, out);
    if (w) return true;
    return fail(w.error());
}

}  // namespace waveextract::PictureUtil
