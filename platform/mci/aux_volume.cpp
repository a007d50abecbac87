/*
 * Scales the CD audio path's samples by the shared CdGain and presents that gain as the single
 * auxiliary device, id 0. Any other id gets MMSYSERR_BADDEVICEID, and the volume calls only read
 * or store the gain's packed 32-bit value.
 */
#include "platform/mci/aux_volume.h"

namespace platform::mci {

void CdGain::apply(std::int16_t* samples, std::size_t frames) const {
    const std::uint32_t v = volume();
    // Full volume returns before the loop, so the common case leaves the buffer untouched.
    if (v == kFull) return;
    const std::int32_t left = static_cast<std::int32_t>(v & 0xFFFFu);
    const std::int32_t right = static_cast<std::int32_t>(v >> 16);
    // |sample| * level stays below 2^31: 32768 * 65535 < 2147483648.
    for (std::size_t i = 0; i < frames; ++i) {
        // Example: level 32767 on a sample of 20000 gives 20000 * 32767 / 65535 = 9999.8,
        // truncated to 9999.
        samples[2 * i] = static_cast<std::int16_t>(samples[2 * i] * left / 65535);
        samples[2 * i + 1] = static_cast<std::int16_t>(samples[2 * i + 1] * right / 65535);
    }
}

std::uint32_t AuxDevices::auxGetDevCaps(std::uint32_t id, AuxCaps& caps) const {
    if (id != 0) return MMSYSERR_BADDEVICEID;
    // Resets every field first, so a field not set below reads as zero.
    caps = {};
    caps.manufacturerId = 1;
    caps.productId = 1;
    caps.driverVersion = 0x0100;
    caps.productName = kProductName;
    caps.technology = AUXCAPS_CDAUDIO;
    caps.support = AUXCAPS_VOLUME | AUXCAPS_LRVOLUME;
    return MMSYSERR_NOERROR;
}

std::uint32_t AuxDevices::auxGetVolume(std::uint32_t id, std::uint32_t& volume) const {
    if (id != 0) return MMSYSERR_BADDEVICEID;
    volume = gain_->volume();
    return MMSYSERR_NOERROR;
}

std::uint32_t AuxDevices::auxSetVolume(std::uint32_t id, std::uint32_t volume) {
    if (id != 0) return MMSYSERR_BADDEVICEID;
    gain_->setVolume(volume);
    return MMSYSERR_NOERROR;
}

}  // namespace platform::mci
