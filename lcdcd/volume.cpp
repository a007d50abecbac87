/*
 * Picks the auxiliary audio device that carries the CD volume by walking device ids from 0 up to
 * the reported count and returning the first whose capabilities match, with its id and name.
 */
#include "lcdcd/volume.h"

namespace qxcd {

std::optional<VolumeDevice> chooseVolumeDevice(const platform::mci::AuxDeviceList& devices,
                                               const std::optional<std::string>& savedName) {
    const std::uint32_t count = devices.auxGetNumDevs();
    for (std::uint32_t id = 0; id < count; ++id) {
        platform::mci::AuxCaps caps;
        if (devices.auxGetDevCaps(id, caps) != platform::mci::MMSYSERR_NOERROR) continue;
        // The product name is cut at its first NUL; when there is none, find gives npos and substr
        // keeps the whole name.
        std::string name = caps.productName.substr(0, caps.productName.find('\0'));
        // A saved name decides alone. Without one, a support value with its top bit set counts as
        // negative and is passed over.
        const bool chosen = savedName ? name == *savedName
                                      : caps.technology == platform::mci::AUXCAPS_CDAUDIO &&
                                            static_cast<std::int32_t>(caps.support) > 0;
        if (chosen) return VolumeDevice{static_cast<std::int32_t>(id), std::move(name)};
    }
    return std::nullopt;
}

}  // namespace qxcd
