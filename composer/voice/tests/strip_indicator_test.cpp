// The count-down popup offscreen: the strip's pictures pixel by pixel, the popup's size and
// place over its owner, and the picture it shows.
#include "composer/voice/countdown_strip.h"
#include "composer/voice/strip_indicator_wnd.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace qor;
using platform::ui::Bitmap;
using platform::ui::Rgb;
namespace colors = platform::ui::colors;

namespace {

// Points of a picture (relative to its top left) and the segment of a digit each lies in:
// a top, b upper right, c lower right, d bottom, e lower left, f upper left, g middle.
struct SegmentPoint {
    char segment;
    int x, y;
};
constexpr SegmentPoint kSegmentPoints[] = {
    {'a', 64, 33}, {'b', 83, 50}, {'c', 83, 94}, {'d', 64, 111}, {'e', 45, 94}, {'f', 45, 50}, {'g', 64, 72},
};

}  // namespace

TEST(QorStripIndicator, CountdownPicturesShowTheLampAndTheDigitsSegments) {
    const Bitmap strip = CountdownStrip();
    ASSERT_EQ(strip.width(), 512);
    ASSERT_EQ(strip.height(), 144);
    const struct {
        int picture;
        const char* lit;  // segments drawn black; the others stay white on the dial
    } digits[] = {{1, "bc"}, {2, "abged"}, {3, "abgcd"}};
    for (const auto& d : digits) {
        const int left = d.picture * 128;
        for (const SegmentPoint& p : kSegmentPoints) {
            const bool lit = std::string_view(d.lit).find(p.segment) != std::string_view::npos;
            EXPECT_EQ(strip.pixel(left + p.x, p.y), lit ? colors::black : colors::white)
                << "picture " << d.picture << " segment " << p.segment;
        }
        EXPECT_EQ(strip.pixel(left + 64, 20), colors::white) << "dial top, picture " << d.picture;
        EXPECT_EQ(strip.pixel(left + 64, 16), colors::black) << "dial rim, picture " << d.picture;
        EXPECT_EQ(strip.pixel(left + 2, 2), colors::lightGrey) << "face, picture " << d.picture;
        EXPECT_EQ(strip.pixel(left + 64, 140), colors::lightGrey) << "below the dial, picture " << d.picture;
    }
    // Picture 0: a red lamp with a black rim on the face, nothing of a digit.
    for (const SegmentPoint& p : kSegmentPoints) EXPECT_EQ(strip.pixel(p.x, p.y), colors::red) << p.segment;
    EXPECT_EQ(strip.pixel(64, 24), colors::black);
    EXPECT_EQ(strip.pixel(64, 18), colors::lightGrey);
    EXPECT_EQ(strip.pixel(127, 72), colors::lightGrey);
    EXPECT_EQ(LoadStripPicture(kCountdownStripResource), strip);
    EXPECT_FALSE(LoadStripPicture(1356));
}

