#pragma once
// The keyboard palette's rules: which key a client point hits, where a note's mark goes and how
// a click or OK changes the palette's line. The palette draws a six-octave keyboard (notes 24 to
// 95) of 56-pixel octaves below a 37-row caption strip and button band.
//
// Qt-free.

#include "composer/document/line_record.h"

#include <optional>

namespace qor {

inline constexpr int kKeyboardTop = 37;        // client row of the keyboard picture's top
inline constexpr int kKeyboardWidth = 336;     // the picture: six octaves of 56 pixels
inline constexpr int kKeyboardHeight = 52;     // rows 0-18 the legend strip, 19-51 the keys
inline constexpr int kKeyboardLowest = 24;     // C1
inline constexpr int kKeyboardHighest = 95;    // B6

// The note under a client point, or nothing (legend strip, between black keys, outside).
std::optional<int> KeyboardKeyAt(int x, int y);

struct KeyMark {
    int x, y;  // client top-left of the 5 x 5 mark
};
// Notes 24..95; others are placed off the picture.
KeyMark KeyboardMarkAt(int note);

// The line as the palette keeps it: the caller's copy without its tie bits.
LineRecord KeyboardLineFor(const LineRecord& line);
// A key click: keep false replaces the chord by the note, keep true adds it (a chord of two or
// more loses it when already there).
void KeyboardClick(LineRecord& line, int note, bool keep);
// OK: stamps the note palette's value and dots (1 dotted, 2 double-dotted, else none) on a line
// with notes; false, and the line unchanged, for an empty set.
bool KeyboardStamp(LineRecord& line, int noteKind, int dots);

}  // namespace qor
