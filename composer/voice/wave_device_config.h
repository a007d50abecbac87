#pragma once
// The composer's choice of wave devices, kept in "qor.ini", section "WAV Config", and how the
// wave device dialog shows it: the devices in number order, then "Wave Mapper".

#include "platform/profile/profile.h"

#include <filesystem>

namespace qor {

inline constexpr const char* kWavConfigSection = "WAV Config";
inline constexpr const char* kWavInDeviceKey = "WavInDevice";
inline constexpr const char* kWavOutDeviceKey = "WavOutDevice";
inline constexpr int kWaveMapperDevice = -1;  // the system's default device
inline constexpr const char* kWaveMapperName = "Wave Mapper";

struct WavDeviceChoice {
    int inDevice = kWaveMapperDevice;
    int outDevice = kWaveMapperDevice;
    friend bool operator==(const WavDeviceChoice&, const WavDeviceChoice&) = default;
};

// A missing key is the wave mapper. Numbers are kept as the file holds them; a number that
// names no device is refused when the device is opened, and the dialog shows it as the mapper.
WavDeviceChoice LoadWavDeviceChoice(const platform::profile::Profile& profile);
// Writes "WavOutDevice", then "WavInDevice" (in memory; the caller saves the file).
platform::profile::Result<> SaveWavDeviceChoice(platform::profile::Profile& profile, const WavDeviceChoice& choice);

// The position of `device` in a list of `deviceCount` devices followed by "Wave Mapper": the
// device's own number, or the mapper's position (deviceCount) for any number not in the list.
int ListPositionForDevice(int device, int deviceCount);
// The device number a list position stands for; the mapper (and anything past the devices)
// gives kWaveMapperDevice.
int DeviceForListPosition(int position, int deviceCount);

// The composer's settings file: "qor.ini" in its per-user settings folder.
std::filesystem::path QorProfilePath();

}  // namespace qor
