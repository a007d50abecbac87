/*
 * Drives a stream's device work in one of two ways. With RealTime or Unpaced pacing, a thread of
 * the pacer's own runs `run`, which polls running, waitForFrame and rest. With Manual pacing, the
 * clock calls `step` in slices. stateMutex_ and wake_ carry stop requests into those waits, and
 * pumpMutex_ keeps a manual advance from overlapping start or stop.
 */
#include "platform/audio/pacer.h"

#include <algorithm>

namespace platform::audio::detail {

Pacer::Pacer(int sampleRate, Pacing pacing, std::shared_ptr<ManualClock> clock, std::function<void()> run,
             std::function<bool(std::size_t frames)> step)
    : sampleRate_(sampleRate), pacing_(pacing), clock_(std::move(clock)), run_(std::move(run)),
      step_(std::move(step)) {
    if (pacing_ == Pacing::Manual && clock_) {
        clock_->attach(this);
        attached_ = true;
    }
}

Pacer::~Pacer() {
    stop();
    detach();
}

std::size_t Pacer::realTimeSlice() const {
    // With 44100 Hz this gives 441 frames; 1000 Hz gives 10, raised to 64; 384000 Hz gives 3840,
    // under the 4096 cap.
    return std::clamp<std::size_t>(static_cast<std::size_t>(sampleRate_) / 100, 64, kSliceFrames);
}

void Pacer::start() {
    {
        std::lock_guard lock(stateMutex_);
        // Cleared before the thread exists, so the first running() on it already sees true.
        stopRequested_ = false;
    }
    if (pacing_ == Pacing::Manual) {
        std::lock_guard lock(pumpMutex_);
        manualRunning_ = true;
    } else {
        thread_ = std::thread([this] {
            // Taken on the new thread, so waitForFrame deadlines count from the moment `run`
            // begins, not from the start() call.
            threadStart_ = std::chrono::steady_clock::now();
            run_();
        });
    }
}

void Pacer::stop() {
    {
        std::lock_guard lock(stateMutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // Waits for an advance in progress to finish its current slice, then blocks later ones.
    std::lock_guard lock(pumpMutex_);
    manualRunning_ = false;
}

void Pacer::detach() {
    if (attached_) clock_->detach(this);
    attached_ = false;
}

bool Pacer::running() {
    std::lock_guard lock(stateMutex_);
    return !stopRequested_;
}

bool Pacer::waitForFrame(std::uint64_t frames) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = threadStart_ + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(double(frames) / sampleRate_));
    std::unique_lock lock(stateMutex_);
    return !wake_.wait_until(lock, deadline, [&] { return stopRequested_; });
}

bool Pacer::rest() {
    std::unique_lock lock(stateMutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(1), [&] { return stopRequested_; });
}

void Pacer::advanceManual(std::size_t frames) {
    std::lock_guard lock(pumpMutex_);
    while (manualRunning_ && frames > 0) {
        const std::size_t slice = std::min(frames, kSliceFrames);
        frames -= slice;
        // A false step ends this advance and every later one until start() sets the flag again.
        if (!step_(slice)) manualRunning_ = false;
    }
}

}  // namespace platform::audio::detail
