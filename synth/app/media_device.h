#pragma once
// The media player device for WAVE files ("waveaudio"): opened with the file as its element,
// played with notification, closed. Exactly one notice reaches the main window per play: at
// the end of the file, or after a close that ended it (MM_MCINOTIFY).
//
// Window thread only; the notice arrives there as a posted message.

#include "platform/audio/output_stream.h"
#include "platform/events/poster.h"
#include "platform/mci/mci_system.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace synth::app {

class MediaDevice {
public:
    virtual ~MediaDevice() = default;
    // False when the device refuses the file (missing, truncated, not a WAVE file, no output).
    virtual bool open(const std::filesystem::path& file) = 0;
    // False when it cannot start; the caller closes the device then.
    virtual bool play() = 0;
    virtual void close() = 0;
};

// platform/mci's waveaudio device through command messages, its notices posted to `owner` as
// MM_MCINOTIFY.
class WaveAudioMedia final : public MediaDevice {
public:
    WaveAudioMedia(platform::events::PosterPtr owner,
                   std::optional<platform::audio::OutputTarget> output = std::nullopt);
    ~WaveAudioMedia() override;

    bool open(const std::filesystem::path& file) override;
    bool play() override;
    void close() override;

private:
    platform::mci::MciSystem mci_;
    platform::mci::NotifyTarget notify_;
    platform::mci::DeviceId id_ = 0;
};

}  // namespace synth::app
