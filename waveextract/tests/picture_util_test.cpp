// The picture library's bitmap, icon and cursor files: its arithmetic and texts, its readers
// against icotool (icoutils) and ImageMagick on files they made, its writers read back by them,
// and damaged files. Every fixture is made at test time in a temporary folder.

#include "waveextract/picture_util.h"

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "waveextract/tests/picture_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

// A namespace of their own: the tests take in the picture names, which must not meet the other
// test files of a unity batch.
namespace picture_util_tests {
using namespace waveextract::PictureUtil;
using namespace picturetest;
using testsupport::readBytes;
using testsupport::TempDir;

namespace {

// "--icon --index=1 --width=16 ..." as key -> value.
std::vector<std::map<std::string, std::string>> icotoolList(const fs::path& file) {
    // Each line that icotool prints for `-l` becomes one map, in icotool's order, so index i of
    // the result is image i + 1 of the file.
    std::vector<std::map<std::string, std::string>> images;
    std::istringstream lines(tool({"icotool", "-l", file.string()}));
    for (std::string l; std::getline(lines, l);) {
        std::map<std::string, std::string> fields;
        std::istringstream words(l);
        for (std::string w; words >> w;) {
            const auto eq = w.find('=');
            // The first two characters are dropped as the leading "--"; a word without "=" becomes
            // a key with an empty value, so tests check "icon" or "cursor" with count(). For
            // example, "--width=16" has eq = 7, which gives the key substr(2, 5) = "width" and the
            // value "16".
            if (eq == std::string::npos) fields[w.substr(2)] = "";
            else fields[w.substr(2, eq - 2)] = w.substr(eq + 1);
        }
        images.push_back(fields);
    }
    return images;
}

// getpicturetype into records of its own.
struct PictureType {
    // getpicturetype fills all six records through its out-parameters. Keeping them as members
    // lets a test read the directory count or the first info header after calling of().
    IconDirHeader dir;
    IconDirEntry icon;
    CursorDirEntry cursor;
    BitmapFileHeader file;
    BitmapInfoHeader info;
    BitmapCoreHeader core;
    // The tests below expect 1 for an icon and 2 for a cursor. They expect 2 for a plain text file
    // as well, and 0 for the 124-byte bitmap header and for a missing file; the missing file also
    // reports to the sink.
    int of(const fs::path& f, const MessageSink& sink = {}) {
        return getpicturetype(f.string(), dir, icon, cursor, file, info, core, sink);
    }
};

// Appends `more` to `out`; the damaged-file test builds its files record by record with it.
void add(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Each test gets a fresh temporary folder and an empty message record. The record grows across
// every call in one test, so tests check shown.size() after each failing call.
class PictureFiles : public ::testing::Test {
protected:
    TempDir dir;
    Messages messages;
};

}  // namespace

// RowBytes pads each row up to a multiple of 4 bytes. For example, 33 pixels at 4 bits is 132
// bits, or 16.5 bytes, which rounds up to 20. 3 pixels at 24 bits is 9 bytes, which rounds up to
// 12. ImageBytes is row bytes times height: 20 x 10 = 200.
TEST(PictureArithmetic, RowsImagesPalettesAndIconSizes) {
    EXPECT_EQ(RowBytes(1, 1), 4);
    EXPECT_EQ(RowBytes(32, 4), 16);
    EXPECT_EQ(RowBytes(33, 4), 20);
    EXPECT_EQ(RowBytes(3, 24), 12);
    EXPECT_EQ(ImageBytes(33, 10, 4), 200);
    // 2^31 x 2^31 pixels at 65535 bits cannot fit in 64 bits, so the product is clamped rather
    // than wrapped.
    EXPECT_EQ(ImageBytes(std::int64_t{1} << 31, std::int64_t{1} << 31, 65535), INT64_MAX);  // saturates

    BitmapInfoHeader info;
    info.biBitCount = 8;
    // A nonzero bits offset sets the table size: 1078 - 14 file header - 40 info header = 1024.
    // Offset 0 falls back to the bit count.
    EXPECT_EQ(PaletteBytes(1078, info, {}, 0), 1024);  // from the bits offset
    EXPECT_EQ(PaletteBytes(0, info, {}, 0), 1024);     // 2^8 x 4
    info.biClrUsed = 20;
    // biClrUsed overrides 2^bits when the offset is 0: 20 entries x 4 bytes.
    EXPECT_EQ(PaletteBytes(0, info, {}, 0), 80);
    info.biBitCount = 24;
    // At 24 bits there is no table, even when the offset leaves room for one.
    EXPECT_EQ(PaletteBytes(1078, info, {}, 0), 0);
    BitmapCoreHeader core;
    core.bcBitCount = 4;
    // The last argument picks the header: 0 uses the info header, 1 the core header. Core entries
    // are 3 bytes, so 74 - 14 - 12 = 48 = 16 x 3.
    EXPECT_EQ(PaletteBytes(74, {}, core, 1), 48);
    EXPECT_EQ(PaletteBytes(0, {}, core, 1), 48);
    core.bcBitCount = 24;
    EXPECT_EQ(PaletteBytes(0, {}, core, 1), 0);
    // Kind 2 names neither header and gives no table.
    EXPECT_EQ(PaletteBytes(0, info, core, 2), 0);

    IconBuffers b;
    // 16 x 16 at 4 bits: the table is 16 x 4 = 64, the rows are 8 bytes x 16 = 128, and their sum
    // of 192 sizes paletteImage. The 1-bit mask rows pad from 2 to 4 bytes, so the mask is 4 x 16
    // = 64.
    ASSERT_TRUE(PrepareIconBuffers(16, 16, 4, b));
    EXPECT_EQ(b.paletteSize, 64);
    EXPECT_EQ(b.imageSize, 128);
    EXPECT_EQ(b.paletteImageSize, 192);
    EXPECT_EQ(b.paletteImage.size(), 192u);
    EXPECT_EQ(b.maskSize, 64);
    // At 1 bit the mask is still 64 bytes; it depends only on width and height.
    ASSERT_TRUE(PrepareIconBuffers(16, 16, 1, b));
    EXPECT_EQ(b.maskSize, 64);
    // A 48-pixel mask row is 6 bytes padded to 8, so 8 x 48 = 384. 32 bits has no table.
    ASSERT_TRUE(PrepareIconBuffers(48, 48, 32, b));
    EXPECT_EQ(b.paletteSize, 0);
    EXPECT_EQ(b.maskSize, 384);
    // 2^31 x 2^16 pixels at 4 bytes each would be 2^49 bytes, so preparation answers false instead
    // of allocating.
    EXPECT_FALSE(PrepareIconBuffers(std::int64_t{1} << 31, 1 << 16, 32, b));  // no huge buffer

    struct Case {
        std::int32_t width, height;
        std::uint16_t bits;
        std::int32_t size;
    };
    // An icon image's size is table + colour rows + mask + the 40-byte header, where biHeight
    // counts both halves. For 32 x 64 at 4 bits, the picture is 32 rows: 64 + 16 x 32 + 4 x 32 +
    // 40 = 744. At 32 bits, 48 x 96 gives 192 x 48 + 384 + 40 = 9640.
    const Case cases[] = {
        {32, 64, 4, 744},   // 64 + 512 + 128 + 40
        {16, 32, 1, 176},   // 8 + 64 + 64 + 40: rows padded to 4 bytes
        {48, 96, 4, 1640},  // 64 + 1152 + 384 + 40
        {48, 96, 32, 9640},
    };
    for (const auto& c : cases) {
        BitmapInfoHeader h;
        h.biWidth = c.width;
        h.biHeight = c.height;
        h.biBitCount = c.bits;
        EXPECT_EQ(calciconsize(0, h), c.size) << c.width << "x" << c.bits;
    }
    Messages messages;
    BitmapInfoHeader huge;
    huge.biWidth = INT32_MAX;
    huge.biHeight = INT32_MAX;
    huge.biBitCount = 32;
    // INT32_MAX squared at 32 bits overflows, and a negative width has no size. Each gives 0 and
    // one message, hence the two recorded below.
    EXPECT_EQ(calciconsize(0, huge, messages.sink()), 0);
    huge.biWidth = -4;
    EXPECT_EQ(calciconsize(0, huge, messages.sink()), 0);
    ASSERT_EQ(messages.shown.size(), 2u);
    // The caption is the name of the function that reports.
    EXPECT_EQ(messages.shown[0].caption, "calciconsize");
}

TEST(PictureArithmetic, ColoursAndTexts) {
    // Only exact counts map to bits; 8 colours gives 2, the same as 4. Counts outside the table,
    // such as 3 or 0, give 0.
    const std::pair<std::int64_t, int> bits[] = {{2, 1}, {4, 2}, {8, 2}, {16, 4}, {256, 8}, {65536, 16},
                                                 {16777216, 24}, {3, 0}, {0, 0}};
    for (auto [colors, b] : bits) EXPECT_EQ(BitsFromColors(colors), b) << colors;
    struct Colors {
        std::int64_t bits;
        std::int64_t mode0, mode1;
    };
    // Mode 0 gives 2^bits up to 24 bits, 32 bits shares 24's count, and 12 bits gives 0. Mode 1
    // caps the count at 256, which 12 bits also gets. Mode 2 follows mode 0 only from 1 to 8 bits.
    // Bits 0 gives 0 in every mode.
    const Colors colors[] = {{1, 2, 2}, {2, 4, 4}, {4, 16, 16}, {8, 256, 256}, {16, 65536, 256},
                             {24, 16777216, 256}, {32, 16777216, 256}, {12, 0, 256}, {0, 0, 0}};
    for (const auto& c : colors) {
        EXPECT_EQ(ColorsFromBits(c.bits, 0), c.mode0) << c.bits;
        EXPECT_EQ(ColorsFromBits(c.bits, 1), c.mode1) << c.bits;
        EXPECT_EQ(ColorsFromBits(c.bits, 2), c.bits >= 1 && c.bits <= 8 ? c.mode0 : 0);
    }
    // 2 and 4 bits share one text. A depth the table lacks, such as 12, gets a fixed prefix
    // followed by its bit count.
    const std::pair<int, const char*> depth[] = {{1, "ﾓﾉｸﾛ"}, {2, "16色"}, {4, "16色"}, {8, "256色"},
                                                 {16, "16bit ﾊｲｶﾗｰ"}, {24, "24bit ﾌﾙｶﾗｰ"}, {32, "32bit ﾌﾙｶﾗｰ"},
                                                 {12, "その他 12bit"}};
    for (auto [b, text] : depth) EXPECT_EQ(ColorDepthText(b), text);
    // The text is the kind word for icon or cursor, then the size repeated as a square, then the
    // colour part. That part is a colour count for 8 bits or fewer, "65K" for 16 bits, and "16M"
    // for 24 or 32 bits.
    EXPECT_EQ(IconDescription(false, 32, 4), "ｱｲｺﾝ 32x32 16色");
    EXPECT_EQ(IconDescription(true, 32, 1), "ｶｰｿﾙ 32x32 2色");
    EXPECT_EQ(IconDescription(false, 48, 8), "ｱｲｺﾝ 48x48 256色");
    EXPECT_EQ(IconDescription(false, 16, 16), "ｱｲｺﾝ 16x16 65K");
    EXPECT_EQ(IconDescription(true, 48, 24), "ｶｰｿﾙ 48x48 16M");
    EXPECT_EQ(IconDescription(false, 16, 32), "ｱｲｺﾝ 16x16 16M");
}

TEST(PictureArithmetic, RecordsRoundTripTheirByteLayouts) {
    // The initialisers follow the record's field order. The height of -7 tests that a signed field
    // keeps its sign through the bytes.
    BitmapInfoHeader h{40, 33, -7, 1, 24, 0, 123, 2835, 2835, 3, 2};
    const Bytes bytes = InfoHeaderToBytes(h);
    ASSERT_EQ(bytes.size(), 40u);
    // biHeight starts at byte 8, after biSize and biWidth. In two's complement, the low byte of -7
    // is F9.
    EXPECT_EQ(bytes[8], 0xF9);  // -7, little-endian
    // biBitCount sits at byte 14, after the 2-byte biPlanes at 12.
    EXPECT_EQ(bytes[14], 24);
    EXPECT_EQ(BytesToInfoHeader(bytes), h);
    IconDirEntry e{32, 32, 16, 1, 4, 744, 22};
    // The record holds seven values, but its bytes are 16. ToBytes writes a zero byte at index 3
    // before planes and bit count, which are 16 bits each. 744 = 0x2E8 is written low byte first
    // as E8 02.
    EXPECT_EQ(ToBytes(e), (Bytes{32, 32, 16, 0, 1, 0, 4, 0, 0xE8, 2, 0, 0, 22, 0, 0, 0}));
    EXPECT_EQ(BytesToIconEntry(ToBytes(e)), e);
    CursorDirEntry c{16, 16, 2, 3, 5, 176, 22};
    EXPECT_EQ(BytesToCursorEntry(ToBytes(c)), c);
    // kBitmapType's first byte on disk is 'B', as a bitmap file starts.
    BitmapFileHeader f{kBitmapType, 190, 0, 0, 62};
    EXPECT_EQ(ToBytes(f)[0], 'B');
    EXPECT_EQ(BytesToFileHeader(ToBytes(f)), f);
    // A core header is 12 bytes, with 16-bit width and height.
    BitmapCoreHeader k{12, 32, 32, 1, 8};
    EXPECT_EQ(BytesToCoreHeader(ToBytes(k)), k);
}

// For each depth, three square PNGs of 16, 32 and 48 pixels are combined by icotool into an icon
// and a cursor. The colour counts fit the depth: 2 for 1 bit, 16 for 4 bits, and 200 for 8 and 32
// bits.
TEST_F(PictureFiles, IconsAndCursorsListAsIcotoolListsThem) {
    for (int bits : {1, 4, 8, 32}) {
        const int colors = bits == 1 ? 2 : bits == 4 ? 16 : 200;
        std::vector<std::string> pngs;
        for (int size : {16, 32, 48}) pngs.push_back(makePng(dir, size, size, colors).string());
        for (bool cursor : {false, true}) {
            const fs::path file = dir / (std::to_string(bits) + (cursor ? ".cur" : ".ico"));
            std::vector<std::string> argv = {"icotool", "-c", "-b", std::to_string(bits), "-o", file.string()};
            // The cursor options go in after "-c" at index 2, giving hotspot (4, 9).
            if (cursor) argv.insert(argv.begin() + 2, {"--cursor", "-X", "4", "-Y", "9"});
            argv.insert(argv.end(), pngs.begin(), pngs.end());
            tool(argv);
            const auto listed = icotoolList(file);
            std::vector<PictureEntry> entries;
            ASSERT_EQ(ReadPictureEntries(file.string(), entries), 3) << file;
            ASSERT_EQ(listed.size(), 3u);
            const Bytes raw = readBytes(file);
            for (std::size_t i = 0; i < 3; ++i) {
                const auto& e = entries[i];
                const auto& l = listed[i];
                SCOPED_TRACE(file.string() + " image " + std::to_string(i + 1));
                EXPECT_EQ(e.Kind, cursor ? kCursorImage : kIconImage);
                EXPECT_EQ(l.count(cursor ? "cursor" : "icon"), 1u);
                EXPECT_EQ(e.FileName, file.string());
                EXPECT_EQ(std::to_string(e.InfoHeader.biWidth), l.at("width"));
                // biHeight counts colour and mask rows together, twice the height icotool lists.
                EXPECT_EQ(std::to_string(e.InfoHeader.biHeight / 2), l.at("height"));
                EXPECT_EQ(std::to_string(e.InfoHeader.biBitCount), l.at("bit-depth"));
                // icotool's palette size is in entries. PaletteBytes with no offset, kind 0,
                // answers bytes, hence the division by 4; at 32 bits both are 0.
                EXPECT_EQ(std::to_string(PaletteBytes(0, e.InfoHeader, {}, 0) / 4), l.at("palette-size"));
                const std::uint32_t offset = cursor ? e.CursorEntry.dwImageOffset : e.IconEntry.dwImageOffset;
                const std::uint32_t inRes = cursor ? e.CursorEntry.dwBytesInRes : e.IconEntry.dwBytesInRes;
                // Position is 1-based: the directory's byte offset plus one.
                EXPECT_EQ(e.Position, static_cast<std::int32_t>(offset) + 1);
                EXPECT_EQ(e.Size, static_cast<std::int32_t>(inRes));  // the next image follows exactly
                if (cursor) {
                    EXPECT_EQ(std::to_string(e.CursorEntry.wXHotspot), l.at("hotspot-x"));
                    EXPECT_EQ(std::to_string(e.CursorEntry.wYHotspot), l.at("hotspot-y"));
                }
            }
            // The last image ends at the last byte of the file, so Position + Size - 1 equals the
            // file size.
            EXPECT_EQ(entries[2].Position + entries[2].Size - 1, static_cast<std::int32_t>(raw.size()));
            PictureType type;
            // getpicturetype reads only the first image's header into info, and the directory's
            // image count into dir.
            EXPECT_EQ(type.of(file), cursor ? 2 : 1);
            EXPECT_EQ(type.dir.idCount, 3);
            EXPECT_EQ(type.info, entries[0].InfoHeader);
        }
    }
}

// Each case has ImageMagick write a 37 x 21 PNG as an uncompressed bitmap. BMP3 gives the 40-byte
// info header and BMP2 the 12-byte core header.
TEST_F(PictureFiles, BitmapsListAsImageMagickIdentifiesThem) {
    struct Case {
        const char* format;
        const char* type;
        int colors;
        int bits;
        std::int16_t kind;
    };
    const Case cases[] = {
        {"BMP3", "bilevel", 2, 1, kInfoBitmap},   {"BMP3", "palette", 16, 4, kInfoBitmap},
        {"BMP3", "palette", 200, 8, kInfoBitmap}, {"BMP3", "truecolor", 200, 24, kInfoBitmap},
        {"BMP2", "bilevel", 2, 1, kCoreBitmap},   {"BMP2", "palette", 16, 4, kCoreBitmap},
        {"BMP2", "palette", 200, 8, kCoreBitmap}, {"BMP2", "truecolor", 200, 24, kCoreBitmap},
    };
    for (const auto& c : cases) {
        const fs::path png = makePng(dir, 37, 21, c.colors);
        const fs::path file = dir / (std::string(c.format) + "_" + std::to_string(c.bits) + ".bmp");
        tool({"convert", png.string(), "-type", c.type, "-compress", "None", std::string(c.format) + ":" + file.string()});
        SCOPED_TRACE(file.string());
        EXPECT_EQ(tool({"identify", "-format", "%w %h", file.string()}), "37 21");
        std::vector<PictureEntry> entries;
        ASSERT_EQ(ReadPictureEntries(file.string(), entries), 1);
        const auto& e = entries[0];
        EXPECT_EQ(e.Kind, c.kind);
        // The picture data starts right after the 14-byte file header, at 1-based position 15.
        EXPECT_EQ(e.Position, 15);
        EXPECT_EQ(e.Size, static_cast<std::int32_t>(fs::file_size(file)) - 14);  // header to the last row
        if (c.kind == kInfoBitmap) {
            EXPECT_EQ(e.InfoHeader.biWidth, 37);
            EXPECT_EQ(e.InfoHeader.biHeight, 21);
            EXPECT_EQ(e.InfoHeader.biBitCount, c.bits);
        } else {
            EXPECT_EQ(e.CoreHeader.bcWidth, 37);
            EXPECT_EQ(e.CoreHeader.bcBitCount, c.bits);
        }
        BitmapFileImage image;
        // Set to -1 so the test can see that readbitmapfile leaves it alone when there is no
        // table, as it does at 24 bits.
        image.PaletteSize = -1;
        ASSERT_TRUE(readbitmapfile(file.string(), image, messages.sink()));
        const Bytes raw = readBytes(file);
        // BitmapFileImage numbers its kinds 0 for info and 1 for core, not with the PictureEntry
        // constants.
        EXPECT_EQ(image.Kind, c.kind == kInfoBitmap ? 0 : 1);
        EXPECT_EQ(image.Packed, Bytes(raw.begin() + 14, raw.end()));
        if (c.bits <= 8) {
            // The table starts after 14 + 40 = 54 or 14 + 12 = 26 bytes. Entries are 4 or 3 bytes,
            // so 16 colours take 64 or 48 bytes.
            const std::size_t header = c.kind == kInfoBitmap ? 54 : 26;
            EXPECT_EQ(image.PaletteSize, (c.kind == kInfoBitmap ? 4 : 3) << c.bits);
            // Colors is compared only over its own length, taken from the file at the table's
            // offset.
            EXPECT_EQ(image.Colors, Bytes(raw.begin() + header, raw.begin() + header + image.Colors.size()));
        } else {
            EXPECT_EQ(image.PaletteSize, -1);  // left as it was
        }
    }

    // Run-length data: everything after the file header.
    const fs::path rle = dir / "rle8.bmp";
    // Run-length data makes the row size unknown from the header alone. Size must still reach the
    // file's end.
    tool({"convert", makePng(dir, 40, 30, 200).string(), "-type", "palette", "-compress", "RLE", "BMP3:" + rle.string()});
    EXPECT_EQ(tool({"identify", "-format", "%C", rle.string()}), "RLE");
    std::vector<PictureEntry> entries;
    ASSERT_EQ(ReadPictureEntries(rle.string(), entries), 1);
    EXPECT_EQ(entries[0].Size, static_cast<std::int32_t>(fs::file_size(rle)) - 14);
    BitmapFileImage image;
    ASSERT_TRUE(readbitmapfile(rle.string(), image));
    EXPECT_EQ(image.Packed.size(), fs::file_size(rle) - 14);

    // ImageMagick's own default writes a 124-byte header: kind 0, size 0.
    const fs::path v5 = dir / "v5.bmp";
    // ReadPictureEntries still answers one entry for this file, but with no known kind and no
    // size.
    tool({"convert", makePng(dir, 8, 8, 200).string(), v5.string()});
    ASSERT_EQ(ReadPictureEntries(v5.string(), entries), 1);
    EXPECT_EQ(entries[0].Kind, kNoPicture);
    EXPECT_EQ(entries[0].Size, 0);
    PictureType type;
    EXPECT_EQ(type.of(v5), 0);
    // A text file gets 2 here.
    EXPECT_EQ(type.of(dir.write("notes.txt", "nothing of a picture")), 2);
    // A missing file gets 0 and one message captioned with the function's name.
    EXPECT_EQ(type.of(dir / "missing.ico", messages.sink()), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "getpicturetype");
    // An empty file and a file starting "RIFF" each give no entries.
    EXPECT_EQ(ReadPictureEntries(dir.write("empty.ico", "").string(), entries), 0);
    EXPECT_EQ(ReadPictureEntries(dir.write("anim.ani", "RIFF....ACON").string(), entries), 0);
}

TEST_F(PictureFiles, WrittenFilesReadBackThroughImageMagickAndIcotool) {
    // A 24-bit bitmap of known pixels.
    const int w = 5, h = 3;
    IconBuffers buffers;
    BitmapFileHeader fh;
    BitmapInfoHeader ih;
    // 5 pixels x 3 bytes = 15, padded to 16 bytes a row, times 3 rows = 48.
    const std::int64_t image = ImageBytes(w, h, 24);
    MakeBitmapHeaders(fh, ih, w, h, 24, 0, image, image);
    Bytes data(static_cast<std::size_t>(image), 0);
    Bytes expected;  // rgb, top row first
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t r = static_cast<std::uint8_t>(40 * x + 3), g = static_cast<std::uint8_t>(70 * y + 5), b = 200;
            expected.insert(expected.end(), {r, g, b});
            // The file stores the bottom row first and each pixel as blue, green, red. So top-row
            // pixel x goes to row h - 1 at byte 3x.
            const std::size_t at = static_cast<std::size_t>((h - 1 - y) * RowBytes(w, 24) + 3 * x);
            data[at] = b;
            data[at + 1] = g;
            data[at + 2] = r;
        }
    }
    const fs::path bmp = dir / "made.bmp";
    ASSERT_TRUE(WriteBitmapFile(bmp.string(), fh, ih, data, messages.sink()));
    EXPECT_EQ(tool({"identify", "-format", "%w %h", bmp.string()}), "5 3");
    // ImageMagick answers rgb from the top row, so equal bytes show the writer's headers and row
    // order are read as meant.
    EXPECT_EQ(pixelsOf(bmp), expected);

