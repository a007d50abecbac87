// The keyboard palette in the composer: switched on from the Tools menu, following the caret,
// key clicks that replace, add and remove notes, OK into the score with the note palette's value,
// its marks on the keys, never taking the activation, and safe after its song is closed.
#include "composer/app/child_frame.h"
#include "composer/app/keyboard_keys.h"
#include "composer/app/keyboard_palette_wnd.h"
#include "composer/app/tests/palette_window_fixture.h"
#include "composer/frame/command_ids.h"

#include <QHelpEvent>
#include "platform/shell/help_window.h"
#include <gtest/gtest.h>

#include <vector>

namespace qor::testing {
namespace {

// The middle of a key's mark: a point on the key itself.
QPoint keyPoint(int note) {
    const KeyMark m = KeyboardMarkAt(note);
    return {m.x + 2, m.y + 2};
}

class QorKeyboardPalette : public PaletteWindowTest {
protected:
    CKeyboardPaletteWnd& palette() { return frame().KeyboardPalette(); }
    std::vector<int> shown() { return heldNotes(palette().Line().notes); }
    void openAndSwitchOn() {
        openSongAndShowPalette(cmd::kKeyboardPalette, palette());  // sixteenths C, C#, D
        ASSERT_NE(dynamic_cast<ScoreEditView*>(frame().ActiveView()), nullptr);
        view().setFocus();
        keyToView(Qt::Key_Home);
        // Insert mode offers a fresh chord; overwrite mode the caret line's own notes.
        ASSERT_TRUE(frame().GetInsertMode());
        EXPECT_TRUE(shown().empty());
        EXPECT_FALSE(palette().OkButton()->IsEnabled());
        keyToView(Qt::Key_Insert);
        ASSERT_FALSE(frame().GetInsertMode());
        keyToView(Qt::Key_Home);
    }
    void clickKey(int note, Qt::MouseButton button) {
        QTest::mouseClick(&palette(), button, {}, keyPoint(note));
        QApplication::processEvents();
    }
    void clickOk() { PaletteWindowTest::clickOk(palette().OkButton()); }
};

TEST_F(QorKeyboardPalette, FollowsTheCaretAndClicksReplaceAddAndRemove) {
    start();
    openAndSwitchOn();
    EXPECT_EQ(shown(), std::vector<int>{60});
    keyToView(Qt::Key_Right);
    EXPECT_EQ(shown(), std::vector<int>{61});

    clickKey(64, Qt::LeftButton);
    EXPECT_EQ(shown(), std::vector<int>{64});
    EXPECT_TRUE(palette().OkButton()->IsEnabled());
    clickKey(64, Qt::RightButton);  // a single note stays
    EXPECT_EQ(shown(), std::vector<int>{64});
    clickKey(67, Qt::RightButton);
    clickKey(72, Qt::RightButton);
    EXPECT_EQ(shown(), (std::vector<int>{64, 67, 72}));
    clickKey(67, Qt::RightButton);
    EXPECT_EQ(shown(), (std::vector<int>{64, 72}));
    // The button band, the legend strip and the gap between E and F's black keys give nothing.
    for (QPoint p : {QPoint(100, 25), QPoint(100, 45), QPoint(3 * 56 + 22, 65)}) {
        QTest::mouseClick(&palette(), Qt::LeftButton, {}, p);
        EXPECT_EQ(shown(), (std::vector<int>{64, 72})) << p.x() << "," << p.y();
    }
    EXPECT_EQ(QApplication::activeWindow(), &frame());
}

TEST_F(QorKeyboardPalette, OkWritesTheChordAtTheCaretWithTheNotePalettesValue) {
    start();
    openAndSwitchOn();
    // Overwrite replaces the caret's line; insert then puts a new chord before the next one.
    struct OkCase {
        bool insert;
        int low, high;
    };
    for (const OkCase c : {OkCase{false, 64, 67}, OkCase{true, 65, 69}}) {
        if (c.insert) keyToView(Qt::Key_Insert);
        ASSERT_EQ(frame().GetInsertMode(), c.insert);
        const int before = doc().GetLineCount();
        clickKey(c.low, Qt::LeftButton);
        clickKey(c.high, Qt::RightButton);
        clickOk();
        EXPECT_FALSE(palette().OkButton()->IsEnabled());
        // The chord lands at the caret (overwrite leaves the caret on the next line).
        auto at = [&]() -> int {
            for (int i = 0; i < doc().GetLineCount(); ++i)
                if (heldNotes(doc().GetLine(i).notes) == std::vector<int>{c.low, c.high}) return i;
            return -1;
        };
        ASSERT_TRUE(pumpUntil([&] { return at() >= 0; })) << c.insert;
        const LineRecord written = doc().GetLine(at());
        EXPECT_EQ(at(), c.insert ? 1 : 0);
        EXPECT_EQ(LineKindOf(written), frame().GetNoteKind());
        EXPECT_EQ(LineDots(written), frame().GetDots());
        EXPECT_EQ(doc().GetLineCount(), before + (c.insert ? 1 : 0));
    }
    const std::vector<std::vector<int>> expected{{64, 67}, {65, 69}, {61}, {62}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(heldNotes(doc().GetLine(i).notes), expected[static_cast<std::size_t>(i)]) << i;
}

TEST_F(QorKeyboardPalette, OkIntoTheScoreIsOneUndoStep) {
    start();
    openAndSwitchOn();
    expectOkIsOneUndoStep(palette().OkButton(), [this] {
        clickKey(64, Qt::LeftButton);
        clickKey(67, Qt::RightButton);
    });
}

TEST_F(QorKeyboardPalette, AnEmptySetSendsNothing) {
    start();
    openAndSwitchOn();
    LineRecord empty = doc().GetLine(0);
    empty.notes = NoteSet{};
    palette().ShowLine(empty);
    EXPECT_FALSE(palette().OkButton()->IsEnabled());
    const LineRecord before = doc().GetLine(0);
    palette().OnToolButtonClicked(kPaletteOkCommand);
    QApplication::processEvents();
    EXPECT_EQ(heldNotes(doc().GetLine(0).notes), heldNotes(before.notes));
    EXPECT_FALSE(palette().OkButton()->IsEnabled());
}

TEST_F(QorKeyboardPalette, MarksSitOnTheirKeys) {
    start();
    openAndSwitchOn();
    clickKey(60, Qt::LeftButton);
    clickKey(61, Qt::RightButton);
    const QImage image = palette().grab().toImage();
    for (int note : {60, 61}) EXPECT_EQ(image.pixelColor(keyPoint(note)), QColor(0, 0, 255)) << note;
    EXPECT_EQ(image.pixelColor(keyPoint(62)), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(keyPoint(63)), QColor(Qt::black));
    // The marks' own places: C4 on its white key at (3 x 56 + 2, 37 + 40), C#4 on its black
    // key at (3 x 56 + 5, 37 + 26), each 5 x 5.
    for (QPoint middle : {QPoint(170 + 2, 77 + 2), QPoint(173 + 2, 63 + 2)})
        EXPECT_EQ(image.pixelColor(middle), QColor(0, 0, 255)) << middle.x() << "," << middle.y();
}

// The palette moved only from its caption strip and was 336 x 89: the button band moves it too,
// and its client area is 334 x 87.
TEST_F(QorKeyboardPalette, TheStripAndTheButtonBandMoveIt) {
    start();
    openAndSwitchOn();
    EXPECT_EQ(palette().size(), QSize(334, 87));
    const QPoint start = palette().pos();
    QTest::mousePress(&palette(), Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_TRUE(palette().isDragging());
    QTest::mouseMove(&palette(), QPoint(140, 55));
    QTest::mouseRelease(&palette(), Qt::LeftButton, {}, QPoint(140, 55));
    EXPECT_EQ(palette().pos(), start + QPoint(40, 25));
    QTest::mousePress(&palette(), Qt::LeftButton, {}, QPoint(100, 45));  // the keyboard's legend
    EXPECT_FALSE(palette().isDragging());
    QTest::mouseRelease(&palette(), Qt::LeftButton, {}, QPoint(100, 45));
    EXPECT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == &frame(); }));
}

TEST_F(QorKeyboardPalette, TheCrossHidesItAndClosingTheSongIsSafe) {
    start();
    openAndSwitchOn();
    QTest::mouseClick(palette().CloseButton(), Qt::LeftButton, {}, QPoint(6, 5));
    EXPECT_FALSE(palette().isVisible());
    docs().FrameOf(doc())->close();
    ASSERT_TRUE(pumpUntil([this] { return docs().Documents().empty(); }));
    palette().show();
    clickKey(62, Qt::RightButton);
    clickOk();
    palette().repaint();
    EXPECT_EQ(shown(), (std::vector<int>{60, 62}));
    EXPECT_FALSE(palette().OkButton()->IsEnabled());
}

TEST_F(QorKeyboardPalette, ContextHelpOpensItsPage) {
    start();
    openAndSwitchOn();
    QHelpEvent help(QEvent::WhatsThis, QPoint(3, 3), palette().mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(&palette(), &help);
    ASSERT_NE(app->HelpWindowIfOpen(), nullptr);
    EXPECT_EQ(app->HelpWindowIfOpen()->currentPage(), QStringLiteral("keyboard_palette"));
}

}  // namespace
}  // namespace qor::testing
