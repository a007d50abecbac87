#pragma once
// The composer's settings file qor.ini (CP932, Windows profile rules) in its per-user settings
// folder: the player's section "MIDI Config" and the start-up keys of the application.
//
// "MIDI Config":
//   ShowLevel          1   level lamps of the mixer on (1) or off (0)
//   Interrupt          1   timer period index 0 = 1 ms, 1 = 2 ms, 2 = 5 ms; others are clamped
//   Device            -1   MIDI output device id; -1 = MIDI Mapper; an id the machine no longer
//                          has becomes -1
//   Rep Play Interval 1000 pause before a repeated play in ms, read at each repeat, never written

#include "platform/profile/profile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qor {

inline constexpr std::string_view kQorIniName = "qor.ini";
inline constexpr std::string_view kMidiConfigSection = "MIDI Config";
inline constexpr std::string_view kShowLevelKey = "ShowLevel";
inline constexpr std::string_view kInterruptKey = "Interrupt";
inline constexpr std::string_view kDeviceKey = "Device";
inline constexpr std::string_view kRepeatIntervalKey = "Rep Play Interval";
inline constexpr std::string_view kProjectSection = "Project";
inline constexpr std::string_view kProjectFileKey = "Project File";
inline constexpr std::string_view kUserTransposeSection = "User Data for Transpose";
inline constexpr std::string_view kUserTransposeKey = "User Data";

// Longest pause before a repeat that is honoured (ms); larger values are cut to it.
inline constexpr int kMaxRepeatIntervalMs = 60 * 60 * 1000;

// qor.ini in the composer's settings folder (an existing file of another letter case is used).
std::filesystem::path QorIniPath();

struct MidiConfig {
    bool showLevel = true;
    int interrupt = 1;  // 0..2
    int device = -1;    // -1 or an id of the device list
    friend bool operator==(const MidiConfig&, const MidiConfig&) = default;
};

// Reads "MIDI Config" with its defaults and clamps: `deviceExists` tells whether an id is on
// the machine's device list (-1 always is).
MidiConfig ReadMidiConfig(const platform::profile::Profile& profile, const std::function<bool(int)>& deviceExists);
MidiConfig ReadMidiConfig(const std::filesystem::path& ini, const std::function<bool(int)>& deviceExists);

// Writes the three keys in one atomic rewrite of the file; the old file stays on failure.
platform::profile::Result<> WriteMidiConfig(const std::filesystem::path& ini, const MidiConfig& config);

// The singer's own Do ("User Data" of "User Data for Transpose") as "%d", in one atomic rewrite.
platform::profile::Result<> WriteOwnDoNote(const std::filesystem::path& ini, int note);

// "Rep Play Interval", limited to 0..kMaxRepeatIntervalMs.
int ReadRepeatIntervalMs(const std::filesystem::path& ini);

// The settings file's text for a profile error, for the user (UTF-8).
std::string DescribeProfileError(const platform::profile::ProfileError& error);

}  // namespace qor
