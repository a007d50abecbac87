#pragma once
// A WindowTimer for tests: keeps its interval and state; the test fires it by calling the
// owner's handler.

#include "jukebox/playback.h"

namespace jukebox {

class FakeTimer final : public WindowTimer {
public:
    void setInterval(int ms) override { interval_ = ms; }
    void setEnabled(bool on) override { enabled_ = on; }
    int interval() const override { return interval_; }
    bool enabled() const override { return enabled_; }
    bool wouldFire() const { return enabled_ && interval_ > 0; }

private:
    int interval_ = 1000;
    bool enabled_ = false;
};

}  // namespace jukebox
