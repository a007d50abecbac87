#pragma once
// Where the staff renderer puts a note: its diatonic step in a key, the y of its head and of its
// picture, its stem direction, its ledger lines and the accidental written in front of it
// within a measure; and the reverse, from a staff step clicked on to a note.
//
// Keys are key-signature codes (0 none, 1-7 one to seven sharps, 8-14 one to seven flats);
// notes are MIDI note numbers (a note set holds 24..103). Every table lookup is bounded: a key
// outside 0-14 counts as 0, a time-signature code outside 0-7 as 0, dot value 3 as none, so
// values from a damaged song file cannot index past a table.
//
// Plain functions, no state; any thread.

#include "composer/document/line_record.h"

#include <array>
#include <cstdint>

namespace qor::score {

inline constexpr int kMaxKey = 14;
inline constexpr int kMaxTimeCode = 7;

int BoundedKey(int key);            // 0..14, anything else 0
int BoundedTimeCode(int code);      // 0..7, anything else 0
int KeyAccidentalCount(int key);    // 0..7 sharps or flats of the (bounded) key
int KeyPictureWidth(int key);       // 18 + 8 x accidentals: width of the clef-and-key pictures

// The diatonic step (0 C .. 6 B) on which the note is written in the key; -1 writes it as B of
// the octave below (B sharp), 7 as C of the octave above (C flat).
int NoteToStep(int note, int key);
// Top of the 5-pixel-high head, from the row's top; the head's middle row is this + 2.
int NoteHeadY(int note, int key);
// Top of the 16 x 24 note picture: the head top, less 19 when the stem goes up.
int NoteSymbolY(int note, int key);
// Stems go down from B4 (written on the middle treble line) up.
bool IsStemDown(int note, int key);
// Dots of a line's kind byte: 0 none, 1, 2 (the unused value 3 counts as none).
int GetDotCount(std::uint8_t kindByte);

// --- Ledger lines ---------------------------------------------------------------------------

struct LedgerLines {
    int count = 0;
    std::array<int, 16> y{};  // offsets from the row's top, each a line from x + 2 to x + 27
};
// The ledger lines a note needs. Notes from 96 (C7) up, written above the B6 line, get every
// line from A5 up to their own position, including those above the row's top.
LedgerLines LedgerLinesFor(int note, int key);

// --- Accidentals ----------------------------------------------------------------------------

enum Accidental : int { kNoAccidental = 0, kSharp = 1, kFlat = 2, kNatural = 3 };

// The accidental that the key alone asks for in front of a pitch class (0 C .. 11 B).
int AccidentalTableEntry(int key, int pitchClass);
// What the key signature does to a staff step (0 C .. 6 B): kNoAccidental, kSharp or kFlat.
int KeySignatureAccidental(int key, int step);

// The accidental last written at each staff position from C1 to B6 in the current measure.
struct AccidentalState {
    std::array<std::uint8_t, 42> cells{};
};
inline constexpr int kAccidentalCells = 42;

void ResetAccidentals(AccidentalState& state);
// Cell index of the position on which the note is written, or -1 for positions without a cell
// (notes from 96 up, written positions below C1).
int AccidentalCell(int note, int key);

// The accidental to write in front of the note given what is in force at its position (the
// last accidental written there in the measure, else the key signature), and records it. A
// natural is written wherever the note differs from what is in force, also in sharp and flat
// keys (G sharp then G in G major shows the natural).
int UpdateAccidental(int note, int key, AccidentalState& state);

// The accidental in front of `note` in column `index` of a row: column 0 and a column right
// after a bar line take the key's table entry; otherwise every note of the measure's earlier
// note lines (kind 0-6), in column order and ascending within a column, goes through
// UpdateAccidental first. `rowLines` points at the row's first line.
int AccidentalInMeasure(const LineRecord* rowLines, int index, int note, int key, AccidentalState& state);

// --- Reverse mapping ------------------------------------------------------------------------

// The note palette's state that a click on a staff uses.
struct NotePaletteState {
    int noteKind = kQuarterNote;  // kind byte of new lines (taken modulo 64)
    int dots = 0;                 // 0 none, 1 dotted, 2 double-dotted
    int accidental = 0;           // 0 none, 1 sharp, 2 flat, 3 natural
};

// Turns a staff step (0 = C1, 7 = C2, ...) into a note added to `line`'s note set, with the
// palette's kind and dots in byte 2. `inForce` is the accidental in force at the step (0 for
// none: the key signature's then counts). Gives 1, or 0 (line's notes unchanged) when the note
// falls outside 24..95.
int StaffStepToNote(int key, int inForce, int staffStep, const NotePaletteState& palette, LineRecord& line);

}  // namespace qor::score
