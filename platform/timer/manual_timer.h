#pragma once
// A periodic timer driven by hand for tests: time stands still until advance() moves it, and
// each period that passes calls the tick function on the caller's thread, in order.

#include "platform/timer/periodic_timer.h"

namespace platform::timer {

class ManualTimer final : public PeriodicTimer {
public:
    bool start(int periodMs, TickFunction tick) override;
    void stop() override;
    bool running() const override { return running_; }

    // Moves the clock on and makes every call that falls due, each with the clock set to its
    // own deadline. The tick function may call stop(); the remaining calls are then dropped.
    void advance(std::chrono::nanoseconds by);
    void advanceMs(std::int64_t ms) { advance(std::chrono::milliseconds(ms)); }

    // The manual clock: starts at Clock::time_point{} and only moves in advance().
    Clock::time_point now() const { return now_; }
    std::chrono::nanoseconds sinceEpoch() const { return now_.time_since_epoch(); }

    int periodMs() const { return periodMs_; }
    std::uint64_t ticks() const { return ticks_; }   // calls since the last start

private:
    Clock::time_point now_{};
    Clock::time_point origin_{};
    TickFunction tick_;
    int periodMs_ = 0;
    std::uint64_t ticks_ = 0;
    bool running_ = false;
};

}  // namespace platform::timer
