// Scroll bars and sliders that take the keyboard, driven by real clicks and keys in a tabbed
// dialog page, where the keys once went to the tab bar and switched the page.
#include "platform/ui/scroll_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ui::keyboardBar;

struct Page {
    QTabWidget tabs;
    QWidget* page = new QWidget;
    QLineEdit* before = new QLineEdit(page);
    QScrollBar* across = keyboardBar(new QScrollBar(Qt::Horizontal, page));
    QScrollBar* down = keyboardBar(new QScrollBar(Qt::Vertical, page));
    QSlider* slider = keyboardBar(new QSlider(Qt::Horizontal, page));
    QLineEdit* after = new QLineEdit(page);

    Page() {
        tabs.addTab(page, QStringLiteral("one"));
        tabs.addTab(new QWidget, QStringLiteral("two"));
        before->setGeometry(10, 10, 100, 22);
        across->setGeometry(10, 40, 200, 18);
        down->setGeometry(220, 10, 18, 150);
        slider->setGeometry(10, 70, 200, 24);
        after->setGeometry(10, 110, 100, 22);
        for (QAbstractSlider* bar : bars()) {
            bar->setRange(0, 200);
            bar->setSingleStep(1);
            bar->setPageStep(10);
            bar->setValue(100);
        }
        tabs.resize(300, 220);
        tabs.show();
        tabs.activateWindow();
    }
    std::vector<QAbstractSlider*> bars() const { return {across, down, slider}; }
};

TEST(ScrollBar, AClickGivesItTheKeysWhichMoveItAndNotTheDialogPage) {
    Page p;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.tabs));
    struct Key {
        Qt::Key key;
        int scrollBar, slider;  // the value after the key, from 100
    };
    // The scroll bars step as Windows scroll bars do (Up, Left, Page Up toward the minimum);
    // the slider as Qt's sliders and the suite's track bars do.
    const Key keys[] = {
        {Qt::Key_Right, 101, 101}, {Qt::Key_Left, 99, 99},       {Qt::Key_Down, 101, 99},  {Qt::Key_Up, 99, 101},
        {Qt::Key_PageDown, 110, 90}, {Qt::Key_PageUp, 90, 110}, {Qt::Key_Home, 0, 0},    {Qt::Key_End, 200, 200},
    };
    for (QAbstractSlider* bar : p.bars()) {
        SCOPED_TRACE(bar->metaObject()->className() + std::string(bar->orientation() == Qt::Horizontal ? " across" : " down"));
        p.tabs.tabBar()->setFocus();  // where the focus stood when the keys went to the page
        ASSERT_TRUE(p.tabs.tabBar()->hasFocus());
        QTest::mouseClick(bar, Qt::LeftButton);
        ASSERT_TRUE(bar->hasFocus());
        int changes = 0, actions = 0;
        const auto changed = QObject::connect(bar, &QAbstractSlider::valueChanged, [&] { ++changes; });
        const auto acted = QObject::connect(bar, &QAbstractSlider::actionTriggered, [&] { ++actions; });
        for (const Key& k : keys) {
            bar->setValue(100);
            changes = actions = 0;
            QTest::keyClick(static_cast<QWidget*>(nullptr), k.key);  // to the focus, as a user's key goes
            EXPECT_EQ(bar->value(), qobject_cast<QScrollBar*>(bar) ? k.scrollBar : k.slider) << k.key;
            // The owner hears of a move by key as of a move by mouse.
            EXPECT_EQ(changes, 1) << k.key;
            EXPECT_EQ(actions, 1) << k.key;
            EXPECT_EQ(p.tabs.currentIndex(), 0) << k.key;
            EXPECT_TRUE(bar->hasFocus()) << k.key;
        }
        // At its end a key moves nothing and still does not reach the page.
        bar->setValue(200);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Right);
        EXPECT_EQ(bar->value(), 200);
        EXPECT_EQ(p.tabs.currentIndex(), 0);
        QObject::disconnect(changed);
        QObject::disconnect(acted);
    }
}

TEST(ScrollBar, TabReachesEachInTheOrderTheyWereMade) {
    Page p;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.tabs));
    p.before->setFocus();
    std::vector<QWidget*> seen;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        seen.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(seen, (std::vector<QWidget*>{p.across, p.down, p.slider, p.after}));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), p.slider);
}

}  // namespace
