/*
 * ManualTimer implements PeriodicTimer on a clock that only advance() moves. start() fixes the
 * origin at the current manual time and resets the count. advance() walks deadlines origin +
 * period × n up to its target, setting the clock to each deadline before calling the tick. stop()
 * clears running_, which ends that walk.
 */
#include "platform/timer/manual_timer.h"

namespace platform::timer {

// A running timer must be stopped before it can start again.
bool ManualTimer::start(int periodMs, TickFunction tick) {
    if (periodMs < kMinPeriodMs || periodMs > kMaxPeriodMs || !tick || running_)
        return false;
    tick_ = std::move(tick);
    periodMs_ = periodMs;
    origin_ = now_;
    ticks_ = 0;
    running_ = true;
    return true;
}

void ManualTimer::stop() {
    running_ = false;
}

void ManualTimer::advance(std::chrono::nanoseconds by) {
    const Clock::time_point target = now_ + by;
    const auto period = std::chrono::nanoseconds(std::chrono::milliseconds(periodMs_));
    while (running_) {
        // Each deadline is computed from the count, not summed, so it never drifts. With a 10 ms
        // period and origin 0, advancing 25 ms fires at 10 and 20, stops at 30, and leaves the
        // clock at 25.
        const Clock::time_point deadline = origin_ + period * static_cast<std::int64_t>(ticks_ + 1);
        if (deadline > target)
            break;
        now_ = deadline;
        ++ticks_;
        // Keep a copy: the tick function may stop this timer and start it again.
        TickFunction tick = tick_;
        tick(Tick{ticks_, deadline});
    }
    // The clock reaches the target even if a tick stopped the timer.
    now_ = target;
}

}  // namespace platform::timer
