// The up-down control, the track bar, the property sheet's lazy pages and dialog units, driven
// by real clicks and keys.
#include "platform/ui/common_controls.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/pointer.h"
#include "platform/ui/property_sheet.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace platform::ui;

TEST(UpDownControl, ArrowsAndBuddyKeysStepWithinTheSigned16BitRange) {
    QWidget parent;
    auto* buddy = new QLineEdit(&parent);
    auto* spin = new UpDownControl(&parent);
    spin->setGeometry(100, 0, 12, 30);
    spin->setBuddy(buddy);
    // Steps are checked against this range, which lies inside the signed 16-bit range.
    spin->setRange(-8192, 8191);
    spin->setPosition(8190);
    int notices = 0;
    // Counts only moves the user makes.
    spin->setOnScroll([&] { ++notices; });
    parent.show();

    QTest::mouseClick(&spin->upButton(), Qt::LeftButton);
    EXPECT_EQ(spin->position(), 8191);
    // A click at the maximum leaves the position and sends no notice, so the two notices are the
    // first click and the Down key.
    QTest::mouseClick(&spin->upButton(), Qt::LeftButton);  // stops at the maximum
    EXPECT_EQ(spin->position(), 8191);
    QTest::keyClick(buddy, Qt::Key_Down);
    EXPECT_EQ(spin->position(), 8190);
    EXPECT_EQ(notices, 2);
    // The control does not write the buddy's text, even though the buddy's keys step it.
    EXPECT_TRUE(buddy->text().isEmpty()) << "the owner writes the buddy's text";

    // 70000 - 65536 = 4464, inside -8192..8191, so no clamping follows.
    spin->setPosition(70000);  // cut to 16 bits (4464), inside the range
    EXPECT_EQ(spin->position(), 4464);
    spin->setRange(1, 250);
    // Below the new minimum, so clamped to 1 without a notice.
    spin->setPosition(-5);
    EXPECT_EQ(spin->position(), 1);
    // A step down at the minimum does not move and does not notify.
    QTest::mouseClick(&spin->downButton(), Qt::LeftButton);
    EXPECT_EQ(spin->position(), 1);
    EXPECT_EQ(notices, 2) << "a program's move and a step against the end tell nothing";
}

TEST(TrackBar, TellsUserMovesButNotTheProgramsOwn) {
    TrackBar bar;
    bar.setRange(0, 127);
    // One call sets both the tick interval and ticks on both sides.
    bar.setTickFrequency(10);
    EXPECT_EQ(bar.tickInterval(), 10);
    EXPECT_EQ(bar.tickPosition(), QSlider::TicksBothSides);
    int notices = 0;
    bar.setOnScroll([&] { ++notices; });
    // A position the program sets sends no notice; only the Right key below does.
    bar.setPosition(64);
    EXPECT_EQ(notices, 0);
    bar.resize(200, 30);
    bar.show();
    bar.setFocus();
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(bar.value(), 65);
    EXPECT_EQ(notices, 1);
}

// A new range that moved the value into it once reached the owner as a user's scroll: the
// effect sheet's tempo page, given 1..250 over its slider's 0, wrote tempo 1 into every line.
TEST(TrackBar, ARangeOrPositionTheProgramSetsIsNoScroll) {
    struct Case {
        const char* what;
        std::function<void(TrackBar&)> set;
        int value;
    };
    const std::vector<Case> cases{
        {"a range above the value", [](TrackBar& b) { b.setRange(1, 250); }, 1},
        {"a range below the value", [](TrackBar& b) { b.setRange(-8192, -100); }, -100},
        {"a raised minimum", [](TrackBar& b) { b.setMinimum(10); }, 10},
        {"a lowered maximum", [](TrackBar& b) { b.setMaximum(-1); }, -1},
        {"setPosition", [](TrackBar& b) { b.setPosition(77); }, 77},
        {"setValue", [](TrackBar& b) { b.setValue(33); }, 33},
        {"setSliderPosition", [](TrackBar& b) { b.setSliderPosition(12); }, 12},
        {"a step the program triggers", [](TrackBar& b) { b.triggerAction(QAbstractSlider::SliderPageStepAdd); }, 10},
    };
    // Each case gets a fresh window and bar, so no value or notice carries over; each expected
    // value is the starting value moved by the change, or clamped into the new range.
    for (const Case& c : cases) {
        QWidget window;
        auto* bar = new TrackBar(&window);
        bar->setGeometry(0, 0, 200, 30);
        window.show();
        int notices = 0;
        // Set before the change, so a notice the change sent would be counted.
        bar->setOnScroll([&] { ++notices; });
        c.set(*bar);
        EXPECT_EQ(bar->value(), c.value) << c.what;
        EXPECT_EQ(notices, 0) << c.what;
    }
}

