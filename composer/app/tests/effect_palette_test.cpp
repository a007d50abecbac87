// The effect palette in the composer: switched on from the Tools menu, following the caret,
// never taking the activation, dragged by its strip, closed by its cross and shown again, safe
// after its song is closed, and its help page.
#include "composer/app/child_frame.h"
#include "composer/app/effect_palette_wnd.h"
#include "composer/app/tests/app_fixture.h"
#include "composer/document/qor_doc.h"
#include "composer/editor/effect_palette_display.h"
#include "composer/editor/score_edit_view.h"
#include "composer/frame/command_ids.h"
#include "platform/shell/help_window.h"
#include "platform/ui/bitmap_tool_button.h"
#include "platform/ui/canvas_widget.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace qor::testing {
namespace {

class QorEffectPalette : public AppTest {
protected:
    QorEffectPalette() { useProgramWindows(); }

    // Every helper below reads the frame's one palette, so the tests see the same window the Tools
    // menu switches.
    CEffectPaletteWnd& palette() { return frame().EffectPalette(); }
    // Finds the label whose object name is the id in decimal, so label(491) reads the QLabel named
    // "491".
    QString label(int id) { return palette().findChild<QLabel*>(QString::number(id))->text(); }
    QStringList notes() {
        QStringList out;
        auto* list = palette().findChild<QListWidget*>(QString::number(kEffectNoteList));
        // The list check makes a missing note list read as no notes rather than stopping the loop.
        for (int i = 0; list && i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    // Callers go through openAndSwitchOn first, whose assertion makes sure this cast has a score
    // view to dereference.
    ScoreEditView& view() { return *dynamic_cast<ScoreEditView*>(frame().ActiveView()); }
    void openAndSwitchOn() {
        openSongAndShowPalette(cmd::kEffectPalette, palette());  // sixteenths C, C#, D
        ASSERT_NE(dynamic_cast<ScoreEditView*>(frame().ActiveView()), nullptr);
    }
    void keyToView(Qt::Key key) {
        // Keys go to the view's client area, and processEvents lets the palette follow the caret
        // before a label is read.
        QTest::keyClick(&view().ClientArea(), key);
        QApplication::processEvents();
    }
};

TEST_F(QorEffectPalette, TheCaretsLineIsShown) {
    start();
    openAndSwitchOn();
    view().setFocus();
    // Four steps right pass the three sixteenths and leave the caret at the end of the data, where
    // no note is listed.
    for (int i = 0; i < 4; ++i) keyToView(Qt::Key_Right);
    EXPECT_EQ(label(491), QStringLiteral("データ終端"));
    EXPECT_TRUE(notes().isEmpty());
    // One step back puts the caret on the third sixteenth, D, listed with its number 62.
    keyToView(Qt::Key_Left);
    EXPECT_EQ(notes(), QStringList{QStringLiteral(" 62-D")});
    EXPECT_EQ(label(491), QStringLiteral("Acoustic Grand Piano"));
    EXPECT_EQ(label(492), QStringLiteral("250"));
    keyToView(Qt::Key_Left);
    EXPECT_EQ(notes(), QStringList{QStringLiteral(" 61-C# Db")});
}

TEST_F(QorEffectPalette, AClickKeepsTheFrameActiveAndTheStripMovesThePalette) {
    start();
    openAndSwitchOn();
    // A click inside the palette must leave the frame as the active window.
    QTest::mouseClick(&palette(), Qt::LeftButton, {}, QPoint(60, 100));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &frame());

    const QPoint start = palette().pos();
    // A press at y 20 is below the strip, so dragging from there must leave the palette where it
    // was.
    QTest::mousePress(&palette(), Qt::LeftButton, {}, QPoint(40, 20));  // below the strip
    QTest::mouseMove(&palette(), QPoint(90, 60));
    QTest::mouseRelease(&palette(), Qt::LeftButton, {}, QPoint(90, 60));
    EXPECT_EQ(palette().pos(), start);
    QTest::mousePress(&palette(), Qt::LeftButton, {}, QPoint(40, 5));
    QTest::mouseMove(&palette(), QPoint(20, 40));
    QTest::mouseRelease(&palette(), Qt::LeftButton, {}, QPoint(20, 40));
    // A press at (40, 5) is in the strip; moving to (20, 40) is a change of (-20, 35), and the
    // palette moves by that much.
    EXPECT_EQ(palette().pos(), start + QPoint(-20, 35));
    EXPECT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == &frame(); }));
}

