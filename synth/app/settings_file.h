#pragma once
// The settings file "kvx95.ini": nothing but the 928-byte settings block. It lives in the
// user's settings folder; the defaults' folder strings are built from the program data folder.

#include "synth/app/save_failure.h"
#include "synth/player_settings.h"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace synth::app {

inline constexpr std::string_view kSettingsFileName = "kvx95.ini";

// The block read from `path` with its range checks; the defaults when the file cannot be
// opened. A short file leaves the rest of the block zero before the checks; bytes past 928 are
// ignored.
PlayerSettings loadSettingsFile(const std::filesystem::path& path, std::string_view programFolder);

// Writes the 928 bytes through a temporary file renamed over the old one. On failure the old
// file stays and the error's text is the status line "Can not open %s!" with the path.
std::expected<void, SaveFailure> saveSettingsFile(const std::filesystem::path& path, const PlayerSettings& settings);

}  // namespace synth::app
