// The enlarged-edit palette in the composer: switched on from the Tools menu, following the
// caret, staff clicks that replace, add and remove notes, OK into the score as one undo step,
// the line drawn on its staves, never taking the activation, and safe after its song is closed.
#include "composer/app/child_frame.h"
#include "composer/app/keyboard_keys.h"
#include "composer/app/keyboard_palette_wnd.h"
#include "composer/app/tests/palette_window_fixture.h"
#include "composer/app/zoom_edit_palette_wnd.h"
#include "composer/frame/command_ids.h"
#include "platform/shell/help_window.h"

#include <QHelpEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace qor::testing {
namespace {

// Client row in the middle of staff step s (0 = C1).
int zoomStepRow(int s) { return 262 - 5 * s; }
constexpr int kZoomC4 = 21, kZoomD4 = 22, kZoomE4 = 23, kZoomG4 = 25;

bool dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

class QorZoomPalette : public PaletteWindowTest {
protected:
    CZoomEditPaletteWnd& palette() { return frame().ZoomPalette(); }
    std::vector<int> shown() { return heldNotes(palette().Line().notes); }
    void openAndSwitchOn() {
        openSongAndShowPalette(cmd::kZoomPalette, palette());  // sixteenths C, C#, D
        ASSERT_NE(dynamic_cast<ScoreEditView*>(frame().ActiveView()), nullptr);
        view().setFocus();
        keyToView(Qt::Key_Home);
        // Insert mode offers an empty staff; overwrite mode the caret line's own notes.
        ASSERT_TRUE(frame().GetInsertMode());
        EXPECT_TRUE(shown().empty());
        EXPECT_EQ(LineKindOf(palette().Line()), 0);
        EXPECT_FALSE(palette().OkButton()->IsEnabled());
        keyToView(Qt::Key_Insert);
        ASSERT_FALSE(frame().GetInsertMode());
        keyToView(Qt::Key_Home);
    }
    void clickStep(int step, Qt::MouseButton button) { clickAt(zoomStepRow(step), button); }
    void clickAt(int y, Qt::MouseButton button) {
        QTest::mouseClick(&palette(), button, {}, QPoint(40, y));
        QApplication::processEvents();
    }
    void clickOk() { PaletteWindowTest::clickOk(palette().OkButton()); }
    // Shows `line` alone in overwrite mode and grabs the palette.
    QImage drawn(const LineRecord& line) {
        palette().ShowLine(doc().GetSettings(), &line, 0, 0);
        return palette().grab().toImage();
    }
    LineRecord noteLine(int kind, std::initializer_list<int> notes) {
        LineRecord l = doc().GetLine(0);
        l.kindDots = static_cast<std::uint8_t>(kind);
        NoteSetClear(l.notes);
        for (int n : notes) NoteSetAdd(n, l.notes);
        return l;
    }
};

TEST_F(QorZoomPalette, FollowsTheCaretAndClicksReplaceAddAndRemove) {
    start();
    openAndSwitchOn();
    EXPECT_EQ(shown(), std::vector<int>{60});
    EXPECT_TRUE(palette().OkButton()->IsEnabled());
    keyToView(Qt::Key_Right);
    EXPECT_EQ(shown(), std::vector<int>{61});

    clickStep(kZoomD4, Qt::LeftButton);
    EXPECT_EQ(shown(), std::vector<int>{62});
    EXPECT_EQ(LineKindOf(palette().Line()), frame().GetNoteKind());
    clickStep(kZoomD4, Qt::RightButton);  // a single note stays
    EXPECT_EQ(shown(), std::vector<int>{62});
    clickStep(kZoomE4, Qt::RightButton);
    clickStep(kZoomG4, Qt::RightButton);
    EXPECT_EQ(shown(), (std::vector<int>{62, 64, 67}));
    clickStep(kZoomE4, Qt::RightButton);
    EXPECT_EQ(shown(), (std::vector<int>{62, 67}));
    // The button band and the rows below the lowest step give nothing, with either button.
    for (int y : {20, 30, 36, 265, 270})
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
            clickAt(y, b);
            EXPECT_EQ(shown(), (std::vector<int>{62, 67})) << y;
        }
    // On the next line the sharp of C# is in force on the C step.
    keyToView(Qt::Key_Right);
    clickStep(kZoomC4, Qt::LeftButton);
    EXPECT_EQ(shown(), std::vector<int>{61});
    EXPECT_EQ(QApplication::activeWindow(), &frame());

    // The pencil over the staff, the arrow over the band.
    auto moveTo = [this](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, palette().mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&palette(), &move);
    };
    moveTo({40, 150});
    EXPECT_EQ(palette().cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(palette().cursor().hotSpot(), QPoint(2, 29));
    moveTo({10, 25});
    EXPECT_EQ(palette().cursor().shape(), Qt::ArrowCursor);
}

TEST_F(QorZoomPalette, OkWritesTheLineAtTheCaretAsOneUndoStep) {
    start();
    openAndSwitchOn();
    expectOkIsOneUndoStep(palette().OkButton(), [this] {
        clickStep(kZoomE4, Qt::LeftButton);
        clickStep(kZoomG4, Qt::RightButton);
    });
    // An unchanged copied line still goes: overwriting it moves the caret on.
    keyToView(Qt::Key_Insert);
    ASSERT_FALSE(frame().GetInsertMode());
    keyToView(Qt::Key_Home);
    keyToView(Qt::Key_Right);
    ASSERT_EQ(shown(), std::vector<int>{61});
    const std::vector<std::uint8_t> before = songBytes();
    clickOk();
    ASSERT_TRUE(pumpUntil([&] { return shown() == std::vector<int>{62}; }));
    EXPECT_EQ(songBytes(), before);
}

