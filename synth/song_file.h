#pragma once
// The compiled song (".fm"): a 16-byte header, the channel offset table, the voice table, the
// title, and one event stream per channel. Little-endian; offsets count from the file's start.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace synth {

inline constexpr std::size_t kSongHeaderSize = 16;
inline constexpr int kMaxChannelSlots = 128;
inline constexpr std::uint16_t kUnusedChannel = 0xFFFF;
inline constexpr std::uint16_t kNoTitle = 0xFFFF;
inline constexpr std::uint8_t kOffsetsIn16Bytes = 0x80;  // header byte 10

struct SongHeader {
    std::uint8_t defaultLength = 0;     // ticks, for notes and rests without a length byte
    std::uint16_t tempo = 0;            // tick length in tick units of 1/2756.25 s
    std::uint16_t voiceTableOffset = 0;  // also the end of the channel offset table
    std::uint8_t voiceCount = 0;
    std::uint8_t offsetScale = 0;       // 0x80: channel offsets count 16-byte units
    std::uint16_t titleOffset = kNoTitle;

    // Channel slots the offset table holds (at most 128).
    int channelSlots() const {
        const int slots = voiceTableOffset >= kSongHeaderSize ? (voiceTableOffset - 16) / 2 : 0;
        return slots < kMaxChannelSlots ? slots : kMaxChannelSlots;
    }
};

struct VoiceEntry {
    std::uint8_t slot = 0;  // voice slot 0..255, the operand of command 0x73
    std::string name;       // file name without extension, as written (CP932)
};

// The song file read whole, with its tables checked against its size.
struct SongImage {
    std::vector<std::uint8_t> bytes;
    SongHeader header;
    std::vector<VoiceEntry> voices;   // in table order
    std::optional<std::string> title;  // CP932 bytes; none for offset 0xFFFF or length 0xFF

    // Start of channel `slot`'s events, or none for an unused slot.
    std::optional<std::uint32_t> channelStart(int slot) const;
};

// Event bytes with a meaning of their own.
namespace event {
inline constexpr std::uint8_t kDefaultLengthBit = 0x80;
inline constexpr std::uint8_t kRest = 0x75;
inline constexpr std::uint8_t kRestDefault = 0xF5;
inline constexpr std::uint8_t kTie = 0x74;
inline constexpr std::uint8_t kFirstCommand = 0x60;
inline constexpr std::uint8_t kEnd = 0xFF;
}  // namespace event

}  // namespace synth