    // Icons and cursors of 16 colours with a mask: the listing and the extracted pixels.
    for (bool cursor : {false, true}) {
        const int size = 16;
        // fillIcon sets bits with OR, so the colour rows and mask must be zero when it begins.
        ASSERT_TRUE(PrepareIconBuffers(size, size, 4, buffers));
        IconDirHeader dirHeader;
        IconDirEntry ie;
        CursorDirEntry ce;
        BitmapInfoHeader info;
        if (cursor) {
            // The last two arguments are the hotspot that icotool lists below as x 7 and y 11.
            MakeCursorHeaders(dirHeader, ce, info, size, size, 4, buffers.imageSize, buffers.paletteImageSize,
                              buffers.maskSize, 7, 11);
        } else {
            MakeIconHeaders(dirHeader, ie, info, size, size, 4, buffers.imageSize, buffers.paletteImageSize,
                            buffers.maskSize);
        }
        const Bytes rgba = fillIcon(buffers, size, size, 4);
        const fs::path file = dir / (cursor ? "made.cur" : "made.ico");
        ASSERT_TRUE(cursor ? WriteCursorFile(file.string(), dirHeader, ce, info, buffers.paletteImage, buffers.mask)
                           : WriteIconFile(file.string(), dirHeader, ie, info, buffers.paletteImage, buffers.mask));
        const auto listed = icotoolList(file);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].at("width"), "16");
        EXPECT_EQ(listed[0].at("bit-depth"), "4");
        EXPECT_EQ(listed[0].at("palette-size"), "16");
        if (cursor) {
            EXPECT_EQ(listed[0].at("hotspot-x"), "7");
            EXPECT_EQ(listed[0].at("hotspot-y"), "11");
        }
        // Masked pixels compare only their alpha of 0, since their colour is not visible.
        EXPECT_TRUE(sameVisiblePixels(extractRgba(dir, file, 1), rgba));
    }

    // A one-pixel bitmap carrying a colour table; its pixel is colour 0.
    const Bytes table = {10, 20, 30, 0, 200, 100, 50, 0};
    const fs::path dib = dir / "colors.bmp";
    ASSERT_TRUE(colordibmake(dib.string(), table, 8, 1, messages.sink()));
    // 14 file header + 40 info header + 8 table bytes + one row padded to 4 bytes = 66.
    EXPECT_EQ(fs::file_size(dib), 66u);
    EXPECT_EQ(tool({"identify", "-format", "%w %h", dib.string()}), "1 1");
    EXPECT_EQ(pixelsOf(dib), (Bytes{30, 20, 10}));
    // A depth of 12 is refused, with one message captioned with the function's name.
    EXPECT_FALSE(colordibmake(dib.string(), table, 12, 1, messages.sink()));
    EXPECT_TRUE(messages.shown.size() == 1 && messages.shown[0].caption == "colordibmake");
}