TEST_F(QorZoomPalette, DrawsTheLineOnItsStaves) {
    start();
    openAndSwitchOn();
    // A C major triad: heads at their rows, an upward stem from the lowest note.
    QImage image = drawn(noteLine(kQuarterNote, {60, 64, 67}));
    for (int top : {153, 143, 133}) {
        EXPECT_TRUE(dark(image, 39, top + 4)) << top;
    }
    EXPECT_TRUE(dark(image, 43, 133 - 20));
    EXPECT_FALSE(dark(image, 35, 153 + 20)) << "no downward stem";
    EXPECT_FALSE(dark(image, 39, 148 + 4)) << "no head on D";
    // From B4 up the stem goes down on the left.
    image = drawn(noteLine(kQuarterNote, {71, 74}));
    EXPECT_TRUE(dark(image, 35, 123 + 25));
    EXPECT_FALSE(dark(image, 43, 113 - 20));
    // A whole note has no stem: its head's ring, nothing above or below.
    image = drawn(noteLine(kWholeNote, {60}));
    EXPECT_TRUE(dark(image, 36, 153 + 4));
    for (int y : {130, 133, 143, 173, 183}) {
        EXPECT_FALSE(dark(image, 43, y)) << y;
        EXPECT_FALSE(dark(image, 35, y)) << y;
    }
    // A note line without notes: neither heads nor a stem.
    image = drawn(noteLine(kEighthNote, {}));
    for (int y = 38; y < 277; ++y) {
        if (y % 10 == 7) continue;  // staff and ledger lines
        EXPECT_FALSE(dark(image, 43, y) || dark(image, 35, y) || dark(image, 39, y)) << y;
    }
    // A rest over the treble staff, none of the line's notes.
    image = drawn(noteLine(kWholeRest, {48}));
    EXPECT_TRUE(dark(image, 40, 107 + 12));
    EXPECT_FALSE(dark(image, 40, 107 + 18));
    EXPECT_FALSE(dark(image, 39, 188 + 4)) << "no head of C3";
    // A bar line through both staves.
    image = drawn(noteLine(kBarLine, {}));
    EXPECT_TRUE(dark(image, 40, 160));
}

TEST_F(QorZoomPalette, ClosingTheSongWhileShownIsSafe) {
    start();
    openAndSwitchOn();
    keyToView(Qt::Key_Right);
    keyToView(Qt::Key_Right);
    EXPECT_EQ(shown(), std::vector<int>{62});
    docs().FrameOf(doc())->close();
    ASSERT_TRUE(pumpUntil([this] { return docs().Documents().empty(); }));
    // The measure's lines and the shown one are the palette's own copies.
    clickStep(kZoomC4, Qt::RightButton);
    EXPECT_EQ(shown(), (std::vector<int>{61, 62}));
    palette().repaint();
    clickOk();
    QApplication::processEvents();
    EXPECT_FALSE(palette().OkButton()->IsEnabled());
    QTest::mouseClick(palette().CloseButton(), Qt::LeftButton, {}, QPoint(6, 5));
    EXPECT_FALSE(palette().isVisible());
    EXPECT_EQ(shown(), (std::vector<int>{61, 62}));
}

TEST_F(QorZoomPalette, ContextHelpOpensItsPage) {
    start();
    openAndSwitchOn();
    LineRecord copy{};
    EXPECT_EQ(frame().GetZoomPaletteLine(&copy), &copy);
    EXPECT_EQ(heldNotes(copy.notes), std::vector<int>{60});
    QHelpEvent help(QEvent::WhatsThis, QPoint(3, 3), palette().mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(&palette(), &help);
    ASSERT_NE(app->HelpWindowIfOpen(), nullptr);
    EXPECT_EQ(app->HelpWindowIfOpen()->currentPage(), QStringLiteral("zoom_palette"));
}

// Both palettes beside a score; the picture is written where QOR_PALETTE_SHOT names.
TEST_F(QorZoomPalette, BothPalettesBesideAScore) {
    start();
    openAndSwitchOn();
    ASSERT_TRUE(frame().Commands().execute(cmd::kKeyboardPalette));
    keyToView(Qt::Key_Right);
    clickStep(kZoomE4, Qt::RightButton);
    clickStep(kZoomG4, Qt::RightButton);
    QTest::mouseClick(&frame().KeyboardPalette(), Qt::RightButton, {}, QPoint(KeyboardMarkAt(65).x + 2, KeyboardMarkAt(65).y + 2));
    QApplication::processEvents();
    const QImage score = frame().MdiArea().grab().toImage();
    const QImage zoom = palette().grab().toImage();
    const QImage keys = frame().KeyboardPalette().grab().toImage();
    QImage shot(score.width() + zoom.width() + 24, std::max(score.height(), zoom.height() + keys.height() + 24), QImage::Format_RGB32);
    shot.fill(QColor(0, 128, 128));
    QPainter p(&shot);
    p.drawImage(0, 0, score);
    p.drawImage(score.width() + 12, 8, zoom);
    p.drawImage(std::max(0, shot.width() - keys.width() - 12), zoom.height() + 16, keys);
    p.end();
    EXPECT_TRUE(dark(zoom, 39, 143 + 4)) << "E4 added";
    if (const char* path = std::getenv("QOR_PALETTE_SHOT")) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(path)));
    }
}

}  // namespace
}  // namespace qor::testing
