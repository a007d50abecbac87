#pragma once
// Play a WAVE file by name: a new sound stops the one playing; an empty name stops it.
//
// Thread rules: play, stop, setTarget and isPlaying from any thread (they are serialised). The samples are
// read and checked before anything plays; a bad file stops the previous sound and plays
// nothing.

#include "platform/audio/output_stream.h"

#include <expected>
#include <filesystem>
#include <memory>

namespace platform::audio {

enum class PlayMode {
    Async,  // returns at once; the sound plays on
    Sync,   // returns when the sound has been played (or was stopped from another thread);
            // on a manual clock another thread must advance it
};

class SoundPlayer {
public:
    explicit SoundPlayer(OutputTarget target = OutputTarget::defaultDevice());
    ~SoundPlayer();  // stops
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Stops the current sound, then plays `file` (PCM WAVE, 8 or 16 bits, mono or stereo).
    // An empty path only stops. Errors: BadFile (with the parser's message), NoDevice, Io.
    std::expected<void, AudioError> play(const std::filesystem::path& file, PlayMode mode = PlayMode::Async);
    void stop();
    bool isPlaying() const;

    // Where the next play goes (SUITE_AUDIO_OUT and the test override still apply).
    void setTarget(OutputTarget target);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The process-wide player that stands in for the system's play-sound-by-name call.
SoundPlayer& systemSoundPlayer();

}  // namespace platform::audio
