#pragma once
// The volume of platform/midi's output devices, numbered as the device list numbers them.

#include "jukebox/volume.h"

namespace jukebox {

class MidiOutputVolume final : public MidiVolumeDevice {
public:
    int outputCount() const override;
    std::optional<std::uint32_t> readVolume(int id) override;
    bool writeVolume(int id, std::uint32_t value) override;
};

}  // namespace jukebox
