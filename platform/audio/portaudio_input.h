#pragma once
// Internal: PortAudio capture. PortAudio is initialised once per process (its initialisation
// is counted, so the output backend's own start-up does not disturb it), with ALSA's error
// printing silenced so that a machine without a sound card stays quiet.

#include "platform/audio/input_stream.h"

namespace platform::audio::detail {

struct PortAudioInputDevice {
    int index = 0;  // PortAudio's device index
    std::string name;
};

// Capture devices; empty when PortAudio finds none or cannot start.
std::vector<PortAudioInputDevice> portAudioInputDevices();

// Opens a capture stream (stopped); device -1 is PortAudio's default input.
std::expected<InputStreamPtr, AudioError> openPortAudioInput(int device, const PcmFormat& format, PushCallback push);

}  // namespace platform::audio::detail
