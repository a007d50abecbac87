#pragma once
// Auxiliary audio devices made up for a test: each with its name, technology, support flags and
// volume, or one that does not tell its capabilities; every volume set is logged, and all volume
// calls can be made to fail.

#include "platform/mci/aux_volume.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mcitest {

class FakeAuxDevices final : public platform::mci::AuxDeviceList {
public:
    struct Device {
        std::string name;
        std::uint16_t technology = platform::mci::AUXCAPS_CDAUDIO;
        std::uint32_t support = platform::mci::AUXCAPS_VOLUME;
        bool answers = true;
        std::uint32_t volume = 0;
    };
    std::vector<Device> devices;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sets;  // device, volume
    bool failVolume = false;

    std::uint32_t auxGetNumDevs() const override { return static_cast<std::uint32_t>(devices.size()); }
    std::uint32_t auxGetDevCaps(std::uint32_t id, platform::mci::AuxCaps& caps) const override {
        if (id >= devices.size() || !devices[id].answers) return platform::mci::MMSYSERR_BADDEVICEID;
        caps = {};
        caps.productName = devices[id].name;
        caps.technology = devices[id].technology;
        caps.support = devices[id].support;
        return platform::mci::MMSYSERR_NOERROR;
    }
    std::uint32_t auxGetVolume(std::uint32_t id, std::uint32_t& v) const override {
        if (id >= devices.size()) return platform::mci::MMSYSERR_BADDEVICEID;
        if (failVolume) return platform::mci::MMSYSERR_NOTSUPPORTED;
        v = devices[id].volume;
        return platform::mci::MMSYSERR_NOERROR;
    }
    std::uint32_t auxSetVolume(std::uint32_t id, std::uint32_t v) override {
        if (id >= devices.size()) return platform::mci::MMSYSERR_BADDEVICEID;
        if (failVolume) return platform::mci::MMSYSERR_NOTSUPPORTED;
        devices[id].volume = v;
        sets.emplace_back(id, v);
        return platform::mci::MMSYSERR_NOERROR;
    }
};

}  // namespace mcitest
