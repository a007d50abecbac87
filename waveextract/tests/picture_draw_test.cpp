// The picture library's drawing and conversion: pictures saved at every bit count read back by
// ImageMagick, bitmap files drawn as ImageMagick decodes them, and the conversions between
// icons, cursors and bitmaps checked with icotool and identify. Fixtures are made at test time.

#include "waveextract/picture_draw.h"

#include "platform/files/files.h"
#include "platform/testing/temp_dir.h"
#include "waveextract/tests/picture_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

// A namespace of their own: the tests take in the picture names, which must not meet the other
// test files of a unity batch.
namespace picture_draw_tests {
using namespace waveextract::PictureUtil;
using namespace picturetest;
using platform::ui::Bitmap;
using platform::ui::Rgb;
using testsupport::readBytes;
using testsupport::TempDir;

namespace {

// Flattens a bitmap into r, g, b bytes, row by row from y = 0 and left to right in each row; a 2 x
// 1 image gives six bytes. The tests compare this against pixelsOf, so both must use the same
// order.
Bytes rgbOf(const Bitmap& image) {
    Bytes out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgb c = image.pixel(x, y);
            out.insert(out.end(), {c.r, c.g, c.b});
        }
    }
    return out;
}

// A picture whose pixel (x, y) takes colours[(x / 3 + y) mod n]: runs of three for the RLE.
Bitmap pictureOf(int w, int h, const std::vector<Rgb>& colors) {
    Bitmap image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, colors[static_cast<std::size_t>((x / 3 + y) % static_cast<int>(colors.size()))]);
    return image;
}

// Makes n distinct colours from testColor, turning its three components into an Rgb.
std::vector<Rgb> anyColors(int n) {
    std::vector<Rgb> out;
    for (int i = 0; i < n; ++i) {
        const auto c = testColor(i);
        out.emplace_back(c[0], c[1], c[2]);
    }
    return out;
}

// Skips the 14-byte file header to reach the info header. The min keeps the subspan offset within
// a file shorter than 14 bytes, where the span then passed on is empty.
BitmapInfoHeader infoOf(const fs::path& file) {
    const Bytes b = readBytes(file);
    return BytesToInfoHeader(std::span<const std::uint8_t>(b).subspan(std::min<std::size_t>(14, b.size())));
}

// The fields of the single line `icotool -l` prints for a one-image file.
std::map<std::string, std::string> listedImage(const fs::path& file) {
    // Each word drops its first two characters and splits at '='. "--hotspot-x=5" has '=' at 11,
    // so it gives key substr(2, 9) = "hotspot-x" and value "5". A word with no '=' becomes a key
    // with an empty value, which is how the callers test for "icon" or "cursor" with count.
    std::map<std::string, std::string> fields;
    std::istringstream words(tool({"icotool", "-l", file.string()}));
    for (std::string w; words >> w;) {
        const auto eq = w.find('=');
        fields[w.substr(2, eq == std::string::npos ? std::string::npos : eq - 2)] = eq == std::string::npos ? "" : w.substr(eq + 1);
    }
    return fields;
}

// The alpha channel of rgba pixels.
Bytes alphaOf(const Bytes& rgba) {
    Bytes out;
    // Starts at the fourth byte and steps by four: eight bytes give indices 3 and 7. A trailing
    // partial pixel is never read.
    for (std::size_t i = 3; i < rgba.size(); i += 4) out.push_back(rgba[i]);
    return out;
}

// Each test gets a fresh temporary folder and its own message collector. Calls given
// messages.sink() record what they would show, so tests can count messages and check their
// captions and text.
class PictureDraw : public ::testing::Test {
protected:
    // A 32 x 32 picture of 16 colours with a transparent diagonal and left column, as PNG.
    fs::path transparentPng() {
        // Raw RGBA bytes, 32 * 32 * 4 = 4096 of them. Alpha is 0 where x == y or x == 0 and 0xFF
        // elsewhere.
        std::string rgba;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const auto c = testColor((x + y) % 16);
                rgba += {static_cast<char>(c[0]), static_cast<char>(c[1]), static_cast<char>(c[2]),
                         (x == y || x == 0) ? '\0' : '\xFF'};
            }
        }
        const auto raw = dir.write("t.rgba", rgba);
        // ImageMagick reads the raw bytes at the given size and depth. The PNG32 prefix makes it
        // write RGBA, so the alpha survives into the icons built from it.
        tool({"convert", "-size", "32x32", "-depth", "8", "rgba:" + raw.string(), "PNG32:" + dir.str("t.png")});
        return dir / "t.png";
    }

    TempDir dir;
    Messages messages;
};

}  // namespace

