/*
 * Passes each play request to the platform player in async mode, reducing any failure to its
 * message text.
 */
#include "wavebrowser/audio_sound_player.h"

namespace pelnix {

std::expected<void, std::string> AudioSoundPlayer::play(const std::string& path) {
    auto played = player_.play(path, platform::audio::PlayMode::Async);
    if (!played) return std::unexpected(played.error().message);
    return {};
}

}  // namespace pelnix
