#pragma once
// Standard MIDI File input for the converter: the header, the walk from track to track,
// variable-length numbers, and the splitting of a format-0 file into a format-1 image held in
// memory with one track per MIDI channel, so that the conversion always works track by track.
//
// Everything works on the whole file held in memory. Errors append the converter's message to
// msgbuf and return it with the offset where reading stopped.

#include "synth/message_buffer.h"
#include "synth/smf/smf_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

namespace synth::smf {

using Bytes = std::vector<std::uint8_t>;

// Splits a format-0 file: an image of format 1 whose tracks are, in this order and only when
// they hold an event, the conductor (first name, tempo, SMPTE offset, time signature), other meta
// and system-exclusive events, and MIDI channels 1..16. The header's track count is the number
// of tracks the image holds. Later sequence/track names are dropped.
std::expected<Bytes, SmfError> split_format0(std::span<const std::uint8_t> file, MessageBuffer& msgbuf);

// Appends a variable-length number (up to four bytes: at most 0x0FFFFFFF).
void put_vlq(Bytes& out, std::uint32_t value);

class SmfInput {
public:
    explicit SmfInput(Bytes file) : bytes_(std::move(file)) {}

    // The next byte (0..255), or -1 at the end of the input.
    int get() { return position_ < bytes_.size() ? bytes_[position_++] : -1; }
    // Moves back over the byte just read (nothing after the end of the input).
    void putBack(int c) {
        if (c >= 0 && position_ > 0) --position_;
    }
    // read_vlq: the next variable-length number; none when the input ends inside it.
    std::optional<std::uint32_t> read_vlq();

    // open_smf: finds and checks the header, splits a format-0 file, and leaves the position
    // after the header. The time base (ticks per quarter note, never 0).
    std::expected<int, SmfError> open_smf(MessageBuffer& msgbuf, const RefreshViewer& viewer);
    // next_track: finds the next track chunk, logs "trk %2d [%5ld] " and reads its first delta
    // time into trackTime(). False when no track is left.
    bool next_track(MessageBuffer& msgbuf);

    std::uint32_t firstDelta() const { return firstDelta_; }
    int trackNumber() const { return trackNumber_; }  // the current track, counting from 1
    bool format0Converted() const { return format0Converted_; }
    std::size_t position() const { return position_; }
    bool atEnd() const { return position_ >= bytes_.size(); }
    // The input as read: the split image after a format-0 file.
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    std::size_t position_ = 0;
    std::uint32_t firstDelta_ = 0;
    int trackNumber_ = 0;
    bool format0Converted_ = false;
};

}  // namespace synth::smf
