#pragma once
// The compiler's song buffer: 48,000 bytes filled with 0xFF, written at an output position that
// only moves forward. Every byte written or skipped is checked against the end, so no command,
// text or table can run past it; a full buffer raises error 0 (Out of Memory).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace synth::mml {

class SongOutput {
public:
    static constexpr std::size_t kCapacity = 48000;  // bytes
    static constexpr std::size_t kChannelTable = 16;  // offset of the channel table (u16 slots)

    SongOutput();

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return kCapacity - position_; }

    void put8(std::uint8_t value);
    void put16(std::uint16_t value);  // little-endian
    void put32(std::uint32_t value);
    void putBytes(std::span<const std::uint8_t> bytes);
    // Leaves one byte as it is (0xFF) and returns its offset.
    std::size_t skip();
    // Leaves the bytes up to `offset` as they are (tables filled in later).
    void skipTo(std::size_t offset);

    // Rewrites bytes already inside the buffer (reserved count and length bytes, table slots).
    void patch8(std::size_t offset, std::uint8_t value);
    void patch16(std::size_t offset, std::uint16_t value);
    std::uint8_t byteAt(std::size_t offset) const { return bytes_[offset]; }
    std::uint16_t word(std::size_t offset) const;

    // Moves the bytes from `offset` to the output position `count` bytes on, writes `bytes` into
    // the gap, and adds the count to every channel offset (slots 0..63 of the table at 16) that
    // lies above `offset`. Error 0 when the end would reach the capacity.
    void insert(std::size_t offset, std::span<const std::uint8_t> bytes);

    // The song: the bytes up to the output position.
    std::span<const std::uint8_t> song() const { return {bytes_.data(), position_}; }

private:
    void need(std::size_t count) const;

    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace synth::mml
