#pragma once
// The jukebox's window timers on QTimer.

#include "jukebox/playback.h"

#include <QTimer>

#include <algorithm>
#include <functional>

namespace jukebox {

// A window timer on a QTimer: fires while enabled with an interval above 0; setting either
// starts the count again.
class QtWindowTimer final : public WindowTimer {
public:
    explicit QtWindowTimer(std::function<void()> fire) {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, std::move(fire));
    }
    void setInterval(int ms) override {
        interval_ = std::max(ms, 0);
        restart();
    }
    void setEnabled(bool on) override {
        enabled_ = on;
        restart();
    }
    int interval() const override { return interval_; }
    bool enabled() const override { return enabled_; }

private:
    void restart() {
        timer_.stop();
        if (enabled_ && interval_ > 0) timer_.start(interval_);
    }
    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = false;
};

}  // namespace jukebox
