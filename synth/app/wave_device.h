#pragma once
// The wave output device as the streamer uses it: a format query, open, buffers prepared,
// queued and unprepared, close, and the number of buffer-done messages still waiting to be
// delivered to the owner. Every call on the window thread.

#include "platform/audio/output_stream.h"
#include "platform/audio/wave_out.h"
#include "platform/events/poster.h"

namespace synth::app {

using platform::audio::PcmFormat;
using platform::audio::WaveBuffer;
using platform::audio::WaveResult;

class WaveDevice {
public:
    virtual ~WaveDevice() = default;
    virtual WaveResult queryFormat(const PcmFormat& format) = 0;
    // Buffer-done messages go to the owner the device was made with.
    virtual WaveResult open(const PcmFormat& format) = 0;
    virtual WaveResult prepare(WaveBuffer& buffer) = 0;
    virtual WaveResult unprepare(WaveBuffer& buffer) = 0;
    virtual WaveResult write(WaveBuffer& buffer) = 0;
    virtual WaveResult close() = 0;
    // Buffer-done messages posted and not yet delivered: "is a buffer-done message waiting?".
    virtual int pendingDoneNotices() const = 0;
    // Whether the device plays at the sample rate. One that does not (an unpaced file or null
    // output) finishes a buffer as soon as it has it: a waiting done message says nothing then
    // about rendering falling behind.
    virtual bool keepsRealTime() const = 0;
};

// The platform's wave output: the default device ("Wave Mapper"), or an explicit target
// (tests: the null output on a manual clock). Done messages carry `doneMessage`.
class PlatformWaveDevice final : public WaveDevice {
public:
    PlatformWaveDevice(platform::events::PosterPtr owner, int doneMessage,
                       std::optional<platform::audio::OutputTarget> target = std::nullopt)
        : owner_(std::move(owner)), doneMessage_(doneMessage), target_(std::move(target)) {}

    WaveResult queryFormat(const PcmFormat& format) override {
        return platform::audio::WaveOut::queryFormat(platform::audio::kWaveMapper, format);
    }
    WaveResult open(const PcmFormat& format) override {
        return target_ ? out_.open(*target_, format, owner_, doneMessage_)
                       : out_.open(platform::audio::kWaveMapper, format, owner_, doneMessage_);
    }
    WaveResult prepare(WaveBuffer& buffer) override { return out_.prepare(buffer); }
    WaveResult unprepare(WaveBuffer& buffer) override { return out_.unprepare(buffer); }
    WaveResult write(WaveBuffer& buffer) override { return out_.write(buffer); }
    WaveResult close() override { return out_.close(); }
    int pendingDoneNotices() const override { return out_.pendingDoneNotices(); }
    bool keepsRealTime() const override {
        // What SUITE_AUDIO_OUT makes of the default device counts, as open() would use it.
        const auto t = platform::audio::effectiveTarget(target_.value_or(platform::audio::OutputTarget::defaultDevice()));
        const bool software = t.kind == platform::audio::OutputTarget::Kind::Null ||
                              t.kind == platform::audio::OutputTarget::Kind::WaveFile;
        return !(software && t.pacing == platform::audio::Pacing::Unpaced);
    }

    // The wParam of this device's done messages, to tell them from stale ones of another run.
    const platform::audio::WaveOut* handle() const { return &out_; }

private:
    platform::audio::WaveOut out_;
    platform::events::PosterPtr owner_;
    int doneMessage_;
    std::optional<platform::audio::OutputTarget> target_;
};

}  // namespace synth::app
