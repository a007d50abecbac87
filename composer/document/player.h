#pragma once
// The composer's MIDI player: the track table, the device and the periodic timer, the player
// state that the rest of the composer consults, member buffers, repeat and the level meter.
// It lives in the main frame; every window that plays fills the table through it:
//
//   1. ResetTracks(owner poster), ClearMemberBuffers()
//   2. fill slot 0 (slot 9 with its bank flag cleared for a rhythm song) with SetTrack or Track()
//   3. StartPlay() (or PlayFromEditor()); false means nothing plays
//   4. on WM_PLAYEND (wParam = generation): the main frame calls OnPlayEnded(generation); a
//      dialog that owns the play calls StopPlayOf(generation)
//
// Qt-free: windows, message boxes, window timers, the mixer and the project are reached
// through PlayerHost, the MIDI device through a DeviceOpener and the timer through
// platform/timer. UI thread only, except the timer procedure (companion_midi.h) which runs on
// the timer's thread and touches only the track table.

#include "composer/document/companion_midi.h"
#include "composer/document/line_record.h"
#include "composer/document/track_slot.h"
#include "platform/events/poster.h"
#include "platform/midi/midi_out.h"

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::timer { class PeriodicTimer; }

namespace qor {

class CQorDoc;

enum PlayerState : int {
    kPlayerIdle = 0,
    kPlayingWindow = 1,    // the active window
    kPlayingProject = 2,   // project members with the mixer
    kPlayingFile = 3,      // a song file from disk (song database)
    kPlayingEditor = 4,    // for an editor (score view, palettes)
};

inline constexpr int kRepeatTimerId = 13;
inline constexpr int kLevelTimerId = 15;
inline constexpr int kLevelTimerMs = 98;
inline constexpr int kDefaultRepeatIntervalMs = 1000;
inline constexpr std::string_view kMessageCannotOpenMidi = "MIDIﾃﾞﾊﾞｲｽをオープンできません。";

// A song part that can play: its lines and settings, and the open document they belong to
// (none for a file loaded into a member buffer).
struct SongRef {
    const CQorDoc* document = nullptr;
    const LineRecord* lines = nullptr;
    int count = 0;
    SongSettings settings = DefaultSongSettings();
};

// The active child window, as the main frame sees it.
struct ActiveWindow {
    enum class Kind { None, Mixer, Score };
    Kind kind = Kind::None;
    bool hasView = false;                     // Score: an active view with a document
    SongRef song;                             // Score: the view's document
    std::optional<std::pair<int, int>> selection;  // Score: first and last selected line
};

// One track of the mixer: the four row switches (1 = on) and the values (0..127), by MixerRow.
struct MixerTrack {
    std::array<std::uint16_t, 4> rowSwitch{};
    std::array<std::uint16_t, 4> value{};
};

// What the player needs from the windows. Every operation has a harmless default.
class PlayerHost {
public:
    virtual ~PlayerHost() = default;
    virtual void ShowMessage(std::string_view /*utf8*/) {}
    // Window timers (kRepeatTimerId, kLevelTimerId); their timeouts come back to OnWindowTimer.
    virtual void StartWindowTimer(int /*id*/, int /*ms*/) {}
    virtual void KillWindowTimer(int /*id*/) {}
    // "Rep Play Interval" of "MIDI Config", read at every repeat.
    virtual int RepeatIntervalMs() { return kDefaultRepeatIntervalMs; }
    // The mixer: its values for the reset, its mute and solo state for a project play, its lamps.
    virtual MixerTrack GetMixerTrack(int /*track*/) { return {}; }
    virtual void ApplyMixerMuteSolo(TrackTable& /*tracks*/) {}
    virtual void ShowLevelLamp(int /*track*/, int /*segments 0..12*/) {}
    // The active window and the project.
    virtual ActiveWindow GetActiveWindow() { return {}; }
    virtual bool IsActiveSongMember() { return false; }
    virtual std::filesystem::path GetMemberPath(int /*member*/) { return {}; }
    virtual std::optional<SongRef> FindMemberDocument(const std::filesystem::path&) { return std::nullopt; }
    // A file play (state 3) ended: the application tells the song database window.
    virtual void FilePlayEnded() {}
};

struct PlayerSettings {
    int device = -1;         // MIDI output device id, -1 = MIDI Mapper
    int interrupt = 1;       // timer period index: 0 = 1 ms, 1 = 2 ms, 2 = 5 ms
    bool showLevel = true;   // level lamps of the mixer
    bool repeat = false;     // repeat flag (command 32863)
    bool allTracks = false;  // all-tracks flag (command 32864)
};

using DeviceOpener =
    std::function<std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError>(int id)>;

// Timer period in ms for an `Interrupt` index (below 0 counts as 0, above 2 as 2).
int TimerPeriodFor(int interrupt);

// Sums and searches over line lengths in ms (bar lines count 0).
std::uint64_t SumLineLengths(const LineRecord* lines, int n);          // lines 0..n-1
std::uint64_t SumLineLengthsThrough(const LineRecord* lines, int last);  // lines 0..last
int FindStartLine(const LineRecord* lines, std::uint64_t t, int n);   // line during which t falls, -1
int FindEndLine(const LineRecord* lines, std::uint64_t t, int n);     // end value for a stop at t

class Player {
public:
    // `frameOwner` receives WM_PLAYEND of the main frame's own plays.
    Player(PlayerHost& host, platform::timer::PeriodicTimer& timer, platform::events::PosterPtr frameOwner,
           DeviceOpener openDevice);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    PlayerSettings& Settings() { return settings_; }
    const PlayerSettings& Settings() const { return settings_; }

