#pragma once
// Internal: the PortAudio backend. PortAudio is initialised once per process, with ALSA's
// error printing silenced so that a machine without a sound card stays quiet.

#include "platform/audio/output_stream.h"

namespace platform::audio::detail {

struct PortAudioDevice {
    int index = 0;  // PortAudio's device index
    std::string name;
};

// Output devices; empty when PortAudio finds none or cannot start.
std::vector<PortAudioDevice> portAudioOutputDevices();

// Whether the device (-1: the default output device) accepts the format.
std::expected<void, AudioError> portAudioSupports(int device, const PcmFormat& format);

std::expected<OutputStreamPtr, AudioError> openPortAudioStream(int device, const PcmFormat& format, PullCallback pull,
                                                               StreamOptions options);

}  // namespace platform::audio::detail
