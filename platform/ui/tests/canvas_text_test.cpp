// Text placed by its top-left corner, background modes, alignment, fonts and face names.
#include "platform/ui/canvas.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/tests/pixels.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

using namespace platform::ui;
using platform::ui::testing::inked;

// Starts from an empty box whose left and top are huge and whose right and bottom are -1, so with
// no inked pixel left stays above right; each inked pixel widens it, with right and bottom one
// past the last pixel, e.g. a single pixel at (3,4) gives {3,4,4,5}.
Rect inkBounds(const Bitmap& b, Rgb background) {
    Rect r{1 << 20, 1 << 20, -1, -1};
    for (auto [x, y] : inked(b, background)) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
    }
    return r;
}

// A negative height asks for a character height of 16 pixels rather than a 16-pixel cell, as the
// height test below shows for Arial.
const Font kGothic16{"ＭＳ ゴシック", -16};

// With the default top-left alignment, the point (10,5) is the cell's top-left corner, so every
// glyph pixel must lie in the box from (10,5) to (10+width, 5+height) given by textExtent for the
// same font.
TEST(CanvasText, TextSitsInItsCellBelowAndRightOfTheGivenPoint) {
    Bitmap b(120, 40, colors::grey);
    Canvas canvas(b);
    canvas.setFont(kGothic16);
    // A transparent background leaves the grey around the glyphs, so only glyph pixels count as
    // ink; an opaque one would ink the whole cell, as the next test shows.
    canvas.setBackgroundMode(BackgroundMode::Transparent);
    const std::string text = "音符Ag";
    canvas.textOut(10, 5, text);
    const Size extent = canvas.textExtent(text);
    const Rect ink = inkBounds(b, colors::grey);
    // If nothing was drawn, inkBounds keeps left above right, and the checks below would be
    // meaningless.
    ASSERT_LT(ink.left, ink.right) << "something was drawn";
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.right, 10 + extent.width);
    EXPECT_LE(ink.bottom, 5 + extent.height);
    EXPECT_LE(ink.top, 5 + 4) << "the glyphs start near the top of the cell";
    // Without smoothing every drawn pixel is exactly the text colour.
    for (auto [x, y] : inked(b, colors::grey)) ASSERT_EQ(b.pixel(x, y), colors::black);
}

// No background mode is set, so this relies on the canvas's default mode filling the cell behind
// the text.
TEST(CanvasText, OpaqueBackgroundFillsExactlyTheCell) {
    Bitmap b(120, 40, colors::grey);
    Canvas canvas(b);
    canvas.setFont(kGothic16);
    canvas.setTextColor(colors::red);
    canvas.setBackgroundColor(colors::yellow);
    canvas.textOut(7, 3, "上書");
    const Size extent = canvas.textExtent("上書");
    // Built from position and size so that right and bottom are exclusive, like the box inkBounds
    // returns, and the two compare directly.
    const Rect cell = Rect::fromSize(7, 3, extent.width, extent.height);
    // Equality means the fill reaches each edge of the cell and no pixel outside it changed.
    EXPECT_EQ(inkBounds(b, colors::grey), cell);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const Rgb c = b.pixel(x, y);
            // Inside the cell, only the fill and the text colour may appear.
            if (cell.contains({x, y})) {
                ASSERT_TRUE(c == colors::yellow || c == colors::red) << x << "," << y;
            }
        }
}

// Each alignment names a different point of the same cell, so moving that point by the matching
// distance must give exactly the same bitmap as the top-left drawing.
TEST(CanvasText, AlignmentMovesTheTextByItsExtentAndAscent) {
    // Each drawing gets a fresh bitmap of the same size and default colour, so whole bitmaps can
    // be compared.
    auto draw = [](TextHAlign h, TextVAlign v, int x, int y) {
        Bitmap b(160, 60);
        Canvas canvas(b);
        canvas.setFont(kGothic16);
        canvas.setTextAlign(h, v);
        canvas.textOut(x, y, "行123");
        return b;
    };
    // Metrics depend on the font alone, so a one-pixel target is enough to measure them.
    Bitmap probe(1, 1);
    Canvas metrics(probe);
    metrics.setFont(kGothic16);
    const Size extent = metrics.textExtent("行123");
    const TextMetrics tm = metrics.textMetrics();
    const Bitmap topLeft = draw(TextHAlign::Left, TextVAlign::Top, 20, 10);
    // With Right alignment, x is the text's right edge, so x = 20 + width puts its left edge back
    // at 20.
    EXPECT_EQ(draw(TextHAlign::Right, TextVAlign::Top, 20 + extent.width, 10), topLeft);
    // With Baseline alignment, y is the baseline, so the cell's top is y - ascent = 10.
    EXPECT_EQ(draw(TextHAlign::Left, TextVAlign::Baseline, 20, 10 + tm.ascent), topLeft);
    EXPECT_EQ(draw(TextHAlign::Left, TextVAlign::Bottom, 20, 10 + tm.height), topLeft);
    // Cell height is ascent plus descent, with no extra leading; this is why the Bottom shift is
    // the full height.
    EXPECT_EQ(tm.height, tm.ascent + tm.descent);
}

