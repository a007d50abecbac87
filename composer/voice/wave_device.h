#pragma once
// The voice tools' one-buffer recorder and player. It records into the voice analysis engine's
// sample buffer (16-bit mono, 22050 Hz) in one go and plays it, whole or its first part. The
// devices are the ones chosen in "WAV Config" of the settings file, read at every open; they
// report to the window given at open: kMmWimData when the recording buffer is full or the
// recording was stopped, kMmWomDone when playback has ended.
//
// Calling order of a recording: the engine's AllocBuffer and IsBufferReady; OpenWaveIn;
// StartRecording; optionally StopRecording; on kMmWimData CloseWaveIn, then the engine's
// SetDataLength(RecordedBytes()) (or less the last 50 ms, RecordingBytesWithoutTail). Playback:
// OpenWaveOut; PlayAll or PlayPart; optionally ResetWaveOut; on kMmWomDone CloseWaveOut.
//
// Thread rules: UI thread only. The engine's buffer must not be touched between
// StartRecording and kMmWimData, nor freed while playing; the engine must outlive this object.

#include "composer/voice/voice_analyzer.h"
#include "composer/voice/wave_device_config.h"
#include "platform/audio/wave_in.h"
#include "platform/audio/wave_out.h"
#include "platform/events/poster.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qor {

// The device messages, with the numbers the system gives them.
inline constexpr int kMmWomDone = 0x3BD;
inline constexpr int kMmWimData = 0x3C0;

// Every open writes this format: PCM, 1 channel, 22050 samples per second, 16 bits.
inline constexpr platform::audio::PcmFormat kVoiceFormat{22050, 1, 16};

// Results of StartRecording.
inline constexpr std::uint32_t kRecordingStarted = 0;
inline constexpr std::uint32_t kRecordingPrepareFailed = 1;
inline constexpr std::uint32_t kRecordingAddBufferFailed = 2;
inline constexpr std::uint32_t kRecordingStartFailed = 3;

// The voice tools' and trainers' messages when their sound buffer is missing: at opening, and
// at the start of a recording.
inline constexpr std::string_view kMessageCannotStart = "メモリ不足で起動できません。";
inline constexpr std::string_view kMessageNoWaveMemory = "ウェーブデバイス用のメモリーが足りません。";

// The message the voice tools show for an open result; nullopt for results they pass over
// (0 and anything not in their table).
std::optional<std::string_view> WaveOpenErrorText(int result);
// The message for a StartRecording result 1 to 3; nullopt for 0.
std::optional<std::string_view> StartRecordingErrorText(std::uint32_t result);

class CWaveDevice {
public:
    // `profile`: the settings file holding "WAV Config".
    explicit CWaveDevice(CVoiceAnalyzer& engine, std::filesystem::path profile = QorProfilePath());
    ~CWaveDevice();  // closes what is still open
    CWaveDevice(const CWaveDevice&) = delete;
    CWaveDevice& operator=(const CWaveDevice&) = delete;

    // Opens "WavInDevice" (default -1, the wave mapper) for kVoiceFormat; kMmWimData goes to
    // `window`. Returns the device's result unchanged (platform::audio::WaveResult, 0 = opened).
    int OpenWaveIn(platform::events::PosterPtr window);
    // Records seconds x 44100 bytes (truncated, at most the buffer) into the engine's buffer
    // from its start. Results kRecordingStarted .. kRecordingStartFailed.
    std::uint32_t StartRecording(double seconds);
    // OpenWaveIn, then StartRecording of `seconds`: the message the voice tools show when either
    // fails (the input is closed again then), nullopt when the recording runs.
    std::optional<std::string_view> OpenAndRecord(platform::events::PosterPtr window, double seconds);
    // The partly filled buffer then comes back with kMmWimData.
    int StopRecording();
    // Closes the input; a failing close is answered by a reset and a second close.
    void CloseWaveIn();
    // The bytes recorded into the buffer that came back with kMmWimData.
    std::uint32_t RecordedBytes() const;
    // The bytes the last StartRecording asked for.
    std::uint32_t RequestedBytes() const;

    // As OpenWaveIn, for output with "WavOutDevice"; kMmWomDone goes to `window`.
    int OpenWaveOut(platform::events::PosterPtr window);
    // Plays the buffer's first `bytes` bytes (at most the buffer). True when the device took
    // them; none at all are played as an empty buffer that comes back at once.
    bool PlayPart(std::uint32_t bytes);
    // PlayPart with the recorded length.
    bool PlayAll();
    // Stops playback; the buffer then comes back with kMmWomDone.
    int ResetWaveOut();
    void CloseWaveOut();

private:
    int DeviceNumber(const char* key) const;

    CVoiceAnalyzer& engine_;
    std::filesystem::path profile_;
    platform::audio::WaveIn in_;
    platform::audio::WaveOut out_;
    platform::audio::WaveInBuffer inHeader_;
    platform::audio::WaveBuffer outHeader_;
};

}  // namespace qor
