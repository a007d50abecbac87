#pragma once
// Window timers on a clock moved by hand, in milliseconds, for programs whose timers sit behind
// a small interface of their own: a running timer fires every period until stopped; starting it
// again starts its period anew. Timers fire in time order; one started or stopped by a firing
// takes effect at once.

#include <cstdint>
#include <functional>
#include <map>

namespace testsupport {

class ManualTimers {
public:
    std::function<void(int id)> fire;

    void start(int id, int periodMs) { timers_[id] = Timer{periodMs > 0 ? periodMs : 1, now_ + (periodMs > 0 ? periodMs : 1)}; }
    void stop(int id) { timers_.erase(id); }
    bool running(int id) const { return timers_.count(id) != 0; }
    std::int64_t now() const { return now_; }

    // Moves the clock on by `ms`, firing every timer that falls due on the way.
    void advance(std::int64_t ms) {
        const std::int64_t target = now_ + ms;
        while (true) {
            int id = -1;
            std::int64_t due = target + 1;
            for (const auto& [tid, t] : timers_)
                if (t.next < due) {
                    due = t.next;
                    id = tid;
                }
            if (id < 0) break;
            now_ = due;
            timers_[id].next += timers_[id].period;
            if (fire) fire(id);
        }
        now_ = target;
    }

private:
    struct Timer {
        int period = 1;
        std::int64_t next = 0;
    };
    std::map<int, Timer> timers_;
    std::int64_t now_ = 0;
};

}  // namespace testsupport
