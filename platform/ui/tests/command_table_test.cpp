// Commands routed through targets, update handlers for menus, tool bars, keys and status panes.
#include "platform/ui/command_table.h"
#include "platform/ui/qt_bridge.h"
#include "platform/ui/status_panes.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace platform::ui;

// Command ids are plain ints shared by define, the targets' handlers and action lookup; they only
// need to agree with one another.
constexpr int kPlay = 32772, kStop = 32773, kRepeat = 32863, kNew = 57600, kCopy = 57634, kInsertKey = 32814;
// Pane ids are both StatusPanes ids and command ids, so update handlers can enable the panes.
constexpr int kPaneOverwrite = 59140, kPaneCaretLine = 59144, kPaneCaretBar = 59145;

// A frame with a player flag, and a view that may or may not be active.
struct CommandWindow {
    QMainWindow window;
    // Built on the window, to which its actions and key shortcuts belong.
    CommandTable table{&window};
    CommandTarget frame, view;
    // Read by the route each time it is built, so flipping it takes the view off the route for the
    // next update or execute.
    bool viewActive = true;
    bool playing = false;
    bool repeat = false;
    // The commands whose handlers ran, in order.
    std::vector<int> ran;

    CommandWindow() {
        // With an interval of 0, changed state shows only when a test calls updateAll or a menu is
        // about to show, until a test sets a real interval.
        table.setIdleInterval(0);
        // The route is asked for again on each update and execute; the view comes first, so its
        // handlers shadow the frame's.
        table.setRoute([this] {
            std::vector<CommandTarget*> route;
            if (viewActive) route.push_back(&view);
            route.push_back(&frame);
            return route;
        });
        // The second text holds the status tip, then after the newline the tool tip, as the tool
        // bar test reads back.
        table.define(kPlay, QStringLiteral("演奏開始(&B)"), QStringLiteral("演奏を始めます\n演奏開始"));
        table.define(kStop, QStringLiteral("演奏停止(&S)"));
        table.define(kRepeat, QStringLiteral("繰り返し演奏(&R)"));
        table.define(kNew, QStringLiteral("新規作成(&N)\tCtrl+N"));
        table.define(kCopy, QStringLiteral("コピー(&C)"));
        // The fourth argument gives the action a key, which the tool bar test presses.
        table.define(kInsertKey, QStringLiteral("挿入"), {}, QKeySequence(Qt::Key_Insert));
        frame.onCommand(kPlay, [this] {
            ran.push_back(kPlay);
            playing = true;
        });
        // Play is enabled only while not playing and Stop only while playing, so each command
        // greys the other.
        frame.onUpdate(kPlay, [this](CommandState& s) { s.enable(!playing); });
        frame.onCommand(kStop, [this] {
            ran.push_back(kStop);
            playing = false;
        });
        frame.onUpdate(kStop, [this](CommandState& s) { s.enable(playing); });
        // The command only flips the flag; the check mark follows from the update handler.
        frame.onCommand(kRepeat, [this] { repeat = !repeat; });
        frame.onUpdate(kRepeat, [this](CommandState& s) { s.setCheck(repeat); });
        frame.onCommand(kInsertKey, [this] { ran.push_back(kInsertKey); });
        // Copy exists only on the view, so it is handled only while the view is on the route.
        view.onCommand(kCopy, [this] { ran.push_back(kCopy); });
    }
};

TEST(CommandTable, UpdateHandlersSetEnableAndCheckState) {
    CommandWindow f;
    f.table.updateAll();
    EXPECT_TRUE(f.table.action(kPlay)->isEnabled());
    EXPECT_FALSE(f.table.action(kStop)->isEnabled());
    EXPECT_FALSE(f.table.action(kRepeat)->isChecked());

    // execute reports whether a handler ran.
    EXPECT_TRUE(f.table.execute(kPlay));
    // No updateAll ran after Play, yet execute refuses: it asks the update handler itself before
    // running the command.
    EXPECT_FALSE(f.table.execute(kPlay)) << "greyed while playing: nothing runs";
    EXPECT_EQ(f.ran, (std::vector<int>{kPlay}));
    f.table.updateAll();
    EXPECT_FALSE(f.table.action(kPlay)->isEnabled());
    EXPECT_TRUE(f.table.action(kStop)->isEnabled());

    // Triggering runs the command and updates the action straight after, so the check appears with
    // no updateAll.
    f.table.action(kRepeat)->trigger();  // a click updates at once
    EXPECT_TRUE(f.repeat);
    EXPECT_TRUE(f.table.action(kRepeat)->isChecked());
    f.table.action(kRepeat)->trigger();
    EXPECT_FALSE(f.table.action(kRepeat)->isChecked()) << "the update handler owns the check mark";
}

