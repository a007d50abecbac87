// The score view driven by real key and mouse events: typing, deleting, selecting with Shift and
// with a drag, auto-scrolling, the scroll bars, undo back to the start with the picture as it
// was, and the measure under the anchor played into the recording MIDI device.
#include "composer/editor/score_edit_view.h"

#include "composer/frame/command_ids.h"
#include "composer/frame/frame_services.h"
#include "composer/document/companion_midi.h"
#include "composer/document/player.h"
#include "composer/document/qor_doc.h"
#include "composer/editor/staff_geometry.h"
#include "composer/editor/tests/score_fixture.h"
#include "composer/editor/tests/edit_frame.h"
#include "composer/editor/tests/view_fixture.h"
#include "platform/midi/recording_midi_out.h"
#include "platform/timer/manual_timer.h"
#include "platform/ui/canvas_widget.h"
#include "platform/ui/scripted_dialogs.h"

#include <QCoreApplication>
#include <QLayout>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qor {
namespace {

using score::Position;
using score::testing::Pattern;

using view_test::EditFrame;

// view is declared last, so it is destroyed before doc and frame, which it is built from. Only
// Open creates it, so every test calls Open before using any helper that touches the view.
struct ScoreEditViewTest : ::testing::Test {
    EditFrame frame;
    CQorDoc doc;
    std::unique_ptr<ScoreEditView> view;

    // Loads the lines into a freshly allocated document and clears the modified flag, so tests
    // start unmodified. It then builds the view, sizes it and activates its layout before
    // OnInitialUpdate, so the initial update sees the sized client area. The default height is
    // three 139-pixel rows plus 20.
    void Open(const std::vector<LineRecord>& lines, QSize size = {700, 3 * 139 + 20}) {
        doc.AllocLines();
        // An empty list skips InsertLines, so no call is made with a count of zero.
        if (!lines.empty()) doc.InsertLines(0, lines.data(), static_cast<int>(lines.size()));
        doc.SetModifiedFlag(false);
        view = std::make_unique<ScoreEditView>(doc, frame);
        view->resize(size);
        view->layout()->activate();
        view->OnInitialUpdate();
    }
    QWidget* area() const { return &view->ClientArea(); }
    // The client picture as the view draws it now.
    QImage Picture() {
        // Repaints synchronously first, so the image shows edits made since the last paint. Each
        // pixel of the platform bitmap is then copied into an RGB32 QImage, so pictures can be
        // compared with ==.
        view->ClientArea().repaintNow();
        const platform::ui::Bitmap& b = view->ClientArea().image();
        QImage image(b.width(), b.height(), QImage::Format_RGB32);
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                const platform::ui::Rgb c = b.pixel(x, y);
                image.setPixel(x, y, qRgb(c.r, c.g, c.b));
            }
        return image;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(area(), key, modifiers); }
    // A point 5 pixels into a column of a visible row, above the staff.
    QPoint At(int row, int column) const {
        // x is the column's left edge from ColumnX plus 5. y is 20 pixels into the row's band,
        // counted from the top visible row in steps of kRowHeight, so a row above TopRow gives a
        // negative y.
        return {view->ColumnX(row, column) + 5, (row - view->TopRow()) * score::kRowHeight + 20};
    }
    // Writes one character per line, matching the strings given to Pattern: q for a note, r for a
    // rest, | for a bar line, / for a row-ending bar line and ? for anything else.
    std::string Kinds() const {
        std::string s;
        for (int i = 0; i < doc.GetLineCount(); ++i) {
            const int k = LineKindOf(doc.GetLines()[i]);
            s += IsNoteKind(k) ? 'q' : IsRestKind(k) ? 'r' : k == kBarLine ? '|' : k == kBarLineEndsRow ? '/' : '?';
        }
        return s;
    }
    Position Anchor() const { return view->Anchor(); }
    Position Caret() const { return view->Caret(); }
};

