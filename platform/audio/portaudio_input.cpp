#include "platform/audio/portaudio_input.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>

#include <atomic>
#include <cerrno>

namespace platform::audio::detail {
namespace {

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Initialised once and never terminated: streams may be closed by static destructors in any
// order. Pa_Initialize counts its callers, so this and the output backend may both call it.
bool portAudioReady() {
    static const bool ready = [] {
        snd_lib_error_set_handler(quietAlsa);
        return Pa_Initialize() == paNoError;
    }();
    return ready;
}

AudioError paError(PaError e, const std::string& what) {
    AudioError err;
    switch (e) {
    case paInvalidDevice: err.kind = AudioError::Kind::NoDevice; break;
    case paDeviceUnavailable: err.kind = AudioError::Kind::Busy; break;
    case paSampleFormatNotSupported: case paInvalidSampleRate: case paInvalidChannelCount:
        err.kind = AudioError::Kind::BadFormat; break;
    case paInsufficientMemory: err.kind = AudioError::Kind::NoMemory; break;
    case paUnanticipatedHostError: {
        // ALSA reports a capture device that another program holds as EBUSY.
        const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
        err.kind = host && host->errorCode == -EBUSY ? AudioError::Kind::Busy : AudioError::Kind::Failed;
        break;
    }
    default: err.kind = AudioError::Kind::Failed; break;
    }
    err.message = what + ": " + Pa_GetErrorText(e);
    return err;
}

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
            return std::unexpected(paError(e, "cannot open " + name_));
        }
        return {};
    }

    std::expected<void, AudioError> start() override {
        if (!stream_) return std::unexpected(AudioError{AudioError::Kind::Failed, "stream is closed"});
        stop();
        const PaError e = Pa_StartStream(stream_);
        if (e != paNoError) return std::unexpected(paError(e, "cannot start " + name_));
        return {};
    }

    void stop() override {
        if (stream_ && Pa_IsStreamStopped(stream_) == 0) Pa_AbortStream(stream_);
    }

    std::expected<void, AudioError> close() override {
        if (!stream_) return {};
        stop();
        const PaError e = Pa_CloseStream(stream_);
        stream_ = nullptr;
        if (e != paNoError) return std::unexpected(paError(e, "cannot close " + name_));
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

std::vector<PortAudioInputDevice> portAudioInputDevices() {
    std::vector<PortAudioInputDevice> list;
    if (!portAudioReady()) return list;
    const int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info && info->maxInputChannels > 0) list.push_back({i, info->name ? info->name : "?"});
    }
    return list;
}

std::expected<InputStreamPtr, AudioError> openPortAudioInput(int device, const PcmFormat& format, PushCallback push) {
    if (!portAudioReady()) return std::unexpected(AudioError{AudioError::Kind::NoDevice, "PortAudio did not start"});
    const PaDeviceIndex index = device < 0 ? Pa_GetDefaultInputDevice() : device;
    if (index == paNoDevice || index < 0 || index >= Pa_GetDeviceCount())
        return std::unexpected(AudioError{AudioError::Kind::NoDevice, "no PortAudio input device"});
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (!info || info->maxInputChannels < format.channels)
        return std::unexpected(AudioError{AudioError::Kind::NoDevice, "device has too few input channels"});
    PaStreamParameters p{};
    p.device = index;
    p.channelCount = format.channels;
    p.sampleFormat = format.bitsPerSample == 8 ? paUInt8 : paInt16;
    p.suggestedLatency = info->defaultHighInputLatency;
    auto stream = std::make_unique<PortAudioInput>(format, std::move(push), info->name ? info->name : "PortAudio");
    if (auto opened = stream->open(p); !opened) return std::unexpected(opened.error());
    return InputStreamPtr(std::move(stream));
}

}  // namespace platform::audio::detail