// An update handler that enabled a command nobody carries out left it enabled, doing nothing.
TEST(CommandTable, CommandsWithoutHandlersAreGreyedUnlessAutoDisableIsOff) {
    CommandWindow f;
    // The update handler enables New, but no target on the route carries it out.
    f.frame.onUpdate(kNew, [](CommandState& s) {
        s.enable(true);
        s.setCheck(1);
    });
    f.table.updateAll();
    // With auto-disable on, a command with no handler on the route is greyed whatever its update
    // handler says.
    EXPECT_FALSE(f.table.action(kNew)->isEnabled()) << "greyed though its update handler enables it";
    EXPECT_TRUE(f.table.action(kNew)->isChecked()) << "the rest of the update still holds";
    EXPECT_TRUE(f.table.action(kCopy)->isEnabled()) << "handled by the active view";
    // The next update builds the route without the view, so Copy loses its only handler.
    f.viewActive = false;
    f.table.updateAll();
    EXPECT_FALSE(f.table.action(kCopy)->isEnabled()) << "no active view, nobody copies";
    EXPECT_FALSE(f.table.execute(kCopy));
    // With auto-disable off, the update handler's enable stands, but execute still finds no
    // handler and returns false.
    f.table.setAutoDisable(false);
    f.table.updateAll();
    EXPECT_TRUE(f.table.action(kNew)->isEnabled());
    EXPECT_FALSE(f.table.execute(kNew)) << "enabled, but no handler runs";
}

// The view is asked before the frame for both the update and the command, so its Stop handlers win
// and the frame's never run.
TEST(CommandTable, TheFirstTargetOnTheRouteDecides) {
    CommandWindow f;
    bool viewRan = false;
    f.view.onCommand(kStop, [&] { viewRan = true; });
    f.view.onUpdate(kStop, [](CommandState& s) {
        s.enable(true);
        // An update handler can also change the action's text.
        s.setText(QStringLiteral("ビューの停止"));
    });
    f.table.updateAll();
    EXPECT_TRUE(f.table.action(kStop)->isEnabled());
    EXPECT_EQ(f.table.action(kStop)->text(), QStringLiteral("ビューの停止"));
    EXPECT_TRUE(f.table.execute(kStop));
    EXPECT_TRUE(viewRan);
    EXPECT_TRUE(f.ran.empty()) << "the frame's handler is not reached";
}

TEST(CommandTable, RangesHandleWholeBlocksOfIds) {
    CommandWindow f;
    std::vector<int> palette;
    // Both ends of a range are included, so 661 is handled.
    f.frame.onCommandRange(600, 661, [&](int id) { palette.push_back(id); });
    // The update range covers only 650 to 661; ids outside it have no update handler and stay
    // enabled, while 655 is disabled.
    f.frame.onUpdateRange(650, 661, [](CommandState& s) { s.enable(s.id() != 655); });
    // An id must be defined before it can be executed.
    for (int id : {600, 612, 655, 661}) f.table.define(id, QString::number(id));
    for (int id : {600, 612, 655, 661}) f.table.execute(id);
    // 655 is skipped because its update handler disables it, leaving 600, 612 and 661.
    EXPECT_EQ(palette, (std::vector<int>{600, 612, 661}));
}

TEST(CommandTable, MenusUpdateWhenAboutToShowAndOnIdle) {
    CommandWindow f;
    QMenu* play = f.window.menuBar()->addMenu(QStringLiteral("演奏(&L)"));
    QMenu* sub = play->addMenu(QStringLiteral("ｿﾖｷﾞ"));
    // A 0 in the list becomes a separator; the submenu was added first, so it is the menu's first
    // action.
    addCommands(play, f.table, {kPlay, kStop, 0, kRepeat});
    addCommands(sub, f.table, {kCopy});
    f.table.watchMenu(play);
    EXPECT_EQ(play->actions().size(), 5) << "submenu, play, stop, separator, repeat";
    EXPECT_TRUE(play->actions()[3]->isSeparator());

    // After this update, the state is changed without updating, so the actions keep their old
    // state.
    f.table.updateAll();
    f.playing = true;
    f.viewActive = false;
    EXPECT_TRUE(f.table.action(kPlay)->isEnabled()) << "nothing updated yet";
    f.window.show();
    // Opening the watched menu updates it and its submenu before it shows.
    play->popup(QPoint(0, 0));
    EXPECT_FALSE(f.table.action(kPlay)->isEnabled());
    EXPECT_TRUE(f.table.action(kStop)->isEnabled());
    EXPECT_FALSE(f.table.action(kCopy)->isEnabled()) << "submenu items too";
    play->hide();

    f.playing = false;
    // A 5 ms idle interval lets the table update on its own, and within two seconds Play must be
    // enabled again.
    f.table.setIdleInterval(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.table.action(kPlay)->isEnabled(); }, 2000)) << "idle updates";
}

