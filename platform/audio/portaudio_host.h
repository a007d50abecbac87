#pragma once
// Internal: what the PortAudio output and capture backends share: starting PortAudio once
// per process (with ALSA's error printing silenced, so that a machine without a sound card
// stays quiet), listing devices, choosing stream parameters and reading PortAudio's errors.

#include "platform/audio/output_stream.h"
#include "platform/audio/pcm_format.h"

#include <portaudio.h>

#include <expected>
#include <string>
#include <vector>

namespace platform::audio::detail {

enum class Direction { Output, Input };

struct PortAudioDevice {
    int index = 0;  // PortAudio's device index
    std::string name;
};

// Initialised once and never terminated: streams may be closed by static destructors in any
// order. False when PortAudio did not start.
bool portAudioReady();

// The devices with at least one channel in `direction`; empty when PortAudio finds none or
// cannot start.
std::vector<PortAudioDevice> portAudioDevices(Direction direction);

// Parameters for a stream of `format` on `device` (-1: the default device of `direction`).
// NoDevice when PortAudio did not start, there is no such device, or it has too few channels.
std::expected<PaStreamParameters, AudioError> streamParameters(Direction direction, int device,
                                                               const PcmFormat& format);

// `what` followed by PortAudio's text for `e`. An unavailable device counts as busy on
// capture (as does ALSA's EBUSY) and as missing on output.
AudioError paError(PaError e, const std::string& what, Direction direction);

}  // namespace platform::audio::detail
