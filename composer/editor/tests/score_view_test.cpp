#include "composer/editor/score_view.h"

#include "composer/editor/staff_geometry.h"
#include "composer/editor/tests/view_fixture.h"
#include "platform/ui/canvas_widget.h"

#include <QCoreApplication>
#include <QCursor>
#include <QPixmap>
#include <QFocusEvent>
#include <QImage>
#include <QLayout>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace qor {
namespace {

using namespace qor::score::test_lines;
using qor::view_test::FillSong;
using qor::view_test::RecordingFrame;

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kGrey = 0xFF808080;
constexpr QRgb kYellow = 0xFFFFFF00;

struct ViewTest : ::testing::Test {
    RecordingFrame frame;
    CQorDoc doc;
    std::unique_ptr<CQorView> view;

    void Open(const std::vector<LineRecord>& lines, int key = 0, int time = 5, QSize size = {700, 3 * 139 + 20}) {
        FillSong(doc, lines, key, time);
        view = std::make_unique<CQorView>(doc, frame);
        view->resize(size);
        view->layout()->activate();  // the client area gets its size without showing the window
        view->OnInitialUpdate();
        view->ClientArea().invalidate();
    }
    // What the window shows, as the window system would take it.
    QImage Grab() { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    void Focus() {
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(&view->ClientArea(), &in);
    }
};

std::vector<LineRecord> ThreeRows() {
    return {Quarter(60), Quarter(62), Bar(), Quarter(64), RowEnd(),   // row 0
            Quarter(65), Quarter(67), RowEnd(),                        // row 1
            Quarter(69), Quarter(71)};                                 // row 2, the last
}

TEST_F(ViewTest, QuarterMiddleCLandsAtItsHeadPosition) {
    Open({Quarter(60)});
    const QImage shot = Grab();
    // Row 0 of a 4/4 song in C: column 0 at x 50; the head's rows y+69..73 at x 60-65.
    for (int x = 60; x <= 65; ++x) EXPECT_EQ(shot.pixel(x, 71), kBlack) << x;
    EXPECT_EQ(shot.pixel(65, 50), kBlack);  // the stem's top
    EXPECT_EQ(shot.pixel(65, 49), kWhite);
    EXPECT_EQ(shot.pixel(59, 71), kGrey);   // ledger line
}

TEST_F(ViewTest, GreyStaffLinesOfEveryVisibleRow) {
    Open(ThreeRows());
    const QImage shot = Grab();
    for (int row = 0; row < 3; ++row) {
        const int top = row * 139;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(shot.pixel(25, top + 41 + 6 * i), kGrey) << row << " treble " << i;
            EXPECT_EQ(shot.pixel(25, top + 77 + 6 * i), kGrey) << row << " bass " << i;
            EXPECT_EQ(shot.pixel(25, top + 44 + 6 * i), kWhite);
        }
    }
    // Row 0 shows the time signature and starts at 50, the others start at 30.
    EXPECT_EQ(view->Rows()[0].x, 50);
    EXPECT_EQ(view->Rows()[1].x, 30);
    EXPECT_EQ(view->LastRow(), 2);
    EXPECT_EQ(view->VerticalScrollBar().maximum(), 2);
    EXPECT_EQ(view->HorizontalScrollBar().maximum(), 100);
}

TEST_F(ViewTest, ASelectionInvertedTwiceIsRestoredExactly) {
    Open(ThreeRows());
    const QImage before = Grab();
    view->InvertColumns(0, 1, 3);
    const QImage inverted = Grab();
    EXPECT_NE(inverted, before);
    // Columns 1 and 2 of row 0 (x 80-139), the whole row height, inverted; column 3 not.
    EXPECT_EQ(inverted.pixel(100, 25), 0xFF000000);
    EXPECT_EQ(inverted.pixel(100, 138), 0xFF000000);
    EXPECT_EQ(inverted.pixel(100, 139), before.pixel(100, 139));
    EXPECT_EQ(inverted.pixel(145, 25), kWhite);
    view->InvertColumns(0, 3, 1);
    EXPECT_EQ(Grab(), before);

    // The same through the selection: caret moved, drawn, then collapsed again.
    view->SetAnchor({0, 1});
    view->SetCaret({1, 1});
    const QImage selected = Grab();
    EXPECT_EQ(selected.pixel(100, 25), 0xFF000000);  // row 0 from column 1 to its end
    EXPECT_EQ(selected.pixel(35, 139 + 25), 0xFF000000);  // row 1 up to column 1
    EXPECT_EQ(selected.pixel(65, 139 + 25), kWhite);
    view->SetAnchor({0, 1});
    EXPECT_EQ(Grab(), before);
}

TEST_F(ViewTest, CaretStandsAtTheColumnAndInvertsWithFocus) {
    Open(ThreeRows());
    view->SetAnchor({1, 2});
    EXPECT_EQ(view->CaretRect(), QRect(30 + 2 * 30, 139 + 11, 1, 108));
    const QImage unfocused = Grab();
    EXPECT_FALSE(view->IsCaretCreated());
    Focus();
    EXPECT_TRUE(view->IsCaretCreated());
    const QImage focused = Grab();
    EXPECT_EQ(focused.pixel(90, 139 + 30), kBlack);  // white background inverted
    EXPECT_EQ(unfocused.pixel(90, 139 + 30), kWhite);
    EXPECT_EQ(focused.pixel(90, 139 + 10), unfocused.pixel(90, 139 + 10));   // above the caret
    EXPECT_EQ(focused.pixel(90, 139 + 119), unfocused.pixel(90, 139 + 119)); // below it
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&view->ClientArea(), &out);
    EXPECT_EQ(Grab(), unfocused);
}