TEST_F(PictureDraw, SavedPicturesReadBackAtEveryBitCount) {
    struct Case {
        int bits;
        bool compress;
        int writtenBits;
        std::uint32_t compression;
        bool palette;  // drawn in the table's own colours
    };
    // Bits 0 and 2 have no format of their own and come out at 24. Compression 2 and 1 are RLE4
    // and RLE8. Asking to compress at 24 bits still writes uncompressed (0).
    const Case cases[] = {
        {1, false, 1, 0, true},  {4, false, 4, 0, true},   {8, false, 8, 0, true},   {16, false, 16, 0, false},
        {24, false, 24, 0, false}, {32, false, 32, 0, false}, {4, true, 4, 2, true},  {8, true, 8, 1, true},
        {24, true, 24, 0, false}, {0, false, 24, 0, false}, {2, false, 24, 0, false},
    };
    std::vector<Rgb> fiveBit;  // colours a 5-5-5 pixel holds exactly
    for (int i = 0; i < 20; ++i) {
        // Widens a 5-bit value to 8 bits by repeating its top bits: 31 gives 248 | 7 = 255, and 1
        // gives 8 | 0 = 8. Colours made this way survive a 5-5-5 pixel and read back unchanged.
        auto v = [](int s) { return static_cast<std::uint8_t>((s << 3) | (s >> 2)); };
        fiveBit.emplace_back(v(i), v(31 - i), v((i * 7) % 32));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.bits) + (c.compress ? " rle" : ""));
        PictureBox box;
        const auto palette = StandardPalette(c.writtenBits);
        // Table formats are drawn in their own table's colours so no colour has to be matched to
        // the nearest. 16 bits uses the 5-bit-exact colours, and the other direct formats use 40
        // arbitrary colours.
        box.image = pictureOf(13, 7, c.palette ? palette : c.bits == 16 ? fiveBit : anyColors(40));
        const fs::path file = dir / "saved.bmp";
        // Saves, then checks the header's bit count and compression. ImageMagick must read back
        // the size and every pixel.
        ASSERT_TRUE(savebitmap(box, file.string(), c.bits, c.compress, messages.sink()));
        const BitmapInfoHeader info = infoOf(file);
        EXPECT_EQ(info.biBitCount, c.writtenBits);
        EXPECT_EQ(info.biCompression, c.compression);
        EXPECT_EQ(tool({"identify", "-format", "%w %h", file.string()}), "13 7");
        EXPECT_EQ(pixelsOf(file), rgbOf(box.image));
        const auto size = fs::file_size(file);
        // 54 is the 14-byte file header plus the 40-byte info header; each table entry adds four
        // bytes. For 8 bits that is 54 + 1024 + biSizeImage.
        EXPECT_EQ(size, 54 + 4 * palette.size() + info.biSizeImage);  // the file follows its encoded size
        if (c.compression == 1) {  // runs of three pixels: RLE8 is the shorter
            // Compared with the unpacked size ImageBytes reports for the same width, height and
            // bit count.
            EXPECT_LT(info.biSizeImage, static_cast<std::uint32_t>(ImageBytes(13, 7, c.bits)));
        }

        BitmapFileHeader fh;
        BitmapInfoHeader packedInfo;
        Bytes data;
        // makebitmapbit builds the whole file in memory. It must produce exactly the bytes
        // savebitmap wrote, with bfSize equal to the file's length.
        ASSERT_TRUE(makebitmapbit(box, fh, packedInfo, data, c.bits, c.compress));
        EXPECT_EQ(data, readBytes(file));
        EXPECT_EQ(fh.bfSize, size);
    }
    PictureBox empty;
    // An empty box fails. Two messages follow in order, the inner makebitmapbit's and then
    // savebitmap's, and no file is left behind.
    EXPECT_FALSE(savebitmap(empty, dir.str("none.bmp"), 24, false, messages.sink()));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].caption, "makebitmapbit");
    EXPECT_EQ(messages.shown[1].caption, "savebitmap");
    EXPECT_FALSE(fs::exists(dir / "none.bmp"));
}