TEST_F(PictureFiles, SavedEntryIsOneImageEqualToTheOriginal) {
    std::vector<std::string> argv = {"icotool", "-c", "-o", (dir / "three.ico").string()};
    for (int size : {16, 32, 48}) argv.push_back(makePng(dir, size, size, 16).string());
    tool(argv);
    std::vector<PictureEntry> entries;
    ASSERT_EQ(ReadPictureEntries(dir.str("three.ico"), entries), 3);
    const fs::path one = dir / "third.ico";
    // The saved file holds one image: a 6-byte directory and one 16-byte entry give offset 22,
    // followed by the image's Size bytes.
    ASSERT_TRUE(SavePictureEntry(entries[2], one.string(), messages.sink()));
    std::vector<PictureEntry> saved;
    ASSERT_EQ(ReadPictureEntries(one.string(), saved), 1);
    EXPECT_EQ(saved[0].IconEntry.dwImageOffset, 22u);
    EXPECT_EQ(saved[0].DirHeader.idCount, 1);
    EXPECT_EQ(fs::file_size(one), 22u + static_cast<std::size_t>(entries[2].Size));
    // icotool extracts the same pixels from the lone image as from image 3 of the source.
    EXPECT_EQ(extractRgba(dir, one, 1), extractRgba(dir, dir / "three.ico", 3));

    // A bitmap entry keeps its file header.
    const fs::path bmp = dir / "b.bmp";
    tool({"convert", makePng(dir, 9, 9, 16).string(), "-type", "palette", "-compress", "None", "BMP3:" + bmp.string()});
    ASSERT_EQ(ReadPictureEntries(bmp.string(), entries), 1);
    // A bitmap entry is copied with its 14-byte file header, so the copy matches the source byte
    // for byte.
    ASSERT_TRUE(SavePictureEntry(entries[0], dir.str("copy.bmp")));
    EXPECT_EQ(readBytes(dir / "copy.bmp"), readBytes(bmp));

    // An entry whose bytes are not all in its file: an error naming the file, the old target stays.
    PictureEntry bad = entries[0];
    bad.Size += 100;
    testsupport::writeFile(dir / "old.bmp", "old");
    EXPECT_FALSE(SavePictureEntry(bad, dir.str("old.bmp"), messages.sink()));
    ASSERT_EQ(messages.shown.size(), 1u);
    // The text is a fixed error line, then the source file as dir.shown writes it. The target's
    // name does not appear.
    EXPECT_EQ(messages.shown[0].text, "ファイルの終わりを越えて入力しようとしました。\n" + dir.shown("b.bmp"));
    EXPECT_EQ(testsupport::readFile(dir / "old.bmp"), "old");
    // One in a folder named in CP932 bytes (歌) was named by its bytes, "…/��/…".
    fs::create_directory(dir / "\x89\xcc");
    fs::copy_file(bmp, dir / "\x89\xcc" / bmp.filename());
    bad.FileName = (dir / "\x89\xcc" / bmp.filename()).string();
    EXPECT_FALSE(SavePictureEntry(bad, dir.str("old.bmp"), messages.sink()));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "ファイルの終わりを越えて入力しようとしました。\n" + dir.shown("歌/b.bmp"));
}

