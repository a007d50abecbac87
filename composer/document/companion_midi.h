#pragma once
// The composer's MIDI output library, device side: sending controller, note and reset messages
// on a channel, line lengths in timer ticks, the start of a line on a slot (controllers, curves
// and notes) and the periodic timer procedure that plays the track table.
//
// Values taken from line records are limited to their MIDI range before they are sent (a value
// read from a file is never trusted), and every division has a non-zero divisor.

#include "composer/document/curve_block.h"
#include "composer/document/line_record.h"
#include "composer/document/track_slot.h"

#include <atomic>
#include <cstdint>

namespace platform::midi { class MidiOut; }

namespace qor {

using platform::midi::MidiOut;

// The playback-ended message, posted once to the slots' owner when every slot has ended.
// wParam carries the generation of the play (see PlayRun).
inline constexpr int kWmUser = 0x400;
inline constexpr int WM_PLAYEND = kWmUser + 0x44F;

// Reset messages.
void SendGmSystemOn(MidiOut& out);   // F0 7E 7F 09 01 F7
void SendGsReset(MidiOut& out);      // F0 41 10 42 12 40 00 7F 00 41 F7

// Channel messages; value and channel arguments are limited to 0..127 and 0..15.
void SendAllNotesOff(MidiOut& out, int channel);          // controller 123
void SendHold(MidiOut& out, int value, int channel);      // controller 64
void SendPan(MidiOut& out, int value, int channel);       // controller 10
void SendReverb(MidiOut& out, int value, int channel);    // controller 91
void SendChorus(MidiOut& out, int value, int channel);    // controller 93
void SendVolume(MidiOut& out, int value, int channel);    // controller 7
void SendModulation(MidiOut& out, int value, int channel);  // controller 1
void SendProgram(MidiOut& out, int value, int channel);
void SendBankVariation(MidiOut& out, int value, int channel);  // controller 0 (bank select)
void SendPitchBend(MidiOut& out, int bend, int channel);  // -8192..8191
void SendNoteOn(MidiOut& out, int note, int channel, int velocity);
void SendNoteOff(MidiOut& out, int note, int channel);

// A pitch bend (limited to -8192..8191) as the two data bytes of its message: low byte in
// bits 0-7, high byte in bits 8-15, each 0..127.
std::uint16_t PitchBendToBytes(int bend);

// The line's length in milliseconds divided by `divisor` (1: ms; the timer period: ticks).
// A divisor below 1 counts as 1.
std::uint32_t LineLength(const LineRecord& line, int divisor);

// Ticks that a note line sounds at `periodMs`: gate time (limited to 100 %) of its length.
std::uint32_t SoundingTicks(const LineRecord& line, int periodMs);

// Curves and their evaluation: curve_block.h.

// One play of the track table: what the timer procedure needs besides the slots.
struct PlayRun {
    TrackTable* slots = nullptr;
    std::uint32_t generation = 0;          // sent as wParam of WM_PLAYEND
    std::atomic<bool> endPosted{false};    // WM_PLAYEND goes out once
};

// Sends the line at the slot's index as a play starts it: bank variation (when the bank flag is
// 1), program, hold, pan, chorus, reverb, volume or the start of its curve, modulation or its
// curve, pitch bend or its curve, then a note line's notes (lowest first; none when the slot is
// muted). Sets sounding, ticks left and the procedure's own fields for the line.
void StartSlotLine(TrackSlot& slot);

// Moves index forward over bar lines and other lines that are not notes or rests; true when a
// musical line is left before end.
bool SkipToMusicalLine(TrackSlot& slot);

// The timer procedure: one period of every slot (see companion_midi.cpp), then WM_PLAYEND to the
// owner of slot 0 once every slot has ended. Runs on the timer thread.
void TimerProc(PlayRun& run);

}  // namespace qor
