/*
 * Adapts platform::midi's device list and volume calls to the MidiVolumeDevice interface, turning
 * their results into optional values and success flags.
 */
#include "jukebox/midi_volume_device.h"

#include "platform/midi/devices.h"

namespace jukebox {

int MidiOutputVolume::outputCount() const { return static_cast<int>(platform::midi::outputDevices().size()); }

std::optional<std::uint32_t> MidiOutputVolume::readVolume(int id) {
    auto volume = platform::midi::outputVolume(id);
    if (!volume) return std::nullopt;
    return *volume;
}

bool MidiOutputVolume::writeVolume(int id, std::uint32_t value) {
    return platform::midi::setOutputVolume(id, value).has_value();
}

}  // namespace jukebox
