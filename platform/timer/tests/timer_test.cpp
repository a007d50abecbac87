#include "platform/timer/manual_timer.h"
#include "platform/timer/thread_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform::timer;
using namespace std::chrono_literals;

namespace {

// Waits (polling) until pred() holds or a generous limit passes; false on the limit.
template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit = 5000ms) {
    const auto until = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace

TEST(TimerStart, RefusesPeriodsOutOfRangeAndASecondStart) {
    struct Case { int periodMs; bool ok; };
    const Case cases[] = {{-1, false}, {0, false}, {1, true}, {2, true}, {5, true}, {1000, true}, {1001, false}};
    for (const auto& c : cases) {
        ManualTimer manual;
        ThreadTimer threaded;
        EXPECT_EQ(manual.start(c.periodMs, [](const Tick&) {}), c.ok) << c.periodMs;
        EXPECT_EQ(threaded.start(c.periodMs, [](const Tick&) {}), c.ok) << c.periodMs;
        if (c.ok) {
            EXPECT_FALSE(manual.start(c.periodMs, [](const Tick&) {}));
            EXPECT_FALSE(threaded.start(c.periodMs, [](const Tick&) {}));
        }
        threaded.stop();
        EXPECT_FALSE(threaded.running());
    }
    ManualTimer manual;
    EXPECT_FALSE(manual.start(1, nullptr));
}

TEST(ManualTimer, CallsOncePerPeriodAtItsDeadlineWithTheClockThere) {
    ManualTimer timer;
    std::vector<std::pair<std::uint64_t, std::int64_t>> calls;  // number, ms of the clock
    ASSERT_TRUE(timer.start(5, [&](const Tick& t) {
        EXPECT_EQ(t.deadline, timer.now());
        calls.emplace_back(t.number, std::chrono::duration_cast<std::chrono::milliseconds>(timer.sinceEpoch()).count());
    }));
    timer.advanceMs(4);
    EXPECT_TRUE(calls.empty());
    timer.advanceMs(8);   // 12 ms: calls at 5 and 10
    timer.advanceMs(3);   // 15 ms: call at 15
    const std::vector<std::pair<std::uint64_t, std::int64_t>> expected = {{1, 5}, {2, 10}, {3, 15}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(timer.sinceEpoch(), 15ms);
}

TEST(ManualTimer, StopInsideTheTickDropsTheRestAndTimeStillMoves) {
    ManualTimer timer;
    int calls = 0;
    ASSERT_TRUE(timer.start(1, [&](const Tick& t) {
        ++calls;
        if (t.number == 3)
            timer.stop();
    }));
    timer.advanceMs(10);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.sinceEpoch(), 10ms);
    // A new start counts from the current clock.
    ASSERT_TRUE(timer.start(2, [&](const Tick& t) { EXPECT_EQ(t.deadline.time_since_epoch(), 12ms); ++calls; }));
    timer.advanceMs(3);
    EXPECT_EQ(calls, 4);
}

TEST(ThreadTimer, DeadlinesAreAbsoluteAndNoCallFollowsStop) {
    ThreadTimer timer;
    std::mutex m;
    std::vector<Tick> ticks;
    std::atomic<int> count{0};
    ASSERT_TRUE(timer.start(1, [&](const Tick& t) {
        std::lock_guard lock(m);
        ticks.push_back(t);
        count.fetch_add(1);
    }));
    EXPECT_TRUE(timer.running());
    ASSERT_TRUE(waitFor([&] { return count.load() >= 20; }));
    timer.stop();
    const int atStop = count.load();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(count.load(), atStop) << "a tick ran after stop() returned";
    std::lock_guard lock(m);
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        // Deadlines step by exactly one period (or a whole number of periods after a resync).
        EXPECT_GT(ticks[i].number, ticks[i - 1].number);
        EXPECT_EQ(ticks[i].deadline - ticks[i - 1].deadline, (ticks[i].number - ticks[i - 1].number) * 1ms);
    }
    EXPECT_FALSE(timer.running());
}

TEST(ThreadTimer, StopFromItsOwnTickEndsCallsAndAStartAfterwardsWorks) {
    ThreadTimer timer;
    std::atomic<int> count{0};
    ASSERT_TRUE(timer.start(2, [&](const Tick&) {
        if (count.fetch_add(1) == 2)
            timer.stop();
    }));
    ASSERT_TRUE(waitFor([&] { return !timer.running(); }));
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(count.load(), 3);
    std::atomic<int> second{0};
    ASSERT_TRUE(timer.start(1, [&](const Tick&) { second.fetch_add(1); }));
    ASSERT_TRUE(waitFor([&] { return second.load() >= 3; }));
    timer.stop();
    EXPECT_EQ(count.load(), 3);
}

TEST(ThreadTimer, DestructionWhileRunningJoins) {
    auto shared = std::make_shared<std::atomic<int>>(0);
    {
        ThreadTimer timer;
        ASSERT_TRUE(timer.start(1, [shared](const Tick&) { shared->fetch_add(1); }));
        ASSERT_TRUE(waitFor([&] { return shared->load() >= 2; }));
    }
    const int after = shared->load();
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(shared->load(), after);
}

// stop() joined a thread asleep until its next deadline, so stopping a one-second timer held
// the UI thread for the rest of the period (up to a second). It now wakes the thread, at any
// moment of the period: before the first tick, just after start, mid-period, after a tick.
TEST(ThreadTimer, StopReturnsAtOnceAtAnyMomentOfALongPeriod) {
    struct Case { std::chrono::milliseconds before; bool afterATick; };
    const Case cases[] = {{0ms, false}, {5ms, false}, {300ms, false}, {650ms, false}, {20ms, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before.count() << " ms" << (c.afterATick ? " after a tick" : ""));
        ThreadTimer timer;
        std::atomic<int> ticks{0};
        ASSERT_TRUE(timer.start(kMaxPeriodMs, [&](const Tick&) { ticks.fetch_add(1); }));
        if (c.afterATick) {
            ASSERT_TRUE(waitFor([&] { return ticks.load() == 1; }));
        }
        std::this_thread::sleep_for(c.before);
        const auto stopAt = Clock::now();
        timer.stop();
        // Generous, for sanitizer builds on a busy machine; the fault took 350 ms to a second.
        EXPECT_LT(Clock::now() - stopAt, 200ms);
        EXPECT_FALSE(timer.running());
        EXPECT_EQ(ticks.load(), c.afterATick ? 1 : 0);
    }
}

// Data a tick function uses may be freed once stop() returns, so stop() still waits for a
// tick that is running when it is called.
TEST(ThreadTimer, StopWaitsForTheTickInProgress) {
    ThreadTimer timer;
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    ASSERT_TRUE(timer.start(1, [&](const Tick&) {
        if (inside.exchange(true))
            return;
        std::this_thread::sleep_for(50ms);
        finished.store(true);
    }));
    ASSERT_TRUE(waitFor([&] { return inside.load(); }));
    timer.stop();
    EXPECT_TRUE(finished.load());
}
