#include "composer/app/keyboard_keys.h"

#include "composer/editor/drawn_keyboard.h"

namespace qor {

// The picture's geometry is the composer's drawn keyboards' (composer/editor/drawn_keyboard.h);
// the palette's picture starts kKeyboardTop rows down and ends at its right edge.
std::optional<int> KeyboardKeyAt(int x, int y) {
    if (x >= kKeyboardWidth || y >= kKeyboardTop + kKeyboardHeight) return std::nullopt;
    const int note = score::KeyboardNoteAt(x, y - kKeyboardTop);
    if (note == 0) return std::nullopt;
    return note;
}

KeyMark KeyboardMarkAt(int note) {
    const auto mark = score::KeyboardMarkPosition(note);
    if (!mark) return {-kKeyboardWidth, -kKeyboardHeight};  // off the picture
    return {mark->x, kKeyboardTop + mark->y};
}

LineRecord KeyboardLineFor(const LineRecord& line) {
    LineRecord l = line;
    l.tupletTie = static_cast<std::uint8_t>(l.tupletTie & ~kTieMask);
    return l;
}

void KeyboardClick(LineRecord& line, int note, bool keep) {
    if (!keep) line.notes = NoteSet{};
    NoteSetAdd(note, line.notes);
}

bool KeyboardStamp(LineRecord& line, int noteKind, int dots) {
    if (line.notes.count == 0) return false;
    const std::uint8_t dotBits = dots == 1 ? kDotted : dots == 2 ? kDoubleDotted : 0;
    line.kindDots = static_cast<std::uint8_t>((line.kindDots & ~(kKindMask | kDotsMask)) | (noteKind & kKindMask) | dotBits);
    return true;
}

}  // namespace qor
