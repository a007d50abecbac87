#pragma once
// Plays one WAVE file at a time by name.

#include <expected>
#include <string>

namespace pelnix {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing the WAVE file at `path` and returns at once; a sound already playing stops
    // first. An empty path only stops. A file that cannot be played gives the reason (English).
    // Called on the UI thread.
    virtual std::expected<void, std::string> play(const std::string& path) = 0;
};

}  // namespace pelnix
