// A window whose focused control is hidden or disabled keeps the focus itself, driven by real
// keys: Qt handed it on to the next key in the Tab chain, here an "end" key that Return or Space
// would press.
#include "platform/ui/window_focus.h"

#include "platform/ui/button_keys.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Window = platform::ui::FocusHoldingWindow<QWidget>;

struct Rig {
    std::unique_ptr<Window> window = std::make_unique<Window>();
    // The end key follows the control in the Tab chain, as the power switch follows the last
    // control when the chain wraps.
    QWidget* panel = new QWidget(window.get());
    QPushButton* control = platform::ui::returnButton(new QPushButton(QStringLiteral("Control"), panel));
    QPushButton* end = platform::ui::returnButton(new QPushButton(QStringLiteral("End"), window.get()));
    QPushButton* last = platform::ui::returnButton(new QPushButton(QStringLiteral("Last"), window.get()));
    int ends = 0;

    Rig() {
        window->setGeometry(100, 100, 300, 100);
        end->setGeometry(10, 10, 80, 24);
        panel->setGeometry(100, 10, 90, 30);
        control->setGeometry(0, 0, 80, 24);
        last->setGeometry(200, 10, 80, 24);
        QObject::connect(end, &QPushButton::clicked, [this] { ++ends; });
        window->show();
        activate(window.get());
    }
    static void activate(QWidget* w) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Tab from the window to `target`.
    bool tabTo(QWidget* target) {
        window->setFocus();
        for (int i = 0; i < 4 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    }
};

TEST(WindowFocus, AControlThatGoesAwayLeavesTheFocusOnTheWindow) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> away;
        bool background;        // while another window is active
        bool cleared = false;   // Qt clears the focus rather than handing it on
    };
    const Case cases[] = {
        {"hidden", [](Rig& r) { r.control->hide(); }, false},
        {"its panel hidden", [](Rig& r) { r.panel->hide(); }, false},
        {"disabled", [](Rig& r) { r.control->setEnabled(false); }, false},
        {"its panel disabled", [](Rig& r) { r.panel->setEnabled(false); }, false, true},
        {"hidden in the background", [](Rig& r) { r.control->hide(); }, true},
        {"disabled in the background", [](Rig& r) { r.control->setEnabled(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        ASSERT_TRUE(r.tabTo(r.control));
        QWidget other;
        if (c.background) {
            other.setGeometry(500, 100, 100, 100);
            other.show();
            Rig::activate(&other);
        }
        c.away(r);
        if (c.background) Rig::activate(r.window.get());
        // The window, or nothing where Qt clears the focus itself (a control in a disabled
        // panel), which leaves the keys to the window as well.
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == r.window.get() || (c.cleared && !focus))
            << (focus == r.end ? "the end key" : focus ? qPrintable(focus->metaObject()->className()) : "none");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(static_cast<QWidget*>(nullptr), key);
        EXPECT_EQ(r.ends, 0);
        // Tab goes on from the window, to the first key still there.
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), r.end);
    }
}

// Tab and Shift+Tab still walk the chain, and a control hidden without the focus moves nothing.
TEST(WindowFocus, TabStillWalksTheKeys) {
    Rig r;
    ASSERT_TRUE(r.tabTo(r.control));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), r.end);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), r.last);
    r.control->hide();
    EXPECT_EQ(QApplication::focusWidget(), r.last);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), r.end);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    EXPECT_EQ(r.ends, 1) << "the key Tabbed to still takes Return";
}

}  // namespace
