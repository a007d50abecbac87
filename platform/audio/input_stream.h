#pragma once
// The low-level PCM input seam: a stream that pushes captured frames to its owner's callback
// on the device thread, with backends PortAudio capture, null (silence) and WAVE file (a
// recording fed from a file, standing in for a microphone).
//
// Thread rules:
// - openInputStream, start, stop, close and the destructor: the owner's thread, one at a time.
// - The push and end callbacks run on the device thread: PortAudio's realtime thread, the
//   stream's own thread (null and WAVE file, real time or unpaced), or the thread that calls
//   ManualClock::advance. They must not block, allocate or lock. After stop() or close()
//   returns they never run again (until the next start()).
// - framesCaptured and ended: any thread.
//
// Device choice: InputTarget::Default is PortAudio's default input device; there is no quiet
// fallback, because recording silence from a missing microphone would only puzzle the user
// (the null input is chosen explicitly). SUITE_AUDIO_IN overrides every Default and PortAudio
// choice of the programs (explicit Null and WaveFile targets made by tests stay):
//   wav:PATH          the WAVE file's frames at once, as fast as the owner takes them
//   wav-paced:PATH    the WAVE file's frames in real time, as a microphone delivers them
//   null              silence in real time
//   portaudio         PortAudio's default input device
// A WAVE-file input must hold the format asked for (the composer records 22050 Hz, mono,
// 16 bits); after its last frame it reports the end of the input.

#include "platform/audio/output_stream.h"
#include "platform/audio/pcm_format.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::audio {

// Takes captured frames (frames × bytesPerFrame bytes) and returns how many whole frames it
// took. Real-time sources (PortAudio, RealTime and Manual pacing) drop what was not taken, as
// a microphone does not wait; an Unpaced source offers the rest again a millisecond later.
using PushCallback = std::function<std::size_t(std::span<const std::uint8_t> frames)>;

// Called once on the device thread after the last frame of a source that ends (a WAVE file).
using EndCallback = std::function<void()>;

struct InputTarget {
    enum class Kind { Default, PortAudio, Null, WaveFile };
    Kind kind = Kind::Default;
    int portAudioDevice = -1;              // PortAudio: device index, -1 its default input
    std::filesystem::path wavePath;        // WaveFile
    Pacing pacing = Pacing::RealTime;      // Null and WaveFile
    std::shared_ptr<ManualClock> clock;    // Pacing::Manual

    static InputTarget defaultDevice() { return {}; }
    static InputTarget null(Pacing pacing = Pacing::RealTime, std::shared_ptr<ManualClock> clock = {});
    static InputTarget waveFile(std::filesystem::path path, Pacing pacing = Pacing::Unpaced,
                                std::shared_ptr<ManualClock> clock = {});
};

class InputStream {
public:
    virtual ~InputStream() = default;  // closes

    // Starts (or resumes) capturing; framesCaptured goes on counting.
    virtual std::expected<void, AudioError> start() = 0;
    // Stops at once; nothing is pushed after it returns.
    virtual void stop() = 0;
    // Stops and releases the device.
    virtual std::expected<void, AudioError> close() = 0;

    // Frames captured since the stream was opened, taken or dropped.
    virtual std::uint64_t framesCaptured() const = 0;
    // True once a source that ends has pushed its last frame.
    virtual bool ended() const = 0;

    virtual const PcmFormat& format() const = 0;
    virtual std::string deviceName() const = 0;
};

using InputStreamPtr = std::unique_ptr<InputStream>;

// Opens a stream (stopped). Errors: NoDevice (no such device, no input device, a missing
// WAVE file), BadFile (a WAVE file that does not parse), BadFormat (the device or file does
// not take the format), Busy, NoMemory, Failed. Owner's thread.
std::expected<InputStreamPtr, AudioError> openInputStream(const InputTarget& target, const PcmFormat& format,
                                                          PushCallback push, EndCallback onEnd = {});

// What a target becomes after SUITE_AUDIO_IN and the test override are applied.
InputTarget effectiveInputTarget(const InputTarget& requested);

// Tests: replaces what SUITE_AUDIO_IN says, for the whole process; nullopt removes it.
void setInputOverride(std::optional<InputTarget> target);

// The input devices to offer in a device dialog: PortAudio's capture devices, then the null
// input. `index` is the position in this list (the device number of the wave input face). The
// list is as long as the system's.
struct InputDeviceInfo {
    int index = 0;
    std::string name;
    InputTarget target;
};
std::vector<InputDeviceInfo> inputDevices();

}  // namespace platform::audio
