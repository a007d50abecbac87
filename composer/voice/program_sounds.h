#pragma once
// Sounds the composer plays by name ("prob.wav", "pinpon.wav", "buu.wav", "ganba.wav" of the
// trainers): looked up only in the composer's data folder (ignoring case), never in the current
// folder, and played through the process-wide sound player, which stops the sound before.
//
// Thread rules: any thread (the sound player serialises its calls).

#include "platform/audio/output_stream.h"
#include "platform/audio/sound_player.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qor {

// The file `name` in the composer's data folder; nullopt when it is not there, or when the
// name is not a plain file name (a folder part, "." or "..").
std::optional<std::filesystem::path> FindProgramSound(std::string_view name);

// Stops the sound playing, then plays `name` from the data folder. A sound that is not there
// plays nothing and gives an Io error naming it.
std::expected<void, platform::audio::AudioError> PlayProgramSound(
    std::string_view name, platform::audio::PlayMode mode = platform::audio::PlayMode::Async);

// Stops any sound played by name.
void StopProgramSound();

}  // namespace qor
