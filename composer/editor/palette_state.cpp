/*
 * Holds the chord tables and the button logic of both palettes as functions over a PaletteState.
 * PressButton finds a button's group by the id's place in that group's array, changes the state
 * and returns the message to post. IsButtonChecked and IsButtonEnabled read the same groups back
 * for display. BuildChord recopies the chord notes from the table whenever root, accidental or
 * type changes, and the inversion buttons then edit that copy in place.
 */
#include "composer/editor/palette_state.h"

#include "composer/frame/private_messages.h"

#include <algorithm>

namespace qor {

const std::array<std::array<int, 4>, kChordTypeCount> ChordNoteTable{{
    {60, 64, 67, -1},  // major
    {60, 64, 67, 70},  // 7
    {60, 64, 67, 71},  // M7
    {60, 64, 67, 69},  // 6
    {60, 65, 67, -1},  // sus4
    {60, 62, 67, -1},  // add2
    {60, 64, 66, -1},  // alt
    {60, 64, 68, -1},  // aug
    {60, 63, 67, -1},  // m
    {60, 63, 67, 70},  // m7
    {60, 63, 67, 71},  // mM7
    {60, 63, 67, 69},  // m6
    {60, 63, 65, -1},  // msus4
    {60, 63, 66, -1},  // dim
    {60, 63, 66, 70},  // m7-5
}};

const std::array<std::string_view, kChordTypeCount> ChordSuffixNames{
    "", "7", "M7", "6", "sus4", "add2", "alt", "aug", "m", "m7", "mM7", "m6", "msus4", "dim", "m7-5"};

namespace palette {
namespace {

// Semitones above C for roots C..B; root A, place 5, adds 9.
constexpr std::array<int, 7> kRootOffsets{0, 2, 4, 5, 7, 9, 11};
// Indexed by chordAccidental: none, sharp +1, flat -1.
constexpr std::array<int, 3> kAccidentalOffsets{0, 1, -1};

// A group of check buttons of which at most one is down: a second press of the chosen one
// lifts it (state 0).
template <typename T>
void toggleInGroup(T& state, int place) {
    // The state holds the chosen button's place + 1: pressing place 1 from 0 gives 2, and pressing
    // it again gives 0.
    state = static_cast<T>(state == place + 1 ? 0 : place + 1);
}

// Number of chord notes before the first -1.
std::size_t chordSize(const std::array<int, 4>& notes) {
    // With no -1, find returns the end, so a four-note chord has size 4.
    return static_cast<std::size_t>(std::find(notes.begin(), notes.end(), -1) - notes.begin());
}

// The first lowest (or highest) of the chord's notes; null for an empty chord.
template <typename Notes>
auto extremeNote(Notes& notes, bool lowest) -> decltype(&notes[0]) {
    // min_element and max_element return the first of equal notes, and the pointer is const for a
    // const state.
    const auto end = notes.begin() + static_cast<std::ptrdiff_t>(chordSize(notes));
    if (end == notes.begin()) return nullptr;
    return lowest ? &*std::min_element(notes.begin(), end) : &*std::max_element(notes.begin(), end);
}

}  // namespace

void BuildChord(PaletteState& s) {
    s.chordNotes = ChordNoteTable[static_cast<std::size_t>(std::clamp(s.chordType, 0, kChordTypeCount - 1))];
    const int offset = kRootOffsets[static_cast<std::size_t>(std::clamp(s.chordRoot, 0, 6))] +
                       kAccidentalOffsets[static_cast<std::size_t>(std::clamp(s.chordAccidental, 0, 2))];
    // Only the notes before the -1 are shifted, so the marker stays; root E (+4) with flat (-1) on
    // m7 gives 63, 66, 70, 73.
    for (std::size_t i = 0; i < chordSize(s.chordNotes); ++i) s.chordNotes[i] += offset;
}

bool CanRaiseLowest(const PaletteState& s) {
    const int* n = extremeNote(s.chordNotes, true);
    // A lowest note of at most 83 reaches at most 95 an octave up.
    return n != nullptr && *n < kRaiseLimit;
}

bool CanLowerHighest(const PaletteState& s) {
    const int* n = extremeNote(s.chordNotes, false);
    // A highest note of 36 lowered is 24, the floor.
    return n != nullptr && *n >= kLowerLimit;
}

std::optional<PaletteMessage> PressButton(PaletteState& s, int id) {
    if (const int i = PlaceOf(kValueButtons, id); i >= 0) {
        s.noteValue = static_cast<std::uint8_t>(i);
        // The place is stored 0-based and posted as kind place + 1.
        return PaletteMessage{WM_PALETTE_NOTE, i + 1};
    }
    if (const int i = PlaceOf(kRestButtons, id); i >= 0) return PaletteMessage{WM_PALETTE_REST, kWholeRest + i};
    if (const int i = PlaceOf(kAccidentalButtons, id); i >= 0) {
        toggleInGroup(s.accidental, i);
        return std::nullopt;
    }
    if (const int i = PlaceOf(kDotButtons, id); i >= 0) {
        toggleInGroup(s.dots, i);
        // Posts the new dot state, which is 0 when the press lifted the button.
        return PaletteMessage{WM_PALETTE_DOTS, s.dots};
    }
    if (id == kMonitorButton) {
        s.monitor = !s.monitor;
        return std::nullopt;
    }
    if (const int i = PlaceOf(kRootButtons, id); i >= 0) {
        s.chordRoot = i;  // a root can never be lifted
        BuildChord(s);
        return std::nullopt;
    }
    if (const int i = PlaceOf(kChordAccidentalButtons, id); i >= 0) {
        toggleInGroup(s.chordAccidental, i);
        BuildChord(s);
        return std::nullopt;
    }
    if (const int i = PlaceOf(kChordTypeButtons, id); i >= 0) {
        // The type button at place i gives type i + 1; lifting it returns to type 0, the major
        // row.
        toggleInGroup(s.chordType, i);
        BuildChord(s);
        return std::nullopt;
    }
    if (id == kInversionUp) {
        // This is the same test as the button's enabled state; once it passes, extremeNote has a
        // note to return.
        if (CanRaiseLowest(s)) *extremeNote(s.chordNotes, true) += 12;
        return std::nullopt;
    }
    if (id == kInversionDown) {
        if (CanLowerHighest(s)) *extremeNote(s.chordNotes, false) -= 12;
        return std::nullopt;
    }
    if (id == kChordEnter) return PaletteMessage{WM_PALETTE_CHORD, 0};
    if (id == kChordSpare) return PaletteMessage{WM_PALETTE_SPARE, 0};
    return std::nullopt;
}

void SetNotePaletteFromLine(PaletteState& s, const LineRecord& line) {
    const int kind = LineKindOf(line);
    if (IsNoteKind(kind)) s.noteValue = static_cast<std::uint8_t>(kind - 1);
    const std::uint8_t bits = line.kindDots & kDotsMask;
    // Any other dot pattern, none included, gives 0.
    s.dots = bits == kDotted ? 1 : bits == kDoubleDotted ? 2 : 0;
}

bool IsButtonChecked(const PaletteState& s, int id) {
    // Value and root are stored 0-based. The other groups store place + 1, so 0 leaves all their
    // buttons up, and major checks no type button.
    if (const int i = PlaceOf(kValueButtons, id); i >= 0) return s.noteValue == i;
    if (const int i = PlaceOf(kAccidentalButtons, id); i >= 0) return s.accidental == i + 1;
    if (const int i = PlaceOf(kDotButtons, id); i >= 0) return s.dots == i + 1;
    if (id == kMonitorButton) return s.monitor;
    if (const int i = PlaceOf(kRootButtons, id); i >= 0) return s.chordRoot == i;
    if (const int i = PlaceOf(kChordAccidentalButtons, id); i >= 0) return s.chordAccidental == i + 1;
    if (const int i = PlaceOf(kChordTypeButtons, id); i >= 0) return s.chordType == i + 1;
    return false;
}

bool IsButtonEnabled(const PaletteState& s, int id) {
    if (id == kInversionUp) return CanRaiseLowest(s);
    if (id == kInversionDown) return CanLowerHighest(s);
    return true;
}

std::uint8_t DotBits(int dots) { return dots == 1 ? kDotted : dots == 2 ? kDoubleDotted : 0; }

std::span<const int> ChordNotes(const int* notes) {
    if (notes == nullptr) return {};
    std::size_t n = 0;
    while (n < 4 && notes[n] != -1) ++n;
    return {notes, n};
}

PaletteTarget ChooseTarget(int message, const TargetSituation& s) {
    const PaletteTarget view = s.hasActiveChild && s.activeChildHasView ? PaletteTarget::ActiveView : PaletteTarget::None;
    // The spare button's message goes to the active view even in humming mode; every other message
    // goes to the humming window there.
    if (message == WM_PALETTE_SPARE) return view;
    if (s.hummingMode) return PaletteTarget::HummingWindow;
    return view;
}

}  // namespace palette
}  // namespace qor
