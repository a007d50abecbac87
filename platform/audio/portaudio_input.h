#pragma once
// Internal: PortAudio capture (start-up and devices in portaudio_host.h).

#include "platform/audio/input_stream.h"
#include "platform/audio/portaudio_host.h"

namespace platform::audio::detail {

// Capture devices; empty when PortAudio finds none or cannot start.
std::vector<PortAudioDevice> portAudioInputDevices();

// Opens a capture stream (stopped); device -1 is PortAudio's default input.
std::expected<InputStreamPtr, AudioError> openPortAudioInput(int device, const PcmFormat& format, PushCallback push);

}  // namespace platform::audio::detail
