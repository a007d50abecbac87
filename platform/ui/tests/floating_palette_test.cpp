// A floating palette of command buttons: columns, checks and greyed buttons from the update
// rules, clicks that run commands, prompts in the owner's status bar, the close box, help.
#include "platform/ui/floating_palette.h"

#include "platform/ui/command_table.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QWhatsThisClickedEvent>
#include <gtest/gtest.h>

namespace {

using namespace platform::ui;

// Each test builds its own window, command table, one target and a palette of commands 10 to 14
// laid out in two columns; the target's handlers record every run command in `ran`.
struct Fixture {
    QMainWindow window;
    CommandTable table{&window};
    CommandTarget target;
    FloatingPalette* palette = nullptr;
    // Commands 10 to 12 act as one group: clicking the one that is down lifts it, and clicking
    // another moves the check to it, e.g. group 11, a click on 11 sets it to 0.
    int group = 0;  // which of 10..12 is down, 0 none
    // Set once command 14 runs and never cleared, so button 13 stays greyed after that.
    bool limit = false;
    std::vector<int> ran;

    Fixture() {
        table.setIdleInterval(0);
        // Every command and update request goes to `target`, the only receiver here.
        table.setRoute([this] { return std::vector<CommandTarget*>{&target}; });
        for (int id = 10; id <= 14; ++id) {
            // The text before the line break is the status-bar prompt and the text after it is the
            // tooltip, as the tests of "prompt 12" and "tip 12" check.
            table.define(id, QStringLiteral("b%1").arg(id), QStringLiteral("prompt %1\ntip %1").arg(id));
            target.onCommand(id, [this, id] {
                ran.push_back(id);
                if (id <= 12) group = group == id ? 0 : id;
                if (id == 14) limit = true;
            });
        }
        for (int id = 10; id <= 12; ++id) target.onUpdate(id, [this, id](CommandState& s) { s.setCheck(group == id ? 1 : 0); });
        target.onUpdate(13, [this](CommandState& s) { s.enable(!limit); });
        // Creates the owner's status bar, so prompts have somewhere to appear.
        window.statusBar();
        window.show();
        palette = new FloatingPalette(&window, table, QStringLiteral("palette"));
        const int ids[] = {10, 11, 12, 13, 14};
        // One 8-by-8 image per button, laid side by side: five buttons need a strip 40 pixels
        // wide.
        Bitmap strip(5 * 8, 8, colors::lightGrey);
        EXPECT_TRUE(palette->setButtons(ids, strip, {8, 8}, {20, 22}));
        palette->setColumns(2);
        // Runs the update rules before the palette is shown, so the buttons start with their
        // checks and greying.
        table.updateAll();
        palette->show();
    }
    QRect cell(int id) const { return palette->button(id)->geometry(); }
};

TEST(FloatingPalette, LaysItsButtonsOutInColumns) {
    Fixture f;
    EXPECT_EQ(f.cell(10).topLeft(), QPoint(5, 5));
    EXPECT_EQ(f.cell(11).topLeft(), QPoint(25, 5));
    EXPECT_EQ(f.cell(12).topLeft(), QPoint(5, 27));
    // With 2 columns, the five buttons take three rows, so 14 is alone in the third row at 5 + 2 *
    // 22 = 49; each side has a margin of 5.
    EXPECT_EQ(f.cell(14).topLeft(), QPoint(5, 49));
    EXPECT_EQ(f.palette->size(), QSize(2 * 20 + 10, 3 * 22 + 10));
    f.palette->setColumns(5);
    EXPECT_EQ(f.cell(14).topLeft(), QPoint(85, 5));
    EXPECT_EQ(f.palette->size(), QSize(5 * 20 + 10, 22 + 10));
    f.palette->setColumns(0);  // at least one column
    EXPECT_EQ(f.palette->columns(), 1);
    // A strip too short, or an id that is no command, is refused.
    const int ids[] = {10, 99};
    // A 16-pixel strip holds both 8-pixel images, so this refusal comes from 99 not being a
    // defined command.
    EXPECT_FALSE(f.palette->setButtons(ids, Bitmap(16, 8), {8, 8}, {20, 22}));
}

TEST(FloatingPalette, ClicksRunCommandsAndButtonsShowTheirState) {
    Fixture f;
    QTest::mouseClick(f.palette->button(11), Qt::LeftButton);
    EXPECT_EQ(f.ran, (std::vector<int>{11}));
    EXPECT_TRUE(f.palette->button(11)->isChecked());
    EXPECT_FALSE(f.palette->button(10)->isChecked());
    QTest::mouseClick(f.palette->button(11), Qt::LeftButton);  // lifted again
    EXPECT_FALSE(f.palette->button(11)->isChecked());
    EXPECT_TRUE(f.palette->button(13)->isEnabled());
    QTest::mouseClick(f.palette->button(14), Qt::LeftButton);
    EXPECT_FALSE(f.palette->button(13)->isEnabled());
    QTest::mouseClick(f.palette->button(13), Qt::LeftButton);  // greyed: nothing runs
    // The click on greyed 13 adds nothing to the list.
    EXPECT_EQ(f.ran, (std::vector<int>{11, 11, 14}));
    EXPECT_EQ(f.palette->button(12)->toolTip(), QStringLiteral("tip 12"));
    EXPECT_FALSE(f.palette->hasFocus());
    EXPECT_TRUE(f.palette->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST(FloatingPalette, PromptsGoToTheOwnersStatusBarAndTheCloseBoxHides) {
    Fixture f;
    QStatusTipEvent tip(QStringLiteral("prompt 12"));
    QApplication::sendEvent(f.palette->button(12), &tip);
    EXPECT_EQ(f.window.statusBar()->currentMessage(), QStringLiteral("prompt 12"));
    // close() may either refuse or hide; either way the palette must end up hidden and still
    // exist.
    EXPECT_TRUE(f.palette->close() == false || !f.palette->isVisible());
    EXPECT_FALSE(f.palette->isVisible());
    f.palette->show();
    EXPECT_TRUE(f.palette->isVisible());  // still there, not deleted
}

TEST(FloatingPalette, HelpRequestsGoToItsHandler) {
    Fixture f;
    QEvent query(QEvent::QueryWhatsThis);
    query.setAccepted(false);
    QApplication::sendEvent(f.palette, &query);
    // With no handler, the palette leaves the query unaccepted.
    EXPECT_FALSE(query.isAccepted());
    int asked = 0;
    f.palette->setHelpHandler([&] {
        ++asked;
        return true;
    });
    QApplication::sendEvent(f.palette, &query);
    EXPECT_TRUE(query.isAccepted());
    QHelpEvent help(QEvent::WhatsThis, QPoint(2, 2), f.palette->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(f.palette, &help);
    // Only the WhatsThis event calls the handler; the earlier query is answered without calling
    // it.
    EXPECT_EQ(asked, 1);
}

}  // namespace
