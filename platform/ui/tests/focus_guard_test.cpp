// A window or dialog whose focused control is hidden or disabled keeps the focus itself, driven
// by real keys: Qt handed it on to the next key in the Tab chain, here an "end" key that Return or
// Space would press, or to nothing, where a dialog's Return pressed its default button. The guard
// is installed by the tests' main, as by every program's.
#include "platform/ui/button_keys.h"
#include "platform/ui/property_sheet.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A plain window: the guard needs no base class.
using Window = QWidget;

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

// The program's own choice of focus in the background stands when the control that had it is
// disabled afterwards, which Qt leaves alone: the guard took it for Qt's silent move.
TEST(WindowFocus, AFocusTheProgramMovedInTheBackgroundStays) {
    Rig r;
    ASSERT_TRUE(r.tabTo(r.control));
    QWidget other;
    other.setGeometry(500, 100, 100, 100);
    other.show();
    Rig::activate(&other);
    r.last->setFocus(Qt::OtherFocusReason);
    r.control->setEnabled(false);
    Rig::activate(r.window.get());
    EXPECT_EQ(QApplication::focusWidget(), r.last);
}

// A dialog whose "ask" key greys itself while it works, as a trainer's question key does; OK is
// the default button, which Return on the dialog presses.
struct DialogRig {
    std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>();
    QWidget* panel = new QWidget(dialog.get());
    QPushButton* ask = platform::ui::returnButton(new QPushButton(QStringLiteral("Ask"), panel));
    QPushButton* end = platform::ui::returnButton(new QPushButton(QStringLiteral("End"), dialog.get()));
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), dialog.get());
    int asks = 0;
    int ends = 0;

    DialogRig() {
        dialog->setGeometry(100, 100, 300, 100);
        panel->setGeometry(10, 10, 90, 30);
        ask->setGeometry(0, 0, 80, 24);
        end->setGeometry(110, 10, 80, 24);
        ok->setGeometry(200, 10, 80, 24);
        for (QPushButton* b : {ask, end}) b->setAutoDefault(false);
        ok->setDefault(true);
        QObject::connect(ask, &QPushButton::clicked, [this] {
            ++asks;
            ask->setEnabled(false);
        });
        QObject::connect(end, &QPushButton::clicked, [this] { ++ends; });
        QObject::connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);
        dialog->show();
        Rig::activate(dialog.get());
        ask->setFocus(Qt::TabFocusReason);
    }
    // A key on whatever has the focus, else on the dialog, as the window system sends it.
    void press(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : dialog.get(), key);
    }
    void pressKeys() {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) press(key);
    }
};

