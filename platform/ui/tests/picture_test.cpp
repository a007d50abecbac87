// Pictures from text images (plain PBM, XPM), pictures drawn as rows, tool bar strip icons.
#include "platform/testing/temp_dir.h"
#include "platform/ui/picture.h"
#include "platform/testing/temp_dir.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/tests/pixels.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace platform::ui;
using platform::ui::testing::art;
using platform::ui::testing::joined;

// Plain PBM text reads 1 as black and 0 as white; the '#' line is skipped, and "010" gives three
// pixels without spaces, so the 3x2 picture reads "#.#" over ".#.".
TEST(Pictures, PlainPbmWithCommentsAndPackedDigits) {
    const auto pic = parsePlainPbm("P1\n# a sharp, 3 x 2\n3 2\n1 0 1\n010\n");
    ASSERT_TRUE(pic) << pic.error().message;
    EXPECT_TRUE(pic->monochrome());
    EXPECT_EQ(joined(art(*pic)), joined({"#.#", ".#."}));
}

// Each text fails for a different reason, but only the presence of a message is checked, not its
// wording.
TEST(Pictures, BadPlainPbmIsRefusedWithAReason) {
    const char* bad[] = {
        "",                     // empty
        "P4\n1 1\n\x80",        // not plain
        "P1\n3\n",              // no height
        "P1\n0 3\n",            // zero width
        "P1\n99999 1\n",        // beyond the size limit
        "P1\n2 2\n1 0 1\n",     // a pixel missing
        "P1\n2 1\n1 2\n",       // not a bit
    };
    for (const char* text : bad) {
        const auto pic = parsePlainPbm(text);
        EXPECT_FALSE(pic) << "accepted: " << text;
        // EXPECT_FALSE does not stop the loop, so error() is read only when the parse really
        // failed.
        if (!pic) {
            EXPECT_FALSE(pic.error().message.empty());
        }
    }
}

TEST(Pictures, LoadsPbmAndXpmFilesAndChecksTheSize) {
    const testsupport::TempDir dir;
    const std::string pbm = dir.str("dot.pbm");
    const std::string xpm = dir.str("strip.xpm");
    std::ofstream(pbm) << "P1\n2 2\n1 0\n0 1\n";
    // Per the XPM header, "4 1 3 1" is width 4, height 1, three colours and one character per
    // pixel, so "r.b." puts red at (0, 0) and the '.' colour, expected as lightGrey, at (1, 0).
    std::ofstream(xpm) << "/* XPM */\nstatic const char* strip[] = {\n\"4 1 3 1\",\n\". c #C0C0C0\",\n\"r c #FF0000\",\n"
                          "\"b c #000000\",\n\"r.b.\"};\n";
    const auto dot = loadPicture(pbm, Size{2, 2});
    ASSERT_TRUE(dot) << dot.error().message;
    EXPECT_TRUE(dot->monochrome());
    EXPECT_EQ(joined(art(*dot)), joined({"#.", ".#"}));
    const auto strip = loadPicture(xpm);
    ASSERT_TRUE(strip) << strip.error().message;
    EXPECT_FALSE(strip->monochrome());
    EXPECT_EQ(strip->pixel(0, 0), colors::red);
    EXPECT_EQ(strip->pixel(1, 0), colors::lightGrey);

    // The 2x2 file against an expected 16x24 must fail, and the message must name the expected
    // size.
    const auto wrongSize = loadPicture(pbm, Size{16, 24});
    ASSERT_FALSE(wrongSize);
    EXPECT_NE(wrongSize.error().message.find("expected 16x24"), std::string::npos) << wrongSize.error().message;
    EXPECT_FALSE(loadPicture(dir.str("missing.pbm")));
    std::ofstream(dir.str("junk.xpm")) << "not a picture";
    EXPECT_FALSE(loadPicture(dir.str("junk.xpm")));
    // A FIFO held the open until a writer came; it is refused as a folder is.
    for (const char* special : {"pipe.pbm", "folder.pbm"}) {
        const std::string path = dir.str(special);
        // The first letter picks the kind: "pipe.pbm" becomes a FIFO and "folder.pbm" a folder.
        ASSERT_EQ(special[0] == 'p' ? ::mkfifo(path.c_str(), 0644) : ::mkdir(path.c_str(), 0755), 0);
        const auto refused = loadPicture(path);
        ASSERT_FALSE(refused) << special;
        EXPECT_NE(refused.error().message.find("not a regular file"), std::string::npos) << refused.error().message;
    }
    const std::string loop = dir.str("loop.pbm");
    // A link to itself never resolves, so the open fails and the message carries the system's text
    // for that loop.
    ASSERT_EQ(::symlink("loop.pbm", loop.c_str()), 0);
    const auto looped = loadPicture(loop);
    ASSERT_FALSE(looped);
    EXPECT_NE(looped.error().message.find("Too many levels of symbolic links"), std::string::npos) << looped.error().message;

    // Pictures in a folder named in CP932 bytes (歌) were named by their bytes, "…/��/junk.xpm".
    // (QTemporaryDir cannot remove a name that is no UTF-8.)
    const testsupport::TempDir bytes;
    // `song` is the raw path given to the loader, and `shown` is the same folder as the messages
    // print it.
    const std::string song = bytes.str("\x89\xcc"), shown = bytes.shown("歌");
    ASSERT_EQ(::mkdir(song.c_str(), 0755), 0);
    std::ofstream(song + "/junk.xpm") << "not a picture";
    std::ofstream(song + "/dot.pbm") << "P1\n2 2\n1 0\n0 1\n";
    const std::pair<std::string, std::string> refusals[] = {
        {song + "/junk.xpm", shown + "/junk.xpm: not a picture Qt can read"},
        {song + "/dot.pbm", shown + "/dot.pbm: picture is 2x2, expected 16x24"},
    };
    // Each message must match exactly: the shown path, a colon, then the reason.
    for (const auto& [path, reason] : refusals) {
        const auto refused = loadPicture(path, Size{16, 24});
        ASSERT_FALSE(refused) << reason;
        EXPECT_EQ(refused.error().message, reason);
    }
}

