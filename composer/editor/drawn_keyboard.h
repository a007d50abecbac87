#pragma once
// The composer's drawn piano keyboards (do detection, the key-range picker, the basics
// trainer's range keyboard, the keyboard palette) share one picture geometry: six octaves of
// seven 8-pixel white keys, 56 pixels per octave, its first C being note 24, 336 x 52 pixels.
// Rows 0-20 of the picture pick nothing, rows 21-40 the black keys, rows 41 and below the
// white keys; a window adds its own offset to the picture's top left.
//
// Plain functions, no state; any thread.

#include <optional>

namespace qor::score {

inline constexpr int kKeyboardFirstNote = 24;
inline constexpr int kKeyboardLastMarkedNote = 95;
inline constexpr int kKeyboardOctaveWidth = 56;
inline constexpr int kKeyboardWidth = 336;
inline constexpr int kKeyboardHeight = 52;

// The note under the point (x, y) of the picture, or 0 for none. Both edges count as inside
// (0 <= x <= 336, 0 <= y <= 52), so the right edge gives note 96.
int KeyboardNoteAt(int x, int y);

struct KeyboardMark {
    int x = 0;
    int y = 0;
};
// Where a note's marker goes (its top left, in picture coordinates): white keys at y 40,
// black keys at y 26. Only notes 24..95 have a place.
std::optional<KeyboardMark> KeyboardMarkPosition(int note);

}  // namespace qor::score
