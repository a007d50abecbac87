#pragma once
// Internal: the PortAudio backend (start-up and devices in portaudio_host.h).

#include "platform/audio/output_stream.h"
#include "platform/audio/portaudio_host.h"

namespace platform::audio::detail {

// Output devices; empty when PortAudio finds none or cannot start.
std::vector<PortAudioDevice> portAudioOutputDevices();

// Whether the device (-1: the default output device) accepts the format.
std::expected<void, AudioError> portAudioSupports(int device, const PcmFormat& format);

std::expected<OutputStreamPtr, AudioError> openPortAudioStream(int device, const PcmFormat& format, PullCallback pull,
                                                               StreamOptions options);

}  // namespace platform::audio::detail
