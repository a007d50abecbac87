#pragma once
// The "waveaudio" device: a WAVE file (PCM, A-law, µ-law or Microsoft ADPCM; platform/audio's
// decoder) opened, played through a platform/audio output from a position, paused, resumed,
// stopped, sought to its start and closed. A play given with notification on is answered by
// MCI_NOTIFY_SUCCESSFUL when the sound has been played to its end, MCI_NOTIFY_ABORTED when
// pause, stop, close or another open ends it first, MCI_NOTIFY_SUPERSEDED by another play.
//
// Thread rules: every call from one controlling thread (the UI thread). The output's thread
// only copies samples and reports the end through the notify target, whose sink must post.

#include "platform/audio/output_stream.h"
#include "platform/mci/mci_notify.h"
#include "platform/mci/mci_types.h"
#include "platform/timer/periodic_timer.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::mci {

// Errors of the device that mci_types.h does not list (the system's numbers).
inline constexpr MciError kWaveFileNotFound = 275;        // MCIERR_FILE_NOT_FOUND
inline constexpr MciError kWaveInvalidFile = 296;         // MCIERR_INVALID_FILE
inline constexpr MciError kWaveOutputsUnsuitable = 326;   // MCIERR_WAVE_OUTPUTSUNSUITABLE: an encoding no output plays

class WaveAudioDevice {
public:
    // `endCheck` looks for the end of the sound on outputs that report no progress (PortAudio);
    // default: a thread timer. Tests on a manual clock pass a ManualTimer they need not move.
    explicit WaveAudioDevice(audio::OutputTarget output = audio::OutputTarget::defaultDevice(),
                             std::shared_ptr<timer::PeriodicTimer> endCheck = {});
    ~WaveAudioDevice();  // closes
    WaveAudioDevice(const WaveAudioDevice&) = delete;
    WaveAudioDevice& operator=(const WaveAudioDevice&) = delete;

    void setNotifyTarget(NotifyTarget target, DeviceId id = 1);

    // Reads and decodes the file and opens the output (an open device is closed first).
    // Errors: kWaveFileNotFound, kWaveInvalidFile, kWaveOutputsUnsuitable, MCIERR_CANNOT_LOAD_DRIVER.
    MciError open(const std::filesystem::path& file);
    // From the position (from the start when it is at the end).
    MciError play(bool notify);
    MciError pause();   // playing: stops at the position; otherwise nothing
    MciError resume(bool notify);  // paused: plays on; otherwise nothing
    MciError stop();    // keeps the position
    MciError seekToStart();
    MciError close();   // nothing when not open

    // MCI_MODE_NOT_READY when not open, else MCI_MODE_STOP, _PLAY or _PAUSE.
    std::uint32_t mode() const;
    bool isOpen() const { return state_.load() != State::Closed; }
    std::uint32_t lengthMs() const;
    std::uint32_t positionMs() const;
    const std::string& errorText() const { return errorText_; }
    const audio::PcmFormat& format() const { return format_; }

private:
    enum class State { Closed, Stopped, Playing, Paused };
    MciError fail(MciError error, std::string text);
    std::size_t positionFrames() const;
    void halt();  // stops the output and keeps the position
    void checkEnd();
    void resolve(std::uint32_t result);
    std::size_t pull(std::span<std::uint8_t> out);

    audio::OutputTarget output_;
    std::shared_ptr<timer::PeriodicTimer> endCheck_;
    audio::OutputStreamPtr stream_;
    audio::PcmFormat format_;
    std::vector<std::uint8_t> samples_;
    std::size_t totalFrames_ = 0;
    std::atomic<State> state_{State::Closed};
    std::string errorText_;

    // The run that plays now: it started at baseFrame_ and has pulled pulled_ frames since.
    std::size_t baseFrame_ = 0;
    std::atomic<std::size_t> pulled_{0};
    std::atomic<bool> lastPulled_{false};
    std::atomic<bool> ended_{false};

    std::mutex notifyMutex_;
    NotifyTarget target_;
    DeviceId id_ = 1;
    bool armed_ = false;  // a play waits for its notification
};

}  // namespace platform::mci
