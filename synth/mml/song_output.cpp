/*
 * Implements the bounded song buffer. Every write first calls need(), which raises Out of Memory
 * when the bytes would pass kCapacity, and then advances the position. Reserved bytes come from
 * skip() and are filled in later with patch8 or patch16. insert() opens a gap mid-buffer and keeps
 * the channel table's offsets consistent with it.
 */
#include "synth/mml/song_output.h"

#include "synth/mml/mml_error.h"

#include <algorithm>
#include <cstring>

namespace synth::mml {

namespace {
constexpr std::size_t kChannelSlots = 64;
constexpr std::uint16_t kUnused = 0xFFFF;
}  // namespace

SongOutput::SongOutput() : bytes_(kCapacity, 0xFF) {}

void SongOutput::need(std::size_t count) const {
    // Written as count > kCapacity - position_ so the comparison cannot overflow, since position_
    // never exceeds kCapacity.
    if (count > kCapacity - position_) throw MmlError{kOutOfMemory};
}

void SongOutput::put8(std::uint8_t value) {
    need(1);
    bytes_[position_++] = value;
}

void SongOutput::put16(std::uint16_t value) {
    need(2);
    bytes_[position_++] = static_cast<std::uint8_t>(value);
    bytes_[position_++] = static_cast<std::uint8_t>(value >> 8);
}

void SongOutput::put32(std::uint32_t value) {
    need(4);
    for (int i = 0; i < 4; ++i) bytes_[position_++] = static_cast<std::uint8_t>(value >> (8 * i));
}

void SongOutput::putBytes(std::span<const std::uint8_t> bytes) {
    need(bytes.size());
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ += bytes.size();
}

std::size_t SongOutput::skip() {
    need(1);
    return position_++;
}

void SongOutput::skipTo(std::size_t offset) {
    // Moves only forward; a smaller offset leaves the position unchanged.
    if (offset > position_) {
        need(offset - position_);
        position_ = offset;
    }
}

void SongOutput::patch8(std::size_t offset, std::uint8_t value) {
    // Offsets at or past the output position are ignored.
    if (offset < position_) bytes_[offset] = value;
}

void SongOutput::patch16(std::size_t offset, std::uint16_t value) {
    if (offset + 1 < kCapacity) {
        bytes_[offset] = static_cast<std::uint8_t>(value);
        bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    }
}

std::uint16_t SongOutput::word(std::size_t offset) const {
    return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
}

void SongOutput::insert(std::size_t offset, std::span<const std::uint8_t> bytes) {
    // The new end must stay below the capacity.
    if (offset > position_ || bytes.size() >= kCapacity - position_) throw MmlError{kOutOfMemory};
    // memmove is used because the source and destination ranges overlap.
    std::memmove(bytes_.data() + offset + bytes.size(), bytes_.data() + offset, position_ - offset);
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    position_ += bytes.size();
    // Shifts each used channel offset that lies strictly above the insertion point. For example,
    // after inserting 7 bytes at 300, a channel at 500 becomes 507, while one at exactly 300 stays
    // put.
    for (std::size_t slot = 0; slot < kChannelSlots; ++slot) {
        const std::size_t at = kChannelTable + 2 * slot;
        const std::uint16_t channel = word(at);
        if (channel != kUnused && channel > offset) patch16(at, static_cast<std::uint16_t>(channel + bytes.size()));
    }
}

}  // namespace synth::mml
