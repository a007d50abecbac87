#pragma once
// A MidiVolumeDevice for tests: devices 0..count-1, those in `withVolume` have a readable
// volume; every accepted write is recorded, and writes can be refused.

#include "jukebox/volume.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace jukebox {

class FakeVolumeDevice : public MidiVolumeDevice {
public:
    int count = 0;
    std::map<int, std::uint32_t> withVolume;
    bool refuse = false;
    std::vector<std::pair<int, std::uint32_t>> writes;

    int outputCount() const override { return count; }
    std::optional<std::uint32_t> readVolume(int id) override {
        auto it = withVolume.find(id);
        if (it == withVolume.end()) return std::nullopt;
        return it->second;
    }
    bool writeVolume(int id, std::uint32_t value) override {
        if (refuse || !withVolume.contains(id)) return false;
        withVolume[id] = value;
        writes.emplace_back(id, value);
        return true;
    }
};

}  // namespace jukebox
