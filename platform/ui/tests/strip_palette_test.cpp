// The palette without a title bar: its caption strip follows the owner's activation, the strip
// drags the window with an outline, a press below the strip does nothing, the owner stays active.
#include "platform/ui/strip_palette.h"

#include "platform/ui/bitmap.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace platform::ui;

struct StripPaletteTest : ::testing::Test {
    QWidget owner;
    StripPalette* palette = new StripPalette(&owner);

    void SetUp() override {
        owner.setGeometry(50, 50, 200, 150);
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
        palette->resize(120, 90);
        palette->placeAt(QPoint(400, 300));
        palette->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
        // The offscreen platform activates every window it shows; a desktop keeps the owner's.
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &owner; }, 5000));
    }
    QColor stripPixel() { return palette->grab().toImage().pixelColor(60, 7); }
    static QColor qc(Rgb c) { return QColor(c.r, c.g, c.b); }
};

TEST_F(StripPaletteTest, TheStripFollowsTheOwnersActivationAndAClickLeavesTheOwnerActive) {
    EXPECT_EQ(stripPixel(), qc(colors::classic::activeCaption));
    EXPECT_NE(palette->grab().toImage().pixelColor(60, StripPalette::kStripRows), qc(colors::classic::activeCaption));
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(60, 50));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &owner);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 5000));
    EXPECT_EQ(stripPixel(), qc(colors::classic::inactiveCaption));
}

TEST_F(StripPaletteTest, TheStripDragsByThePointersTravelWithAnOutline) {
    const QPoint start = palette->pos();
    QTest::mousePress(palette, Qt::LeftButton, {}, QPoint(30, 15));
    ASSERT_TRUE(palette->isDragging());
    ASSERT_NE(palette->dragOutline(), nullptr);
    EXPECT_EQ(palette->dragOutline()->geometry(), QRect(start, QSize(122, 92)));
    QTest::mouseMove(palette, QPoint(70, 40));
    EXPECT_EQ(palette->dragOutline()->pos(), start + QPoint(40, 25));
    // Only the four bars belong to the outline window.
    const QRegion bars = palette->dragOutline()->mask();
    EXPECT_TRUE(bars.contains(QPoint(1, 50)));
    EXPECT_TRUE(bars.contains(QPoint(121, 50)));
    EXPECT_TRUE(bars.contains(QPoint(60, 91)));
    EXPECT_FALSE(bars.contains(QPoint(60, 50)));
    QTest::mouseRelease(palette, Qt::LeftButton, {}, QPoint(70, 40));
    EXPECT_FALSE(palette->isDragging());
    EXPECT_EQ(palette->pos(), start + QPoint(40, 25));
    EXPECT_TRUE(palette->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &owner; }, 5000));

    // Below the strip a press does not drag.
    QTest::mousePress(palette, Qt::LeftButton, {}, QPoint(30, 16));
    EXPECT_FALSE(palette->isDragging());
    QTest::mouseMove(palette, QPoint(80, 60));
    QTest::mouseRelease(palette, Qt::LeftButton, {}, QPoint(80, 60));
    EXPECT_EQ(palette->pos(), start + QPoint(40, 25));
}

}  // namespace
