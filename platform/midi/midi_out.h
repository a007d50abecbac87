#pragma once
// One open MIDI output device. Every backend (built-in synthesiser, ALSA sequencer port,
// recording device) sits behind this seam; the programs only see MidiOut.
//
// Thread rules: a MidiOut may be used from one thread at a time. Handing it between threads
// (UI thread sends the first messages, the timer thread sends the rest, the UI thread stops the
// timer and closes) is safe when a start/stop pair orders the calls, as platform/timer's
// start() and joining stop() do. Destroying the object closes the device.

#include <cstdint>
#include <span>
#include <string>

namespace platform::midi {

struct MidiError {
    enum class Kind {
        BadDeviceId,   // no device with that id
        Unavailable,   // the device exists but cannot be opened now (missing SoundFont, port gone)
        BadMessage,    // refused message (not a channel message, malformed system exclusive)
        Io,            // writing a capture file failed
    };
    Kind kind = Kind::Unavailable;
    std::string message;  // English, for logs and developer dialogs
};

// Number of bytes of a channel message with this status byte (2 or 3), 0 for anything else.
constexpr int channelMessageLength(std::uint8_t status) {
    if (status < 0x80 || status >= 0xF0)
        return 0;
    const int kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
}

class MidiOut {
public:
    virtual ~MidiOut() = default;

    // A channel message (status 0x80..0xEF). The data bytes are masked to 7 bits here, so no
    // value can reach a device as a status byte; programs and channel pressure ignore data2.
    // Other status bytes are refused (false) without sending anything.
    bool shortMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0);

    // A system-exclusive message: F0, data bytes, F7. The data bytes between the two are masked
    // to 7 bits. False for a message that does not start with F0 and end with F7.
    bool longMessage(std::span<const std::uint8_t> sysex);

    // Channel message helpers (channel 0..15; values masked like every data byte).
    bool noteOn(int channel, int note, int velocity) { return channelMessage(0x90, channel, note, velocity); }
    bool noteOff(int channel, int note) { return channelMessage(0x80, channel, note, 0); }
    bool controlChange(int channel, int controller, int value) { return channelMessage(0xB0, channel, controller, value); }
    bool programChange(int channel, int program) { return channelMessage(0xC0, channel, program, 0); }
    // Pitch bend -8192..8191 (0 = centre); values outside are limited to that range.
    bool pitchBend(int channel, int bend);

    // Name of the device as the device list shows it.
    virtual std::string name() const = 0;

protected:
    // Backends receive messages that are already checked and masked.
    virtual void sendShort(std::span<const std::uint8_t> message) = 0;  // 2 or 3 bytes
    virtual void sendLong(std::span<const std::uint8_t> sysex) = 0;      // F0 ... F7

private:
    bool channelMessage(int kind, int channel, int data1, int data2);
};

}  // namespace platform::midi