    // --- track table ---------------------------------------------------------------------------
    // Clears the table for a new play with `owner` as receiver of WM_PLAYEND (a running play is
    // stopped first: the table is never rewritten under the timer).
    void ResetTracks(platform::events::PosterPtr owner);
    void SetTrack(int slot, const TrackSlot& values);
    // Single fields: the mixer writes mute, row switches and overrides while a play runs.
    TrackSlot& Track(int slot) { return tracks_[static_cast<std::size_t>(slot)]; }
    // Step 2 for one song's lines after a reset: slot 0 on channel 0, or for a rhythm song slot
    // 9 on channel 10 without bank select, playing lines 0..count-1 unmuted from the first.
    TrackSlot& FillSongSlot(const LineRecord* lines, int count, bool rhythm);
    const TrackTable& Tracks() const { return tracks_; }

    // Opens the device, sends each slot's first line and starts the timer. False when nothing
    // plays (the device message is shown when the device cannot be opened).
    bool StartPlay();
    // Ends the timer, silences the 16 channels, closes the device. Nothing when none is open.
    void StopPlay();
    // StopPlay when `generation` is the running play (the owner dialogs' WM_PLAYEND).
    void StopPlayOf(std::uint32_t generation);
    bool IsCurrentPlay(std::uint32_t generation) const { return device_ && generation == generation_; }
    std::uint32_t Generation() const { return generation_; }
    bool IsDeviceOpen() const { return device_ != nullptr; }

    // --- the main frame's plays ----------------------------------------------------------------
    void PlayFromEditor();
    void PlayActiveWindow();
    void PlayMixerProject();
    void PlayAllMembers();
    bool PlayFile(const std::filesystem::path& path, platform::events::PosterPtr owner);
    void StopFile() { StopRepeat(); }
    // WM_PLAYEND of the main frame (also called by the song database for its file play).
    void OnPlayEnded(std::uint32_t generation);
    // The stop command.
    void StopRepeat();
    // The window timers started through the host.
    void OnWindowTimer(int id);

    bool IsPlayerIdle() const { return state_ == kPlayerIdle; }
    int GetPlayerState() const { return state_; }
    void SetPlayerState(int state) { state_ = state; }
    int GetTimerPeriod() const { return period_; }

    // --- member buffers ------------------------------------------------------------------------
    bool IsDocumentPlaying(const CQorDoc* document) const;
    void ClearMemberBuffers();
    void FreeMemberBuffers();
    // Loads a song part file into member buffer `member`; its line count, 0 on failure (the
    // failure is shown with the member's number).
    int LoadMemberSong(int member, const std::filesystem::path& path, SongSettings& settings);
    // Member `member` of the project as a play or the export takes it: its open document as it
    // is in memory, else its file loaded into member buffer `member`; nullopt for no path, no
    // lines or a file that cannot be loaded (shown). Valid until the buffers are cleared.
    std::optional<SongRef> TakeMember(int member) { return takeMember(member); }

    // --- level meter ---------------------------------------------------------------------------
    void StartLevelMeter();
    void StopLevelMeter();

private:
    struct MemberPair {
        std::vector<LineRecord> buffer;
        const CQorDoc* document = nullptr;
    };

    void closeDevice();
    std::optional<SongRef> takeMember(int member);
    // Slot `member` plays the member's lines in project mode on its own channel, or on the
    // rhythm channel for a rhythm part; the caller sets the stretch to play.
    TrackSlot& memberSlot(int member, const SongRef& song);
    // Plays the project members' slots with the mixer's mute and solo, as kPlayingProject.
    void startProjectPlay();
    void levelTick();

    PlayerHost& host_;
    platform::timer::PeriodicTimer& timer_;
    platform::events::PosterPtr frameOwner_;
    DeviceOpener openDevice_;
    PlayerSettings settings_;

    TrackTable tracks_;
    std::unique_ptr<platform::midi::MidiOut> device_;
    PlayRun run_;
    std::uint32_t generation_ = 0;
    int period_ = 0;
    int state_ = kPlayerIdle;
    std::array<MemberPair, kTrackCount> members_;
    std::array<int, kTrackCount> lampLevel_{};
    std::array<std::uint32_t, kTrackCount> lastSeen_{};
};

}  // namespace qor
