/*
 * Works out which chords fit the notes of a set of lines and turns a chosen chord name back into
 * notes. PresenceOf reduces lines to the pitch classes that occur, FindCandidates ranks chord
 * names built on the key's scale degrees by how many of their tones occur, and ParseChordName and
 * ChordNotes map a name back to a root, a type and a NoteSet. PreparePlayBuffer copies lines and
 * sets their sound and tie marks, then SetChord writes one chord into every copied line. Keys pass
 * through score::BoundedKey before they index the spelling and scale tables.
 */
#include "composer/editor/chord_judge.h"

#include "composer/document/midi_helpers.h"
#include "composer/editor/note_placement.h"
#include "composer/editor/palette_state.h"

#include <algorithm>
#include <cctype>

namespace qor::chord {

namespace {

constexpr std::array<std::string_view, 12> kSharpNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr std::array<std::string_view, 12> kFlatNames{"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

// Keys whose bounded code is 8 or higher spell roots with flats; all other keys use sharps.
const std::array<std::string_view, 12>& namesOf(int key) { return score::BoundedKey(key) >= 8 ? kFlatNames : kSharpNames; }

// The key's tonic as a pitch class, by key-signature code.
constexpr std::array<int, 15> kTonics{0, 7, 2, 9, 4, 11, 6, 1, 5, 10, 3, 8, 1, 6, 11};

// Each key's row is the major-scale steps shifted by its tonic, modulo 12. For code 1, the tonic
// is 7, so the row is 7, 9, 11, 0, 2, 4, 6.
constexpr std::array<std::array<int, 7>, 15> makeScales() {
    constexpr std::array<int, 7> major{0, 2, 4, 5, 7, 9, 11};
    std::array<std::array<int, 7>, 15> out{};
    for (std::size_t k = 0; k < 15; ++k)
        for (std::size_t d = 0; d < 7; ++d) out[k][d] = (kTonics[k] + major[d]) % 12;
    return out;
}

// Tones of type t on root r that are present, and how many tones the type has.
std::pair<int, int> presentTones(const Presence& presence, int type, int root) {
    int present = 0;
    int tones = 0;
    // A row of ChordNoteTable ends at its first negative entry, so only the entries before it
    // count as tones.
    for (int note : ChordNoteTable[static_cast<std::size_t>(type)]) {
        if (note < 0) break;
        ++tones;
        if (presence[static_cast<std::size_t>((note + root) % 12)] == 1) ++present;
    }
    return {present, tones};
}

bool holds(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

const std::array<std::array<int, 7>, 15> KeyScaleTable = makeScales();

std::string_view RootName(int pitchClass, int key) {
    // The double modulo also maps negative input into 0..11. For example, -1 becomes 11, which is
    // "B".
    return namesOf(key)[static_cast<std::size_t>(((pitchClass % 12) + 12) % 12)];
}

std::string ChordName(int pitchClass, int type, int key) {
    std::string name(RootName(pitchClass, key));
    // Out-of-range types are clamped to the first or last suffix, so the index always stays in
    // bounds.
    name += ChordSuffixNames[static_cast<std::size_t>(std::clamp(type, 0, kChordTypeCount - 1))];
    return name;
}

Presence PresenceOf(const LineRecord* lines, int n) {
    Presence presence{};
    if (lines == nullptr) return presence;
    for (int i = 0; i < n; ++i)
        for (int note = NoteSetNext(lines[i].notes, kLowestNote); note >= 0; note = NoteSetNext(lines[i].notes, note + 1))
            presence[static_cast<std::size_t>(note % 12)] = 1;
    return presence;
}

void SortNames(std::vector<std::string>& names) {
    const auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        const std::string la = lower(a);
        const std::string lb = lower(b);
        // Names are compared without case first. A tie falls back to the case-sensitive order, so
        // "CM" comes before "Cm" because 'M' < 'm'.
        return la != lb ? la < lb : a < b;
    });
}

// Only roots on the key's scale are tried. The first list holds chords whose tones all occur, the
// second holds chords with at least two tones present, and the third holds chords with at least
// one. A name is never repeated across lists, and each list is sorted.
Candidates FindCandidates(const Presence& presence, int key) {
    const auto& scale = KeyScaleTable[static_cast<std::size_t>(score::BoundedKey(key))];
    Candidates c;
    for (int t = 0; t < kChordTypeCount; ++t)
        for (int r : scale)
            if (const auto [present, tones] = presentTones(presence, t, r); present == tones) c.first.push_back(ChordName(r, t, key));
    for (int t = 0; t < kChordTypeCount; ++t)
        for (int r : scale) {
            std::string name = ChordName(r, t, key);
            if (presentTones(presence, t, r).first >= 2 && !holds(c.first, name)) c.second.push_back(std::move(name));
        }
    for (int t = 0; t < kChordTypeCount; ++t)
        for (int r : scale) {
            std::string name = ChordName(r, t, key);
            if (presentTones(presence, t, r).first >= 1 && !holds(c.first, name) && !holds(c.second, name))
                c.third.push_back(std::move(name));
        }
    SortNames(c.first);
    SortNames(c.second);
    SortNames(c.third);
    return c;
}

ChordChoice ParseChordName(std::string_view name, int key) {
    ChordChoice choice;
    if (name.empty()) return choice;
    // A '#' or 'b' in the second position belongs to the root, so "Bb7" splits into "Bb" and "7".
    const std::size_t rootLength = name.size() >= 2 && (name[1] == '#' || name[1] == 'b') ? 2 : 1;
    const std::string_view root = name.substr(0, rootLength);
    const auto& names = namesOf(key);
    for (std::size_t pc = 0; pc < names.size(); ++pc) {
        // A root spelled for the other accidental does not match, so pitchClass keeps its default.
        const bool match = rootLength == 1 ? names[pc] == root : names[pc].substr(0, 2) == root;
        if (match) {
            choice.pitchClass = static_cast<int>(pc);
            break;
        }
    }
    const std::string_view rest = name.substr(rootLength);
    // A bare root leaves the type at its default.
    if (rest.empty()) return choice;
    for (int t = 0; t < kChordTypeCount; ++t)
        if (ChordSuffixNames[static_cast<std::size_t>(t)] == rest) {
            choice.type = t;
            break;
        }
    return choice;
}

NoteSet ChordNotes(std::string_view name, int key) {
    const ChordChoice c = ParseChordName(name, key);
    NoteSet set{};
    NoteSetClear(set);
    for (int note : ChordNoteTable[static_cast<std::size_t>(c.type)]) {
        if (note < 0) break;
        NoteSetToggle(note + c.pitchClass, set);
    }
    return set;
}

bool CanIdentifyChords(bool hasSelection, bool activeView, const SongSettings& settings, const LineRecord* lines, int first,
                       int last) {
    // The range first..last is inclusive and must contain at least one note line.
    if (!hasSelection || !activeView || settings.kind != kMelodySong || lines == nullptr || first < 0 || last < first) return false;
    return std::any_of(lines + first, lines + last + 1, [](const LineRecord& l) { return IsNoteLine(l); });
}

std::vector<LineRecord> PreparePlayBuffer(const LineRecord* lines, int n) {
    std::vector<LineRecord> buffer;
    if (lines == nullptr || n <= 0) return buffer;
    buffer.assign(lines, lines + n);
    bool first = true;
    for (LineRecord& l : buffer) {
        // Every copied line gets the same gate time and program, and its bank variation is set to
        // 0.
        l.gateTime = kChordGateTime;
        l.bankVariation = 0;
        l.program = kChordProgram;
        if (!IsNoteLine(l)) continue;
        // Only the tie bits are replaced. The first note line starts the tie and every later note
        // line continues it.
        l.tupletTie = static_cast<std::uint8_t>((l.tupletTie & ~kTieMask) | (first ? kTieStart : kTieContinue));
        first = false;
    }
    return buffer;
}

void SetChord(std::vector<LineRecord>& buffer, const NoteSet& notes) {
    // Every line is overwritten, rest lines included.
    for (LineRecord& l : buffer) l.notes = notes;
}

}  // namespace qor::chord
