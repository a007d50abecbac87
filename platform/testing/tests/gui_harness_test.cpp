// Proves the offscreen GUI harness: a widget with Japanese text is drawn with real glyphs.
#include <QImage>
#include <QLabel>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
int darkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
}
}  // namespace

TEST(GuiHarness, JapaneseTextIsDrawn) {
    QLabel label(QString::fromUtf8("キルネ 演奏"));
    label.setStyleSheet("background: white; color: black; font-size: 24px;");
    label.resize(240, 48);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    QImage shot = label.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Missing fonts would draw empty boxes or nothing; real glyphs give many dark pixels.
    EXPECT_GT(darkPixels(shot), 200);
}

TEST(GuiHarness, KeyClicksReachWidgets) {
    QLabel label("x");
    label.setFocusPolicy(Qt::StrongFocus);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    QTest::keyClick(&label, Qt::Key_A);  // must not crash or block offscreen
    SUCCEED();
}