TEST_F(ScoreEditViewTest, TypedEditsUndoneStepByStepGiveBackEachPicture) {
    Open(Pattern("qqq|qq/qqq"));
    QTest::mouseClick(area(), Qt::LeftButton, {}, At(0, 1));
    ASSERT_EQ(Anchor(), (Position{0, 1}));
    const std::string start = Kinds();

    std::vector<QImage> pictures;
    std::vector<std::string> songs;
    // step stores the picture and the kinds before running the edit, so entry i holds the state
    // that undoing edit i must give back.
    auto step = [&](auto&& edit) {
        pictures.push_back(Picture());
        songs.push_back(Kinds());
        edit();
    };
    // Tab at column 1 inserts a bar line before the second note, and the anchor steps past it to
    // column 2.
    step([&] { Key(Qt::Key_Tab); });
    EXPECT_EQ(Kinds(), "q|qq|qq/qqq");
    EXPECT_EQ(Anchor(), (Position{0, 2}));
    // Return puts a row end after the new bar line, making three rows, so LastRow is 2 and the
    // vertical scroll bar's maximum matches it.
    step([&] { Key(Qt::Key_Return); });
    EXPECT_EQ(Kinds(), "q|/qq|qq/qqq");
    EXPECT_EQ(Anchor(), (Position{1, 0}));
    EXPECT_EQ(view->LastRow(), 2);
    EXPECT_EQ(view->VerticalScrollBar().maximum(), 2);
    // Backspace at column 0 of row 1 removes that row end, and the anchor returns to column 2 of
    // row 0, where the row end stood.
    step([&] { Key(Qt::Key_Backspace); });
    EXPECT_EQ(Kinds(), "q|qq|qq/qqq");
    EXPECT_EQ(Anchor(), (Position{0, 2}));
    step([&] { Key(Qt::Key_Delete); });
    EXPECT_EQ(Kinds(), "q|q|qq/qqq");
    // Shift+Right twice selects two columns; Delete takes them.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Anchor(), (Position{0, 2}));
    EXPECT_EQ(Caret(), (Position{0, 4}));
    EXPECT_EQ(view->GetSelectedLines(), std::make_pair(2, 3));
    step([&] { Key(Qt::Key_Delete); });
    EXPECT_EQ(Kinds(), "q|qq/qqq");
    EXPECT_EQ(Anchor(), (Position{0, 2}));
    // A drag from row 0 into row 1 selects across the row end; Delete takes it.
    QTest::mousePress(area(), Qt::LeftButton, {}, At(0, 1));
    QTest::mouseMove(area(), At(1, 1));
    QTest::mouseRelease(area(), Qt::LeftButton, {}, At(1, 1));
    EXPECT_EQ(Anchor(), (Position{0, 1}));
    EXPECT_EQ(Caret(), (Position{1, 1}));
    EXPECT_EQ(view->GetSelectedLines(), std::make_pair(1, 5));
    step([&] { Key(Qt::Key_Delete); });
    EXPECT_EQ(Kinds(), "qqq");

    // Six stepped edits each left one ring record, and the Shift selections added none.
    EXPECT_EQ(view->UndoRing().Count(), 6);
    // Walks the saved states backwards. Each Ctrl+Z must bring back both the lines and the exact
    // picture captured before that edit.
    for (int i = static_cast<int>(pictures.size()) - 1; i >= 0; --i) {
        SCOPED_TRACE(i);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Kinds(), songs[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(Picture() == pictures[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(Kinds(), start);
    EXPECT_TRUE(view->UndoRing().Empty());
    // Alt+Backspace goes to undo too; with the ring empty it changes nothing.
    Key(Qt::Key_Backspace, Qt::AltModifier);  // nothing left to undo
    EXPECT_EQ(Kinds(), start);
}

TEST_F(ScoreEditViewTest, ShiftArrowsInvertTheSelectedColumns) {
    Open(Pattern("qqqq/qq"));
    const QImage before = Picture();
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    const QImage after = Picture();
    const int x0 = view->ColumnX(0, 0);
    // Above the staff the paper is white; selected columns 0 and 1 show it black.
    EXPECT_EQ(before.pixel(x0 + 3, 5), qRgb(255, 255, 255));
    EXPECT_EQ(after.pixel(x0 + 3, 5), qRgb(0, 0, 0));
    // Two selected columns span 60 pixels, so x0 + 59 is still inside column 1 and x0 + 61 is in
    // the unselected column 2.
    EXPECT_EQ(after.pixel(x0 + 59, 5), qRgb(0, 0, 0));
    EXPECT_EQ(after.pixel(x0 + 61, 5), qRgb(255, 255, 255));
    EXPECT_EQ(after.pixel(x0 + 3, 139 + 5), qRgb(255, 255, 255));  // row 1 untouched
    // Shift+Down carries the highlight into the next row; Left without Shift drops it.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    // Shift+Down keeps the anchor and moves the caret to the same column of row 1.
    EXPECT_EQ(Caret(), (Position{1, 2}));
    EXPECT_EQ(Picture().pixel(view->ColumnX(1, 1) + 3, 139 + 5), qRgb(0, 0, 0));
    // Left without Shift collapses the selection to a single point one column left of the caret,
    // at (1,2) - 1.
    Key(Qt::Key_Left);
    EXPECT_EQ(Anchor(), (Position{1, 1}));
    EXPECT_FALSE(view->HasSelection());
    EXPECT_EQ(Picture().pixel(x0 + 3, 5), qRgb(255, 255, 255));
}

TEST_F(ScoreEditViewTest, DragBelowTheWindowAutoScrollsUntilRelease) {
    std::string p;
    for (int i = 0; i < 9; ++i) p += "qq/";
    Open(Pattern(p + "q"));  // 10 rows, 3 whole rows visible
    QTest::mousePress(area(), Qt::LeftButton, {}, At(0, 0));
    // Moving below the client area with the button held starts the auto-scroll. The test finds the
    // timer by its object name and checks its 400 ms interval.
    QTest::mouseMove(area(), {100, area()->height() + 30});
    ASSERT_TRUE(view->IsAutoScrollRunning());
    auto* timer = view->findChild<QTimer*>(QStringLiteral("AutoScrollTimer11"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 400);
    // Each tick of the 400 ms timer steps the caret one row down.
    for (int i = 0; i < 100 && Caret().row < 2; ++i) QTest::qWait(50);
    EXPECT_GE(Caret().row, 2);
    // The anchor stays where the press was; only the caret moves with the scroll.
    EXPECT_EQ(Anchor(), (Position{0, 0}));
    QTest::mouseRelease(area(), Qt::LeftButton, {}, {100, area()->height() + 30});
    EXPECT_FALSE(view->IsAutoScrollRunning());
    const Position stopped = Caret();
    // Waiting longer than one 400 ms interval after release shows that no later tick moves the
    // caret.
    QTest::qWait(500);
    EXPECT_EQ(Caret(), stopped);
}

TEST_F(ScoreEditViewTest, ScrollBarsPageRowsAndScrollTheLongestRow) {
    std::string p;
    for (int i = 0; i < 24; ++i) p += "q/";
    Open(Pattern(std::string(150, 'q') + "/" + p + "q"));  // row 0 of 151 lines, then 25 rows
    QScrollBar& v = view->VerticalScrollBar();
    // Row 0 is the 150 notes and their row end. The 24 "q/" groups and the final q add rows 1 to
    // 25, so the maximum is the last row.
    EXPECT_EQ(v.maximum(), 25);
    // A page step moves 10 rows, and the anchor, the top row and the slider value all follow.
    v.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(Anchor().row, 10);
    EXPECT_EQ(view->TopRow(), 10);
    EXPECT_EQ(v.value(), 10);
    v.triggerAction(QAbstractSlider::SliderSingleStepAdd);  // as the Down key
    EXPECT_EQ(Anchor().row, 11);
    EXPECT_EQ(v.value(), 11);
    v.triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(Anchor().row, 25);

    QScrollBar& h = view->HorizontalScrollBar();
    EXPECT_GT(h.maximum(), 100);  // from the longest row, not a fixed 100
    h.triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(view->HorizontalScroll(), h.maximum());
    EXPECT_EQ(h.value(), h.maximum());
    EXPECT_EQ(Anchor().row, 25);  // positions stay
    // What is drawn at a point is what a click there takes.
    view->GoToRow(0);
    // Column 140 sits near the right end of the 151-line row 0, where the maximum horizontal
    // scroll shows it. At takes its x from ColumnX, so the click must land on that same column.
    const int column = 140;
    QTest::mouseClick(area(), Qt::LeftButton, {}, At(0, column));
    EXPECT_EQ(Anchor(), (Position{0, column}));
}

TEST_F(ScoreEditViewTest, UndoItemShowsTheNewestEditAndWaitsForThePlayer) {
    Open(Pattern("qq/q"));
    // Commands gives the view's command target. Its update handler fills a CommandState for the
    // Undo item, and its command handler runs the item.
    platform::ui::CommandTarget* target = view->Commands();
    ASSERT_NE(target, nullptr);
    const auto* update = target->updateHandler(cmd::kEditUndo);
    ASSERT_NE(update, nullptr);
    platform::ui::CommandState state(cmd::kEditUndo);
    (*update)(state);
    // With the ring empty the item is disabled, and its text is the one UndoMenuText gives for
    // kind 0.
    EXPECT_FALSE(state.enabled());
    EXPECT_EQ(state.text(), QStringLiteral("元に戻す(&Uｱ)\tCtrl+Z"));
    QTest::mouseClick(area(), Qt::LeftButton, {}, At(0, 1));
    Key(Qt::Key_Delete);
    platform::ui::CommandState after(cmd::kEditUndo);
    (*update)(after);
    EXPECT_TRUE(after.enabled());
    // After Delete the text carries the Delete kind's name before the tab and shortcut.
    EXPECT_EQ(after.text(), QStringLiteral("元に戻す(&Uｱ)DEL\tCtrl+Z"));
    (*target->commandHandler(cmd::kEditUndo))(cmd::kEditUndo);
    EXPECT_EQ(Kinds(), "qq/q");

    // While a song plays the item is greyed and no edit goes in.
    frame.player.SetPlayerState(kPlayingWindow);
    platform::ui::CommandState playing(cmd::kEditUndo);
    (*update)(playing);
    EXPECT_FALSE(playing.enabled());
    Key(Qt::Key_Tab);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Kinds(), "qq/q");
    frame.player.SetPlayerState(kPlayerIdle);
}

TEST_F(ScoreEditViewTest, AFullPartRefusesTheBarLineWithTheOverflowMessage) {
    // kMaxLines - 1 quarters plus the one inserted below fill the part to kMaxLines.
    std::vector<LineRecord> lines(kMaxLines - 1, score::test_lines::Quarter(60));
    Open(lines);
    doc.InsertLine(0, score::test_lines::Quarter(62));  // 3000 lines
    doc.SetModifiedFlag(false);
    // Any dialog that was not scripted fails the test. The single scripted answer is Ok to the
    // overflow message, and pending() of 0 afterwards shows that message appeared.
    platform::ui::ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
    dialogs.answerMessage(platform::ui::Answer::Ok, QStringLiteral("オーバーフロー！"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(dialogs.pending(), 0u);
    // The refused bar line leaves the count at kMaxLines, the document unmodified and the ring
    // without a record.
    EXPECT_EQ(doc.GetLineCount(), kMaxLines);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(view->UndoRing().Empty());
}

TEST_F(ScoreEditViewTest, TheMeasureUnderTheAnchorPlaysAndEndsThroughTheView) {
    Open(Pattern("qq|qqq|q"));  // notes 60 61 | 62 63 64 | 65
    bool monitor = false;
    // The monitor source is read on each PlayCurrentMeasure call; while it returns false, nothing
    // plays.
    view->SetMonitorSource([&] { return monitor; });
    QTest::mouseClick(area(), Qt::LeftButton, {}, At(0, 4));
    view->PlayCurrentMeasure();
    EXPECT_TRUE(frame.player.IsPlayerIdle());  // the monitor is off
    monitor = true;
    view->PlayCurrentMeasure();
    ASSERT_EQ(frame.player.GetPlayerState(), kPlayingEditor);
    // Advances the manual timer one millisecond at a time, up to 5 seconds, and processes events
    // after each step so the player's timer work runs, until the player goes idle.
    for (int ms = 0; ms < 5000 && !frame.player.IsPlayerIdle(); ++ms) {
        frame.timer.advanceMs(1);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(frame.player.IsPlayerIdle());
    EXPECT_FALSE(frame.player.IsDeviceOpen());
    std::vector<int> notes;
    // Keeps only note-on pitches, meaning status 0x9n with a nonzero velocity, since a note-on
    // with velocity 0 acts as a note-off.
    for (const auto& m : frame.capture->messages())
        if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] != 0) notes.push_back(m.bytes[1]);
    // Only the measure under the anchor plays: its three notes, with nothing from the measures on
    // either side.
    EXPECT_EQ(notes, (std::vector<int>{62, 63, 64}));

    // A view that closes while its measure plays ends the play: the lines go with it.
    view->PlayCurrentMeasure();
    ASSERT_TRUE(frame.player.IsDeviceOpen());
    // Destroying the view while the device is open must end the play at once, with no timer ticks
    // in between.
    view.reset();
    EXPECT_FALSE(frame.player.IsDeviceOpen());
    EXPECT_TRUE(frame.player.IsPlayerIdle());
}

}  // namespace
}  // namespace qor
