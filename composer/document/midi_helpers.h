#pragma once
// Note-set and line-length helpers of the composer's MIDI output library (the part of it that
// needs no device). The device, controller messages and the timer procedure live elsewhere.

#include "composer/document/line_record.h"

#include <cstdint>

namespace qor {

// Count 0 and every bit 0.
void NoteSetClear(NoteSet& set);

// True when note n (24..103) is in the set's bits.
bool NoteSetHas(const NoteSet& set, int note);

// The lowest note >= n held in the set's bits, or -1 when there is none (n below 24 starts at 24).
int NoteSetNext(const NoteSet& set, int note);

// Number of bits set in the five words (the count a consistent set carries).
int NoteSetBitCount(const NoteSet& set);

// Duration of a line in milliseconds at the line's own tempo.
//
// A whole note lasts 240000 / tempo ms; half, quarter, eighth, sixteenth and thirty-second are
// 1/2 ... 1/32 of it, rests the same as the note of their value. A dot adds half (x 3/2), a
// double dot three quarters (x 7/4); the result is rounded down once, at the end. A tuplet of
// kind k (3..7) gives (k - 1) / k of that, rounded down, and the first line of the group
// (position first) also takes the remainder, so k equal lines of a group sum to exactly
// (k - 1) plain ones.
//
// Bar lines, blank records, kind 15 and lines of tempo 0 last 0 ms. Unused dot value 3 counts as
// no dots and tuplet kinds other than 3..7 as no tuplet.
std::uint32_t LineLengthMs(const LineRecord& line);

}  // namespace qor
