#pragma once
// Internal: the outputs that need no sound card, the null output and the WAVE-file output,
// paced in real time on their own thread, unpaced, or by a ManualClock.

#include "platform/audio/output_stream.h"

#include <atomic>
#include <condition_variable>
#include <thread>

namespace platform::audio::detail {

// Receives the frames the callback delivered (never the silence padding), on the device
// thread. A failure is kept and reported by finish().
class Sink {
public:
    virtual ~Sink() = default;
    virtual void consume(std::span<const std::uint8_t> frames) = 0;
    virtual std::expected<void, AudioError> finish() = 0;  // owner's thread, once
    virtual std::string name() const = 0;
};

std::unique_ptr<Sink> makeNullSink();
std::expected<std::unique_ptr<Sink>, AudioError> makeWaveFileSink(const std::filesystem::path& path,
                                                                   const PcmFormat& format);

class SoftwareOutput final : public OutputStream, private ManualClock::Client {
public:
    SoftwareOutput(std::unique_ptr<Sink> sink, const PcmFormat& format, PullCallback pull, StreamOptions options,
                   Pacing pacing, std::shared_ptr<ManualClock> clock);
    ~SoftwareOutput() override;

    std::expected<void, AudioError> start() override;
    void stop() override;
    std::expected<void, AudioError> close() override;
    std::uint64_t framesPlayed() const override { return played_.load(std::memory_order_acquire); }
    bool finished() const override { return finished_.load(std::memory_order_acquire); }
    bool waitFinished(std::chrono::milliseconds timeout) override;
    const PcmFormat& format() const override { return format_; }
    std::string deviceName() const override;

private:
    void advanceManual(std::size_t frames) override;
    void run();
    // Pulls one slice into the sink; returns the frames it stands for. `ended`: the stream
    // finished with this slice.
    std::size_t pumpSlice(std::size_t frames, bool* shortPull, bool* ended);
    void markFinished();
    void stopThread();

    std::unique_ptr<Sink> sink_;
    PcmFormat format_;
    PullCallback pull_;
    StreamOptions options_;
    Pacing pacing_;
    std::shared_ptr<ManualClock> clock_;
    std::vector<std::uint8_t> buffer_;  // one slice, allocated once

    std::mutex pumpMutex_;              // manual pacing: advance against stop
    bool manualRunning_ = false;        // under pumpMutex_

    std::thread thread_;
    std::mutex stateMutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;        // under stateMutex_
    bool waitAborted_ = false;          // under stateMutex_: stop() ends waitFinished
    std::atomic<std::uint64_t> played_{0};
    std::atomic<bool> finished_{false};
    bool closed_ = false;
};

inline constexpr std::size_t kSliceFrames = 4096;

}  // namespace platform::audio::detail
