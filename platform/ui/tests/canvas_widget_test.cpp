// A window that paints through its own picture: full repaints, drawing at once, resizing.
#include "platform/ui/canvas_widget.h"
#include "platform/ui/qt_bridge.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace platform::ui;

// Counts full paints, remembers the picture size at each one, and draws a grey line across row 10,
// so a test can tell a full repaint from drawing straight onto the picture.
class Board final : public CanvasWidget {
public:
    int paints = 0;
    Size lastSize;

protected:
    void paintCanvas(Canvas& canvas) override {
        ++paints;
        // Recorded so a test can check the picture was resized before paintCanvas ran.
        lastSize = canvas.target().size();
        canvas.setPen({PenStyle::Solid, 1, colors::grey});
        // Runs to width(), so the pixel (20,10) the test reads lies on it.
        canvas.line({0, 10}, {width(), 10});
    }
};

TEST(CanvasWidget, ShowsWhatItDrawsAndRepaintsOnlyWhenInvalidated) {
    Board board;
    board.resize(40, 30);
    board.show();
    // Waits until the window is on screen, so the first full paint has happened before the count
    // is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    const int paintsAfterShow = board.paints;
    EXPECT_GE(paintsAfterShow, 1);
    EXPECT_EQ(board.lastSize, (Size{40, 30}));

    // drawNow draws on the current picture and shows it at once, without calling paintCanvas.
    board.drawNow([](Canvas& c) { c.fillRect({5, 5, 8, 8}, colors::red); });
    const QImage shown = board.grab().toImage();
    EXPECT_EQ(shown.pixel(6, 6), qRgb(255, 0, 0)) << "drawn at once and shown";
    // The grey line from the earlier full paint is still there, so drawNow drew over the picture
    // and did not clear it.
    EXPECT_EQ(shown.pixel(20, 10), qRgb(128, 128, 128));
    EXPECT_EQ(board.paints, paintsAfterShow) << "drawing at once is no full repaint";

    // invalidate alone does not paint; repaintNow then forces the full paint at once rather than
    // waiting for the event loop.
    board.invalidate();
    board.repaintNow();
    EXPECT_EQ(board.paints, paintsAfterShow + 1);
    EXPECT_EQ(board.image().pixel(6, 6), colors::white) << "a full repaint starts from the background";

    // A resize followed by repaintNow must reallocate the picture to the new size before
    // paintCanvas sees it.
    board.resize(60, 20);
    board.repaintNow();
    EXPECT_EQ(board.lastSize, (Size{60, 20}));
    EXPECT_EQ(board.image().size(), (Size{60, 20}));
}

}  // namespace
