#pragma once
// Table of contents of an audio CD and the time arithmetic of the CD audio device.
//
// Addresses are logical block addresses (LBA) in CD frames (sectors) of 1/75 second; LBA 0 is
// the absolute time 00:02:00. Two definitions name per-disc files and key title databases, so
// they must never change:
//   disc length  = lead-out minus the start (INDEX 01) of the first track, in frames;
//   track length = from its INDEX 01 to the next track's INDEX 01 (the last: to the lead-out).
// A pregap therefore counts to the track before it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace platform::mci {

inline constexpr int kCdFramesPerSecond = 75;
inline constexpr int kCdSampleFramesPerSector = 588;  // 44100 Hz stereo frames in one sector
inline constexpr int kCdBytesPerSector = 2352;
inline constexpr int kCdSampleRate = 44100;
inline constexpr std::int32_t kCdLeadInFrames = 150;  // the absolute time of LBA 0
inline constexpr int kCdMaxTracks = 99;

struct Msf {
    int minutes = 0;
    int seconds = 0;  // 0..59
    int frames = 0;   // 0..74
    friend bool operator==(const Msf&, const Msf&) = default;
};

struct Tmsf {
    int track = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    friend bool operator==(const Tmsf&, const Tmsf&) = default;
};

// A duration or address in frames as minutes, seconds and frames (negative counts as 0).
Msf msfFromFrames(std::int64_t frames);
std::int64_t framesFromMsf(const Msf& msf);

// Packed forms of the device: MSF has minutes in bits 0-7, seconds in 8-15, frames in 16-23;
// TMSF has the track in bits 0-7, then minutes, seconds and frames. Fields above 255 are cut.
std::uint32_t packMsf(const Msf& msf);
Msf unpackMsf(std::uint32_t packed);
std::uint32_t packTmsf(const Tmsf& tmsf);
Tmsf unpackTmsf(std::uint32_t packed);

enum class CdTrackType { Audio, Data };

struct CdTrack {
    int number = 0;                          // 1..99 as on the disc
    CdTrackType type = CdTrackType::Audio;
    std::int32_t start = 0;                  // LBA of INDEX 01
    friend bool operator==(const CdTrack&, const CdTrack&) = default;
};

class CdToc {
public:
    // Checks what a disc or image reported: 1..99 tracks numbered consecutively, starts
    // ascending and not negative, the lead-out after the last start.
    static std::expected<CdToc, std::string> make(std::vector<CdTrack> tracks, std::int32_t leadout);

    int trackCount() const { return static_cast<int>(tracks_.size()); }
    int firstTrack() const { return tracks_.front().number; }
    int lastTrack() const { return tracks_.back().number; }
    bool hasTrack(int number) const { return number >= firstTrack() && number <= lastTrack(); }
    // Precondition for the track functions: hasTrack(number).
    const CdTrack& track(int number) const { return tracks_[static_cast<std::size_t>(number - firstTrack())]; }
    const std::vector<CdTrack>& tracks() const { return tracks_; }

    std::int32_t trackStart(int number) const { return track(number).start; }
    std::int32_t trackEnd(int number) const;     // next track's start, or the lead-out
    std::int32_t trackLength(int number) const { return trackEnd(number) - trackStart(number); }
    bool isAudio(int number) const { return track(number).type == CdTrackType::Audio; }

    std::int32_t discStart() const { return tracks_.front().start; }
    std::int32_t leadout() const { return leadout_; }
    std::int32_t discLength() const { return leadout_ - discStart(); }

    // The track an address belongs to; before the first track: the first, at or after the
    // lead-out: the last.
    int trackAt(std::int32_t lba) const;
    // The address as a track and the time since that track's start (lead-out: the last track
    // and its length).
    Tmsf toTmsf(std::int32_t lba) const;
    // The address of a track-relative time; nullopt for a track not on the disc or a field
    // out of range (seconds above 59, frames above 74). The result may lie beyond the track.
    std::optional<std::int32_t> fromTmsf(const Tmsf& tmsf) const;

    // Whether the sector at `lba` belongs to a data track (played as silence).
    bool isDataAt(std::int32_t lba) const { return !isAudio(trackAt(lba)); }

    friend bool operator==(const CdToc&, const CdToc&) = default;

private:
    std::vector<CdTrack> tracks_;
    std::int32_t leadout_ = 0;
};

}  // namespace platform::mci
