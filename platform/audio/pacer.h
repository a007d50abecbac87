#pragma once
// Internal: the device thread of the streams that need no sound card (null and WAVE file, out
// and in): a thread of the stream's own, paced in real time or unpaced, or the thread that
// calls ManualClock::advance.

#include "platform/audio/output_stream.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::audio::detail {

// The most frames one pull or push moves.
inline constexpr std::size_t kSliceFrames = 4096;

class Pacer final : private ManualClock::Client {
public:
    // `run` is the body of the stream's thread (RealTime and Unpaced). `step` moves a slice of
    // at most kSliceFrames frames for ManualClock::advance, under the pacer's lock, and
    // returns false once the stream has ended (no step runs again until the next start()).
    // With Manual pacing the pacer is on `clock` from here until detach().
    Pacer(int sampleRate, Pacing pacing, std::shared_ptr<ManualClock> clock, std::function<void()> run,
          std::function<bool(std::size_t frames)> step);
    ~Pacer() override;  // stops and detaches
    Pacer(const Pacer&) = delete;
    Pacer& operator=(const Pacer&) = delete;

    Pacing pacing() const { return pacing_; }
    // About 10 ms of frames (64..kSliceFrames): the slice of real-time pacing.
    std::size_t realTimeSlice() const;

    // Owner's thread, while stopped: starts the thread, or lets the clock's advances through.
    void start();
    // Owner's thread: returns once `run` has returned and no `step` runs until the next start().
    void stop();
    // Owner's thread, once stopped for good: takes the pacer off the manual clock.
    void detach();

    // For `run`, on the pacer's thread; each is false once stop() has been asked.
    bool running();
    // Waits until `frames` frames of real time have passed since the thread started.
    bool waitForFrame(std::uint64_t frames);
    // Waits a millisecond: an unpaced stream's rest while the other side does not keep up.
    bool rest();

private:
    void advanceManual(std::size_t frames) override;

    int sampleRate_;
    Pacing pacing_;
    std::shared_ptr<ManualClock> clock_;
    std::function<void()> run_;
    std::function<bool(std::size_t)> step_;
    bool attached_ = false;

    std::mutex pumpMutex_;        // manual pacing: advance against stop
    bool manualRunning_ = false;  // under pumpMutex_

    std::thread thread_;
    std::chrono::steady_clock::time_point threadStart_;  // the pacer's thread only
    std::mutex stateMutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;  // under stateMutex_
};

}  // namespace platform::audio::detail
