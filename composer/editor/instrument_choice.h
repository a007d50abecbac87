#pragma once
// The instrument dialogs' rules: the melody dialog's list of a family and its selection, the
// tone an entry chooses, the rhythm dialog's kits and drum-note boxes, and the test phrases.
// The score view's instrument, hold and transpose edits of a selection are here too.
//
// Qt-free; UI thread.

#include "composer/document/line_record.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace qor {

// --- Melody dialog ----------------------------------------------------------------------------

struct MelodyList {
    std::vector<std::string_view> entries;  // the 8 GM names of the family, then its GS tones
    int selected = -1;                       // -1: none
};
// The list of family 0..15 for the settings' program and bank variation.
MelodyList MelodyListOf(int family, const SongSettings& settings);
// Entry `entry` of family `family` chosen: program and bank variation of the settings change;
// the name to show, "" (and nothing changed) for an entry outside the list.
std::string_view ChooseMelodyEntry(int family, int entry, SongSettings& settings);

// --- Rhythm dialog ----------------------------------------------------------------------------

// The check box of drum note 27..88; 0 outside.
int DrumBoxId(int note);
// Kit 0..9 chosen: the settings' program and bank variation become the kit's.
void ChooseKit(int kit, SongSettings& settings);

// --- Test phrases -----------------------------------------------------------------------------

using TestPhrase = std::array<LineRecord, 8>;
// Eighth notes 60 62 64 65 67 69 71 72 from the settings.
TestPhrase MelodyTestPhrase(const SongSettings& settings);
// Eight sixteenth notes, each with the drum notes.
TestPhrase RhythmTestPhrase(const SongSettings& settings, const NoteSet& drums);

// --- Edits of a selection (lines first..last of the buffer) -----------------------------------

// Every line, bar lines and rests included, gets the hold value.
void SetHoldOfLines(LineRecord* lines, int first, int last, std::uint8_t hold);
// Every line gets the program and bank variation and, with `notes`, that note set.
void SetInstrumentOfLines(LineRecord* lines, int first, int last, std::uint8_t program, std::uint8_t bankVariation,
                          const NoteSet* notes);

struct NoteSpan {
    int lowest;
    int highest;
};
// The lowest and highest note of the note lines; nullopt when they hold none.
std::optional<NoteSpan> NoteSpanOf(const LineRecord* lines, int first, int last);
// Moves every note of the note lines by `shift` semitones; a note that would leave 24..103 is
// dropped. Rests, bar lines and every other field stay.
void TransposeLines(LineRecord* lines, int first, int last, int shift);

}  // namespace qor