TEST(CommandTable, ShortcutKeysAndToolButtonsRunCommands) {
    CommandWindow f;
    QToolBar* bar = f.window.addToolBar(QStringLiteral("main"));
    // Three 16 by 15 pictures side by side, so picture n starts at x = 16n.
    Bitmap strip(16 * 3, 15, colors::lightGrey);
    strip.setPixel(16, 0, colors::red);  // first pixel of the second picture
    // The separator takes no picture: Stop is the third entry but gets index 1, the second
    // picture.
    addToolButtons(bar, f.table, {kPlay, 0, kStop, kRepeat},
                   [&](int index) { return stripIcon(strip, index, {16, 15}); });
    ASSERT_EQ(bar->actions().size(), 4);
    EXPECT_TRUE(bar->actions()[1]->isSeparator());
    const QImage stopPicture = f.table.action(kStop)->icon().pixmap(QSize(16, 15)).toImage();
    // Only the second picture has the red pixel at its top-left corner, so red here shows Stop got
    // picture 1.
    EXPECT_EQ(stopPicture.pixel(0, 0), qRgb(255, 0, 0)) << "the stop button shows the strip's second picture";
    EXPECT_EQ(f.table.action(kPlay)->toolTip(), QStringLiteral("演奏開始"));
    EXPECT_EQ(f.table.action(kPlay)->statusTip(), QStringLiteral("演奏を始めます"));

    f.window.show();
    f.window.activateWindow();
    // The window must be active for the Insert key to reach the action's shortcut.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    f.table.updateAll();
    auto* playButton = qobject_cast<QToolButton*>(bar->widgetForAction(f.table.action(kPlay)));
    ASSERT_NE(playButton, nullptr);
    QTest::mouseClick(playButton, Qt::LeftButton);
    EXPECT_TRUE(f.playing);
    // The click ran Play, and the update that follows disabled the button while playing is true.
    EXPECT_FALSE(playButton->isEnabled()) << "updated after the command";
    QTest::keyClick(&f.window, Qt::Key_Insert);
    EXPECT_EQ(f.ran, (std::vector<int>{kPlay, kInsertKey}));
}

TEST(StatusPanes, PanesAreSizedByTheirSizingTextAndBlankWhileDisabled) {
    QMainWindow window;
    StatusPanes panes(window.statusBar());
    // The second argument is the sizing text; each pane gets its width from it, not from the text
    // it shows later.
    panes.addPane(kPaneOverwrite, QStringLiteral("上書"));
    panes.addPane(kPaneCaretLine, QStringLiteral("000行"));
    panes.addPane(kPaneCaretBar, QStringLiteral("000小節"));
    EXPECT_EQ(panes.ids(), (std::vector<int>{kPaneOverwrite, kPaneCaretLine, kPaneCaretBar}));
    EXPECT_LT(panes.label(kPaneOverwrite)->width(), panes.label(kPaneCaretBar)->width());
    const QFontMetrics m(panes.label(kPaneCaretBar)->font());
    // The pane is at least as wide as the sizing text with its zeros replaced by nines, so any
    // three-digit bar number fits.
    EXPECT_GE(panes.label(kPaneCaretBar)->width(), m.horizontalAdvance(QStringLiteral("999小節")));

    CommandTable table(&window);
    table.setIdleInterval(0);
    CommandTarget frame;
    bool scoreActive = false;
    // Only the caret line pane has an update handler, so it is blank until a score is active.
    frame.onUpdate(kPaneCaretLine, [&](CommandState& s) { s.enable(scoreActive); });
    table.setRoute([&] { return std::vector<CommandTarget*>{&frame}; });
    // Once attached, updateAll also runs the update handlers for the pane ids.
    table.attachPanes(&panes);

    panes.setText(kPaneOverwrite, QStringLiteral("上書"));
    panes.setText(kPaneCaretLine, QStringLiteral("  3行"));
    table.updateAll();
    // A pane with no update handler stays enabled and shows its text.
    EXPECT_EQ(panes.shownText(kPaneOverwrite), QStringLiteral("上書")) << "no update handler: stays enabled";
    EXPECT_EQ(panes.shownText(kPaneCaretLine), QString());
    // A disabled pane keeps its text but shows nothing; enabled again, it shows the kept text.
    EXPECT_EQ(panes.text(kPaneCaretLine), QStringLiteral("  3行"));
    scoreActive = true;
    table.updateAll();
    EXPECT_EQ(panes.shownText(kPaneCaretLine), QStringLiteral("  3行"));
    // The message is separate from the panes and is stored as given.
    panes.setMessage(QStringLiteral("レディ"));
    EXPECT_EQ(panes.message(), QStringLiteral("レディ"));
}

}  // namespace