TEST(TrackBar, EachStepOfTheUserIsOneScroll) {
    struct Case {
        const char* what;
        std::function<void(TrackBar&)> step;
        int value;
    };
    // Asks the style where it draws the handle for the bar's current state, so the drag starts on
    // the handle whatever the style.
    auto handleCentre = [](TrackBar& b) {
        QStyleOptionSlider option;
        option.initFrom(&b);
        option.orientation = b.orientation();
        option.minimum = b.minimum();
        option.maximum = b.maximum();
        option.sliderPosition = b.sliderPosition();
        option.sliderValue = b.value();
        return b.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &b).center();
    };
    // Right and Left step by one, Page Up by the page step of 10 and End jumps to the maximum; the
    // click and the drag use -1 because the value they reach depends on the style.
    const std::vector<Case> cases{
        {"Right", [](TrackBar& b) { QTest::keyClick(&b, Qt::Key_Right); }, 65},
        {"Left", [](TrackBar& b) { QTest::keyClick(&b, Qt::Key_Left); }, 63},
        {"Page Up", [](TrackBar& b) { QTest::keyClick(&b, Qt::Key_PageUp); }, 74},
        {"End", [](TrackBar& b) { QTest::keyClick(&b, Qt::Key_End); }, 127},
        {"a click right of the handle", [](TrackBar& b) { QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(b.width() - 3, b.height() / 2)); }, -1},
        {"a drag of the handle",
         [&](TrackBar& b) {
             // A drag of 40 pixels to the right must end above 64 and still give a single notice.
             const QPoint from = handleCentre(b);
             QTest::mousePress(&b, Qt::LeftButton, {}, from);
             QTest::mouseMove(&b, from + QPoint(40, 0));
             QTest::mouseRelease(&b, Qt::LeftButton, {}, from + QPoint(40, 0));
         },
         -1},
    };
    for (const Case& c : cases) {
        QWidget window;
        auto* bar = new TrackBar(&window);
        bar->setGeometry(0, 0, 200, 30);
        bar->setRange(0, 127);
        bar->setPageStep(10);
        bar->setPosition(64);
        window.show();
        bar->setFocus();
        std::vector<int> seen;  // the value the owner finds at each notice
        bar->setOnScroll([&] { seen.push_back(bar->value()); });
        c.step(*bar);
        // A value of -1 checks only that the bar moved right of 64.
        if (c.value >= 0) EXPECT_EQ(bar->value(), c.value) << c.what;
        else EXPECT_GT(bar->value(), 64) << c.what;
        // Exactly one notice, and by then the value was already final.
        EXPECT_EQ(seen, std::vector<int>{bar->value()}) << c.what;
    }
}

// Logs each lifecycle call under the page's name; OnCreatePage makes a child edit and returns the
// result given at construction.
class RecordingPage final : public PropertyPage {
public:
    RecordingPage(std::vector<std::string>& log, std::string name, bool creates = true)
        : log_(log), name_(std::move(name)), creates_(creates) {}
    bool OnCreatePage() override {
        log_.push_back(name_ + " create");
        control_ = new QLineEdit(this);
        return creates_;
    }
    void OnInitDialog() override { log_.push_back(name_ + " init"); }
    void OnKillActive() override { log_.push_back(name_ + " kill"); }
    void OnDestroyPage() override { log_.push_back(name_ + " destroy"); }

private:
    std::vector<std::string>& log_;
    std::string name_;
    bool creates_;

public:
    // Stays null until the page is created, so a test can tell whether a page was built.
    QLineEdit* control_ = nullptr;
};

