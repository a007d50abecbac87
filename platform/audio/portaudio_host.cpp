/*
 * Starts PortAudio once with ALSA's error printer silenced, lists devices with channels in one
 * direction, builds stream parameters for a device and format, and turns PortAudio error codes
 * into AudioError kinds. The output and input backends each call these. Every entry point calls
 * portAudioReady first, so PortAudio is started lazily on first use.
 */
#include "platform/audio/portaudio_host.h"

#include <alsa/asoundlib.h>

#include <cerrno>

namespace platform::audio::detail {
namespace {

// ALSA prints every failed card probe to stderr; a machine without sound is not an error.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

int channelsOf(const PaDeviceInfo& info, Direction direction) {
    return direction == Direction::Output ? info.maxOutputChannels : info.maxInputChannels;
}

}  // namespace

bool portAudioReady() {
    static const bool ready = [] {
        // The handler is set before Pa_Initialize, so the card probes made during initialisation
        // are silenced too.
        snd_lib_error_set_handler(quietAlsa);
        // The result is cached in a function-local static, so a failed start is never retried in
        // this process.
        return Pa_Initialize() == paNoError;
    }();
    return ready;
}

std::vector<PortAudioDevice> portAudioDevices(Direction direction) {
    std::vector<PortAudioDevice> list;
    if (!portAudioReady()) return list;
    const int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        // Each entry keeps PortAudio's own index, so the indices can have gaps where a device has
        // no channels in this direction. A null name is shown as "?".
        if (info && channelsOf(*info, direction) > 0) list.push_back({i, info->name ? info->name : "?"});
    }
    return list;
}

std::expected<PaStreamParameters, AudioError> streamParameters(Direction direction, int device,
                                                               const PcmFormat& format) {
    if (!portAudioReady()) return std::unexpected(AudioError{AudioError::Kind::NoDevice, "PortAudio did not start"});
    const bool output = direction == Direction::Output;
    const std::string side = output ? "output" : "input";
    const PaDeviceIndex index =
        device >= 0 ? device : output ? Pa_GetDefaultOutputDevice() : Pa_GetDefaultInputDevice();
    if (index == paNoDevice || index < 0 || index >= Pa_GetDeviceCount())
        return std::unexpected(AudioError{AudioError::Kind::NoDevice, "no PortAudio " + side + " device"});
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    // Too few channels counts as NoDevice, not BadFormat.
    if (!info || channelsOf(*info, direction) < format.channels)
        return std::unexpected(AudioError{AudioError::Kind::NoDevice, "device has too few " + side + " channels"});
    PaStreamParameters p{};
    p.device = index;
    p.channelCount = format.channels;
    // 8-bit maps to unsigned, matching PcmFormat's layout where 128 is silence; any other depth is
    // taken as 16-bit signed.
    p.sampleFormat = format.bitsPerSample == 8 ? paUInt8 : paInt16;
    // The device's high latency is suggested, trading delay for fewer glitches.
    p.suggestedLatency = output ? info->defaultHighOutputLatency : info->defaultHighInputLatency;
    return p;
}

AudioError paError(PaError e, const std::string& what, Direction direction) {
    AudioError err;
    switch (e) {
    case paInvalidDevice: err.kind = AudioError::Kind::NoDevice; break;
    case paDeviceUnavailable:
        err.kind = direction == Direction::Input ? AudioError::Kind::Busy : AudioError::Kind::NoDevice;
        break;
    case paSampleFormatNotSupported: case paInvalidSampleRate: case paInvalidChannelCount:
        err.kind = AudioError::Kind::BadFormat; break;
    case paInsufficientMemory: err.kind = AudioError::Kind::NoMemory; break;
    case paUnanticipatedHostError: {
        // ALSA reports a capture device that another program holds as EBUSY.
        const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
        // The host error code is compared with -EBUSY, and only on capture; on output, the same
        // error stays Failed.
        const bool busy = direction == Direction::Input && host && host->errorCode == -EBUSY;
        err.kind = busy ? AudioError::Kind::Busy : AudioError::Kind::Failed;
        break;
    }
    default: err.kind = AudioError::Kind::Failed; break;
    }
    err.message = what + ": " + Pa_GetErrorText(e);
    return err;
}

}  // namespace platform::audio::detail
