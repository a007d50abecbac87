/*
 * Puts a PortAudio output stream behind OutputStream. PortAudio's device thread calls fill()
 * through the static callback. fill() pulls frames from the owner's PullCallback, pads a short
 * pull with silence, and records how many frames were handed over and when the latest buffer
 * reaches the DAC. framesPlayed() reads that pair on another thread through a sequence counter and
 * extrapolates from the stream clock. finished() and waitFinished() read flags that the finished
 * callback and stop() set under mutex_. openPortAudioStream builds the parameters, names the
 * stream after the device and opens it stopped, so start() must follow.
 */
#include "platform/audio/portaudio_output.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace platform::audio::detail {
namespace {

class PortAudioOutput final : public OutputStream {
public:
    PortAudioOutput(const PcmFormat& format, PullCallback pull, StreamOptions options, std::string name)
        : format_(format), pull_(std::move(pull)), options_(std::move(options)), name_(std::move(name)) {}
    ~PortAudioOutput() override { (void)close(); }

    std::expected<void, AudioError> open(const PaStreamParameters& p) {
        // `this` is the callback's user data, so the object must stay at one address while the
        // stream is open. paFramesPerBufferUnspecified lets PortAudio choose any buffer size,
        // which fill() handles frame by frame.
        PaError e = Pa_OpenStream(&stream_, nullptr, &p, format_.sampleRate, paFramesPerBufferUnspecified, paClipOff,
                                  &PortAudioOutput::callback, this);
        if (e != paNoError) {
            // Resetting stream_ makes start() report a closed stream and close() return at once.
            stream_ = nullptr;
            return std::unexpected(paError(e, "cannot open " + name_, Direction::Output));
        }
        // PortAudio calls this when the stream goes inactive, after either paComplete or an abort.
        // finished_ copies ended_, so an abort is not reported as finished.
        Pa_SetStreamFinishedCallback(stream_, &PortAudioOutput::finishedCallback);
        return {};
    }

    std::expected<void, AudioError> start() override {
        if (!stream_) return std::unexpected(AudioError{AudioError::Kind::Failed, "stream is closed"});
        // stop() comes first: the counters below, including the plain handed_, are written only
        // while the device thread is not running.
        stop();
        handed_ = 0;
        ended_ = false;
        seq_.store(0);
        baseFrames_.store(0);
        // A negative time means no callback has run yet, and framesPlayed() then returns 0.
        baseTime_.store(-1.0);
        endFrames_.store(UINT64_MAX);
        {
            std::lock_guard lock(mutex_);
            // stop() above just set aborted_; clearing it keeps the next waitFinished from
            // returning at once.
            finished_ = false;
            aborted_ = false;
        }
        PaError e = Pa_StartStream(stream_);
        if (e != paNoError) return std::unexpected(paError(e, "cannot start " + name_, Direction::Output));
        return {};
    }

    void stop() override {
        // Pa_IsStreamStopped returns 0 only for a running stream. Abort drops queued buffers
        // instead of playing them out.
        if (stream_ && Pa_IsStreamStopped(stream_) == 0) Pa_AbortStream(stream_);
        {
            std::lock_guard lock(mutex_);
            aborted_ = true;
        }
        wake_.notify_all();
    }

    std::expected<void, AudioError> close() override {
        if (!stream_) return {};
        stop();
        PaError e = Pa_CloseStream(stream_);
        // stream_ is cleared even when closing fails, so a second close() returns success.
        stream_ = nullptr;
        if (e != paNoError) return std::unexpected(paError(e, "cannot close " + name_, Direction::Output));
        return {};
    }

    // The frames handed to the device before the latest callback, plus the time elapsed since
    // that callback's first frame reached the speaker.
    std::uint64_t framesPlayed() const override {
        if (!stream_) return 0;
        std::uint64_t base;
        double time;
        std::uint32_t s0, s1;
        // The writer makes seq_ odd before updating the pair and even after. A changed or odd
        // value means a callback was mid-update, so the loop retries until base and time come from
        // one callback.
        do {
            s0 = seq_.load(std::memory_order_acquire);
            base = baseFrames_.load(std::memory_order_relaxed);
            time = baseTime_.load(std::memory_order_relaxed);
            s1 = seq_.load(std::memory_order_acquire);
        } while (s0 != s1 || (s0 & 1));
        if (time < 0) return 0;
        const double now = Pa_GetStreamTime(stream_);
        // With base 4800, time 1.000, now 1.005 and 48000 Hz, ahead is 240, so played is 5040. A
        // DAC time still in the future counts as zero.
        const double ahead = std::max(0.0, now - time) * format_.sampleRate;
        std::uint64_t played = base + static_cast<std::uint64_t>(ahead);
        // The cap keeps extrapolation past the last callback from counting frames never handed
        // over. After the end, endFrames_ also leaves out the silence padding.
        played = std::min(played, handedAtomic_.load(std::memory_order_relaxed));
        return std::min(played, endFrames_.load(std::memory_order_relaxed));
    }

