#pragma once
// The player's track table: 16 slots, one per track, that the timer procedure plays while the
// UI thread fills them before a start and afterwards writes only single mixer fields (mute, row
// switches, override values) and reads index and end for the level meter.
//
// Every field that both threads touch during a play is a RelaxedAtomic: one field at a time,
// relaxed loads and stores, no lock. The owner, device, lines, channel and period are written
// only before the timer starts (its thread start orders them) and read-only while it runs.
//
// The slot is not a file format: its layout is ours. Tick counters are 32-bit so that a whole
// note at tempo 1 (240000 ms) fits at a 1 ms period.

#include "composer/document/line_record.h"
#include "platform/events/poster.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace platform::midi { class MidiOut; }

namespace qor {

// A value that two threads share field by field: copyable (for SetTrack by value), every load
// and store relaxed.
template <class T>
class RelaxedAtomic {
public:
    constexpr RelaxedAtomic(T value = T{}) noexcept : value_(value) {}
    RelaxedAtomic(const RelaxedAtomic& other) noexcept : value_(other.load()) {}
    RelaxedAtomic& operator=(const RelaxedAtomic& other) noexcept {
        store(other.load());
        return *this;
    }
    RelaxedAtomic& operator=(T value) noexcept {
        store(value);
        return *this;
    }
    operator T() const noexcept { return load(); }
    T load() const noexcept { return value_.load(std::memory_order_relaxed); }
    void store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};

using Shared16 = RelaxedAtomic<std::uint16_t>;
using Shared32 = RelaxedAtomic<std::uint32_t>;
using Shared8 = RelaxedAtomic<std::uint8_t>;

// Slot modes.
inline constexpr std::uint16_t kModeWindow = 0;   // plays of one window (editor, dialogs)
inline constexpr std::uint16_t kModeSong = 1;     // song play (active window, file play)
inline constexpr std::uint16_t kModeProject = 2;  // project member: the mixer's rows replace line values

// Mixer rows, in the order of the row-switch, override and last-sent arrays.
enum MixerRow { kRowPan = 0, kRowChorus = 1, kRowReverb = 2, kRowVolume = 3 };

inline constexpr int kTrackCount = 16;
inline constexpr std::uint16_t kNoLine = 0xFFFF;

struct TrackSlot {
    Shared16 mode = kModeWindow;
    platform::events::PosterPtr owner;             // receives WM_PLAYEND; set by the reset
    platform::midi::MidiOut* device = nullptr;     // copied into every slot by the start
    std::uint16_t period = 0;                      // timer period in ms, copied by the start
    std::uint8_t channel = 0;                      // MIDI channel 0..15
    const LineRecord* lines = nullptr;             // first line of the slot
    Shared16 end = 0;          // plays lines index .. end-1; 0 = empty slot
    Shared16 tempo = 120;      // the score view's measure play puts its song tempo here
    Shared16 mute = 1;         // not 0 = no note-ons (the mixer writes mute and solo)
    Shared16 index = 0;        // line now playing (the level meter reads it)
    Shared16 bankFlag = 1;     // 1 = send the line's bank variation before its program
    Shared16 sounding = 0;     // 1 while the current line's note part runs, 0 for a rest
    std::array<Shared16, 4> rowSwitch{};   // MixerRow: 1 = the mixer's row is switched on
    std::array<Shared16, 4> override{};    // MixerRow: the mixer's value 0..127
    std::array<Shared8, 4> lastSent{};     // MixerRow: the values the line starts sent

    // The timer procedure's own fields (0 after the reset and the start).
    Shared32 elapsedTicks = 0;   // ticks since the current line started
    Shared32 ticksLeft = 0;      // ticks left of the sounding part (whole line: rest, tie start)
    Shared32 lineTicks = 0;      // length of the current line in ticks
    Shared16 carryMs = 0;        // ms of earlier lines not yet counted as a whole tick (< period)
    Shared16 noteOnLine = kNoLine;  // the line whose notes are switched on, kNoLine when none
    Shared16 tieRunning = 0;     // 1 while a tie chain holds the notes of noteOnLine

    bool empty() const { return end.load() == 0; }
    bool ended() const { return index.load() >= end.load(); }
};

using TrackTable = std::array<TrackSlot, kTrackCount>;

}  // namespace qor
