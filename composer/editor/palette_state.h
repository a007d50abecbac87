#pragma once
// The note and chord palettes as the main frame keeps them: the chosen note value, accidental,
// dots and monitor switch, the chord's root, accidental, type and notes; what each button does
// to that state and which message it posts; the checks and disabled looks the buttons show;
// and where the palette messages go.
//
// Plain code, no Qt; UI thread only.

#include "composer/document/line_record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qor {

// Chord rows of four MIDI notes built on C = 60 (-1: no note), by chord type 0..14, and the
// suffix of each type's name.
inline constexpr int kChordTypeCount = 15;
extern const std::array<std::array<int, 4>, kChordTypeCount> ChordNoteTable;
extern const std::array<std::string_view, kChordTypeCount> ChordSuffixNames;

namespace palette {

inline constexpr int kNotePaletteBarId = 35000;
inline constexpr int kChordPaletteBarId = 35001;
inline constexpr int kNotePaletteHelpId = 7;   // help context 0x20000 + 7
inline constexpr int kChordPaletteHelpId = 9;  // help context 0x20000 + 9

// Note palette buttons, by their place in each group.
inline constexpr std::array<int, 6> kValueButtons{600, 603, 606, 609, 612, 615};
inline constexpr std::array<int, 6> kRestButtons{601, 604, 607, 610, 613, 616};
inline constexpr std::array<int, 3> kAccidentalButtons{605, 608, 602};
inline constexpr std::array<int, 2> kDotButtons{614, 617};
inline constexpr int kMonitorButton = 618;
// In button order, row by row (3 columns).
inline constexpr std::array<int, 18> kNotePaletteButtons{600, 601, 605, 603, 604, 608, 606, 607, 602,
                                                         609, 610, 614, 612, 613, 617, 615, 616, 618};

// Chord palette buttons.
inline constexpr std::array<int, 7> kRootButtons{630, 631, 632, 633, 634, 635, 636};
inline constexpr std::array<int, 2> kChordAccidentalButtons{637, 645};
// Types 1..14 in order.
inline constexpr std::array<int, 14> kChordTypeButtons{638, 639, 640, 641, 642, 643, 644, 646, 647, 658, 649, 650, 651, 652};
inline constexpr int kChordEnter = 653;
inline constexpr int kInversionDown = 659;  // the highest note an octave down
inline constexpr int kInversionUp = 660;    // the lowest note an octave up
inline constexpr int kChordSpare = 661;
// In button order, row by row (9 columns).
inline constexpr std::array<int, 27> kChordPaletteButtons{630, 631, 632, 633, 634, 635, 636, 637, 659,
                                                          638, 639, 640, 641, 642, 643, 644, 645, 660,
                                                          646, 647, 658, 649, 650, 651, 652, 661, 653};

// Place of button `id` in a group, or -1.
template <std::size_t N>
constexpr int PlaceOf(const std::array<int, N>& ids, int id) {
    for (std::size_t i = 0; i < N; ++i)
        if (ids[i] == id) return static_cast<int>(i);
    return -1;
}

// Inversions keep every chord note within 24..95.
inline constexpr int kRaiseLimit = 84;  // a raise needs the lowest note below this
inline constexpr int kLowerLimit = 36;  // a lowering needs the highest note at or above this

// The frame's palette state; nothing of it is saved.
struct PaletteState {
    std::uint8_t noteValue = 0;   // 0..5 whole .. thirty-second
    std::uint8_t accidental = 0;  // 0 none, 1 sharp, 2 flat, 3 natural
    std::uint8_t dots = 0;        // 0 none, 1 dotted, 2 double-dotted
    bool monitor = false;
    int chordRoot = 0;            // 0..6 = C D E F G A B
    int chordAccidental = 0;      // 0 none, 1 sharp, 2 flat
    int chordType = 0;            // 0 major, 1..14 the type buttons
    std::array<int, 4> chordNotes{60, 64, 67, -1};

    // The kind code of the chosen value, 1..6.
    int NoteKind() const { return noteValue + 1; }
};

// A palette message a button press posts: its number and wParam (lParam is the chord notes'
// address for WM_PALETTE_CHORD, else 0).
struct PaletteMessage {
    int number = 0;
    int wParam = 0;
    friend bool operator==(const PaletteMessage&, const PaletteMessage&) = default;
};

// Runs the press of palette button `id` on the state; the message it posts, if any.
std::optional<PaletteMessage> PressButton(PaletteState& state, int id);

// Rebuilds the chord notes from root, accidental and type (earlier inversions go).
void BuildChord(PaletteState& state);
bool CanRaiseLowest(const PaletteState& state);
bool CanLowerHighest(const PaletteState& state);

// The note palette follows a line: a note's value, and any line's dots. Accidental untouched.
void SetNotePaletteFromLine(PaletteState& state, const LineRecord& line);

// What button `id` shows: checked, and enabled (only the inversions are ever disabled).
bool IsButtonChecked(const PaletteState& state, int id);
bool IsButtonEnabled(const PaletteState& state, int id);

// Dot bits of byte 2 for a dot state: 1 gives 0x40, 2 gives 0x80, anything else none.
std::uint8_t DotBits(int dots);

// The notes of a chord message before the first -1, at most four.
std::span<const int> ChordNotes(const int* notes);

// Where a palette message goes.
enum class PaletteTarget { None, HummingWindow, ActiveView };
struct TargetSituation {
    bool hummingMode = false;     // the frame's humming-mode flag, with its window made
    bool hasActiveChild = false;
    bool activeChildHasView = false;  // false for the mixer
};
PaletteTarget ChooseTarget(int message, const TargetSituation& situation);

}  // namespace palette
}  // namespace qor