    bool finished() const override {
        std::lock_guard lock(mutex_);
        return finished_;
    }
    bool waitFinished(std::chrono::milliseconds timeout) override {
        std::unique_lock lock(mutex_);
        // Ends on finish, stop() or timeout; only a finish by short pull returns true.
        wake_.wait_for(lock, timeout, [&] { return finished_ || aborted_; });
        return finished_;
    }
    const PcmFormat& format() const override { return format_; }
    std::string deviceName() const override { return name_; }

private:
    static int callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                        PaStreamCallbackFlags, void* self) {
        return static_cast<PortAudioOutput*>(self)->fill(static_cast<std::uint8_t*>(output), frames, time);
    }
    static void finishedCallback(void* self) {
        auto* me = static_cast<PortAudioOutput*>(self);
        {
            std::lock_guard lock(me->mutex_);
            me->finished_ = me->ended_;
        }
        me->wake_.notify_all();
    }

    // Device thread: no locks, no allocation.
    int fill(std::uint8_t* out, unsigned long frames, const PaStreamCallbackTimeInfo* time) {
        const std::size_t frameBytes = static_cast<std::size_t>(format_.bytesPerFrame());
        // With no pull callback, got is 0 and the whole buffer is silence.
        std::size_t got = pull_ ? pull_(std::span<std::uint8_t>(out, frames * frameBytes)) : 0;
        got = std::min<std::size_t>(got, frames);
        // With 256 frames asked, 100 got and 4-byte frames, 624 bytes from offset 400 are filled
        // with silence.
        if (got < frames) std::memset(out + got * frameBytes, format_.silenceByte(), (frames - got) * frameBytes);
        double dac = time ? time->outputBufferDacTime : 0.0;
        // When the host gives no positive DAC time, the callback's current time stands in for it.
        if (dac <= 0.0 && time) dac = time->currentTime;
        seq_.fetch_add(1, std::memory_order_acq_rel);
        // handed_ still excludes this buffer, so the pair says which frame reaches the speaker at
        // dac.
        baseFrames_.store(handed_, std::memory_order_relaxed);
        baseTime_.store(dac, std::memory_order_relaxed);
        seq_.fetch_add(1, std::memory_order_acq_rel);
        const bool end = got < frames && options_.end == StreamEnd::FinishOnShortPull;
        // Without FinishOnShortPull, padding counts as played frames; at the end only the frames
        // really pulled count.
        handed_ += end ? got : frames;
        handedAtomic_.store(handed_, std::memory_order_relaxed);
        if (end) {
            ended_ = true;
            endFrames_.store(handed_, std::memory_order_relaxed);
            // paComplete lets PortAudio finish the queued audio, then it calls finishedCallback.
            return paComplete;
        }
        return paContinue;
    }

    PcmFormat format_;
    PullCallback pull_;
    StreamOptions options_;
    std::string name_;
    PaStream* stream_ = nullptr;

    std::uint64_t handed_ = 0;  // device thread only (and start() while stopped)
    std::atomic<bool> ended_{false};  // set by the device thread, read by the finished callback
    // Copy of handed_ that framesPlayed() can read from other threads.
    std::atomic<std::uint64_t> handedAtomic_{0};
    std::atomic<std::uint32_t> seq_{0};
    std::atomic<std::uint64_t> baseFrames_{0};
    std::atomic<double> baseTime_{-1.0};
    // UINT64_MAX until the end, so it caps nothing before then.
    std::atomic<std::uint64_t> endFrames_{UINT64_MAX};

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // finished_ and aborted_ are only touched under mutex_, which waitFinished's predicate relies
    // on.
    bool finished_ = false;
    bool aborted_ = false;
};

}  // namespace

std::vector<PortAudioDevice> portAudioOutputDevices() { return portAudioDevices(Direction::Output); }

std::expected<void, AudioError> portAudioSupports(int device, const PcmFormat& format) {
    auto p = streamParameters(Direction::Output, device, format);
    if (!p) return std::unexpected(p.error());
    // The null first argument asks about output only; any result but paFormatIsSupported becomes
    // the error.
    const PaError e = Pa_IsFormatSupported(nullptr, &*p, format.sampleRate);
    if (e != paFormatIsSupported) return std::unexpected(paError(e, "format refused", Direction::Output));
    return {};
}

std::expected<OutputStreamPtr, AudioError> openPortAudioStream(int device, const PcmFormat& format, PullCallback pull,
                                                               StreamOptions options) {
    auto p = streamParameters(Direction::Output, device, format);
    if (!p) return std::unexpected(p.error());
    const PaDeviceInfo* info = Pa_GetDeviceInfo(p->device);
    auto stream = std::make_unique<PortAudioOutput>(format, std::move(pull), std::move(options),
                                                    info && info->name ? info->name : "PortAudio");
    // On failure the stream is destroyed; its close() sees a null stream_ and does nothing.
    if (auto opened = stream->open(*p); !opened) return std::unexpected(opened.error());
    return OutputStreamPtr(std::move(stream));
}

}  // namespace platform::audio::detail
