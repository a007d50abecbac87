/*
 * Serves a disc from memory for tests: samples come from a function of the absolute sample frame
 * and channel, and the table of contents is given or built from track lengths. Door and disc
 * changes bump a generation counter that media() reports. patternSample and patternFrame encode a
 * frame number into a stereo pair and back, so a test can tell from the samples which frame was
 * read. All state sits behind one mutex, and the sample function runs while it is held.
 */
#include "platform/mci/cdaudio_memory_disc.h"

namespace platform::mci {

// The left channel holds the frame's low 16 bits and the right the next 16 bits XOR 0x5A5A; frame
// 0x12345 gives left 0x2345 and right 0x0001^0x5A5A = 0x5A5B. Bits above 32 are lost.
std::int16_t CdMemoryDisc::patternSample(std::int64_t frame, int channel) {
    const auto f = static_cast<std::uint64_t>(frame);
    const auto v = channel == 0 ? static_cast<std::uint16_t>(f & 0xFFFFu)
                                : static_cast<std::uint16_t>(((f >> 16) & 0xFFFFu) ^ 0x5A5Au);
    return static_cast<std::int16_t>(v);
}

// Undoes patternSample for frames below 2^32: left 0x2345 and right 0x5A5B give back 0x12345.
std::int64_t CdMemoryDisc::patternFrame(std::int16_t left, std::int16_t right) {
    const auto lo = static_cast<std::uint16_t>(left);
    const auto hi = static_cast<std::uint16_t>(static_cast<std::uint16_t>(right) ^ 0x5A5Au);
    return static_cast<std::int64_t>(lo) | static_cast<std::int64_t>(hi) << 16;
}

// Tracks lie back to back from LBA 0: lengths {100, 50} give tracks at 0 and 100 and a lead-out at
// 150. value() throws std::bad_expected_access when CdToc::make refuses them.
CdToc CdMemoryDisc::audioToc(const std::vector<std::int32_t>& trackFrames) {
    std::vector<CdTrack> tracks;
    std::int32_t lba = 0;
    for (std::size_t i = 0; i < trackFrames.size(); ++i) {
        tracks.push_back({static_cast<int>(i) + 1, CdTrackType::Audio, lba});
        lba += trackFrames[i];
    }
    return CdToc::make(std::move(tracks), lba).value();
}

CdMemoryDisc::CdMemoryDisc(std::optional<CdToc> toc, SampleFunction samples)
    : toc_(std::move(toc)), samples_(std::move(samples)) {}

CdMediaState CdMemoryDisc::media() {
    std::lock_guard lock(mutex_);
    return {doorOpen_, !doorOpen_ && toc_.has_value(), generation_};
}

std::expected<CdToc, CdSourceError> CdMemoryDisc::toc() {
    std::lock_guard lock(mutex_);
    if (doorOpen_ || !toc_) return std::unexpected(CdSourceError{"no disc"});
    return *toc_;
}

std::expected<void, CdSourceError> CdMemoryDisc::readAudio(std::int32_t lba, std::int32_t sectors,
                                                           std::span<std::int16_t> out) {
    std::lock_guard lock(mutex_);
    // Counted before the checks, so refused reads count too.
    ++readCalls_;
    if (doorOpen_ || !toc_) return std::unexpected(CdSourceError{"no disc"});
    // Zero sectors passes the checks and fills nothing.
    if (sectors < 0 || lba < 0 || lba + sectors > toc_->leadout() ||
        out.size() != static_cast<std::size_t>(sectors) * kCdSampleFramesPerSector * 2)
        return std::unexpected(CdSourceError{"read beyond the disc"});
    // Each sector holds kCdSampleFramesPerSector frames; out is interleaved left, right.
    const std::int64_t first = static_cast<std::int64_t>(lba) * kCdSampleFramesPerSector;
    const std::size_t frames = out.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        out[2 * i] = samples_(first + static_cast<std::int64_t>(i), 0);
        out[2 * i + 1] = samples_(first + static_cast<std::int64_t>(i), 1);
    }
    return {};
}

std::expected<void, CdSourceError> CdMemoryDisc::openDoor() {
    std::lock_guard lock(mutex_);
    if (!canEject_) return std::unexpected(CdSourceError{"the drive cannot eject"});
    // The table of contents is kept; closing the door brings the same disc back under a new
    // generation.
    doorOpen_ = true;
    return {};
}

std::expected<void, CdSourceError> CdMemoryDisc::closeDoor() {
    std::lock_guard lock(mutex_);
    // Closing a door that is already closed leaves the generation unchanged.
    if (doorOpen_) {
        doorOpen_ = false;
        ++generation_;
    }
    return {};
}

void CdMemoryDisc::insert(CdToc toc) {
    std::lock_guard lock(mutex_);
    toc_ = std::move(toc);
    // Takes effect even with the door open, though media() reports no disc until it closes.
    ++generation_;
}

void CdMemoryDisc::remove() {
    std::lock_guard lock(mutex_);
    toc_.reset();
    ++generation_;
}

int CdMemoryDisc::readCalls() const {
    std::lock_guard lock(mutex_);
    return readCalls_;
}

}  // namespace platform::mci
