// The panels' pixels: seven-segment glyphs in the three sizes, unlit segments, the digit
// memories, the title line's J and E fonts, and the panels' places in the window.

#include "lcdcd/main_form.h"
#include "lcdcd/panels.h"
#include "form_test_support.h"

#include <QApplication>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

using namespace lcdtest;
using namespace qxcd;
using platform::ui::Rgb;

// With default settings, lit segments are drawn in kSegOn over a panel that clear(0) makes black.
// kGrey is the unlit colour when SEGOFF is -1.
constexpr Rgb kSegOn{192, 192, 0};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{128, 128, 128};

Settings defaults() { return Settings{}; }

struct DigitRig {
    // The box is cleared to 0 so any pixel not drawn reads as kBlack.
    explicit DigitRig(DigitSize size) : box(size, &parent) {
        parent.resize(100, 100);
        box.clear(0);
    }
    Rgb at(int x, int y) { return box.image().pixel(x, y); }
    QWidget parent;
    DigitBoxWidget box;
};

// W and H are one less than the box's width and height, which makes them the last drawable column
// and row.
TEST(DigitPixels, LargeEightOnA26By37Box) {
    DigitRig rig(DigitSize::Large);
    ASSERT_EQ(rig.box.width(), 26);
    ASSERT_EQ(rig.box.height(), 37);
    EXPECT_EQ(rig.box.sizes().W, 25);
    EXPECT_EQ(rig.box.sizes().H, 36);
    rig.box.draw(8, defaults());
    // a: row 0 over x 1..23, row 4 over x 5..19.
    EXPECT_EQ(rig.at(0, 0), kBlack);
    EXPECT_EQ(rig.at(1, 0), kSegOn);
    EXPECT_EQ(rig.at(23, 0), kSegOn);
    EXPECT_EQ(rig.at(24, 0), kBlack);
    EXPECT_EQ(rig.at(4, 4), kBlack);
    EXPECT_EQ(rig.at(5, 4), kSegOn);
    EXPECT_EQ(rig.at(19, 4), kSegOn);
    EXPECT_EQ(rig.at(20, 4), kBlack);
    // d: rows 32..36.
    for (int y = 32; y <= 36; ++y) EXPECT_EQ(rig.at(12, y), kSegOn) << y;
    EXPECT_EQ(rig.at(12, 31), kBlack);
    // g in the middle, b and c on the right.
    EXPECT_EQ(rig.at(12, 18), kSegOn);
    EXPECT_EQ(rig.at(24, 10), kSegOn);
    EXPECT_EQ(rig.at(24, 25), kSegOn);
}

TEST(DigitPixels, MediumOneAndSmallSeven) {
    DigitRig medium(DigitSize::Medium);
    ASSERT_EQ(medium.box.size(), QSize(15, 24));
    medium.box.draw(1, defaults());
    for (int y = 2; y <= 10; ++y) EXPECT_EQ(medium.at(14, y), kSegOn) << y;  // b, k = 0
    EXPECT_EQ(medium.at(14, 1), kBlack);
    EXPECT_EQ(medium.at(12, 4), kSegOn);  // b, k = 2
    EXPECT_EQ(medium.at(5, 0), kBlack) << "no a in a 1";
    EXPECT_EQ(medium.at(0, 5), kBlack) << "no f in a 1";

    DigitRig small(DigitSize::Small);
    ASSERT_EQ(small.box.size(), QSize(11, 17));
    small.box.draw(7, defaults());
    for (int x = 1; x <= 9; ++x) EXPECT_EQ(small.at(x, 0), kSegOn) << x;  // a, w + 4 = 9
    EXPECT_EQ(small.at(10, 0), kBlack);
    EXPECT_EQ(small.at(2, 1), kSegOn);   // a, k = 1
    EXPECT_EQ(small.at(10, 12), kSegOn);  // c
    EXPECT_EQ(small.at(5, 16), kBlack) << "no d in a 7";
}

