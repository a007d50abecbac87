/*
 * Checks and masks messages before a backend's sendShort or sendLong sees them. The helpers build
 * status bytes from a kind and a channel, reject bad channels and framing, and clear the top bit
 * of each data byte.
 */
#include "platform/midi/midi_out.h"

#include <algorithm>
#include <vector>

namespace platform::midi {

bool MidiOut::shortMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const int length = channelMessageLength(status);
    if (length == 0)
        return false;
    // For a two-byte message the third byte is built but not sent, because the span covers only
    // length bytes.
    const std::uint8_t bytes[3] = {status, static_cast<std::uint8_t>(data1 & 0x7F),
                                   static_cast<std::uint8_t>(data2 & 0x7F)};
    sendShort(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(length)));
    return true;
}

bool MidiOut::longMessage(std::span<const std::uint8_t> sysex) {
    if (sysex.size() < 2 || sysex.front() != 0xF0 || sysex.back() != 0xF7)
        return false;
    std::vector<std::uint8_t> bytes(sysex.begin(), sysex.end());
    // The first and last bytes are skipped so F0 and F7 survive. Working on a copy leaves the
    // caller's buffer untouched.
    for (std::size_t i = 1; i + 1 < bytes.size(); ++i)
        bytes[i] &= 0x7F;
    sendLong(bytes);
    return true;
}

bool MidiOut::channelMessage(int kind, int channel, int data1, int data2) {
    if (channel < 0 || channel > 15)
        return false;
    // For example, kind 0x90 with channel 3 gives status 0x93.
    return shortMessage(static_cast<std::uint8_t>(kind | channel), static_cast<std::uint8_t>(data1),
                        static_cast<std::uint8_t>(data2));
}

bool MidiOut::pitchBend(int channel, int bend) {
    // Bend 0 becomes 8192, sent as data1 0x00 and data2 0x40; bend 8191 becomes 16383, sent as
    // 0x7F and 0x7F.
    const int value = std::clamp(bend, -8192, 8191) + 8192;
    return channelMessage(0xE0, channel, value & 0x7F, (value >> 7) & 0x7F);
}

}  // namespace platform::midi
