#pragma once
// The transport of the CD audio device, whatever the disc comes from: door, media, mode,
// position, play range and the one notification a play may have pending. Both faces of the
// cdaudio device (command messages and command strings) are thin translations onto it.
//
// Positions are absolute sample frames (lba * 588 + i) inside, LBAs at the interface.
// Notification rules, one per play with notify:
//   the range has been played              MCI_NOTIFY_SUCCESSFUL
//   another play (with or without notify)  MCI_NOTIFY_SUPERSEDED
//   stop, seek, door open, close, disc gone MCI_NOTIFY_ABORTED
//   a read error reached during play       MCI_NOTIFY_FAILURE
// Pause keeps the notification pending; resume continues the same play.
//
// Thread rules: every call on one controlling thread at a time (MciSystem serialises them).

#include "platform/mci/cdaudio_player.h"
#include "platform/mci/mci_notify.h"

#include <memory>
#include <mutex>
#include <optional>

namespace platform::mci {

struct NotifyRequest {
    DeviceId device = 0;
    NotifyTarget target;   // null: no notification
};

// Notifications of one device, posted one at a time in the order they happen.
class CdNotifyLine {
public:
    void arm(std::uint64_t session, NotifyRequest request);
    // Posts `result` for the pending play of `session`; nothing when another or none pends.
    void resolve(std::uint64_t session, std::uint32_t result);
    // Posts `result` for whatever play pends.
    void resolvePending(std::uint32_t result);
    // Forgets the pending play without a notification (its command failed).
    void drop();
    // An immediate notification (a command that completed at once).
    void post(const NotifyRequest& request, std::uint32_t result);

private:
    std::mutex mutex_;
    std::optional<std::uint64_t> session_;
    NotifyRequest pending_;
};

class CdTransport {
public:
    enum class Mode { NotReady, Open, Stopped, Playing, Paused };

    struct Options {
        audio::OutputTarget output;
        std::shared_ptr<CdGain> gain;
        std::shared_ptr<CdFaults> faults;
    };

    static std::expected<std::unique_ptr<CdTransport>, std::string> open(std::shared_ptr<CdSource> source,
                                                                           Options options);
    ~CdTransport();  // stops; a pending notification is aborted

    // Each call first takes note of what happened since the last one: a play that ended, a
    // door that opened, a disc that came or went (a new disc is at the start of its first track).
    Mode mode();
    std::expected<Mode, MciError> queryMode();        // may fail by fault injection (media query)
    std::expected<bool, MciError> mediaPresent();     // may fail by fault injection (media query)
    // The disc's table of contents, null without a disc; valid until the next call.
    const CdToc* toc();
    // The LBA reached; MCIERR_HARDWARE without a disc (or by fault injection).
    std::expected<std::int32_t, MciError> position();
    bool canEject() const { return source_->canEject(); }

    // Plays from `from` (default: the position) to `to` (default: the lead-out), LBAs.
    MciError play(std::optional<std::int32_t> from, std::optional<std::int32_t> to, NotifyRequest notify);
    MciError stop();
    MciError pause();
    MciError resume();
    MciError seek(std::int32_t lba);
    MciError setDoor(bool open);
    // An immediate notification, in order with those of plays.
    void notifyNow(const NotifyRequest& request, std::uint32_t result) { line_->post(request, result); }

    CdSource& source() { return *source_; }
    const CdPlayer& player() const { return *player_; }

private:
    CdTransport(std::shared_ptr<CdSource> source, Options options);
    void refresh();
    void endRun();

    std::shared_ptr<CdSource> source_;
    Options options_;
    std::shared_ptr<CdNotifyLine> line_;
    std::unique_ptr<CdPlayer> player_;

    Mode mode_ = Mode::NotReady;
    bool haveMedia_ = false;
    CdMediaState media_;
    std::optional<CdToc> toc_;
    std::int64_t positionFrame_ = 0;   // when not playing
    std::int64_t runEnd_ = 0;          // the end of the play in progress or paused
    std::uint64_t session_ = 0;        // the last play's number
};

}  // namespace platform::mci