// The focus of a key that goes away stays on the dialog, where Return pressed the next key or
// OK; the key gets it back when it comes back, and Return presses it again.
TEST(DialogFocus, AKeyThatComesBackGetsTheFocusBack) {
    struct Case {
        const char* name;
        std::function<void(DialogRig&)> away;
        std::function<void(DialogRig&)> back;
        bool background = false;  // gone and back while another window is active
    };
    const Case cases[] = {
        {"greyed by its own Space", [](DialogRig& r) { QTest::keyClick(r.ask, Qt::Key_Space); },
         [](DialogRig& r) { r.ask->setEnabled(true); }},
        {"greyed by its own Return", [](DialogRig& r) { QTest::keyClick(r.ask, Qt::Key_Return); },
         [](DialogRig& r) { r.ask->setEnabled(true); }},
        {"its panel greyed", [](DialogRig& r) { r.panel->setEnabled(false); },
         [](DialogRig& r) { r.panel->setEnabled(true); }},
        {"hidden", [](DialogRig& r) { r.ask->hide(); }, [](DialogRig& r) { r.ask->show(); }},
        {"its panel hidden", [](DialogRig& r) { r.panel->hide(); }, [](DialogRig& r) { r.panel->show(); }},
        {"greyed in the background", [](DialogRig& r) { r.ask->setEnabled(false); },
         [](DialogRig& r) { r.ask->setEnabled(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRig r;
        ASSERT_EQ(QApplication::focusWidget(), r.ask);
        QWidget other;
        if (c.background) {
            other.setGeometry(500, 100, 100, 100);
            other.show();
            Rig::activate(&other);
        }
        c.away(r);
        if (c.background) Rig::activate(r.dialog.get());
        EXPECT_EQ(QApplication::focusWidget(), r.dialog.get());
        r.pressKeys();
        EXPECT_TRUE(r.dialog->isVisible()) << "OK pressed";
        EXPECT_EQ(r.ends, 0);
        if (c.background) Rig::activate(&other);
        c.back(r);
        if (c.background) Rig::activate(r.dialog.get());
        EXPECT_EQ(QApplication::focusWidget(), r.ask);
        const int asked = r.asks;
        r.press(Qt::Key_Return);
        EXPECT_EQ(r.asks, asked + 1);
        EXPECT_TRUE(r.dialog->isVisible());
    }
}

// A key the user chose while the other was away keeps the focus, and takes Return again.
TEST(DialogFocus, TheUsersChoiceMeanwhileStands) {
    const std::function<void(DialogRig&)> choices[] = {
        [](DialogRig& r) { r.press(Qt::Key_Tab); },
        [](DialogRig& r) { QTest::mouseClick(r.end, Qt::LeftButton); },
    };
    for (const auto& choose : choices) {
        DialogRig r;
        QTest::keyClick(r.ask, Qt::Key_Space);
        ASSERT_EQ(QApplication::focusWidget(), r.dialog.get());
        choose(r);
        ASSERT_EQ(QApplication::focusWidget(), r.end);
        const int ended = r.ends;
        r.ask->setEnabled(true);
        EXPECT_EQ(QApplication::focusWidget(), r.end);
        r.press(Qt::Key_Return);
        EXPECT_EQ(r.ends, ended + 1);
        // With the choice made, Return on the dialog is its default button's again.
        r.dialog->setFocus();
        r.press(Qt::Key_Return);
        EXPECT_FALSE(r.dialog->isVisible());
    }
}

// A tab strip clicked with the mouse left the focus on the page: on the key focused there before,
// which the page's return brought back (Space saved the settings again, Return added a track), or
// on the page's first key. A click on a tab holds the focus on the strip, as on Windows: Return
// and Space press no key of the page, and Tab walks into the page.
TEST(DialogFocus, AClickedTabStripHoldsTheFocus) {
    struct Tabbed {
        std::unique_ptr<QDialog> dialog;
        QTabWidget* tabs;
        QPushButton* key[2];  // one key on each page
        QLineEdit* text;      // on the second page
    };
    // Pages with their keys, the second with a text box, and an OK outside the tabs.
    auto fill = [](QWidget* page0, QWidget* page1, Tabbed& t) {
        t.key[0] = platform::ui::returnButton(new QPushButton(QStringLiteral("Add"), page0));
        t.key[1] = platform::ui::returnButton(new QPushButton(QStringLiteral("Save"), page1));
        t.text = new QLineEdit(page1);
        t.key[0]->setGeometry(10, 10, 80, 24);
        t.text->setGeometry(10, 10, 80, 24);
        t.key[1]->setGeometry(10, 50, 80, 24);
    };
    struct Page final : platform::ui::PropertyPage {};
    struct Case {
        const char* name;
        std::function<Tabbed()> make;
        bool arrows = false;  // the strip shows its scroll arrows
    };
    // A dialog with a tab widget; `more` tabs than fit its width bring the strip's arrows.
    auto tabWidget = [&](int more) {
        Tabbed t;
        t.dialog = std::make_unique<QDialog>();
        t.tabs = new QTabWidget(t.dialog.get());
        t.tabs->setGeometry(5, 5, 290, 150);
        auto* page0 = new QWidget;
        auto* page1 = new QWidget;
        t.tabs->addTab(page0, QStringLiteral("First"));
        t.tabs->addTab(page1, QStringLiteral("Second"));
        for (int i = 0; i < more; ++i) t.tabs->addTab(new QWidget, QStringLiteral("Another page %1").arg(i));
        fill(page0, page1, t);
        auto* ok = new QPushButton(QStringLiteral("OK"), t.dialog.get());
        ok->setGeometry(200, 165, 80, 24);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, t.dialog.get(), &QDialog::accept);
        t.dialog->resize(300, 200);
        return t;
    };
    const Case cases[] = {
        {"a dialog with a tab widget", [&] { return tabWidget(0); }},
        {"a tab widget too narrow for its tabs", [&] { return tabWidget(6); }, true},
        {"a property sheet",
         [&] {
             Tabbed t;
             auto sheet = std::make_unique<platform::ui::PropertySheet>(QStringLiteral("速度"));
             auto* page0 = new Page;
             auto* page1 = new Page;
             sheet->AddPage(page0, QStringLiteral("同一値"));
             sheet->AddPage(page1, QStringLiteral("個別"));
             t.tabs = &sheet->Tabs();
             fill(page0, page1, t);
             sheet->resize(300, 240);
             t.dialog = std::move(sheet);
             return t;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tabbed t = c.make();
        int presses = 0;
        for (QPushButton* k : t.key) QObject::connect(k, &QPushButton::clicked, [&presses] { ++presses; });
        t.dialog->show();
        Rig::activate(t.dialog.get());
        QTabBar* strip = t.tabs->tabBar();
        const auto buttons = strip->findChildren<QToolButton*>();
        ASSERT_EQ(std::any_of(buttons.begin(), buttons.end(), [](const QToolButton* b) { return b->isVisible(); }), c.arrows);
        auto clickTab = [&](int index) {
            QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->tabRect(index).center());
            ASSERT_EQ(t.tabs->currentIndex(), index);
        };

        QTest::mouseClick(t.key[0], Qt::LeftButton);
        ASSERT_EQ(presses, 1);
        ASSERT_EQ(QApplication::focusWidget(), t.key[0]);
        clickTab(1);
        EXPECT_EQ(QApplication::focusWidget(), strip) << "the first click on a tab";
        QTest::mouseClick(t.text, Qt::LeftButton);
        QTest::keyClicks(t.text, QStringLiteral("x"));
        ASSERT_EQ(QApplication::focusWidget(), t.text);
        clickTab(0);
        EXPECT_EQ(QApplication::focusWidget(), strip) << "the click back to the page left with its key focused";

        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
        EXPECT_EQ(presses, 1) << "Space pressed a key of the page";
        EXPECT_EQ(t.tabs->currentIndex(), 0);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), t.key[0]) << "Tab walks into the page";

        clickTab(1);
        EXPECT_EQ(QApplication::focusWidget(), strip);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        EXPECT_EQ(presses, 1) << "Return pressed a key of the page";
        EXPECT_EQ(t.text->text(), QStringLiteral("x"));
        EXPECT_EQ(t.dialog->result(), QDialog::Accepted) << "Return is the dialog's own: its default key, OK";
    }
}

}  // namespace
