/*
 * Captures from a PortAudio device. The public open function resolves parameters, names the stream
 * after the device and opens it stopped. PortAudio then calls the static callback on its realtime
 * thread, which hands each buffer to the push callback and adds the frame count to an atomic
 * counter the owner reads from any thread. A live device never reports an end, so ended is always
 * false and no end callback is called.
 */
#include "platform/audio/portaudio_input.h"

#include <atomic>

namespace platform::audio::detail {
namespace {

class PortAudioInput final : public InputStream {
public:
    PortAudioInput(const PcmFormat& format, PushCallback push, std::string name)
        : format_(format), push_(std::move(push)), name_(std::move(name)) {}
    ~PortAudioInput() override { (void)close(); }

    std::expected<void, AudioError> open(const PaStreamParameters& p) {
        const PaError e = Pa_OpenStream(&stream_, &p, nullptr, format_.sampleRate, paFramesPerBufferUnspecified,
                                        paClipOff, &PortAudioInput::callback, this);
        if (e != paNoError) {
            stream_ = nullptr;
            return std::unexpected(paError(e, "cannot open " + name_, Direction::Input));
        }
        return {};
    }

    std::expected<void, AudioError> start() override {
        if (!stream_) return std::unexpected(AudioError{AudioError::Kind::Failed, "stream is closed"});
        // Stopping first makes start() work on a running stream too, where Pa_StartStream alone
        // would fail.
        stop();
        const PaError e = Pa_StartStream(stream_);
        if (e != paNoError) return std::unexpected(paError(e, "cannot start " + name_, Direction::Input));
        return {};
    }

    void stop() override {
        // Pa_IsStreamStopped returns 0 only while running; an error (negative) or an already
        // stopped stream leaves it alone. Abort drops pending buffers instead of draining them.
        if (stream_ && Pa_IsStreamStopped(stream_) == 0) Pa_AbortStream(stream_);
    }

    std::expected<void, AudioError> close() override {
        if (!stream_) return {};
        stop();
        const PaError e = Pa_CloseStream(stream_);
        // Cleared even when closing fails, so the destructor does not close again and start()
        // reports a closed stream.
        stream_ = nullptr;
        if (e != paNoError) return std::unexpected(paError(e, "cannot close " + name_, Direction::Input));
        return {};
    }

    std::uint64_t framesCaptured() const override { return captured_.load(std::memory_order_acquire); }
    bool ended() const override { return false; }
    const PcmFormat& format() const override { return format_; }
    std::string deviceName() const override { return name_; }

private:
    static int callback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* self) {
        auto* me = static_cast<PortAudioInput*>(self);
        // Device thread: no locks, no allocation. What the owner does not take is lost, as
        // it would be on any sound card.
        if (input && me->push_)
            me->push_(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(input),
                                                    frames * static_cast<std::size_t>(me->format_.bytesPerFrame())));
        // Counted whether or not push took the frames, or whether there was a push at all, because
        // framesCaptured includes dropped frames; push's return value is not used.
        me->captured_.fetch_add(frames, std::memory_order_acq_rel);
        return paContinue;
    }

    PcmFormat format_;
    PushCallback push_;
    std::string name_;
    PaStream* stream_ = nullptr;
    std::atomic<std::uint64_t> captured_{0};
};

}  // namespace

std::vector<PortAudioDevice> portAudioInputDevices() { return portAudioDevices(Direction::Input); }

std::expected<InputStreamPtr, AudioError> openPortAudioInput(int device, const PcmFormat& format, PushCallback push) {
    auto p = streamParameters(Direction::Input, device, format);
    if (!p) return std::unexpected(p.error());
    // The name falls back to "PortAudio" when the device has no info or no name.
    const PaDeviceInfo* info = Pa_GetDeviceInfo(p->device);
    auto stream =
        std::make_unique<PortAudioInput>(format, std::move(push), info && info->name ? info->name : "PortAudio");
    // On failure the stream is destroyed here; its destructor's close() returns at once, because
    // open() left stream_ null.
    if (auto opened = stream->open(*p); !opened) return std::unexpected(opened.error());
    return InputStreamPtr(std::move(stream));
}

}  // namespace platform::audio::detail
