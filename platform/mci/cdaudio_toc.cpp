/*
 * Converts between CD frame counts and minute, second and frame fields, and packs those fields
 * into the device's 32-bit forms. It also builds and queries a table of contents. make checks the
 * track count, numbering, ascending starts and the lead-out, so the lookups below can assume a
 * sorted, non-empty track list with consecutive numbers.
 */
#include "platform/mci/cdaudio_toc.h"

#include <algorithm>

namespace platform::mci {

// Example: 4567 frames is 67 frames and 60 seconds, which is 1 minute and 0 seconds, so 01:00:67.
Msf msfFromFrames(std::int64_t frames) {
    if (frames < 0) frames = 0;
    Msf m;
    m.frames = static_cast<int>(frames % kCdFramesPerSecond);
    const std::int64_t seconds = frames / kCdFramesPerSecond;
    m.seconds = static_cast<int>(seconds % 60);
    // The cap keeps huge counts within int.
    m.minutes = static_cast<int>(std::min<std::int64_t>(seconds / 60, 1 << 20));
    return m;
}

// This is the inverse of msfFromFrames and does not check field ranges: {1, 0, 67} gives 4567.
std::int64_t framesFromMsf(const Msf& msf) {
    return (static_cast<std::int64_t>(msf.minutes) * 60 + msf.seconds) * kCdFramesPerSecond + msf.frames;
}

namespace {
// Masks to the low 8 bits, so a minutes value of 300 packs as 44.
std::uint32_t byte(int v) { return static_cast<std::uint32_t>(v) & 0xFFu; }
int field(std::uint32_t packed, int shift) { return static_cast<int>((packed >> shift) & 0xFFu); }
}  // namespace

// Example: {1, 2, 3} packs to 0x030201.
std::uint32_t packMsf(const Msf& m) { return byte(m.minutes) | byte(m.seconds) << 8 | byte(m.frames) << 16; }

Msf unpackMsf(std::uint32_t p) { return {field(p, 0), field(p, 8), field(p, 16)}; }

std::uint32_t packTmsf(const Tmsf& t) {
    return byte(t.track) | byte(t.minutes) << 8 | byte(t.seconds) << 16 | byte(t.frames) << 24;
}

Tmsf unpackTmsf(std::uint32_t p) { return {field(p, 0), field(p, 8), field(p, 16), field(p, 24)}; }

std::expected<CdToc, std::string> CdToc::make(std::vector<CdTrack> tracks, std::int32_t leadout) {
    if (tracks.empty()) return std::unexpected("the disc has no tracks");
    if (tracks.size() > kCdMaxTracks) return std::unexpected("the disc lists more than 99 tracks");
    // Checking only the first and last numbers is enough, because the loop requires consecutive
    // numbers.
    if (tracks.front().number < 1 || tracks.back().number > kCdMaxTracks)
        return std::unexpected("track numbers must lie in 1..99");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const CdTrack& t = tracks[i];
        if (t.start < 0) return std::unexpected("track " + std::to_string(t.number) + " starts before the disc");
        if (i > 0) {
            if (t.number != tracks[i - 1].number + 1) return std::unexpected("track numbers are not consecutive");
            // Strictly ascending starts keep every track length positive and let trackAt
            // binary-search the list.
            if (t.start <= tracks[i - 1].start)
                return std::unexpected("track " + std::to_string(t.number) + " does not start after track " +
                                       std::to_string(tracks[i - 1].number));
        }
    }
    if (leadout <= tracks.back().start) return std::unexpected("the lead-out lies before the end of the last track");
    CdToc toc;
    toc.tracks_ = std::move(tracks);
    toc.leadout_ = leadout;
    return toc;
}

// Track number + 1 exists for any track before the last, because make requires consecutive
// numbers.
std::int32_t CdToc::trackEnd(int number) const {
    return number == lastTrack() ? leadout_ : track(number + 1).start;
}

// With starts 0, 1000 and 5000: lba 999 gives track 1, 1000 gives 2, and 7000 gives 3.
int CdToc::trackAt(std::int32_t lba) const {
    // Last track whose start is at or before lba.
    auto it = std::upper_bound(tracks_.begin(), tracks_.end(), lba,
                               [](std::int32_t a, const CdTrack& t) { return a < t.start; });
    if (it == tracks_.begin()) return firstTrack();
    return std::prev(it)->number;
}

Tmsf CdToc::toTmsf(std::int32_t lba) const {
    const int number = trackAt(lba);
    // Clamping makes an address before the disc read as 0 into the first track and one past the
    // lead-out as the last track's length.
    const std::int32_t clamped = std::clamp(lba, trackStart(number), leadout_);
    const Msf m = msfFromFrames(clamped - trackStart(number));
    return {number, m.minutes, m.seconds, m.frames};
}

// Minutes have no upper bound here, so the sum is made in 64 bits and rejected above INT32_MAX.
std::optional<std::int32_t> CdToc::fromTmsf(const Tmsf& t) const {
    if (!hasTrack(t.track) || t.minutes < 0 || t.seconds < 0 || t.seconds > 59 || t.frames < 0 ||
        t.frames >= kCdFramesPerSecond)
        return std::nullopt;
    const std::int64_t lba = trackStart(t.track) + framesFromMsf({t.minutes, t.seconds, t.frames});
    if (lba > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(lba);
}

}  // namespace platform::mci