TEST_F(PictureDraw, BitmapFilesDrawAsImageMagickDecodesThem) {
    struct Case {
        const char* format;
        const char* type;
        int colors;
        const char* compress;
    };
    // Covers two header formats, 1-bit, 16- and 200-colour tables, a direct-colour file and an
    // RLE-compressed table file.
    const Case cases[] = {
        {"BMP3", "bilevel", 2, "None"},      {"BMP3", "palette", 16, "None"}, {"BMP3", "palette", 200, "None"},
        {"BMP3", "truecolor", 200, "None"},  {"BMP2", "palette", 200, "None"}, {"BMP2", "bilevel", 2, "None"},
        {"BMP3", "palette", 200, "RLE"},
    };
    for (const auto& c : cases) {
        const fs::path file = dir / (std::string(c.format) + c.type + std::to_string(c.colors) + c.compress + ".bmp");
        tool({"convert", makePng(dir, 19, 11, c.colors).string(), "-type", c.type, "-compress", c.compress,
              std::string(c.format) + ":" + file.string()});
        SCOPED_TRACE(file.string());
        PictureBox box;
        // Starts the box filled with green at the same size. The comparison then shows that
        // drawing replaced every pixel rather than leaving old ones.
        box.image = Bitmap(19, 11, platform::ui::colors::green);
        ASSERT_TRUE(ShowBitmapFile(box, file.string(), messages.sink()));
        EXPECT_EQ(rgbOf(box.image), pixelsOf(file));
        // The returned value holds a picture or an error text. It must equal what ShowBitmapFile
        // drew.
        auto loaded = LoadPictureFile(file.string());
        ASSERT_TRUE(loaded.has_value()) << loaded.error();
        EXPECT_EQ(*loaded, box.image);
    }
    // An icon's first image with its mask over the box's background.
    tool({"icotool", "-c", "-o", dir.str("t.ico"), transparentPng().string()});
    auto icon = LoadPictureFile(dir.str("t.ico"), platform::ui::colors::white);
    ASSERT_TRUE(icon.has_value()) << icon.error();
    const Bytes rgba = extractRgba(dir, dir / "t.ico", 1);
    // Pixel i sits at (i % 32, i / 32) and its RGBA at 4 * i. i = 33 is (1, 1) on the diagonal,
    // which is transparent, so white is expected there.
    for (int i = 0; i < 32 * 32; ++i) {
        const Rgb p = icon->pixel(i % 32, i / 32);
        const auto at = static_cast<std::size_t>(4 * i);
        const Rgb want = rgba[at + 3] == 0 ? platform::ui::colors::white : Rgb(rgba[at], rgba[at + 1], rgba[at + 2]);
        ASSERT_EQ(p, want) << i;
    }

    PictureBox box;
    // An icon is no bitmap: the call fails and the box's image stays null. The missing-file call
    // is the only one given the sink, so exactly one message is recorded.
    EXPECT_FALSE(ShowBitmapFile(box, dir.str("t.ico")));  // no bitmap: nothing drawn
    EXPECT_TRUE(box.image.isNull());
    EXPECT_FALSE(LoadPicture(box, dir.str("missing.bmp"), messages.sink()));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(PictureDraw, ConversionsByModeAreReadByIcotoolAndIdentify) {
    const fs::path png = transparentPng();
    const fs::path ico = dir / "src.ico", cur = dir / "src.cur", bmp = dir / "src.bmp", tall = dir / "tall.bmp";
    tool({"icotool", "-c", "-o", ico.string(), png.string()});
    // A cursor with hotspot (5, 6), which the cursor cases below expect to carry over when no
    // hotspot is given.
    tool({"icotool", "-c", "--cursor", "-X", "5", "-Y", "6", "-o", cur.string(), png.string()});
    tool({"convert", makePng(dir, 32, 32, 16).string(), "-type", "palette", "-compress", "None", "BMP3:" + bmp.string()});
    tool({"convert", makePng(dir, 32, 64, 16).string(), "-type", "palette", "-compress", "None", "BMP3:" + tall.string()});
    // The icon's own mask, the reference for cases that keep the source's mask.
    const Bytes sourceAlpha = alphaOf(extractRgba(dir, ico, 1));
    // icotool counts the transparent pixels' colours too: the icon is written at 8 bits.
    const int iconBits = std::stoi(listedImage(ico).at("bit-depth"));

    // Same means the target must be a byte-for-byte copy of the source. Bitmap_ keeps clear of the
    // Bitmap brought in by the using declaration.
    enum Out { Bitmap_, Icon, Cursor, Same };
    struct Case {
        fs::path source;
        int mode;
        std::optional<int> x, y;
        Out out;
        int height, bits, hotX, hotY;  // bits 0: the icon source's own
        bool mask;  // the source's mask kept
    };
    // From the rows: modes 0 and 1 make bitmaps, and a bitmap source is copied as it is. Mode 2
    // makes an icon with no mask. Mode 3 copies an icon but turns a cursor into an icon that keeps
    // its mask. Modes 4 and 5 make cursors, mode 5 keeping the mask. Their hotspot is the given x
    // and y only when both are given, else the source cursor's, else (0, 0). Modes 6 and 7 take
    // one half of the tall bitmap.
    const Case cases[] = {
        {ico, 0, {}, {}, Bitmap_, 32, 0, 0, 0, false},   {cur, 0, {}, {}, Bitmap_, 32, 0, 0, 0, false},
        {ico, 1, {}, {}, Bitmap_, 32, 1, 0, 0, true},    {cur, 1, {}, {}, Bitmap_, 32, 1, 0, 0, true},
        {bmp, 0, {}, {}, Same, 0, 0, 0, 0, false},       {bmp, 1, {}, {}, Same, 0, 0, 0, 0, false},
        {ico, 2, {}, {}, Icon, 32, 0, 0, 0, false},      {cur, 2, {}, {}, Icon, 32, 0, 0, 0, false},
        {bmp, 2, {}, {}, Icon, 32, 4, 0, 0, false},      {ico, 3, {}, {}, Same, 0, 0, 0, 0, false},
        {cur, 3, {}, {}, Icon, 32, 0, 0, 0, true},       {bmp, 3, {}, {}, Icon, 32, 4, 0, 0, false},
        {ico, 4, 3, 4, Cursor, 32, 0, 3, 4, false},      {ico, 4, {}, {}, Cursor, 32, 0, 0, 0, false},
        {cur, 4, {}, {}, Cursor, 32, 0, 5, 6, false},    {cur, 4, 1, {}, Cursor, 32, 0, 5, 6, false},
        {cur, 4, 1, 2, Cursor, 32, 0, 1, 2, false},      {bmp, 4, 7, 8, Cursor, 32, 4, 7, 8, false},
        {ico, 5, 3, 4, Cursor, 32, 0, 3, 4, true},       {cur, 5, {}, {}, Cursor, 32, 0, 5, 6, true},
        {bmp, 5, 9, 1, Cursor, 32, 4, 9, 1, false},      {tall, 6, {}, {}, Bitmap_, 32, 4, 0, 0, false},
        {tall, 7, {}, {}, Bitmap_, 32, 4, 0, 0, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // n gives every case a fresh target file, so no result can come from an earlier case.
        const fs::path target = dir / ("out" + std::to_string(n++) + (c.out == Bitmap_ ? ".bmp" : ".ico"));
        SCOPED_TRACE(c.source.filename().string() + " mode " + std::to_string(c.mode) + " -> " + target.string());
        ASSERT_TRUE(ConvertPicture(c.source.string(), target.string(), c.mode, c.x, c.y, messages.sink()));
        if (c.out == Same) {
            EXPECT_EQ(readBytes(target), readBytes(c.source));
            continue;
        }
        const int bits = c.bits == 0 ? iconBits : c.bits;
        if (c.out == Bitmap_) {
            EXPECT_EQ(tool({"identify", "-format", "%w %h", target.string()}), "32 " + std::to_string(c.height));
            EXPECT_EQ(infoOf(target).biBitCount, bits);
            if (c.mode == 1) {
                // White where the icon is transparent.
                const Bytes rgb = pixelsOf(target);
                // Checks only the red byte: it must be 255 exactly where the source icon is
                // transparent.
                for (std::size_t i = 0; i < sourceAlpha.size(); ++i) EXPECT_EQ(rgb[3 * i] == 255, sourceAlpha[i] == 0) << i;
            }
            if (c.mode >= 6) {
                // Mode 6 must match the top 32 rows and mode 7 the rows from 32 down, as
                // ImageMagick crops them.
                const std::string crop = c.mode == 6 ? "32x32+0+0" : "32x32+0+32";
                EXPECT_EQ(pixelsOf(target), toBytes(tool({"convert", c.source.string(), "-crop", crop, "-depth", "8", "rgb:-"})));
            }
            // Only shown pixels are compared, and only their red byte, since a transparent pixel's
            // colour is not fixed.
            if (c.mode == 0) {
                // The colour part: the icon's pixels where they show.
                const Bytes rgba = extractRgba(dir, c.source, 1), rgb = pixelsOf(target);
                for (std::size_t i = 0; i < sourceAlpha.size(); ++i) {
                    if (sourceAlpha[i] != 0) {
                        EXPECT_EQ(rgb[3 * i], rgba[4 * i]) << i;
                    }
                }
            }
            continue;
        }
        const auto listed = listedImage(target);
        EXPECT_EQ(listed.count(c.out == Icon ? "icon" : "cursor"), 1u);
        EXPECT_EQ(listed.at("width"), "32");
        EXPECT_EQ(listed.at("height"), std::to_string(c.height));
        EXPECT_EQ(listed.at("bit-depth"), std::to_string(bits));
        if (c.out == Cursor) {
            EXPECT_EQ(listed.at("hotspot-x"), std::to_string(c.hotX));
            EXPECT_EQ(listed.at("hotspot-y"), std::to_string(c.hotY));
        }
        const Bytes alpha = alphaOf(extractRgba(dir, target, 1));
        // Either the source's own mask, or every pixel opaque when the mask is dropped.
        EXPECT_EQ(alpha, c.mask ? sourceAlpha : Bytes(alpha.size(), 255));
    }
    // An unknown mode reports success yet writes nothing. The calls here pass no sink, so the
    // collector staying empty also shows that none of the conversions above reported anything.
    EXPECT_TRUE(ConvertPicture(ico.string(), dir.str("nine.bmp"), 9));
    EXPECT_FALSE(fs::exists(dir / "nine.bmp"));
    EXPECT_FALSE(ConvertPicture(dir.str("missing.ico"), dir.str("x.bmp"), 0));
    EXPECT_TRUE(messages.shown.empty());

    // A damaged source: an error, and the old target stays.
    Bytes cut = readBytes(cur);
    // A cursor cut to 100 bytes must fail with one message captioned ConvertPicture, and the
    // existing target must keep its old contents.
    cut.resize(100);
    testsupport::writeBytes(dir / "cut.cur", cut);
    testsupport::writeFile(dir / "old.ico", "old");
    EXPECT_FALSE(ConvertPicture(dir.str("cut.cur"), dir.str("old.ico"), 5, {}, {}, messages.sink()));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "ConvertPicture");
    EXPECT_EQ(testsupport::readFile(dir / "old.ico"), "old");
}

// Pictures in a folder named in CP932 bytes (歌) were named in the messages by their bytes,
// which a box shows as "…/��/missing.bmp".
TEST_F(PictureDraw, MessagesNameFilesAsTheyRead) {
    // A folder whose name is raw bytes; dir.shown gives the text that messages are expected to use
    // for it.
    const fs::path song = dir / "\x89\xcc";
    fs::create_directory(song);
    tool({"icotool", "-c", "--cursor", "-o", (song / "cut.cur").string(), transparentPng().string()});
    Bytes cut = readBytes(song / "cut.cur");
    cut.resize(100);
    testsupport::writeBytes(song / "cut.cur", cut);
    PictureBox box, work;
    box.image = pictureOf(8, 8, anyColors(2));
    ASSERT_TRUE(savebitmap(box, dir.str("mask.bmp"), 1, false, messages.sink()));
    const std::string shown = dir.shown("歌");
    const std::string missing = (song / "missing.bmp").string();
    struct Case {
        const char* what;
        // Wrapping each call lets every case run a different function with its own arguments
        // through one loop.
        std::function<bool()> run;
        std::string named;
    };
    const Case cases[] = {
        {"LoadPicture", [&] { return LoadPicture(work, missing, messages.sink()); }, shown + "/missing.bmp"},
        {"savebitmap", [&] { return savebitmap(box, (song / "none" / "x.bmp").string(), 24, false, messages.sink()); },
         shown + "/none/x.bmp"},
        {"ConvertPicture", [&] { return ConvertPicture((song / "cut.cur").string(), dir.str("x.ico"), 5, {}, {}, messages.sink()); },
         shown + "/cut.cur"},
        {"iconcnv", [&] { return iconcnv((song / "cut.cur").string(), dir.str("x.cur"), 16, 16, 4, box, work, messages.sink()); },
         shown + "/cut.cur"},
        {"bitmap2imagemask", [&] { return bitmap2imagemask(missing, dir.str("u.bmp"), dir.str("l.bmp"), messages.sink()); },
         shown + "/missing.bmp"},
        {"bitmap2imagemaskplus",
         [&] { return bitmap2imagemaskplus(dir.str("j.bmp"), dir.str("mask.bmp"), missing, box, work, messages.sink()); },
         shown + "/missing.bmp"},
        {"imagemask2icon", [&] { return imagemask2icon(0, dir.str("m.ico"), dir.str("mask.bmp"), missing, work, 0, 0, messages.sink()); },
         shown + "/missing.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so each case counts only the messages its own call produced.
        messages.shown.clear();
        EXPECT_FALSE(c.run());
        ASSERT_FALSE(messages.shown.empty());
        for (const Messages::Shown& m : messages.shown) {
            EXPECT_NE(m.text.find(c.named), std::string::npos) << m.text;
            std::string rest = m.text;  // stand-ins of the test folder's own name aside
            // Searches again from the start after each erase, until no occurrence of the folder's
            // shown name is left.
            for (auto at = rest.find(dir.shown()); at != std::string::npos; at = rest.find(dir.shown())) rest.erase(at, dir.shown().size());
            EXPECT_EQ(rest.find("\uFFFD"), std::string::npos) << m.text;
        }
    }
}

TEST_F(PictureDraw, SplitAndJoinedBitmaps) {
    const fs::path tall = dir / "tall.bmp";
    tool({"convert", makePng(dir, 32, 64, 16).string(), "-type", "palette", "-compress", "None", "BMP3:" + tall.string()});
    ASSERT_TRUE(bitmap2imagemask(tall.string(), dir.str("upper.bmp"), dir.str("lower.bmp"), messages.sink()));
    const Bytes source = readBytes(tall);
    // Byte 10 is the low byte of the file header's pixel-data offset; less the 54 header bytes, it
    // leaves the colour table's length. Direct-colour files have no table to compare.
    const std::size_t table = infoOf(tall).biBitCount <= 8 ? source[10] - 54u : 0u;
    for (const char* half : {"upper.bmp", "lower.bmp"}) {
        const Bytes b = readBytes(dir / half);
        EXPECT_EQ(tool({"identify", "-format", "%w %h", dir.str(half)}), "32 32");
        // Each half must carry the source's colour table unchanged.
        EXPECT_EQ(Bytes(b.begin() + 54, b.begin() + 54 + static_cast<std::ptrdiff_t>(table)),
                  Bytes(source.begin() + 54, source.begin() + 54 + static_cast<std::ptrdiff_t>(table)));
    }
    EXPECT_EQ(pixelsOf(dir / "upper.bmp"), toBytes(tool({"convert", tall.string(), "-crop", "32x32+0+0", "-depth", "8", "rgb:-"})));
    EXPECT_EQ(pixelsOf(dir / "lower.bmp"), toBytes(tool({"convert", tall.string(), "-crop", "32x32+0+32", "-depth", "8", "rgb:-"})));
    EXPECT_FALSE(bitmap2imagemask(dir.str("missing.bmp"), dir.str("u.bmp"), dir.str("l.bmp"), messages.sink()));
    ASSERT_EQ(messages.shown.size(), 1u);
    // The message ends with a newline, the file as it reads, another newline and the function's
    // name.
    EXPECT_TRUE(messages.shown[0].text.ends_with("\n" + dir.shown("missing.bmp") + "\nbitmap2imagemask"));

    // A picture of 16 colours stretched over a bitmap of the same colours, joined above it.
    const fs::path lower = dir / "lower16.bmp", picture = dir / "picture.bmp";
    // A 20 x 10 bitmap of 16 colours below, and a 10 x 5 direct-colour picture to be stretched
    // over it.
    tool({"convert", makePng(dir, 20, 10, 16).string(), "-type", "palette", "-compress", "None", "BMP3:" + lower.string()});
    tool({"convert", makePng(dir, 10, 5, 16).string(), "-type", "truecolor", "-compress", "None", "BMP3:" + picture.string()});
    PictureBox box, work;
    ASSERT_TRUE(bitmap2imagemaskplus(dir.str("joined.bmp"), picture.string(), lower.string(), box, work, messages.sink()));
    EXPECT_EQ(tool({"identify", "-format", "%w %h", dir.str("joined.bmp")}), "20 20");
    const Bytes joined = pixelsOf(dir / "joined.bmp");
    const Bytes below = pixelsOf(lower);
    // pixelsOf gives the top row first, so the first 20 * 10 * 3 = 600 bytes are the upper half.
    // The rest must equal the lower bitmap.
    EXPECT_EQ(Bytes(joined.begin() + 20 * 10 * 3, joined.end()), below);  // the bitmap stays below
    EXPECT_EQ(Bytes(joined.begin(), joined.begin() + 20 * 10 * 3), rgbOf(work.image));  // the picture, in the bitmap's colours
}

TEST_F(PictureDraw, ResizedIconsAndIconsFromMaskAndColour) {
    // Temporary files go to a folder of the test's own, to see that none stays.
    const fs::path temp = dir / "temp";
    fs::create_directory(temp);
    const char* oldTmp = std::getenv("TMP");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMP", temp.c_str(), 1);

    const fs::path png = transparentPng();
    tool({"icotool", "-c", "-b", "8", "-o", dir.str("big.ico"), png.string()});
    tool({"icotool", "-c", "--cursor", "-X", "12", "-Y", "20", "-b", "8", "-o", dir.str("big.cur"), png.string()});
    PictureBox drawing, work;
    // Halves 32 x 32 sources to 16 x 16 at 4 bits. The cursor's hotspot (12, 20) must come out as
    // given, not scaled.
    ASSERT_TRUE(iconcnv(dir.str("big.ico"), dir.str("small.ico"), 16, 16, 4, drawing, work, messages.sink()));
    ASSERT_TRUE(iconcnv(dir.str("big.cur"), dir.str("small.cur"), 16, 16, 4, drawing, work, messages.sink()));
    auto small = listedImage(dir / "small.ico");
    EXPECT_EQ(small.count("icon"), 1u);
    EXPECT_EQ(small.at("width"), "16");
    EXPECT_EQ(small.at("height"), "16");
    EXPECT_EQ(small.at("bit-depth"), "4");
    small = listedImage(dir / "small.cur");
    EXPECT_EQ(small.count("cursor"), 1u);
    EXPECT_EQ(small.at("bit-depth"), "4");
    EXPECT_EQ(small.at("hotspot-x"), "12");
    EXPECT_EQ(small.at("hotspot-y"), "20");
    // Every other pixel of the mask's diagonal stays transparent at half the size.
    const Bytes alpha = alphaOf(extractRgba(dir, dir / "small.ico", 1));
    // Index 16 * i + i is pixel (i, i) on the diagonal.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(alpha[static_cast<std::size_t>(16 * i + i)], 0) << i;

    // A mask (white shows through) and a colour bitmap make an icon and a cursor.
    tool({"convert", "-size", "16x16", "xc:black", "-fill", "white", "-draw", "rectangle 0,0 7,15", "-type", "bilevel",
          "BMP3:" + dir.str("mask.bmp")});
    tool({"convert", makePng(dir, 16, 16, 16).string(), "-type", "palette", "-compress", "None", "BMP3:" + dir.str("colour.bmp")});
    const Bytes maskBefore = readBytes(dir / "mask.bmp");
    PictureBox box;
    ASSERT_TRUE(imagemask2icon(0, dir.str("made.ico"), dir.str("mask.bmp"), dir.str("colour.bmp"), box, 0, 0, messages.sink()));
    ASSERT_TRUE(imagemask2icon(1, dir.str("made.cur"), dir.str("mask.bmp"), dir.str("colour.bmp"), box, 3, 9, messages.sink()));
    // Making the icon must leave the mask file's bytes untouched.
    EXPECT_EQ(readBytes(dir / "mask.bmp"), maskBefore);
    EXPECT_EQ(listedImage(dir / "made.ico").at("bit-depth"), "4");
    const auto cursor = listedImage(dir / "made.cur");
    EXPECT_EQ(cursor.at("hotspot-x"), "3");
    EXPECT_EQ(cursor.at("hotspot-y"), "9");
    const Bytes madeAlpha = alphaOf(extractRgba(dir, dir / "made.ico", 1));
    for (int i = 0; i < 256; ++i) EXPECT_EQ(madeAlpha[static_cast<std::size_t>(i)], i % 16 < 8 ? 0 : 255) << i;
    const Bytes madeRgba = extractRgba(dir, dir / "made.cur", 1), colour = pixelsOf(dir / "colour.bmp");
    for (int i = 0; i < 256; ++i) {
        if (i % 16 >= 8) {
            // Where the mask is black the pixel shows, and its red byte must match the colour
            // bitmap's.
            EXPECT_EQ(madeRgba[static_cast<std::size_t>(4 * i)], colour[static_cast<std::size_t>(3 * i)]) << i;
        }
    }
    EXPECT_TRUE(messages.shown.empty());

    // No temporary file may stay, after the successful conversions or after a failing one.
    EXPECT_TRUE(fs::is_empty(temp));
    EXPECT_FALSE(iconcnv(dir.str("missing.ico"), dir.str("x.ico"), 16, 16, 4, drawing, work, messages.sink()));
    EXPECT_TRUE(fs::is_empty(temp));
    if (oldTmp) ::setenv("TMP", savedTmp.c_str(), 1);
    else ::unsetenv("TMP");
}

TEST_F(PictureDraw, DamagedFilesNeverCrashOrAllocateWithoutBound) {
    // Thousands of conversions write their output: flushed to the disk, each waited some
    // milliseconds, most of the test's time, for nothing that it checks.
    struct NoFlush {
        // Turns flushing off for the test and back on when the object leaves scope at the end of
        // the test.
        NoFlush() { platform::files::setFlushOnCommit(false); }
        ~NoFlush() { platform::files::setFlushOnCommit(true); }
    } noFlush;
    tool({"icotool", "-c", "-o", dir.str("real.ico"), transparentPng().string()});
    tool({"convert", makePng(dir, 9, 7, 200).string(), "-type", "palette", "-compress", "RLE", "BMP3:" + dir.str("rle.bmp")});
    tool({"convert", makePng(dir, 9, 7, 16).string(), "-type", "palette", "-compress", "None", "BMP3:" + dir.str("real.bmp")});
    for (const char* name : {"real.ico", "rle.bmp", "real.bmp"}) {
        const Bytes whole = readBytes(dir / name);
        // Every fifth offset gives a file cut to i bytes, an empty one when i is 0, and a full
        // file with one byte flipped by XOR 0xA5. The calls only have to return; their results are
        // ignored.
        for (std::size_t i = 0; i < whole.size(); i += 5) {
            Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(i));
            Bytes mutated = whole;
            mutated[i] = static_cast<std::uint8_t>(mutated[i] ^ 0xA5);
            for (const Bytes* b : {&cut, &mutated}) {
                // One file name per source, rewritten for each variant.
                const fs::path f = dir / (std::string("bad_") + name);
                testsupport::writeBytes(f, *b);
                (void)LoadPictureFile(f.string());
                PictureBox box;
                (void)ShowBitmapFile(box, f.string());
                for (int mode : {0, 1, 3, 5, 6}) (void)ConvertPicture(f.string(), dir.str("out.bin"), mode);
                (void)bitmap2imagemask(f.string(), dir.str("u.bmp"), dir.str("l.bmp"));
            }
        }
    }
    // Headers that claim a picture 2^31 pixels wide.
    BitmapFileHeader fh;
    BitmapInfoHeader ih;
    // Headers claiming INT32_MAX by INT32_MAX pixels at 32 bits, followed by filler up to 4096
    // bytes. Every entry point has to refuse them.
    MakeBitmapHeaders(fh, ih, INT32_MAX, INT32_MAX, 32, 0, 0, 0);
    Bytes huge = ToBytes(fh);
    const Bytes info = InfoHeaderToBytes(ih);
    huge.insert(huge.end(), info.begin(), info.end());
    huge.resize(4096, 0x11);
    testsupport::writeBytes(dir / "huge.bmp", huge);
    EXPECT_FALSE(LoadPictureFile(dir.str("huge.bmp")).has_value());
    PictureBox box;
    EXPECT_FALSE(ShowBitmapFile(box, dir.str("huge.bmp")));
    EXPECT_FALSE(ConvertPicture(dir.str("huge.bmp"), dir.str("out.ico"), 2));
    EXPECT_FALSE(bitmap2imagemask(dir.str("huge.bmp"), dir.str("u.bmp"), dir.str("l.bmp")));
}

TEST(PicturePalette, LogicalPalettesAndTables) {
    // An id of 0 marks a palette that was not made; zero entries gives 0.
    EXPECT_EQ(MakePalette({}, 0).id, 0);
    // Four bytes per entry: red, green, blue, then a flag byte. These give (255, 0, 0) with flag 0
    // and (0, 128, 255) with flag 4.
    const Bytes entries = {255, 0, 0, 0, 0, 128, 255, 4};
    const LogicalPalette p = MakePalette(entries, 2);
    EXPECT_NE(p.id, 0);
    EXPECT_EQ(p.version, 0x300);
    EXPECT_EQ(p.colors, (std::vector<Rgb>{{255, 0, 0}, {0, 128, 255}}));
    EXPECT_EQ(p.flags, (Bytes{0, 4}));
    // Three entries need 12 bytes but only 8 are given, so no palette is made. A palette made from
    // the same bytes gets a new id.
    EXPECT_EQ(MakePalette(entries, 3).id, 0);  // the bytes run short
    EXPECT_NE(MakePalette(entries, 1).id, p.id);
    EXPECT_EQ(StandardPalette(1).size(), 2u);
    EXPECT_EQ(StandardPalette(4).size(), 16u);
    EXPECT_EQ(StandardPalette(8).size(), 256u);
    // Tables for 1, 4 and 8 bits hold 2, 16 and 256 colours; the 4-bit table's entry 7 is (192,
    // 192, 192).
    EXPECT_EQ(StandardPalette(4)[7], (Rgb{192, 192, 192}));
}

}  // namespace picture_draw_tests