TEST(PropertySheet, BuildsPagesWhenFirstShownAndSettlesThemOnOk) {
    // Run once ending with OK and once with Cancel, to compare which calls each makes.
    for (const bool ok : {true, false}) {
        std::vector<std::string> log;
        PropertySheet sheet(QStringLiteral("テンポ"));
        sheet.AddPage(new RecordingPage(log, "a"), QStringLiteral("同一値"));
        auto* second = new RecordingPage(log, "b");
        sheet.AddPage(second, QStringLiteral("個別"));
        sheet.AddPage(new RecordingPage(log, "c"), QStringLiteral("関数"));
        EXPECT_EQ(sheet.PageCount(), 3);
        // A zero-time timer runs once exec's loop has started, with the sheet already shown.
        QTimer::singleShot(0, &sheet, [&] {
            // Only the first page is built and initialised when the sheet opens.
            EXPECT_EQ(log, (std::vector<std::string>{"a create", "a init"}));
            QTabBar* tabs = sheet.Tabs().tabBar();
            // Clicking the second tab builds that page on demand while the sheet is up.
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            ASSERT_NE(second->control_, nullptr);
            EXPECT_TRUE(second->control_->isVisible()) << "made while the sheet was on screen";
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
            // The button with control id 1 ends the sheet with Accepted, id 2 with Rejected.
            QTest::mouseClick(findControl<QPushButton>(&sheet, ok ? 1 : 2), Qt::LeftButton);
        });
        const int result = sheet.exec();
        EXPECT_EQ(result, ok ? QDialog::Accepted : QDialog::Rejected);
        std::vector<std::string> expected{"a create", "a init", "b create", "b init"};
        // OnKillActive reaches the built pages only on OK; OnDestroyPage reaches every built page
        // either way, and never page c.
        if (ok) expected.insert(expected.end(), {"a kill", "b kill"});
        expected.insert(expected.end(), {"a destroy", "b destroy"});
        EXPECT_EQ(log, expected) << "page c was never shown";
    }
}

// A page shows what the other pages changed only if it hears each time it comes to the front.
TEST(PropertySheet, TellsAPageEachTimeItComesToTheFront) {
    struct CountingPage final : PropertyPage {
        int fronts = 0;
        // Counts each time this page comes to the front.
        void OnSetActive() override { ++fronts; }
    };
    PropertySheet sheet(QStringLiteral("テンポ"));
    auto* first = new CountingPage;
    auto* second = new CountingPage;
    sheet.AddPage(first, QStringLiteral("同一値"));
    sheet.AddPage(second, QStringLiteral("個別"));
    QTimer::singleShot(0, &sheet, [&] {
        EXPECT_EQ(first->fronts, 1);
        QTabBar* tabs = sheet.Tabs().tabBar();
        // The first page counts 1 on opening and 1 when tab 0 is clicked; the second counts one
        // for each click on tab 1.
        for (int index : {1, 0, 1}) QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        // Rejecting ends the exec below.
        sheet.reject();
    });
    sheet.exec();
    EXPECT_EQ(first->fronts, 2);
    EXPECT_EQ(second->fronts, 2);
}

TEST(DialogUnits, FollowTheDialogFontAndRoundAsWindowsDoes) {
    // The base units map x by baseX/4 and y by baseY/8 per dialog unit, so x(4) = 7 and y(8) = 15.
    const DialogUnits u{7, 15};
    EXPECT_EQ(u.x(4), 7);
    EXPECT_EQ(u.y(8), 15);
    // Each value is rounded to the nearest pixel: 10*7/4 = 17.5 gives 18, 13*15/8 = 24.375 gives
    // 24, 211*7/4 = 369.25 gives 369 and 55*15/8 = 103.125 gives 103.
    EXPECT_EQ(u.rect(10, 13, 211, 55), QRect(18, 24, 369, 103));
    // Measured from the Japanese dialog font, so only a plausible range is checked.
    const DialogUnits& jp = dialogUnits();
    EXPECT_GE(jp.baseX, 4);
    EXPECT_LE(jp.baseX, 9);
    EXPECT_GE(jp.baseY, 12);
    EXPECT_LE(jp.baseY, 18);
    Font big = japaneseDialogFont();
    big.height = -24;
    // A larger dialog font must give larger units.
    EXPECT_GT(measureDialogUnits(big).baseY, jp.baseY);
}

// Holds only when the tests run without a real display.
TEST(Pointer, OffscreenSessionsDoNotLetAProgramMoveIt) { EXPECT_FALSE(canMovePointer()); }

}  // namespace