// With SEGOFFPR 1, unlit segments take SEGOFF, or grey when it is -1. With 0, they take the panel
// colour and vanish into it. A 1 lights only b and c, so a, g and e show the unlit colour.
TEST(DigitPixels, UnlitSegmentsInGreyOrSegoff) {
    const struct {
        int segoffpr;
        Colour segoff;
        Rgb unlit;
    } cases[] = {{1, -1, kGrey}, {1, rgb(0, 0, 200), Rgb{0, 0, 200}}, {0, rgb(0, 0, 200), Rgb{0, 0, 90}}};
    for (const auto& c : cases) {
        DigitRig rig(DigitSize::Large);
        Settings s;
        s.SEGOFFPR = c.segoffpr;
        s.SEGOFF = c.segoff;
        s.PANEL = rgb(0, 0, 90);
        rig.box.clear(s.PANEL);
        rig.box.draw(1, s);
        EXPECT_EQ(rig.at(24, 10), kSegOn);  // b
        EXPECT_EQ(rig.at(24, 25), kSegOn);  // c
        EXPECT_EQ(rig.at(12, 0), c.unlit) << "a, SEGOFFPR " << c.segoffpr;
        EXPECT_EQ(rig.at(12, 18), c.unlit) << "g";
        EXPECT_EQ(rig.at(0, 25), c.unlit) << "e";
    }
}

// Codes 101 to 106 leave medium and small boxes untouched: a red pixel put there first survives,
// and nothing else is drawn. In a large box, 103 draws a C, which lights a but not b.
TEST(DigitPixels, NameGlyphsDrawNothingInSmallerBoxes) {
    for (const DigitSize size : {DigitSize::Medium, DigitSize::Small}) {
        for (int code = 101; code <= 106; ++code) {
            DigitRig rig(size);
            rig.box.drawNow([](platform::ui::Canvas& c) { c.setPixel(3, 3, Rgb{255, 0, 0}); });
            rig.box.draw(code, defaults());
            EXPECT_EQ(rig.at(3, 3), (Rgb{255, 0, 0})) << code;
            EXPECT_EQ(rig.at(2, 0), kBlack) << code;
        }
    }
    DigitRig large(DigitSize::Large);
    large.box.draw(103, defaults());  // "C": a d e f
    EXPECT_EQ(large.at(12, 0), kSegOn);
    EXPECT_EQ(large.at(24, 10), kBlack);
}

// The readouts remember each digit's glyph and skip drawing when it is unchanged. The red pixel
// painted over b survives the second print, which leaves the 03 in place.
TEST(PanelPixels, ASecondReadoutOfTheSameDigitsDrawsNothing) {
    TempDir dir;
    FormRig rig(dir / "QXCD32.ini");
    Deck& deck = rig.form->deck();
    deck.state().List_Count[0] = 5;
    deck.state().Track_Len[3] = "04:10:00";
    deck.readouts().printPosition(deck.state(), "03:00:10:00");
    DigitBoxWidget* ones = rig.form->modePanel()->digit(S_I_01);
    EXPECT_EQ(ones->image().pixel(24, 10), kSegOn) << "a 3 has b";
    ones->drawNow([](platform::ui::Canvas& c) { c.setPixel(24, 10, Rgb{255, 0, 0}); });
    deck.readouts().printPosition(deck.state(), "03:00:11:00");
    EXPECT_EQ(ones->image().pixel(24, 10), (Rgb{255, 0, 0})) << "the 03 was not drawn again";
}

TEST(PanelPixels, WithoutADiscTheClockThenTheNameAfterAnEject) {
    TempDir dir;
    FormRig rig(dir / "QXCD32.ini");
    // No device: the first try fails and the large digits show the time of day.
    EXPECT_EQ(rig.form->deck().readouts().remembered(S_I_10), kGlyphDark);
    // The tens of the hour can only be 0, 1 or 2, hence the bound of 3.
    EXPECT_LT(rig.form->deck().readouts().remembered(S_T_M_10), 3);
    rig.form->deck().readouts().initDigits();
    // initDigits puts codes 101 to 106 on the first six digits, the third being the C checked
    // below.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rig.form->deck().readouts().remembered(i), 101 + i);
    // "C" on the third large digit: a lit, b dark.
    DigitBoxWidget* c = rig.form->modePanel()->digit(S_T_M_10);
    EXPECT_EQ(c->image().pixel(12, 0), kSegOn);
    EXPECT_EQ(c->image().pixel(24, 10), kBlack);
    EXPECT_EQ(rig.form->deck().readouts().remembered(S_I_t_10), kGlyphDash);
}