// Four pictures of 128 x 144: the popup is the picture plus the frame, x = -1 centres it
// across the owner and y = 250 puts it 250 pixels below the owner's top edge.
TEST(QorStripIndicator, PopupIsThePictureAndFrameCentredAcrossItsOwner) {
    QWidget owner;
    owner.setGeometry(100, 120, 600, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // The owner's window rectangle, frame included (the platform draws a frame of its own).
    const QRect r = owner.frameGeometry();

    CStripIndicatorWnd popup;
    popup.LoadStrip(kCountdownStripResource, kCountdownPictures);
    EXPECT_EQ(popup.PictureWidth(), 128);
    EXPECT_EQ(popup.PictureHeight(), 144);
    ASSERT_TRUE(popup.CreatePopup(&owner, -1, 250));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(popup.isWindow());
    EXPECT_EQ(popup.size(), QSize(128 + 2 * CStripIndicatorWnd::kFrameWidth, 144 + 2 * CStripIndicatorWnd::kFrameHeight));
    // The picture (not the popup) is centred: (R.right - w - R.left) / 2 from the owner's left.
    EXPECT_EQ(popup.pos().x(), r.x() + (r.width() - 128) / 2);
    EXPECT_LE(std::abs((popup.pos().x() + 64) - (r.x() + r.width() / 2)), 1) << "across the owner's middle";
    EXPECT_EQ(popup.pos().y(), r.y() + 250);

    CStripIndicatorWnd centred;
    centred.LoadStrip(kCountdownStripResource, kCountdownPictures);
    ASSERT_TRUE(centred.CreatePopup(&owner, 10, -1));
    EXPECT_EQ(centred.pos(), QPoint(r.x() + 10, r.y() + (r.height() - 144) / 2));

    // It is the owner's tool window and never takes the activation or the focus.
    EXPECT_EQ(popup.parentWidget(), &owner);
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(popup.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(popup.focusPolicy(), Qt::NoFocus);

    CStripIndicatorWnd none;
    EXPECT_FALSE(none.CreatePopup(nullptr, -1, -1));
}

// ShowFrame(2) copies the strip from x 256 into the popup at once, inside the frame; a full
// repaint shows the same picture again.
TEST(QorStripIndicator, ShowFrameDrawsThatPictureAtOnceInsideTheFrame) {
    QWidget owner;
    owner.setGeometry(0, 0, 400, 400);
    owner.show();
    CStripIndicatorWnd popup;
    popup.LoadStrip(kCountdownStripResource, kCountdownPictures);
    ASSERT_TRUE(popup.CreatePopup(&owner, -1, -1));
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));

    const auto picture = [&](int index) {
        const Bitmap& shown = popup.image();
        const Bitmap& strip = popup.Strip();
        for (int y = 0; y < 144; ++y)
            for (int x = 0; x < 128; ++x)
                if (shown.pixel(x + 4, y + 4) != strip.pixel(index * 128 + x, y)) return false;
        return true;
    };
    popup.ShowFrame(3);
    EXPECT_TRUE(picture(3));
    popup.ShowFrame(2);
    EXPECT_EQ(popup.ShownPicture(), 2);
    EXPECT_TRUE(picture(2));
    popup.invalidate();
    popup.repaintNow();
    EXPECT_TRUE(picture(2)) << "the paint handler draws the picture last shown";
    const QImage grabbed = popup.grab().toImage();
    EXPECT_EQ(grabbed.pixel(4 + 64, 4 + 33), qRgb(0, 0, 0)) << "segment a of the 2";
    EXPECT_EQ(grabbed.pixel(4 + 83, 4 + 94), qRgb(255, 255, 255)) << "no segment c in the 2";

    // The frame: light top-left edges, dark bottom-right edges.
    const Bitmap& shown = popup.image();
    EXPECT_EQ(shown.pixel(1, 1), colors::white);
    EXPECT_EQ(shown.pixel(popup.width() - 1, popup.height() - 1), colors::black);
    EXPECT_EQ(shown.pixel(popup.width() - 2, 50), colors::grey);
    EXPECT_EQ(shown.pixel(0, 50), colors::lightGrey);
}

// A strip that cannot be loaded leaves a popup of frame size only and nothing to draw.
TEST(QorStripIndicator, UnknownStripLeavesAFrameSizedPopup) {
    QWidget owner;
    owner.setGeometry(0, 0, 300, 300);
    CStripIndicatorWnd popup;
    popup.LoadStrip(4242, 4);
    ASSERT_TRUE(popup.CreatePopup(&owner, -1, 250));
    EXPECT_EQ(popup.size(), QSize(2 * CStripIndicatorWnd::kFrameWidth, 2 * CStripIndicatorWnd::kFrameHeight));
    popup.ShowFrame(1);
    EXPECT_EQ(popup.ShownPicture(), 1);

    CStripIndicatorWnd none;
    none.LoadStrip(kCountdownStripResource, 0);  // no pictures: taken as one
    EXPECT_EQ(none.PictureWidth(), 512);
}
