// SIGTERM and SIGHUP reach the program's end call from the event loop, never from inside the
// signal handler.
#include "platform/shell/end_signals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs the event loop until `done` or five seconds have passed.
template <typename Done>
bool processUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(EndSignals, TermAndHangUpCallTheEndFromTheEventLoop) {
    int ends = 0;
    ASSERT_TRUE(platform::shell::onEndSignals([&] { ++ends; }));
    for (int signal : {SIGTERM, SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal);
        const int before = ends;
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_EQ(ends, before) << "not inside the handler";
        EXPECT_TRUE(processUntil([&] { return ends == before + 1; }));
    }
    // A burst before the event loop runs (logind's SIGTERM and SIGHUP, a closing terminal's two
    // SIGHUPs) is one end: the second signal of it ended the program before its end ran.
    // (A signal a few seconds after the first ends the process: the program-end tests check
    // that in a process of their own.)
    {
        const int before = ends;
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(std::raise(SIGHUP), 0);
        EXPECT_TRUE(processUntil([&] { return ends > before; }));
    }
    // A later call replaces the end.
    bool replaced = false;
    ASSERT_TRUE(platform::shell::onEndSignals([&] { replaced = true; }));
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(processUntil([&] { return replaced; }));
    EXPECT_EQ(ends, 4);

    platform::shell::onEndSignals({});
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