TEST_F(ViewTest, StatusAndPalettesFollowTheCaret) {
    Open(ThreeRows());
    view->SetAnchor({1, 1});
    EXPECT_EQ(frame.caretLine, 2);
    EXPECT_EQ(frame.caretBar, 3);  // one bar line and one row end before it
    EXPECT_EQ(frame.anchorLine, "");
    EXPECT_EQ(frame.anchorBar, "");
    EXPECT_EQ(frame.noteLine.notes.bits[(67 - 24) / 16], doc.GetLine(6).notes.bits[(67 - 24) / 16]);
    EXPECT_EQ(frame.effectLine, doc.GetLines() + 6);
    EXPECT_EQ(frame.zoomRow, doc.GetLines() + 5);
    EXPECT_EQ(frame.zoomColumn, 1);
    EXPECT_EQ(frame.atEnd, 0);
    EXPECT_EQ(frame.keyboardLine.notes.count, 1);

    view->SetCaret({2, 2});
    EXPECT_EQ(frame.caretLine, 3);
    EXPECT_EQ(frame.anchorLine, "  2行");
    EXPECT_EQ(frame.anchorBar, "  3小節");
    EXPECT_EQ(frame.atEnd, 1);  // the append position
    EXPECT_EQ(frame.effectLine, doc.GetLines() + 10);
    EXPECT_EQ(frame.noteLine.notes.count, 0);

    // On a row end, or in insert mode, the keyboard palette gets the line without notes.
    view->SetAnchor({0, 4});
    EXPECT_EQ(frame.keyboardLine.notes.count, 0);
    frame.insertMode = true;
    view->SetAnchor({0, 0});
    EXPECT_EQ(frame.keyboardLine.notes.count, 0);
    EXPECT_EQ(frame.noteLine.notes.count, 1);

    // Not the active view: nothing is told.
    frame.active = false;
    const int calls = frame.caretInfoCalls;
    view->SetAnchor({2, 0});
    EXPECT_EQ(frame.caretInfoCalls, calls);
}

TEST_F(ViewTest, SelectedLines) {
    Open(ThreeRows());
    view->SetAnchor({0, 1});
    EXPECT_EQ(view->GetSelectedLines(), std::make_pair(1, 0));
    view->SetCaret({1, 1});
    EXPECT_EQ(view->GetSelectedLines(), std::make_pair(1, 5));
    view->SetAnchor({2, 2});
    view->SetCaret({0, 5});  // past row 0's end: from row 1's first line
    EXPECT_EQ(view->GetSelectedLines(), std::make_pair(5, 9));
    view->SetCaret({2, 0});
    EXPECT_EQ(view->GetSelectedLines(), std::make_pair(8, 9));
}

