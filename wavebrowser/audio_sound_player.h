#pragma once
// The browser's player on the platform's play-by-name WAVE player.

#include "platform/audio/sound_player.h"
#include "wavebrowser/sound_player.h"

namespace pelnix {

class AudioSoundPlayer : public SoundPlayer {
public:
    // `player` outlives this object.
    explicit AudioSoundPlayer(platform::audio::SoundPlayer& player) : player_(player) {}
    std::expected<void, std::string> play(const std::string& path) override;

private:
    platform::audio::SoundPlayer& player_;
};

}  // namespace pelnix
