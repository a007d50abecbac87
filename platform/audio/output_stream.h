#pragma once
// The low-level PCM output seam: a stream that pulls frames from its owner's callback on the
// device thread, with backends PortAudio, null (no sound) and WAVE file.
//
// Thread rules:
// - openOutputStream, start, stop, close and the destructor: the owner's thread, one at a time.
// - The pull callback runs on the device thread: PortAudio's realtime thread, the stream's own
//   pacing thread (null and WAVE file, real time or unpaced), or the thread that calls
//   ManualClock::advance. It must not block, allocate or lock. After stop() or close() returns
//   it never runs again (until the next start()).
// - framesPlayed, finished and waitFinished: any thread.
//
// Device choice: OutputTarget::Default tries PortAudio's default device and falls back to the
// null output quietly when there is no sound card. SUITE_AUDIO_OUT overrides every Default and
// PortAudio choice of the programs (explicit Null and WaveFile targets made by tests stay):
//   null                  null output paced in real time
//   null-unpaced          null output that pulls as fast as the callback delivers
//   wav:PATH              WAVE file written in real time (silence padding is not written)
//   wav-unpaced:PATH      WAVE file written as fast as the callback delivers (no padding
//                         either), at most kUnpacedWaveFileSeconds of sound: a program that
//                         never ends its sound (a song played again and again) writes the
//                         first hour and then plays on into nothing
//   portaudio             PortAudio's default device, no fallback (an error when it fails)
// In PATH, "%n" becomes the number of the stream in this process (1, 2, ...), so that every
// stream keeps its own file; without it each stream replaces the file when it closes.

#include "platform/audio/pcm_format.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::audio {

struct AudioError {
    enum class Kind { NoDevice, BadFormat, Busy, NoMemory, Io, BadFile, Failed };
    Kind kind = Kind::Failed;
    std::string message;  // English, for logs and developer dialogs
};

// Fills `out` (frames × bytesPerFrame bytes) with interleaved samples and returns the number
// of whole frames written. A short count leaves the rest to the stream, which pads it with
// silence; see StreamEnd for what a short count means.
using PullCallback = std::function<std::size_t(std::span<std::uint8_t> out)>;

enum class Pacing {
    RealTime,  // the null and WAVE-file outputs pull on their own thread at the sample rate
    Unpaced,   // ... as fast as the callback delivers (short pulls rest for a millisecond)
    Manual,    // ... only when the test calls ManualClock::advance
};

enum class StreamEnd {
    Continue,           // a short pull is an underrun: silence follows and the stream goes on
    FinishOnShortPull,  // a short pull is the end: once played, the stream stops by itself
};

class OutputStream;

// The most sound an unpaced WAVE-file output writes, in seconds of its format.
inline constexpr int kUnpacedWaveFileSeconds = 3600;

// A clock for tests: advancing it pulls and "plays" frames of every stream opened with
// Pacing::Manual on it, on the calling thread, synchronously.
class ManualClock {
public:
    // Pulls `frames` frames from each running stream on this clock (in slices of at most
    // 4096 frames) and counts them as played before returning.
    void advance(std::size_t frames);

    // For backends: streams register while open.
    class Client {
    public:
        virtual ~Client() = default;
        virtual void advanceManual(std::size_t frames) = 0;
    };
    void attach(Client* client);
    void detach(Client* client);

private:
    std::mutex mutex_;
    std::vector<Client*> clients_;
};

struct OutputTarget {
    enum class Kind { Default, PortAudio, Null, WaveFile };
    Kind kind = Kind::Default;
    int portAudioDevice = -1;              // PortAudio: device index, -1 its default device
    std::filesystem::path wavePath;        // WaveFile
    Pacing pacing = Pacing::RealTime;      // Null and WaveFile
    std::shared_ptr<ManualClock> clock;    // Pacing::Manual

    static OutputTarget defaultDevice() { return {}; }
    static OutputTarget null(Pacing pacing = Pacing::RealTime, std::shared_ptr<ManualClock> clock = {});
    static OutputTarget waveFile(std::filesystem::path path, Pacing pacing = Pacing::RealTime,
                                 std::shared_ptr<ManualClock> clock = {});
};

struct StreamOptions {
    StreamEnd end = StreamEnd::Continue;
    // Called after framesPlayed has grown, on the null and WAVE-file outputs' device thread
    // (never from PortAudio's realtime callback). May lock; must be quick.
    std::function<void()> onProgress;
};

class OutputStream {
public:
    virtual ~OutputStream() = default;  // closes (a WAVE file is still finished)

    // Starts pulling; framesPlayed starts again from 0.
    virtual std::expected<void, AudioError> start() = 0;
    // Stops at once (what was pulled but not yet heard is dropped).
    virtual void stop() = 0;
    // Stops and releases the device. A WAVE-file output writes its header and renames the
    // temporary file over the target here; a failed write anywhere is reported here.
    virtual std::expected<void, AudioError> close() = 0;

    // Frames heard since start(), silence padding included: the position for displays.
    virtual std::uint64_t framesPlayed() const = 0;
    // StreamEnd::FinishOnShortPull: true once the last frame has been played.
    virtual bool finished() const = 0;
    virtual bool waitFinished(std::chrono::milliseconds timeout) = 0;

    virtual const PcmFormat& format() const = 0;
    virtual std::string deviceName() const = 0;
};

using OutputStreamPtr = std::unique_ptr<OutputStream>;

// Opens a stream (stopped). Owner's thread.
std::expected<OutputStreamPtr, AudioError> openOutputStream(const OutputTarget& target, const PcmFormat& format,
                                                            PullCallback pull, StreamOptions options = {});

// What a target becomes after SUITE_AUDIO_OUT and the test override are applied.
OutputTarget effectiveTarget(const OutputTarget& requested);

// Tests: replaces what SUITE_AUDIO_OUT says, for the whole process; nullopt removes it.
void setOutputOverride(std::optional<OutputTarget> target);

// The output devices to offer in a device dialog: PortAudio's output devices, then the null
// output. `index` is the position in this list (the device number of the wave output face).
struct OutputDeviceInfo {
    int index = 0;
    std::string name;
    OutputTarget target;
};
std::vector<OutputDeviceInfo> outputDevices();

}  // namespace platform::audio