TEST_F(PictureFiles, FailedWritesKeepTheOldFileAndNameIt) {
    // A read-only target is refused (even for root); the old file stays whole.
    const fs::path target = dir / "keep.ico";
    testsupport::writeFile(target, "old icon");
    ::chmod(target.c_str(), 0444);
    // A 16 x 16 icon at 1 bit, whose headers serve the three failing writes below.
    IconBuffers b;
    ASSERT_TRUE(PrepareIconBuffers(16, 16, 1, b));
    IconDirHeader d;
    IconDirEntry e;
    BitmapInfoHeader info;
    MakeIconHeaders(d, e, info, 16, 16, 1, b.imageSize, b.paletteImageSize, b.maskSize);
    EXPECT_FALSE(WriteIconFile(target.string(), d, e, info, b.paletteImage, b.mask, messages.sink()));
    ASSERT_EQ(messages.shown.size(), 1u);
    // The caption is the writer's name, and the text is an error line followed by the target path.
    EXPECT_EQ(messages.shown[0].caption, "WriteIconFile");
    EXPECT_EQ(messages.shown[0].text, "パス/ファイル アクセス エラーです。\n" + dir.shown("keep.ico"));
    EXPECT_EQ(testsupport::readFile(target), "old icon");

    BitmapFileHeader fh;
    BitmapInfoHeader ih;
    MakeBitmapHeaders(fh, ih, 1, 1, 24, 0, 4, 4);
    // Writing into a folder that does not exist fails, and the message carries the writer's name.
    EXPECT_FALSE(WriteBitmapFile(dir.str("no/such/folder.bmp"), fh, ih, Bytes(4, 0), messages.sink()));
    EXPECT_EQ(messages.shown.back().caption, "WriteBitmapFile");
    // dir.str("") names the temporary folder itself, so the target is a folder, not a file. The
    // cursor entry is left default.
    EXPECT_FALSE(WriteCursorFile(dir.str(""), d, {}, info, b.paletteImage, b.mask, messages.sink()));  // a folder
    EXPECT_EQ(messages.shown.back().caption, "WriteCursorFile");

    // A target in a folder named in CP932 bytes (歌) was named by its bytes, "…/��/keep.ico".
    fs::create_directory(dir / "\x89\xcc");
    const fs::path inSong = dir / "\x89\xcc" / "keep.ico";
    testsupport::writeFile(inSong, "old icon");
    ::chmod(inSong.c_str(), 0444);
    EXPECT_FALSE(WriteIconFile(inSong.string(), d, e, info, b.paletteImage, b.mask, messages.sink()));
    EXPECT_EQ(messages.shown.back().text, "パス/ファイル アクセス エラーです。\n" + dir.shown("歌/keep.ico"));
}

