/*
 * Reads and writes the wave in and out device numbers in the composer's profile, with the wave
 * mapper as the default for a missing key, and maps device numbers to and from positions in a list
 * of devices followed by the mapper; it also builds the settings file's path.
 */
#include "composer/voice/wave_device_config.h"

#include "platform/files/files.h"

namespace qor {

WavDeviceChoice LoadWavDeviceChoice(const platform::profile::Profile& profile) {
    return {profile.getInt(kWavConfigSection, kWavInDeviceKey, kWaveMapperDevice),
            profile.getInt(kWavConfigSection, kWavOutDeviceKey, kWaveMapperDevice)};
}

platform::profile::Result<> SaveWavDeviceChoice(platform::profile::Profile& profile, const WavDeviceChoice& choice) {
    if (auto r = profile.setInt(kWavConfigSection, kWavOutDeviceKey, choice.outDevice); !r) return r;
    return profile.setInt(kWavConfigSection, kWavInDeviceKey, choice.inDevice);
}

int ListPositionForDevice(int device, int deviceCount) {
    return device >= 0 && device < deviceCount ? device : deviceCount;
}

int DeviceForListPosition(int position, int deviceCount) {
    return position >= 0 && position < deviceCount ? position : kWaveMapperDevice;
}

std::filesystem::path QorProfilePath() { return platform::files::settingsDir("qor") / "qor.ini"; }

}  // namespace qor
