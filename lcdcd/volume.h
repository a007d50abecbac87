#pragma once
// The CD volume through an auxiliary audio device: which device, and the slider `Vol` (0..255)
// against the device's 32-bit volume (left level in the low, right level in the high half).

#include "platform/mci/aux_volume.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qxcd {

struct VolumeDevice {
    std::int32_t id = -1;
    std::string name;
};

// With a saved name, the first device of that name (none when no device has it); without one,
// the first CD audio device whose support flags, as a signed number, are above 0.
std::optional<VolumeDevice> chooseVolumeDevice(const platform::mci::AuxDeviceList& devices,
                                               const std::optional<std::string>& savedName);

// The right level / 256.
inline int sliderFromVolume(std::uint32_t volume) { return static_cast<int>((volume >> 16) / 256); }
// value x 256 in both halves; unsigned, since 128 x 16777472 passes the signed 32-bit range.
inline std::uint32_t volumeFromSlider(int value) {
    return static_cast<std::uint32_t>(value & 0xFF) * 16777472u;
}

}  // namespace qxcd
