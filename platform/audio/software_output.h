#pragma once
// Internal: the outputs that need no sound card, the null output and the WAVE-file output,
// paced in real time on their own thread, unpaced, or by a ManualClock.

#include "platform/audio/output_stream.h"
#include "platform/audio/pacer.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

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
// Frames past `maxDataBytes` of sample data are dropped (no more than a WAVE file's 4 GiB).
std::expected<std::unique_ptr<Sink>, AudioError> makeWaveFileSink(const std::filesystem::path& path,
                                                                   const PcmFormat& format,
                                                                   std::uint64_t maxDataBytes = UINT64_MAX);

class SoftwareOutput final : public OutputStream {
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
    void run();
    bool step(std::size_t frames);
    // Pulls one slice into the sink; returns the frames it stands for. `ended`: the stream
    // finished with this slice.
    std::size_t pumpSlice(std::size_t frames, bool* shortPull, bool* ended);
    void markFinished();

    std::unique_ptr<Sink> sink_;
    PcmFormat format_;
    PullCallback pull_;
    StreamOptions options_;
    std::vector<std::uint8_t> buffer_;  // one slice, allocated once

    std::mutex finishMutex_;
    std::condition_variable finishWake_;
    bool waitAborted_ = false;          // under finishMutex_: stop() ends waitFinished
    std::atomic<std::uint64_t> played_{0};
    std::atomic<bool> finished_{false};
    bool closed_ = false;
    Pacer pacer_;                       // last: its thread stops before the rest goes
};

}  // namespace platform::audio::detail
