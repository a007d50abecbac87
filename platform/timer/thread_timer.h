#pragma once
// The real periodic timer: one thread that sleeps to absolute deadlines on the monotonic clock
// (start + n * period), so lateness of one call never accumulates into the next. When the
// thread wakes late by several periods it makes up the missed calls at once (the song's clock
// keeps time); after a stall of more than a second it resynchronises instead of bursting.
// stop() wakes the sleeping thread, so it returns at once unless a tick function is running,
// which it waits for.

#include "platform/timer/periodic_timer.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::timer {

class ThreadTimer final : public PeriodicTimer {
public:
    ThreadTimer() = default;
    ~ThreadTimer() override;
    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;

    bool start(int periodMs, TickFunction tick) override;
    void stop() override;
    bool running() const override;

    // CPU time the timer thread has used since its start, for benchmarks; 0 when not running.
    std::chrono::nanoseconds threadCpuTime() const;

private:
    void run(Clock::time_point origin, std::chrono::nanoseconds period);
    void join();

    std::thread thread_;
    TickFunction tick_;
    std::mutex mutex_;  // guards stopRequested_; never held while the tick function runs
    std::condition_variable wake_;
    bool stopRequested_ = false;
    std::atomic<bool> running_{false};
};

}  // namespace platform::timer