TEST(PanelPixels, PanelsFollowTheStyle) {
    TempDir dir;
    writeFile(dir / "QXCD32.ini", "[QXCD32]\r\nSTYLE32=57\r\nINDICATOR=1\r\n");
    FormRig rig(dir / "QXCD32.ini");
    MainForm& f = *rig.form;
    // Window heights are the inside height over 15: (390 + 1155 + 315 + 1425) / 15 = 219. The
    // panels sit at 26, 26 + 77 and 26 + 77 + 21, which are 390, 1155 and 315 over 15.
    EXPECT_EQ(f.height(), (390 + 1155 + 315 + 1425) / 15);
    EXPECT_EQ(f.modePanel()->y(), 26);
    EXPECT_EQ(f.dbPanel()->y(), 26 + 77);
    EXPECT_EQ(f.titlePanel()->y(), 26 + 77 + 21);
    EXPECT_TRUE(f.button(Key::MODE_P)->isChecked());
    EXPECT_TRUE(f.button(Key::DB_P)->isChecked());
    // Turning DB_P off hides D and moves T up to 103. The window shrinks to 2970 / 15 = 198, and
    // STYLE32 becomes 50, as applyStyle gives for 57.
    f.deck().toolbarClick(Key::DB_P, false);
    EXPECT_FALSE(f.dbPanel()->isVisible());
    EXPECT_EQ(f.titlePanel()->y(), 26 + 77);
    EXPECT_EQ(f.height(), (390 + 1155 + 1425) / 15);
    EXPECT_FALSE(f.button(Key::DB_P)->isChecked());
    EXPECT_EQ(f.deck().settings().STYLE32, 50);
}

TEST(PanelPixels, StyleZeroLeavesTheToolbar) {
    TempDir dir;
    FormRig rig(dir / "QXCD32.ini");
    // With no file, the style shows no panel, so the window is the toolbar's 390 / 15 = 26.
    EXPECT_EQ(rig.form->height(), 26);
    EXPECT_FALSE(rig.form->modePanel()->isVisible());
}

// The columns and rows holding text pixels in x0..x1 of a line.
struct Bounds {
    // The starting values make an empty box, so right < 0 means no ink was found.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
// Columns from x0 up to but not including x1 are scanned, clipped to the bitmap's width, and every
// row is scanned. Each pixel that differs from the background widens the box.
Bounds inkBounds(const platform::ui::Bitmap& b, int x0, int x1, Rgb background) {
    Bounds r;
    for (int y = 0; y < b.height(); ++y)
        for (int x = x0; x < std::min(x1, b.width()); ++x)
            if (!(b.pixel(x, y) == background)) {
                r.left = std::min(r.left, x);
                r.right = std::max(r.right, x);
                r.top = std::min(r.top, y);
                r.bottom = std::max(r.bottom, y);
            }
    return r;
}

TEST(TitlePixels, DoubleByteAndKatakanaInTheJFontAsciiInTheE) {
    QWidget parent;
    TitleLine line(&parent);
    Settings s;
    FontPair fonts;
    fonts.j = {"ＭＳ Ｐゴシック", 20, 0, 0, 0};
    fonts.e = {"Arial", 10, 0, 0, 150};  // 10 pixels down
    line.print("\x83\x65\xB1" "AA", fonts, s);  // テｱAA
    const auto& img = line.image();
    // The J run measured alone gives its width.
    QWidget other;
    TitleLine jOnly(&other);
    // Printing the J run alone gives its right edge. The E ink is then searched from two columns
    // past it, so no J pixel is counted.
    jOnly.print("\x83\x65\xB1", fonts, s);
    const Bounds j = inkBounds(jOnly.image(), 0, jOnly.width(), kBlack);
    const Bounds e = inkBounds(img, j.right + 2, img.width(), kBlack);
    ASSERT_GE(e.right, 0);
    EXPECT_LT(j.top, 10) << "the J glyphs start near the top";
    EXPECT_GE(e.top, 10) << "the E glyphs start at their base offset";
    EXPECT_LT(e.bottom - e.top, j.bottom - j.top) << "10 points against 20";
    bool titon = false;
    // Any white pixel in the E run's left column counts.
    for (int y = e.top; y <= e.bottom; ++y) titon = titon || img.pixel(e.left, y) == (Rgb{255, 255, 255});
    EXPECT_TRUE(titon) << "in TITON";

    // An empty font name is skipped, the rest still draws.
    fonts.j.name.clear();
    // With the J font's name cleared, the line still draws some ink.
    line.print("\x83\x65", fonts, s);
    EXPECT_GE(inkBounds(line.image(), 0, line.width(), kBlack).right, 0);
    // An empty title clears the line.
    line.print("", fonts, s);
    EXPECT_LT(inkBounds(line.image(), 0, line.width(), kBlack).right, 0);
}

}  // namespace