TEST(Pictures, LoadsMonochromePicturesFromResources) {
    // The ":/" prefix reads from Qt's resources; the three expected rows of eight characters are
    // rows 4 to 6 across the full width.
    const auto sharp = loadPicture(":/pictures/sharp.pbm", Size{8, 19});
    ASSERT_TRUE(sharp) << sharp.error().message;
    EXPECT_TRUE(sharp->monochrome());
    EXPECT_EQ(joined(art(*sharp, {0, 4, 8, 7})), joined({"..#..##.", "..#####.", "####.#.."}));
}

TEST(Pictures, StripIconsCutOnePictureAndMakeTheButtonFaceTransparent) {
    // A 6-wide strip cut into 3x2 pictures starts picture 1 at x = 3, so strip pixel (3, 0) is
    // that picture's (0, 0).
    Bitmap strip(6, 2, colors::lightGrey);
    strip.setPixel(3, 0, colors::red);  // picture 1, pixel (0, 0)
    const QIcon icon = stripIcon(strip, 1, {3, 2});
    ASSERT_FALSE(icon.isNull());
    // Converting to ARGB32 fixes the format, so both colour and alpha can be compared; the light
    // grey face comes out with alpha 0.
    const QImage image = icon.pixmap(QSize(3, 2)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0);
    // Picture 2 would start at x = 6, the strip's full width, so no picture is left to cut.
    EXPECT_TRUE(stripIcon(strip, 2, {3, 2}).isNull()) << "past the end of the strip";
}

TEST(Pictures, QImageRoundTripKeepsPixels) {
    Bitmap b(3, 2, colors::yellow);
    b.setPixel(2, 1, colors::blue);
    // toQImage and fromQImage must round-trip to an equal bitmap, while imageView writes straight
    // through to the bitmap's own pixels.
    const QImage image = toQImage(b);
    EXPECT_EQ(image.pixel(2, 1), qRgb(0, 0, 255));
    EXPECT_EQ(fromQImage(image), b);
    QImage view = imageView(b);
    view.setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_EQ(b.pixel(0, 0), Rgb(1, 2, 3)) << "the view shares the bitmap's pixels";
}

}  // namespace
