// The toolbar customise dialog with real clicks: order, hidden buttons, separators and reset,
// applied to a real toolbar.
#include "platform/ui/toolbar_customize.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using platform::ui::ToolbarEntry;

QStringList layoutOf(const QToolBar& bar) {
    QStringList out;
    for (const QAction* a : bar.actions()) out << (a->isSeparator() ? QStringLiteral("-") : (a->isVisible() ? "" : "!") + a->text());
    return out;
}

TEST(ToolbarCustomize, OrderVisibilityAndResetReachTheToolbar) {
    QToolBar bar;
    QAction* a = bar.addAction(QStringLiteral("a"));
    bar.addSeparator();
    QAction* b = bar.addAction(QStringLiteral("b"));
    QAction* c = bar.addAction(QStringLiteral("c"));
    const std::vector<ToolbarEntry> defaults = platform::ui::toolbarEntries(&bar);
    ASSERT_EQ(defaults, (std::vector<ToolbarEntry>{{a, true}, {nullptr, true}, {b, true}, {c, true}}));

    platform::ui::ToolbarCustomizeDialog dialog(defaults, defaults);
    dialog.show();
    EXPECT_FALSE(dialog.upButton()->isEnabled()) << "the first row cannot go up";
    QTest::mouseClick(dialog.downButton(), Qt::LeftButton);  // a below the separator
    QTest::mouseClick(dialog.downButton(), Qt::LeftButton);  // and below b
    EXPECT_EQ(dialog.list()->currentRow(), 2);
    dialog.list()->item(0)->setCheckState(Qt::Unchecked);  // the separator goes
    dialog.list()->item(3)->setCheckState(Qt::Unchecked);  // c hidden
    platform::ui::applyToolbarEntries(&bar, dialog.entries());
    EXPECT_EQ(layoutOf(bar), (QStringList{"b", "a", "!c"}));

    // Back to the defaults; the separator comes back as a fresh one.
    QTest::mouseClick(dialog.resetButton(), Qt::LeftButton);
    platform::ui::applyToolbarEntries(&bar, dialog.entries());
    EXPECT_EQ(layoutOf(bar), (QStringList{"a", "-", "b", "c"}));

    // A layout that leaves a button out keeps it, hidden, at the end.
    platform::ui::applyToolbarEntries(&bar, {{c, true}, {a, true}});
    EXPECT_EQ(layoutOf(bar), (QStringList{"c", "a", "!b"}));
}

}  // namespace
