// The "関数" page as the user drives it: the curve tool bar, the handles dragged with the mouse,
// the value boxes and arrows, the resolution list, the tool bar's customise dialog, and a sine
// built on the page, OK'd into the song and played into the recording MIDI device.
#include "composer/document/curve_block.h"
#include "composer/document/midi_helpers.h"
#include "composer/editor/curve_graph_wnd.h"
#include "composer/editor/effect_pages.h"
#include "composer/editor/func_page.h"
#include "composer/editor/tests/score_fixture.h"
#include "composer/editor/tests/sheet_fixture.h"
#include "composer/frame/command_ids.h"
#include "platform/testing/run_tool.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/toolbar_customize.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <sstream>

namespace qor {
namespace {

using namespace sheet_test;
using score::testing::Pattern;

using FuncPageTest = SheetFixture<view_test::EditFrame>;

// Clicks the tool bar button of command 751..754.
void ChooseOnToolBar(CFuncPage& page, int command) {
    QToolBar* bar = page.ToolBar();
    // Actions are matched by object name, which holds the command number, so a button still works
    // after the bar is reordered. When no action matches, nothing is clicked, and the caller's
    // later checks on the shape catch that.
    for (QAction* a : bar->actions())
        if (a->objectName() == QString::number(command)) QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
}

// The handles take their mouse events on this child widget, not on the page itself. findChild
// gives null when no child has this name.
QWidget* Layer(CFuncPage& page) { return page.findChild<QWidget*>(QStringLiteral("HandleLayer")); }

// Presses a handle at its centre, moves through `to` and releases at the last point.
void Drag(CFuncPage& page, int handle, std::initializer_list<QPoint> to, std::function<void()> beforeRelease = {}) {
    QWidget* layer = Layer(page);
    // The handle number doubles as the drag mode, so pressing handle n must set DragMode to n.
    QTest::mousePress(layer, Qt::LeftButton, {}, page.HandleRect(handle).center());
    EXPECT_EQ(page.DragMode(), handle);
    // With an empty `to`, the release lands at the default point (0,0).
    QPoint last;
    for (QPoint p : to) {
        QTest::mouseMove(layer, p);
        last = p;
    }
    // This runs while the button is still down, so a test can look at the blocks and the preview
    // in the middle of a drag.
    if (beforeRelease) beforeRelease();
    QTest::mouseRelease(layer, Qt::LeftButton, {}, last);
    // DragMode 0 means no handle is held.
    EXPECT_EQ(page.DragMode(), 0);
}

// The exponential curve's bottom handle: before and during the drag the first block keeps its
// starting rate. After release the three note lines get type 3, the new rate and span 127, while
// the bar line keeps type 0.
TEST_F(FuncPageTest, TheExpBottomHandleRewritesTheBlocksOnlyOnRelease) {
    Open(Pattern("qq|q"));
    SelectFirst(4);
    WithSheet(cmd::kVolume, [&](CEffectSheet& sheet) {
        ShowTab(sheet, 2);
        CFuncPage& page = *sheet.FuncPage();
        ChooseOnToolBar(page, 753);
        ASSERT_EQ(page.Shape().type, kExponentialCurve);
        const LineRecord* lines = sheet.Data().Lines();
        // This divisor is shared by both expected rates. For example, the starting rate is
        // -ln(0.01)/1500, about 0.00307.
        const double total = 1500;
        EXPECT_DOUBLE_EQ(ReadCurveBlock(lines[0], kVolumeCurve).rate, -std::log(0.01) / total);
        const CurveArea a = page.GetCurveRect();
        const int y = page.HandleRect(3).center().y();
        // The handle moves to the middle first and then on to the left edge, so the release point
        // differs from the first move.
        Drag(page, 3, {{(a.left + a.right) / 2, y}, {a.left, y}}, [&] {
            EXPECT_DOUBLE_EQ(ReadCurveBlock(lines[0], kVolumeCurve).rate, -std::log(0.01) / total)
                << "not while the handle moves";
            EXPECT_EQ(page.Preview()->state.bottomOffset, 0) << "the preview follows the drag";
        });
        for (int i : {0, 1, 3}) {
            const CurveBlock b = ReadCurveBlock(lines[i], kVolumeCurve);
            EXPECT_EQ(b.type, 3);
            EXPECT_NEAR(b.rate, -std::log(1e-10) / total, 1e-12) << i;
            EXPECT_EQ(b.span, 127);
        }
        EXPECT_EQ(ReadCurveBlock(lines[2], kVolumeCurve).type, 0) << "the bar line";
    });
}

TEST_F(FuncPageTest, BoxesAndSpinsFollowTheHandlesAndTypedValuesMoveThem) {
    Open(Pattern("qqqq"));
    SelectFirst(4);
    WithSheet(cmd::kModulation, [&](CEffectSheet& sheet) {
        ShowTab(sheet, 2);
        CFuncPage& page = *sheet.FuncPage();
        // 493 is the left value box and 491 the right one, as the checks on 0 and 127 below show.
        auto* leftBox = On<CNumEdit>(page, 493);
        auto* rightBox = On<CNumEdit>(page, 491);
        EXPECT_FALSE(leftBox->isEnabled()) << "until a curve is chosen";
        ChooseOnToolBar(page, 751);
        EXPECT_TRUE(leftBox->isEnabled());
        EXPECT_EQ(leftBox->text(), QStringLiteral("0"));
        EXPECT_EQ(rightBox->text(), QStringLiteral("127"));
        const CurveArea a = page.GetCurveRect();
        const int x = page.HandleRect(1).center().x();
        const int mid = (a.top + a.bottom) / 2;
        // Dragged to the middle, then out above the area: it stays at the middle.
        Drag(page, 1, {{x, mid}, {x, a.top - 30}});
        // The expected value comes from the midpoint alone, since the move above the area leaves
        // the handle where it was.
        const int v = YToValue(mid, a, 0, 127);
        EXPECT_EQ(page.Shape().left, v);
        EXPECT_EQ(leftBox->text(), QString::number(v));
        // The arrow control 510 pairs with the left box, and the block's base takes the same
        // value. One drag updates the shape, box, arrows and song data together.
        EXPECT_EQ(On<platform::ui::UpDownControl>(page, 510)->position(), v);
        EXPECT_EQ(ReadCurveBlock(sheet.Data().Lines()[0], kModulationCurve).base, v);

        const QRect before = page.HandleRect(2);
        rightBox->setFocus();
        rightBox->selectAll();
        // Typing alone, with no Enter, already updates the shape.
        QTest::keyClicks(rightBox, QStringLiteral("20"));
        EXPECT_EQ(page.Shape().right, 20);
        // A lower value draws lower, so dropping the right value from 127 to 20 gives its handle a
        // larger y.
        EXPECT_GT(page.HandleRect(2).y(), before.y()) << "the right handle moved down";
        EXPECT_EQ(On<platform::ui::UpDownControl>(page, 512)->position(), 20);
        // One step up on the arrows adds exactly 1 and writes the result back into the box.
        Click(&On<platform::ui::UpDownControl>(page, 512)->upButton());
        EXPECT_EQ(page.Shape().right, 21);
        EXPECT_EQ(rightBox->text(), QStringLiteral("21"));

        auto* resolution = On<QComboBox>(page, 490);
        ASSERT_EQ(resolution->count(), 5);
        EXPECT_EQ(resolution->itemText(2), QStringLiteral("30ms"));
        resolution->setCurrentIndex(2);
        // Each of the four selected lines gets the chosen resolution, not only the first.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadCurveBlock(sheet.Data().Lines()[i], kModulationCurve).resolution, 30);
    });
}

// Dragged onto the left edge, the sine's bottom handle stops at left+1. The reference formula
// further down divides by X - L, so X equal to the left edge would give an infinite rate, which
// the isfinite check rules out.
TEST_F(FuncPageTest, TheSinesBottomHandleStopsOnePixelRightOfTheEdge) {
    Open(Pattern("qq"));
    SelectFirst(2);
    WithSheet(cmd::kPitchBend, [&](CEffectSheet& sheet) {
        ShowTab(sheet, 2);
        CFuncPage& page = *sheet.FuncPage();
        ChooseOnToolBar(page, 754);
        const CurveArea a = page.GetCurveRect();
        const int y = page.HandleRect(3).center().y();
        Drag(page, 3, {{a.left, y}});
        EXPECT_EQ(page.Shape().bottomX, a.left + 1);
        EXPECT_TRUE(std::isfinite(ReadCurveBlock(sheet.Data().Lines()[0], kPitchBendCurve).rate));
        EXPECT_EQ(page.Preview()->state.bottomOffset, 1);
    });
}

TEST_F(FuncPageTest, TheCustomiseDialogReordersTheButtonsAndItsHelpAnswers) {
    Open(Pattern("qq"));
    SelectFirst(2);
    // Answers the help button's message box with Ok, so that modal box does not block the test.
    platform::ui::ScriptedDialogs script;
    script.answerMessage(platform::ui::Answer::Ok, QStringLiteral("Help not implemented!"));
    WithSheet(cmd::kVolume, [&](CEffectSheet& sheet) {
        ShowTab(sheet, 2);
        CFuncPage& page = *sheet.FuncPage();
        QToolBar* bar = page.ToolBar();
        // Dropped with this scope when no dialog came to take it, so that it cannot run later.
        QObject scope;
        // This timer fires inside the modal dialog's own event loop, which the signal emitted
        // below starts.
        QTimer::singleShot(0, &scope, [&] {
            auto* dialog = dynamic_cast<platform::ui::ToolbarCustomizeDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(dialog->helpButton()->isVisible());
            Click(dialog->helpButton());
            // Moving row 0 down swaps the first two buttons, 751 and 752.
            dialog->list()->setCurrentRow(0);
            Click(dialog->downButton());
            Click(dialog->okButton());
        });
        // Emitting the bar's context-menu signal opens the customise dialog modally; it returns
        // only after the timer presses OK.
        bar->customContextMenuRequested(QPoint(2, 2));
        ASSERT_GE(bar->actions().size(), 2);
        EXPECT_EQ(bar->actions()[0]->objectName(), QStringLiteral("752"));
        EXPECT_EQ(bar->actions()[1]->objectName(), QStringLiteral("751"));
        ChooseOnToolBar(page, 751);
        EXPECT_EQ(page.Shape().type, kLinearCurve) << "the moved button keeps its command";
    });
    // The scripted answer was used, and exactly one message box, the help one, was shown.
    EXPECT_EQ(script.pending(), 0u);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, QStringLiteral("Help not implemented!"));
}

// A sine over four quarter notes at 20 ms, built on the page and OK'd into the song, plays a
// pitch bend every 20 ms whose values are the formula's, as an independent Python reference
// computes them.
TEST_F(FuncPageTest, ASineBuiltOnThePagePlaysItsPitchBendEvery20Ms) {
    Open(Pattern("qqqq"));
    SelectFirst(4);
    // These are kept from inside the sheet because the reference script needs the area's edges and
    // the handles after OK.
    CurveArea area;
    CurveShape shape;
    WithSheet(cmd::kPitchBend, [&](CEffectSheet& sheet) {
        ShowTab(sheet, 2);
        CFuncPage& page = *sheet.FuncPage();
        ChooseOnToolBar(page, 754);
        area = page.GetCurveRect();
        const int y = page.HandleRect(3).center().y();
        Drag(page, 3, {{(area.left + area.right) / 2, y}});
        On<QComboBox>(page, 490)->setCurrentIndex(1);  // 20ms
        shape = page.Shape();
        // OK writes the curve into the song as one undoable step, as the undo count checks.
        Ok(sheet);
    });
    // 4 is the curve type the sine tool wrote.
    ASSERT_EQ(CurveType(doc.GetLines()[0], kPitchBendCurve), 4);
    EXPECT_EQ(view->UndoRing().Count(), 1);

    Player& player = frame.player;
    player.ResetTracks(std::make_shared<platform::events::QueuePoster>());
    TrackSlot& slot = player.Track(0);
    slot.lines = doc.GetLines();
    slot.end = 4;
    slot.mute = 0;
    ASSERT_TRUE(player.StartPlay());
    // 2100 ms covers the 2000 ms the reference script spans, so the last bend at 1980 ms is
    // captured.
    frame.timer.advanceMs(2100);
    player.StopPlay();
    std::vector<std::pair<long, int>> bends;
    for (const auto& m : frame.capture->messages())
        if ((m.bytes[0] & 0xF0) == 0xE0)
            bends.emplace_back(static_cast<long>(m.time.count() / 1000000), (m.bytes[1] | m.bytes[2] << 7) - 8192);
    ASSERT_EQ(bends.size(), 100u) << "25 a line";
    // Each bend must fall exactly on a multiple of 20 ms, from 0 to 1980.
    for (std::size_t i = 0; i < bends.size(); ++i) EXPECT_EQ(bends[i].first, static_cast<long>(i * 20)) << i;

    // Half is the truncated half range, and centre is the right value minus it; for example, left
    // -100 and right 100 give half 100 and centre 0. The rate makes half a period last from the
    // start to the bottom handle's x. At the top handle's x the sine crosses the centre, and
    // results clamp to -8192..8191.
    const char* script = R"(
import math, sys
left, right, X, P, L, R = [int(v) for v in sys.argv[1:7]]
total = 2000.0
half = math.trunc((right - left) / 2); centre = right - half
rate = 3.1415926535 / ((X - L) * total / (R - L))
phase = rate * (P - L) * total / (R - L)
for T in range(0, 2000, 20):
    print(max(-8192, min(8191, math.trunc(math.sin(rate * T - phase) * half) + centre)))
)";
    // Arguments go in the order the script unpacks them: left, right, bottomX, topX, then the
    // area's left and right edges.
    const auto r = testsupport::runTool({"/usr/bin/python3", "-c", script, std::to_string(shape.left),
                                         std::to_string(shape.right), std::to_string(shape.bottomX),
                                         std::to_string(shape.topX), std::to_string(area.left), std::to_string(area.right)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream out(r.out);
    for (std::size_t i = 0; i < 100; ++i) {
        int expected = 0;
        // The script must print one value per 20 ms step, 100 in all.
        ASSERT_TRUE(out >> expected);
        EXPECT_EQ(bends[i].second, expected) << "at " << i * 20 << " ms";
    }
}

// The blocks rebuilt on the page while the same-value page's test play evaluates them on the
// timer thread. (Built with -fsanitize=thread this shows the blocks are published whole.)
using FuncPageThreadTest = SheetFixture<view_test::ThreadEditFrame>;

TEST_F(FuncPageThreadTest, BlocksRebuiltWhileATestPlayEvaluatesThem) {
    OpenShortSelection();
    WithSheet(cmd::kPitchBend, [&](CEffectSheet& sheet) {
        ShowTab(sheet, 2);
        CFuncPage& page = *sheet.FuncPage();
        // The sine is chosen so the blocks hold a curve for the test play to evaluate.
        ChooseOnToolBar(page, 754);
        ShowTab(sheet, 0);
        CSetAllPg& setAll = sheet.SetAllPage();
        // Button 507 on the same-value page starts its test play, which runs on the timer thread.
        Click(On<QPushButton>(setAll, 507));
        ShowTab(sheet, 2);
        auto* spin = On<platform::ui::UpDownControl>(page, 512);
        // Until WM_PLAYEND has come back from the timer thread.
        for (int i = 0; setAll.IsPlaying(); ++i) {
            // Alternating up and down rebuilds the blocks on every click while the value stays
            // within one step.
            Click(i % 2 ? &spin->upButton() : &spin->downButton());
            // Lets the play-end message reach the page so that IsPlaying turns false and the loop
            // ends.
            QCoreApplication::processEvents();
        }
    });
    int bends = 0;
    for (const auto& m : frame.capture->messages()) bends += (m.bytes[0] & 0xF0) == 0xE0;
    // More than 160 bends shows the play kept going through the rebuilds.
    EXPECT_GT(bends, 8 * 20) << "the curve played at 10 ms steps";
}

// Pictures of the page for the record: set QOR_EFFECT_SHEET_SHOTS to a folder.
TEST_F(FuncPageTest, PictureOfTheSine) {
    const char* folder = std::getenv("QOR_EFFECT_SHEET_SHOTS");
    // Without the variable there is nowhere to save, so the test is skipped.
    if (!folder) GTEST_SKIP() << "QOR_EFFECT_SHEET_SHOTS not set";
    Open(Pattern("qqqq|qqqq"));
    // Nine lines, with the bar line included.
    SelectFirst(9);
    WithSheet(cmd::kPitchBend, [&](CEffectSheet& sheet) {
        sheet.resize(520, 440);
        ShowTab(sheet, 2);
        CFuncPage& page = *sheet.FuncPage();
        ChooseOnToolBar(page, 754);
        const CurveArea a = page.GetCurveRect();
        // Handles 3 and 4 are moved to a third and a sixth of the area's width.
        Drag(page, 3, {{a.left + (a.right - a.left) / 3, page.HandleRect(3).center().y()}});
        Drag(page, 4, {{a.left + (a.right - a.left) / 6, page.HandleRect(4).center().y()}});
        // Saved as function.png in the given folder.
        sheet.grab().save(QString::fromUtf8(folder) + QStringLiteral("/function.png"));
    });
}

}  // namespace
}  // namespace qor
