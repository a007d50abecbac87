#pragma once
// The "cdaudio" device: both faces (command messages and command strings) over one transport,
// the disc it plays from, and the auxiliary CD volume.
//
// Command messages: MCI_OPEN (type "cdaudio" or MCI_DEVTYPE_CD_AUDIO), MCI_CLOSE,
// MCI_GETDEVCAPS, MCI_STATUS (length [of a track], position [of a track, start], number of
// tracks, mode, media present, ready, time format, current track, type of a track), MCI_SET
// (time format MSF, TMSF or milliseconds; door open and closed), MCI_PLAY (from, to, notify),
// MCI_SEEK (to, to start, to end), MCI_STOP, MCI_PAUSE, MCI_RESUME.
// Command strings: the same, e.g. "open cdaudio", "set cdaudio time format tmsf",
// "status cdaudio length track 3" ("04:10:12"), "status cdaudio position" ("03:00:05:12"),
// "play cdaudio from 3:01:00:00 to 5", "seek cdaudio to 1", "set cdaudio door open".
//
// Time values: MSF positions are absolute disc times (the first sector is 00:02:00), TMSF
// positions are a track and the time since its start, lengths are durations in MSF (in both
// of those formats) or milliseconds. The default format is MSF. Without a disc every query
// and command that needs one fails with MCIERR_HARDWARE; a play that starts in a data track
// too. MCI_WAIT on a play is not supported (MCIERR_UNSUPPORTED_FUNCTION); on every other
// command it changes nothing, since they complete at once.
//
// Environment (cdAudioSetupFromEnvironment):
//   SUITE_CDAUDIO_IMAGE    cue files separated by ':' played in a virtual drive instead of a
//                          real one; each close of its door puts in the next one
//   SUITE_CDAUDIO_DOOR_MS  milliseconds after which the virtual drive's door closes by itself
//                          (default 3000; 0: only a command closes it)
//   SUITE_CDAUDIO_DRIVE    the drive to use (default: libcdio's default drive)
// The sound goes to platform/audio's default output (SUITE_AUDIO_OUT applies).

#include "platform/mci/aux_volume.h"
#include "platform/mci/cdaudio_faults.h"
#include "platform/mci/cdaudio_source.h"
#include "platform/mci/mci_system.h"
#include "platform/audio/output_stream.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::mci {

struct CdAudioSetup {
    // Makes the drive at the first open; later opens use the same one (its door and disc
    // stay). A failure makes that open fail with MCIERR_HARDWARE; the next open tries again.
    std::function<std::expected<std::shared_ptr<CdSource>, std::string>()> makeSource;
    audio::OutputTarget output;           // default: the sound card, or the null output
    std::shared_ptr<CdFaults> faults;     // default: none armed
    std::shared_ptr<CdGain> gain;         // default: full volume
};

CdAudioSetup cdAudioSetupFromEnvironment();

// What installCdAudio leaves with the caller: the auxiliary volume, fault injection and the
// drive itself (for tests: its door, image swaps).
class CdAudio {
public:
    explicit CdAudio(CdAudioSetup setup);

    AuxDevices& aux() { return aux_; }
    CdFaults& faults() { return *setup_.faults; }
    // The drive, made by the first open; null before it or when making it failed.
    std::shared_ptr<CdSource> source() const;
    // Why the last open failed; empty after a successful one.
    std::string lastError() const;

    // For the device factory.
    std::expected<std::unique_ptr<Device>, MciError> openDevice();

private:
    CdAudioSetup setup_;
    AuxDevices aux_;
    mutable std::mutex mutex_;
    std::shared_ptr<CdSource> source_;
    std::string lastError_;
};

// Registers "cdaudio" in `system`.
std::shared_ptr<CdAudio> installCdAudio(MciSystem& system, CdAudioSetup setup);

}  // namespace platform::mci
