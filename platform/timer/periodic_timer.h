#pragma once
// A periodic timer: calls a function every period from a thread of its own (ThreadTimer) or
// whenever a test moves its clock on (ManualTimer). Both keep the same contract so that
// players are written once and tested on the manual clock.
//
// Thread rules: start() and stop() are called from one controlling thread (the UI thread).
// The tick function runs on the timer's thread, one call at a time, never concurrently with
// itself. After stop() returns no tick function is running and none will start, so data the
// tick function uses may be freed then.

#include <chrono>
#include <cstdint>
#include <functional>

namespace platform::timer {

using Clock = std::chrono::steady_clock;

struct Tick {
    std::uint64_t number = 0;   // 1 for the first call after start, then 2, 3, ...
    Clock::time_point deadline; // when this call was due: start + number * period
};

using TickFunction = std::function<void(const Tick&)>;

// Periods the timers accept, in milliseconds.
inline constexpr int kMinPeriodMs = 1;
inline constexpr int kMaxPeriodMs = 1000;

class PeriodicTimer {
public:
    virtual ~PeriodicTimer() = default;

    // Starts calling `tick` every `periodMs` (1..1000) milliseconds, the first call one period
    // from now. False, and nothing started, when the period is out of range, the timer runs
    // already or its thread cannot be created.
    virtual bool start(int periodMs, TickFunction tick) = 0;

    // Ends the calls. Idempotent. Called from inside the tick function it only prevents further
    // calls (a thread cannot join itself); the next start() or the destructor joins.
    virtual void stop() = 0;

    virtual bool running() const = 0;
};

}  // namespace platform::timer
