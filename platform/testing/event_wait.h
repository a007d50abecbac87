#pragma once
// waitFor(predicate, timeout): runs the event loop until the predicate holds, as QTest::qWaitFor
// does, but wakes for each event instead of sleeping 10 ms between passes. A test that steps
// through thousands of posted events (an unpaced output refilled buffer by buffer) spends its
// time on them rather than on the sleeps. A short timer also wakes the loop, for predicates that
// no event announces (a thread's state, a file).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace testsupport {

template <class Predicate>
[[nodiscard]] bool waitFor(Predicate predicate, int timeoutMs = 5000) {
    if (predicate()) return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QTimer wake;
    wake.start(2);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (predicate()) return true;
    } while (!deadline.hasExpired());
    return false;
}

}  // namespace testsupport