// The client area was 188 x 189: it is 188 x 174, and the value bar's controls still fit in it.
TEST_F(QorEffectPalette, ItsClientAreaIs188By174WithTheValueBarInside) {
    start();
    openAndSwitchOn();
    EXPECT_EQ(palette().size(), QSize(188, 174));
    const QRect client = palette().rect();
    for (const QWidget* w : palette().ValueBar()->findChildren<QWidget*>()) {
        // Only visible widgets whose grandparent is the value bar are checked.
        if (!w->isVisibleTo(&palette()) || w->parentWidget()->parentWidget() != palette().ValueBar()) continue;
        // Maps each control's top-left corner into palette coordinates, so its rectangle can be
        // compared with the client rectangle.
        const QRect at(w->mapTo(&palette(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(client.contains(at)) << w->objectName().toStdString() << " at " << at.y() << "+" << at.height();
    }
}

TEST_F(QorEffectPalette, TheCrossHidesItAndTheSwitchShowsItAgain) {
    start();
    openAndSwitchOn();
    platform::ui::CBitmapToolButton* cross = palette().CloseButton();
    EXPECT_EQ(cross->size(), QSize(13, 11));
    // With the palette 188 wide, its rightmost column is 187, so the cross sits flush with the
    // right edge.
    EXPECT_EQ(cross->geometry().right(), 187);  // in the strip's top-right corner
    // The click at (6, 5) lands inside the 13 x 11 cross.
    QTest::mouseClick(cross, Qt::LeftButton, {}, QPoint(6, 5));
    EXPECT_FALSE(palette().isVisible());
    // The frame's update turns the switch off after the palette; the switch brings it back.
    frame().Commands().updateAll();
    EXPECT_EQ(checked(cmd::kEffectPalette), 0);
    clickMenuItem(cmd::kEffectPalette);
    EXPECT_TRUE(palette().isVisible());
    frame().Commands().updateAll();
    // The update after showing turns the switch back on.
    EXPECT_EQ(checked(cmd::kEffectPalette), 1);
}

TEST_F(QorEffectPalette, ClosingTheSongThenRepaintingIsSafe) {
    start();
    openAndSwitchOn();
    view().setFocus();
    // Home puts the caret at the start, so label 491 holds a line's text before the song is
    // closed.
    keyToView(Qt::Key_Home);
    const QString shown = label(491);
    CQorDoc* doc = docs().Documents().front();
    // Closing the song's frame and waiting until no document is left takes the palette's song away
    // before it is repainted.
    docs().FrameOf(*doc)->close();
    ASSERT_TRUE(pumpUntil([this] { return docs().Documents().empty(); }));
    palette().show();
    palette().repaint();
    // After the song is gone, the repaint leaves the label showing the text it had.
    EXPECT_EQ(label(491), shown);
}

TEST_F(QorEffectPalette, ContextHelpOpensItsPage) {
    start();
    openAndSwitchOn();
    EXPECT_EQ(palette().OnHelpHitTest(), 0x2000d);
    // A WhatsThis event at (3, 3), with its global position mapped from the palette, stands for a
    // context-help click.
    QHelpEvent help(QEvent::WhatsThis, QPoint(3, 3), palette().mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(&palette(), &help);
    ASSERT_NE(app->HelpWindowIfOpen(), nullptr);
    EXPECT_EQ(app->HelpWindowIfOpen()->currentPage(), QStringLiteral("effect_palette"));
}

}  // namespace
}  // namespace qor::testing