TEST_F(PictureFiles, HeaderListingsMatchTheirGoldenTexts) {
    // A 2 x 2 bitmap of 1 bit, an icon and a cursor of 16 x 16 at 1 bit, all made by the writers.
    BitmapFileHeader fh;
    BitmapInfoHeader ih;
    // The 16 data bytes are the 8-byte two-colour table, then 2 rows of 4 bytes. That puts
    // bfoffbits at 14 + 40 + 8 = 62 and the file size at 70.
    MakeBitmapHeaders(fh, ih, 2, 2, 1, 8, 8, 16);
    ASSERT_TRUE(WriteBitmapFile(dir.str("two.bmp"), fh, ih, Bytes(16, 0)));
    // The listing starts with the file size, then the type as a 16-bit hex number. Each field
    // follows as decimal with hex in parentheses, and every line ends in CRLF; the bit count line
    // adds its colour count.
    EXPECT_EQ(pictureinfo(dir.str("two.bmp")),
              "70\r\n4D42\r\n"
              "bftype          :BM\r\n"
              "bfsize          :70(46h)\r\n"
              "bfReserved1     :0(0h)\r\n"
              "bfReserved2     :0(0h)\r\n"
              "bfoffbits       :62(3Eh)\r\n"
              "BMP Header\r\n"
              "bisize          :40(28h)\r\n"
              "biWidth         :2(2h)\r\n"
              "biheight        :2(2h)\r\n"
              "biplanes        :1(1h)\r\n"
              "bibitcount      :1(1h) 2\r\n"
              "bicompression   :0\r\n"
              "bisizeimage     :8(8h)\r\n"
              "biXPelsPerMeter :0(0h)\r\n"
              "biYPelsPerMeter :0(0h)\r\n"
              "biClrUsed       :0(0h)\r\n"
              "biclrimportant  :0(0h)\r\n");

    // The icon and the cursor share these lines. "calc" is calciconsize's 8 + 64 + 64 + 40 = 176,
    // and biheight is 32, twice the 16 rows.
    const std::string iconImageLines =
        " calc            :176(B0h)\r\n"
        "BMP Header\r\n"
        "bisize          :40(28h)\r\n"
        "biWidth         :16(10h)\r\n"
        "biheight        :32(20h)\r\n"
        "biplanes        :1(1h)\r\n"
        "bibitcount      :1(1h) 2\r\n"
        "bicompression   :0\r\n"
        "bisizeimage     :128(80h)\r\n"
        "biXPelsPerMeter :0(0h)\r\n"
        "biYPelsPerMeter :0(0h)\r\n"
        "biClrUsed       :0(0h)\r\n"
        "biclrimportant  :0(0h)\r\n";
    IconBuffers b;
    ASSERT_TRUE(PrepareIconBuffers(16, 16, 1, b));
    IconDirHeader d;
    IconDirEntry e;
    CursorDirEntry c;
    MakeIconHeaders(d, e, ih, 16, 16, 1, b.imageSize, b.paletteImageSize, b.maskSize);
    ASSERT_TRUE(WriteIconFile(dir.str("i.ico"), d, e, ih, b.paletteImage, b.mask));
    EXPECT_EQ(pictureinfo(dir.str("i.ico")),
              "\r\n"
              "ih.idReserved    :0\r\n"
              "ih.idtype        :1\r\n"
              "ih.idcount       :1\r\n"
              "id.bwidth        :16(10h)\r\n"
              "id.bheight       :16(10h)\r\n"
              "id.bcolorcount   :2(2h)\r\n"
              "id.wPlanes       :1(1h)\r\n"
              "id.wbitcount     :1(1h)\r\n"
              "id.dwBytesInRes  :176(B0h)\r\n"
              "id.dwImageOffset :22(16h)\r\n" +
                  iconImageLines);
    // A hotspot y of 300 lies outside the 16-pixel image, yet it is stored and listed as given.
    MakeCursorHeaders(d, c, ih, 16, 16, 1, b.imageSize, b.paletteImageSize, b.maskSize, 3, 300);
    ASSERT_TRUE(WriteCursorFile(dir.str("c.cur"), d, c, ih, b.paletteImage, b.mask));
    EXPECT_EQ(pictureinfo(dir.str("c.cur")),
              "\r\n"
              "ih.idReserved    :0\r\n"
              "ih.idtype        :2\r\n"
              "ih.idcount       :1\r\n"
              "ce.bwidth        :16(10h)\r\n"
              "ce.bheight       :16(10h)\r\n"
              "ce.bcolorcount   :2(2h)\r\n"
              "ce.wXHOTSPOT     :3(3h)\r\n"
              "ce.wYHOTSPOT     :300(12Ch)\r\n"
              "ce.dwBytesInRes   :176(B0h)\r\n"
              "ce.dwImageOffset :22(16h)\r\n" +
                  iconImageLines);

    // A core header and one the listing does not know.
    const fs::path core = dir / "core.bmp";
    // BMP2 gives a core header. Only its block is matched, so the file header lines around it are
    // not pinned.
    tool({"convert", makePng(dir, 3, 2, 2).string(), "-type", "bilevel", "BMP2:" + core.string()});
    const std::string coreText = pictureinfo(core.string());
    EXPECT_NE(coreText.find("DIB Header\r\n"
                            "bCsize          :12(Ch)\r\n"
                            "bCWidth         :3(3h)\r\n"
                            "bCheight        :2(2h)\r\n"
                            "bCplanes        :1(1h)\r\n"
                            "bCbitcount      :1(1h) 2\r\n"),
              std::string::npos)
        << coreText;
    const fs::path v5 = dir / "v5.bmp";
    tool({"convert", makePng(dir, 3, 2, 2).string(), v5.string()});
    // A 124-byte header, 7C in hex, ends the listing after the file header; bfoffbits is 14 + 124
    // = 138.
    EXPECT_TRUE(pictureinfo(v5.string()).ends_with("bfoffbits       :138(8Ah)\r\n7C Unknow BMP header\r\n"));
    // A missing file gives an empty text and one message.
    EXPECT_EQ(pictureinfo(dir.str("none.ico"), messages.sink()), "");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "pictureinfo");
}

