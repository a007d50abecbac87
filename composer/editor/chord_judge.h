#pragma once
// Chord identification: the chords of a song's major key whose tones are present in a passage,
// in three lists (all tones present, at least two, at least one), their names, the name read
// back into notes, and the copy of the passage that holds a chosen chord under it.
//
// Plain code, no Qt.

#include "composer/document/line_record.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qor::chord {

// The seven pitch classes (0 = C .. 11 = B) of the major scale of each key-signature code
// (0 C, 1..7 sharps: G D A E B F# C#, 8..14 flats: F Bb Eb Ab Db Gb Cb): the chord roots
// considered.
extern const std::array<std::array<int, 7>, 15> KeyScaleTable;

// The name of a pitch class in a key: flat names in keys 8..14, sharp names otherwise.
std::string_view RootName(int pitchClass, int key);
// Root name and the type's suffix, as "F#m7".
std::string ChordName(int pitchClass, int type, int key);

// presence[pc] is 1 when some note of pitch class pc is in one of the lines (any kind).
using Presence = std::array<int, 12>;
Presence PresenceOf(const LineRecord* lines, int n);

struct Candidates {
    std::vector<std::string> first;   // every tone present
    std::vector<std::string> second;  // at least two, not already first
    std::vector<std::string> third;   // at least one, not already first or second
};
// Each list in list order (SortNames).
Candidates FindCandidates(const Presence& presence, int key);

// The lists' order: case-insensitive (ASCII), ties broken by byte order ("CM7" before "Cm7").
void SortNames(std::vector<std::string>& names);

// A chord name read back: the root by the key's name table (C when none matches), the type
// whose suffix is the whole rest of the name (major when none).
struct ChordChoice {
    int pitchClass = 0;
    int type = 0;
    friend bool operator==(const ChordChoice&, const ChordChoice&) = default;
};
ChordChoice ParseChordName(std::string_view name, int key);
// The chord's notes: its table row moved up by the root.
NoteSet ChordNotes(std::string_view name, int key);

// The command's rule: a selection in the active view of a melody song whose range holds a
// note line (lines first..last of `lines`). The player need not be idle.
bool CanIdentifyChords(bool hasSelection, bool activeView, const SongSettings& settings, const LineRecord* lines, int first,
                       int last);

// The copy that carries the chord: the lines with gate time 100, bank variation 0 and program 50
// (synth strings), their note lines tied into one chain.
inline constexpr std::uint8_t kChordProgram = 50;
inline constexpr std::uint8_t kChordGateTime = 100;
std::vector<LineRecord> PreparePlayBuffer(const LineRecord* lines, int n);
// Every line of the copy, whatever its kind, gets the chord.
void SetChord(std::vector<LineRecord>& buffer, const NoteSet& notes);

}  // namespace qor::chord
