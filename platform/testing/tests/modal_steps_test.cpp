// Steps on real modal dialogs act in turn on the dialogs as they come up, and none outlives the
// test that gave it.
#include "platform/testing/modal_steps.h"

#include <QDialog>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ModalSteps, StepsActInTurnOnTheDialogsAsTheyComeUp) {
    testsupport::ModalSteps steps;
    std::vector<QString> seen;
    int looks = 0;
    steps.next([&](QWidget* d) { seen.push_back(d->windowTitle()); })
        .next(
            [&](QWidget* d) {
                seen.push_back(d->windowTitle() + QStringLiteral(" again"));
                QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
            },
            [&] { return ++looks > 3; })
        .next([&](QWidget* d) {
            seen.push_back(d->windowTitle());
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        });
    QDialog first;
    first.setWindowTitle(QStringLiteral("first"));
    EXPECT_EQ(first.exec(), QDialog::Rejected);
    EXPECT_EQ(steps.pending(), 1u);
    QDialog second;
    second.setWindowTitle(QStringLiteral("second"));
    EXPECT_EQ(second.exec(), QDialog::Accepted);
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("first again"), QStringLiteral("second")}));
    EXPECT_EQ(steps.pending(), 0u);
}

void leaveAStepPending(bool& ran) {
    testsupport::ModalSteps steps;
    steps.next([&ran](QWidget*) { ran = true; });
}

// A step whose dialog never came up (a save that needed no question, in a folder named in other
// bytes) stayed on a timer after its test and ran in a later one, reaching into the finished
// test's frame. It fails its own test and never runs after it.
TEST(ModalSteps, AStepLeftPendingFailsItsTestAndNeverRunsAfterIt) {
    bool ran = false;
    EXPECT_NONFATAL_FAILURE(leaveAStepPending(ran), "1 step(s) for a modal dialog never ran");
    testsupport::ModalSteps closer;
    int looks = 0;
    // Up for several looks, long enough for a step left behind to take it first.
    closer.next([](QWidget* d) { d->hide(); }, [&] { return ++looks > 5; });
    QDialog later;
    later.exec();
    EXPECT_FALSE(ran);
}

}  // namespace
