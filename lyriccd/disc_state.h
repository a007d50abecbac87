#pragma once
// `disc_state`, the player's state record, and the program-wide values beside it. Everything
// runs on the window thread; nothing here is shared with another thread.
//
// Time values use the CD audio device's packed forms:
//   packed MSF:  minutes bits 0-7, seconds 8-15, frames 16-23
//   packed TMSF (`position`): track bits 0-7, minutes 8-15, seconds 16-23, frames 24-31
// Tracks and play-order entries count from 1; at most kMaxTracks of each.

#include <array>
#include <cstdint>
#include <string>

namespace zelcdn {

inline constexpr int kMaxTracks = 40;

// Marks of a missing value read from a file: a text equal to kMissingText, an integer 5634.
inline constexpr const char* kMissingText = "RIZUV ude Rav32 Odu1.6";
inline constexpr int kMissingInt = 5634;
// The caption of every message box and of the main window while no disc is shown.
inline constexpr const char* kProgramCaption = "RIZUV ude Rav32 Odu1.6";

using Position = std::int32_t;  // packed TMSF; -1 after a device fault

constexpr int positionTrack(Position p) { return static_cast<int>(static_cast<std::uint32_t>(p) & 0xFF); }
constexpr int positionMinutes(Position p) { return static_cast<int>((static_cast<std::uint32_t>(p) >> 8) & 0xFF); }
constexpr int positionSeconds(Position p) { return static_cast<int>((static_cast<std::uint32_t>(p) >> 16) & 0xFF); }
// Minutes x 60 + seconds; frames are ignored everywhere.
constexpr int positionToSeconds(Position p) { return positionMinutes(p) * 60 + positionSeconds(p); }
// A position the program builds itself: frames are always 0.
constexpr Position makePosition(int track, int minutes, int seconds) {
    return static_cast<Position>((static_cast<std::uint32_t>(track) & 0xFF) |
                                 (static_cast<std::uint32_t>(minutes) & 0xFF) << 8 |
                                 (static_cast<std::uint32_t>(seconds) & 0xFF) << 16);
}

// What the 250 ms tick does.
enum TickState : int {
    kTickNothing = 0,
    kTickWaitDisc = 1,
    kTickFollowPlay = 2,
    kTickWatchStopped = 3,
    kTickOpenDevice = 4,
};

inline constexpr int kPlayingOpening = 999;  // `playing` from the first open until a disc is read

struct disc_state {
    std::array<std::uint32_t, kMaxTracks + 1> track_length{};  // packed MSF, [1..40]
    std::array<int, kMaxTracks + 1> track_minutes{};
    std::array<int, kMaxTracks + 1> track_seconds{};
    std::array<int, kMaxTracks + 1> track_frames{};
    std::uint32_t disc_length = 0;  // packed MSF
    std::array<int, kMaxTracks + 1> play_order{};  // track numbers, [1..40]
    int order_seconds = 0;

    int run_first_track = 0, run_last_track = 0;
    int current_entry = 1, run_end_entry = 1;
    int found_entry = 1;

    int playing = 0;
    int disc_present = 0;
    int tick_count = 0;
    int tick_state = kTickNothing;
    int stop_pending = 0;
    int skip_hold = 0, seeking = 0, seek_forward = 0, seek_backward = 0, seek_timer_on = 0, seek_ticks = 0;
    int autoplay_pending = 0, autoplay_countdown = 0;
    Position position = 0;

    Position ab_start = 0, ab_end = 0, ab_from = 0;
    int ab_step = 0, ab_mode = 0, ab_playing = 0, ab_running = 0, ab_paused = 0;
    std::int16_t ab_saved_selection = 0;
    int ab_pause_once = 0;

    int skip_countdown = 0, seek_countdown = 0, volume_countdown = 0;

    // Options, 0 or 1.
    int repeat = 0, dispsong = 0, save = 0, dispvol = 0, exchange = 0, keyboard = 0;

    int refresh_captions = 0;
    int device_fault = 0;
    int key_busy = 0, refocus = 0, arrow_held = 0, arrow_key = 0;
};

// The program-wide values beside the record.
struct player_globals {
    int track_count = 0;  // at most kMaxTracks
    int order_count = 0;  // at most kMaxTracks
    std::uint32_t device_id = 0;
    int device_open = 0;
    int paused = 0;
    int can_eject = 0;
    std::string workdir;  // CP932, at most 260 bytes
    int workdir_valid = 0;
    int editor_open = 0;
    int color_window_open = 0;
    int keyboard_family = 0;  // 0, or 0x0D00
    std::uint32_t clrch = 0x00000000;  // caption text colour, 0x00BBGGRR
    std::uint32_t clrbk = 0x00FFFFFF;  // caption background colour
};

}  // namespace zelcdn