TEST_F(ViewTest, UpdatesRebuildRowsAndRedraw) {
    Open({Quarter(60)});
    EXPECT_EQ(view->LastRow(), 0);
    doc.InsertLine(1, RowEnd());
    doc.InsertLine(2, Quarter(72));
    view->OnUpdate(1);  // a hint only rebuilds
    EXPECT_EQ(view->LastRow(), 1);
    EXPECT_EQ(view->VerticalScrollBar().maximum(), 0);
    view->OnUpdate(0);
    EXPECT_EQ(view->VerticalScrollBar().maximum(), 1);
    const QImage shot = Grab();
    // C5 in row 1, column 0 (x 30): stem down, head rows y+48..52 at x 45-50.
    EXPECT_EQ(shot.pixel(47, 139 + 50), kBlack);
}

TEST_F(ViewTest, DrawRowReachesOnePixelIntoTheNextRow) {
    Open(ThreeRows());
    view->Rows().SetMark(1, true);
    view->ClientArea().invalidate();
    EXPECT_EQ(Grab().pixel(300, 139), kYellow);
    view->DrawRow(0);
    const QImage shot = Grab();
    EXPECT_EQ(shot.pixel(300, 139), kWhite);
    EXPECT_EQ(shot.pixel(300, 140), kYellow);
}

TEST_F(ViewTest, HorizontalScrollMovesTheColumns) {
    Open(ThreeRows());
    view->SetHorizontalScroll(1);
    EXPECT_EQ(view->HorizontalScrollBar().value(), 1);
    const QImage shot = Grab();
    // Column 1 of row 0 (D4, head middle y+68) now starts at x 50.
    EXPECT_EQ(shot.pixel(62, 68), kBlack);
    EXPECT_EQ(view->ColumnX(0, 1), 50);
    view->SetHorizontalScroll(130);  // beyond the bar's range: the bar follows
    EXPECT_EQ(view->HorizontalScrollBar().value(), 130);
}

TEST_F(ViewTest, RowsToDrawAndGoToRow) {
    std::vector<LineRecord> lines;
    for (int i = 0; i < 10; ++i) {
        lines.push_back(Quarter(60));
        lines.push_back(RowEnd());
    }
    Open(lines, 0, 5, {700, 2 * 139 + 30});
    EXPECT_EQ(view->LastRow(), 10);
    EXPECT_EQ(view->CountRowsToDraw(), 3);
    view->GoToRow(7);
    EXPECT_EQ(view->TopRow(), 7);
    EXPECT_EQ(view->Anchor(), (score::Position{7, 0}));
    view->GoToRow(10);  // near the end: the last rows fill the window
    EXPECT_EQ(view->TopRow(), 9);
    EXPECT_EQ(view->CountRowsToDraw(), 2);  // row 10 is empty after a row end and is drawn
    view->VerticalScrollBar().setValue(0);
    EXPECT_EQ(view->TopRow(), 0);
    EXPECT_EQ(view->Anchor().row, 0);
}

TEST_F(ViewTest, TheClientAreaShowsTheScorePointer) {
    Open({});
    const QCursor pointer = view->ClientArea().cursor();
    EXPECT_EQ(pointer.shape(), Qt::BitmapCursor);
    EXPECT_EQ(pointer.hotSpot(), QPoint(15, 15));
    EXPECT_EQ(pointer.pixmap().size(), QSize(32, 32));
}

TEST_F(ViewTest, AnEmptyDocumentDrawsOneRowWithTheEndMark) {
    Open({});
    const QImage shot = Grab();
    EXPECT_EQ(view->CountRowsToDraw(), 1);
    EXPECT_EQ(shot.pixel(50, 60), kBlack);  // the final bar at the first column
    EXPECT_EQ(shot.pixel(50, 139 + 60), kWhite);
}

}  // namespace
}  // namespace qor
