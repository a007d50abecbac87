#include "platform/timer/thread_timer.h"

#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace platform::timer {

namespace {

// The timer thread wants to wake on time: no timer slack (default 50 us) and, where the system
// allows it, the lowest real-time priority. Both are best effort; refusal is not an error.
void tuneTimerThread() {
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    sched_param param{};
    param.sched_priority = ::sched_get_priority_min(SCHED_FIFO);
    ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param);
}

constexpr auto kResyncAfter = std::chrono::seconds(1);

// The timer whose tick function this thread is running, so that stop() from inside a tick
// needs no look at the std::thread object that the controlling thread owns.
thread_local const ThreadTimer* tlsRunningTimer = nullptr;

}  // namespace

ThreadTimer::~ThreadTimer() {
    stop();
    join();
}

bool ThreadTimer::start(int periodMs, TickFunction tick) {
    if (periodMs < kMinPeriodMs || periodMs > kMaxPeriodMs || !tick || running_.load())
        return false;
    join();  // a thread that stopped itself from its tick function
    tick_ = std::move(tick);
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    running_.store(true);
    const auto period = std::chrono::nanoseconds(std::chrono::milliseconds(periodMs));
    const auto origin = Clock::now();
    try {
        thread_ = std::thread([this, origin, period] { run(origin, period); });
    } catch (const std::system_error&) {
        running_.store(false);
        tick_ = nullptr;
        return false;
    }
    return true;
}

void ThreadTimer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_one();
    if (tlsRunningTimer != this)
        join();
    running_.store(false);
}

void ThreadTimer::join() {
    if (thread_.joinable()) {
        thread_.join();
        tick_ = nullptr;
    }
}

bool ThreadTimer::running() const { return running_.load(); }

std::chrono::nanoseconds ThreadTimer::threadCpuTime() const {
    if (!running_.load() || !thread_.joinable())
        return {};
    clockid_t cid{};
    if (::pthread_getcpuclockid(const_cast<std::thread&>(thread_).native_handle(), &cid) != 0)
        return {};
    timespec ts{};
    if (::clock_gettime(cid, &ts) != 0)
        return {};
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

void ThreadTimer::run(Clock::time_point origin, std::chrono::nanoseconds period) {
    tuneTimerThread();
    tlsRunningTimer = this;
    std::uint64_t number = 0;
    Clock::time_point deadline = origin + period;
    std::unique_lock lock(mutex_);
    // The wait is to an absolute time on the steady clock (CLOCK_MONOTONIC underneath), and
    // stop() ends it at once instead of after the rest of a period of up to a second.
    while (!wake_.wait_until(lock, deadline, [this] { return stopRequested_; })) {
        lock.unlock();
        // Late by a few periods: the loop comes straight back here and makes up the calls.
        // Late by more than a second (suspend, debugger): skip to the current period.
        const auto late = Clock::now() - deadline;
        if (late > kResyncAfter) {
            const auto missed = late / period;
            deadline += missed * period;
            number += static_cast<std::uint64_t>(missed);
        }
        ++number;
        tick_(Tick{number, deadline});
        deadline += period;
        lock.lock();
    }
}

}  // namespace platform::timer