TEST_F(PictureFiles, DamagedFilesGetErrorsNeverHugeBuffers) {
    // An icon that claims 65535 images, an image 2^31 pixels wide, a truncated bitmap.
    Bytes many = ToBytes(IconDirHeader{0, 1, 65535});
    many.resize(200, 0);
    testsupport::writeBytes(dir / "many.ico", many);
    std::vector<PictureEntry> entries;
    EXPECT_EQ(ReadPictureEntries(dir.str("many.ico"), entries), 0);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(pictureinfo(dir.str("many.ico"), messages.sink()), "");

    // A cursor directory with one entry that claims 40 bytes at offset 22, followed by an info
    // header of width INT32_MIN.
    Bytes wide = ToBytes(IconDirHeader{0, 2, 1});
    add(wide, ToBytes(CursorDirEntry{0, 0, 0, 0, 0, 40, 22}));
    BitmapInfoHeader ih;
    ih.biSize = 40;
    ih.biWidth = INT32_MIN;
    ih.biHeight = 64;
    ih.biBitCount = 32;
    add(wide, InfoHeaderToBytes(ih));
    testsupport::writeBytes(dir / "wide.cur", wide);
    EXPECT_EQ(ReadPictureEntries(dir.str("wide.cur"), entries), 0);
    ih.biWidth = INT32_MAX;
    // Drop the old 40-byte header and append one with width INT32_MAX, whose size overflows
    // instead.
    wide.resize(wide.size() - 40);
    add(wide, InfoHeaderToBytes(ih));
    testsupport::writeBytes(dir / "wide.cur", wide);
    EXPECT_EQ(ReadPictureEntries(dir.str("wide.cur"), entries), 0);
    EXPECT_FALSE(pictureinfo(dir.str("wide.cur"), messages.sink()).empty());  // a listing, its calc 0 reported

    BitmapFileHeader fh;
    // 2^30 x 2^30 pixels at 24 bits cannot be held, so both readers must refuse before allocating.
    MakeBitmapHeaders(fh, ih, 1 << 30, 1 << 30, 24, 0, 0, 0);
    Bytes bmp = ToBytes(fh);
    add(bmp, InfoHeaderToBytes(ih));
    testsupport::writeBytes(dir / "huge.bmp", bmp);
    EXPECT_EQ(ReadPictureEntries(dir.str("huge.bmp"), entries), 0);
    BitmapFileImage image;
    // Earlier calls in this test have already reported, so the record is cleared to count only
    // this one.
    messages.shown.clear();
    EXPECT_FALSE(readbitmapfile(dir.str("huge.bmp"), image, messages.sink()));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "readbitmapfile");

    // Every cut of a real icon and bitmap reads or fails cleanly.
    std::vector<std::string> argv = {"icotool", "-c", "-o", dir.str("real.ico"), makePng(dir, 16, 16, 16).string(),
                                     makePng(dir, 32, 32, 200).string()};
    tool(argv);
    tool({"convert", makePng(dir, 7, 5, 16).string(), "-type", "palette", "-compress", "None", "BMP3:" + dir.str("real.bmp")});
    for (const char* name : {"real.ico", "real.bmp"}) {
        const Bytes whole = readBytes(dir / name);
        // Pieces of 0, 7, 14 and on up to just under the whole file are written in turn to one
        // file name. Each is read by all three readers.
        for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
            const fs::path piece = dir / (std::string("cut_") + name);
            testsupport::writeBytes(piece, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
            const int n = ReadPictureEntries(piece.string(), entries);
            // A cut inside the header size leaves a bitmap of no known kind.
            if (cut > 0) {
                // An empty piece is left out, since it yields no entry to look at.
                EXPECT_TRUE(n == 0 || entries[0].Kind == kNoPicture) << name << " cut at " << cut;
            }
            (void)pictureinfo(piece.string());
            (void)readbitmapfile(piece.string(), image);
        }
    }
}

}  // namespace picture_util_tests
