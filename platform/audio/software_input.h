#pragma once
// Internal: the inputs that need no sound card: the null input (silence) and the WAVE-file
// input, paced in real time on their own thread, unpaced, or by a ManualClock.

#include "platform/audio/input_stream.h"
#include "platform/audio/pacer.h"

#include <atomic>

namespace platform::audio::detail {

class SoftwareInput final : public InputStream {
public:
    enum class Source { Silence, Samples };

    // Source::Samples pushes `samples` (whole frames of `format`) once and then ends;
    // Source::Silence pushes silence for ever.
    SoftwareInput(std::string name, Source source, std::vector<std::uint8_t> samples, const PcmFormat& format,
                  PushCallback push, EndCallback onEnd, Pacing pacing, std::shared_ptr<ManualClock> clock);
    ~SoftwareInput() override;

    std::expected<void, AudioError> start() override;
    void stop() override;
    std::expected<void, AudioError> close() override;
    std::uint64_t framesCaptured() const override { return captured_.load(std::memory_order_acquire); }
    bool ended() const override { return ended_.load(std::memory_order_acquire); }
    const PcmFormat& format() const override { return format_; }
    std::string deviceName() const override { return name_; }

private:
    void run();
    bool step(std::size_t frames);
    // Offers up to `frames` frames; returns the frames the source moved on by (all of them on
    // a real-time source, only those taken otherwise). Device thread.
    std::size_t deliver(std::size_t frames, bool realTime);

    std::string name_;
    Source source_;
    std::vector<std::uint8_t> samples_;
    std::vector<std::uint8_t> silence_;  // one slice, made once
    PcmFormat format_;
    PushCallback push_;
    EndCallback onEnd_;

    std::size_t position_ = 0;  // bytes of samples_ delivered; device thread (and start/stop)
    std::atomic<std::uint64_t> captured_{0};
    std::atomic<bool> ended_{false};
    bool closed_ = false;
    Pacer pacer_;  // last: its thread stops before the rest goes
};

// Reads a WAVE file for the input: NoDevice when it cannot be read, BadFile when it does not
// parse, BadFormat when its format is not `format`.
std::expected<std::vector<std::uint8_t>, AudioError> readInputWaveFile(const std::filesystem::path& path,
                                                                      const PcmFormat& format);

}  // namespace platform::audio::detail