// A positive height sets the whole cell to about that many pixels; a negative one sets the
// character height, and ascent plus descent then comes out larger.
TEST(CanvasText, PositiveHeightsAskForTheCellNegativeForTheCharacter) {
    Bitmap b(1, 1);
    Canvas canvas(b);
    canvas.setFont({"Arial", 20});
    EXPECT_NEAR(canvas.textMetrics().height, 20, 1);
    canvas.setFont({"Arial", -20});
    EXPECT_GT(canvas.textMetrics().height, 20) << "an em of 20 pixels makes a taller cell";
    // The negative height reaches Qt as a pixel size of 20, with the sign dropped.
    EXPECT_EQ(toQFont({"Arial", -20}).pixelSize(), 20);
}

// A width narrows or widens the font's characters (LOGFONT's lfWidth), the height stays.
TEST(CanvasText, AWidthSetsTheAverageCharacterWidth) {
    // Only the font matters here, so the canvas draws into a single pixel.
    Bitmap b(1, 1);
    Canvas canvas(b);
    Font font{"IPAMincho", -16};
    canvas.setFont(font);
    // The natural width only appears in failure messages, to show how far each requested width
    // moved it.
    const int natural = canvas.textMetrics().averageCharWidth;
    for (int width : {6, 7, 12}) {
        // The same Font object is reused, so the family and the -16 height stay fixed and only the
        // width changes.
        font.width = width;
        canvas.setFont(font);
        EXPECT_NEAR(canvas.textMetrics().averageCharWidth, width, 1) << width << " (natural " << natural << ")";
        // Ten Latin capitals should measure about ten average widths, e.g. width 7 allows 60 to 80
        // pixels.
        EXPECT_NEAR(canvas.textExtent("ABCDEFGHIJ").width, 10 * width, 10) << width;
        // A width must not change the pixel size Qt is given.
        EXPECT_EQ(toQFont(font).pixelSize(), 16);
    }
}

TEST(CanvasText, DrawTextCentresInItsRectangleAndHandlesPrefixes) {
    Bitmap b(200, 40);
    Canvas canvas(b);
    canvas.setFont(kGothic16);
    canvas.setBackgroundMode(BackgroundMode::Transparent);
    using namespace draw_text;
    const Rect r{0, 0, 200, 40};
    // Centred both ways in a single line, so the ink's middle should land near the rectangle's
    // middle, (100,20).
    canvas.drawText(r, "トゥルミCD", kCenter | kVCenter | kSingleLine);
    const Rect ink = inkBounds(b, colors::white);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
    // The vertical tolerance is a pixel looser than the horizontal one.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 20, 4);

    // Two separate targets: one with prefix handling on, one with it off, to compare what each
    // draws.
    Bitmap withPrefix(200, 20), withoutPrefix(200, 20);
    Canvas a(withPrefix), c(withoutPrefix);
    a.setFont(kGothic16);
    c.setFont(kGothic16);
    a.drawText({0, 0, 200, 20}, "A&&B", kSingleLine);
    // kNoPrefix draws the ampersand literally, so equal pixels show that "&&" became one plain "&"
    // and underlined nothing.
    c.drawText({0, 0, 200, 20}, "A&B", kSingleLine | kNoPrefix);
    EXPECT_EQ(withPrefix, withoutPrefix) << "\"&&\" shows one ampersand";
}

// mapFontFamily turns a face name into the family of a font that is actually installed.
TEST(CanvasFonts, WindowsFaceNamesMapToInstalledFamilies) {
    struct Case {
        const char* face;
        const char* family;
    };
    // Full-width and half-width spellings, lower case, an empty name that falls back to
    // IPAPGothic, and an unknown name that passes through unchanged.
    const Case cases[] = {
        {"ＭＳ ゴシック", "IPAGothic"},   {"MS Gothic", "IPAGothic"},     {"ms pゴシック", "IPAPGothic"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"},     {"MS PMincho", "IPAPMincho"},
        {"Arial", "Liberation Sans"},     {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"}, {"", "IPAPGothic"},
        {"Some Other", "Some Other"},
    };
    for (const auto& c : cases) EXPECT_EQ(mapFontFamily(c.face), c.family) << c.face;
    // QFontInfo reports the family Qt actually resolved, so matching the mapped name shows that
    // family is installed and not replaced.
    for (const char* face : {"ＭＳ ゴシック", "ＭＳ 明朝", "Arial", "Times New Roman", "Courier New"}) {
        const QFontInfo info(toQFont({face, -12}));
        EXPECT_EQ(info.family().toStdString(), mapFontFamily(face)) << face << " is installed";
    }
    // Checking for glyphs guards against a font whose name resolved but lacks the characters the
    // program draws.
    const QFontMetrics m(toQFont(kGothic16));
    EXPECT_TRUE(m.inFontUcs4(U'音')) << "the Japanese font has kanji";
    EXPECT_TRUE(m.inFontUcs4(U'ｶ')) << "and half-width katakana";
}

}  // namespace
