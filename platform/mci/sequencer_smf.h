#pragma once
// Reading a Standard MIDI File for the sequencer: formats 0 and 1, running status, tempo
// changes, system exclusive (whole and in packets), metrical and SMPTE time division. The
// tracks are merged into one list of messages with their times in microseconds.
//
// The file is hostile: every length, count and value is checked against the bytes that are
// there; a bad file gives an error with the byte offset where reading stopped.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace platform::mci {

// Largest file the sequencer reads (bytes).
inline constexpr std::size_t kMaxSmfBytes = std::size_t{16} << 20;
// Longest song it plays: 2^31 - 1 milliseconds (about 24 days), so positions fit in 32 bits.
inline constexpr std::int64_t kMaxSmfLengthUs = std::int64_t{2147483647} * 1000;

struct SmfEvent {
    std::int64_t timeUs = 0;    // from the start of the song
    std::uint32_t offset = 0;   // of the message in SmfSong::bytes
    std::uint32_t size = 0;     // 2 or 3 for a channel message; F0 ... F7 for system exclusive
};

struct SmfSong {
    int format = 0;             // 0 or 1
    int trackCount = 0;         // track chunks read
    std::uint16_t division = 0; // as in the header
    std::vector<SmfEvent> events;     // in time order; equal times keep track order, then file order
    std::vector<std::uint8_t> bytes;  // the messages, back to back
    std::int64_t lengthUs = 0;        // the latest end of track (or event), microseconds

    std::span<const std::uint8_t> message(const SmfEvent& e) const { return {bytes.data() + e.offset, e.size}; }
};

struct SmfError {
    std::size_t offset = 0;     // byte offset in the file where reading stopped
    std::string message;        // English, for logs and developer dialogs
};

std::expected<SmfSong, SmfError> parseStandardMidiFile(std::span<const std::uint8_t> file);

}  // namespace platform::mci
