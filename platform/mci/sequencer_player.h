#pragma once
// The MIDI sequencer as a media player control sees it: a Standard MIDI File is named, opened,
// played through a platform/midi output on a platform/timer periodic timer, paused, resumed,
// stopped and closed; the control reports its mode and the error of the last command, and
// answers a play given with notification on by one notification at its end.
//
//   SequencerPlayer player;                        // the MIDI mapper, a 1 ms thread timer
//   player.setNotifyTarget(notifyPoster(posterFor(window)));
//   player.setFileName(path);
//   player.setNotify(false);
//   if (player.open() != 0) show(player.errorText());
//   player.setNotify(true);
//   player.play();                                 // MM_MCINOTIFY reaches the window at the end
//
// Notifications, one for each play given while notification is on:
//   the song has been played to its end        MCI_NOTIFY_SUCCESSFUL (from the timer thread)
//   another play (resume) while it is pending  MCI_NOTIFY_SUPERSEDED
//   stop, pause, close, or another open        MCI_NOTIFY_ABORTED
// Other commands have none. The end notice is in the mode too: when it arrives, mode() is
// already MCI_MODE_STOP.
//
// Thread rules: every call from one controlling thread (the UI thread). The timer thread only
// sends the song's messages and reports the end through the notify target, whose sink must
// post (mci_notify.h). Each event is sent at the first timer tick at or after its time.

#include "platform/mci/mci_notify.h"
#include "platform/mci/mci_types.h"
#include "platform/mci/sequencer_smf.h"
#include "platform/midi/midi_out.h"
#include "platform/timer/periodic_timer.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::mci {

// Error codes of the sequencer that mci_types.h does not list (the system's numbers).
inline constexpr MciError kSequencerFileNotFound = 275;   // MCIERR_FILE_NOT_FOUND
inline constexpr MciError kSequencerInvalidFile = 296;    // MCIERR_INVALID_FILE
inline constexpr MciError kSequencerNoMidiOutput = 343;   // MCIERR_SEQ_NOMIDIPRESENT
inline constexpr MciError kSequencerTimer = 341;          // MCIERR_SEQ_TIMER
inline constexpr MciError kSequencerFileRead = 348;       // MCIERR_FILE_READ

using MidiOutputOpener = std::function<std::expected<std::unique_ptr<midi::MidiOut>, midi::MidiError>()>;

struct SequencerSetup {
    // Opens the output the song plays through, at the first play after an open; default:
    // platform/midi's MIDI mapper (the built-in synthesiser, or the capture when one is set).
    MidiOutputOpener openOutput;
    // The periodic timer; default: a thread timer. Tests pass a ManualTimer they keep.
    std::shared_ptr<timer::PeriodicTimer> timer;
    int periodMs = 1;
};

class SequencerPlayer {
public:
    explicit SequencerPlayer(SequencerSetup setup = {});
    ~SequencerPlayer();  // closes (a pending notification is aborted)
    SequencerPlayer(const SequencerPlayer&) = delete;
    SequencerPlayer& operator=(const SequencerPlayer&) = delete;

    // Where notifications go, and the device id they carry.
    void setNotifyTarget(NotifyTarget target, DeviceId id = 1);

    // The file the next open reads.
    void setFileName(std::filesystem::path path) { fileName_ = std::move(path); }
    const std::filesystem::path& fileName() const { return fileName_; }
    // Whether the next plays are answered by a notification.
    void setNotify(bool on) { notify_ = on; }
    bool notify() const { return notify_; }

    // Reads and checks the file (an open player is closed first). Errors: kSequencerFileNotFound,
    // kSequencerFileRead, kSequencerInvalidFile; errorText() says why.
    MciError open();
    // From the position (from the start when it is at the end); while playing it only renews
    // the notification. Opens the output at the first play after open: kSequencerNoMidiOutput
    // when it cannot, kSequencerTimer when the timer does not start.
    MciError play();
    MciError pause();    // playing: stops sending and silences the sounding notes; otherwise nothing
    MciError resume();   // paused: plays on from the position; otherwise nothing
    MciError stop();     // keeps the position
    MciError close();    // closes the file and the output; nothing when not open

    // MCI_MODE_NOT_READY when no file is open, else MCI_MODE_STOP, _PLAY or _PAUSE.
    std::uint32_t mode();
    bool isOpen() const { return state_ != State::Closed; }
    // The error of the last command (0: it succeeded), and its text ("" after success).
    MciError error() const { return error_; }
    const std::string& errorText() const { return errorText_; }

    // Milliseconds; 0 when not open.
    std::uint32_t lengthMs() const;
    std::uint32_t positionMs();

private:
    enum class State { Closed, Stopped, Playing, Paused };

    // The one notification a play may have pending; resolved once, from either thread. Every
    // play arms it after the timer of the previous run was joined, so the run that ends always
    // belongs to the pending play.
    class NotifyLine {
    public:
        // A new pending play; one still pending is superseded.
        void arm(NotifyTarget target, DeviceId id);
        // Posts `result` for the pending play, if any.
        void resolve(std::uint32_t result);

    private:
        std::mutex mutex_;
        NotifyTarget target_;   // null: none pending
        DeviceId id_ = 0;
    };

    MciError succeed();
    MciError failWith(MciError error, std::string text);
    void tick(const timer::Tick& t);
    // Sends every event due at `nowUs` (timer thread while running, else the UI thread).
    void sendDue(std::int64_t nowUs);
    void send(std::span<const std::uint8_t> message);
    void silence();
    void haltTimer();
    void refresh();

    SequencerSetup setup_;
    std::filesystem::path fileName_;
    bool notify_ = true;
    NotifyTarget target_;
    DeviceId deviceId_ = 1;

    State state_ = State::Closed;
    MciError error_ = 0;
    std::string errorText_;
    std::optional<SmfSong> song_;
    std::unique_ptr<midi::MidiOut> out_;
    NotifyLine line_;

    // Shared with the timer thread while it runs; the timer's start and joining stop order the
    // plain members below.
    std::int64_t baseUs_ = 0;             // position when the timer started
    std::size_t next_ = 0;                // the first event not sent yet
    std::atomic<std::int64_t> positionUs_{0};
    std::atomic<bool> ended_{false};
    std::array<std::bitset<128>, 16> sounding_{};  // notes on, per channel
    std::bitset<16> holding_{};                    // hold pedal down, per channel
};

}  // namespace platform::mci
