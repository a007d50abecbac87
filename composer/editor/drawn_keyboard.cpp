/*
 * Converts between points on the drawn keyboard picture and notes, using per-octave pixel tables
 * that repeat every 56 pixels.
 */
#include "composer/editor/drawn_keyboard.h"

#include <array>
#include <cstddef>

namespace qor::score {

namespace {

constexpr int kBlackKeyTop = 21;
constexpr int kWhiteKeyTop = 41;
constexpr int kWhiteKeyWidth = 8;

constexpr std::array<int, 7> kWhitePitchClasses{0, 2, 4, 5, 7, 9, 11};

struct BlackKeySpan {
    int first;
    int last;
    int pitchClass;
};
constexpr std::array<BlackKeySpan, 5> kBlackKeySpans{{
    {5, 10, 1}, {13, 18, 3}, {29, 34, 6}, {37, 42, 8}, {45, 50, 10}}};

constexpr std::array<int, 12> kMarkX{2, 5, 9, 13, 17, 25, 29, 33, 37, 41, 45, 49};
constexpr std::array<int, 12> kMarkY{40, 26, 40, 26, 40, 40, 26, 40, 26, 40, 26, 40};

}  // namespace

// The row picks the white or black layer. Within the octave, white keys are 8-pixel slots and
// black keys are the inclusive spans, and gaps between spans give 0. Example: x 63, y 30 is 7
// pixels into octave 1, which falls in span 5..10, so the note is 1 + 3*12 = 37.
int KeyboardNoteAt(int x, int y) {
    if (x < 0 || x > kKeyboardWidth || y < 0 || y > kKeyboardHeight || y < kBlackKeyTop)
        return 0;
    const int inOctave = x % kKeyboardOctaveWidth;
    int pitchClass = -1;
    if (y >= kWhiteKeyTop) {
        pitchClass = kWhitePitchClasses[static_cast<std::size_t>(inOctave / kWhiteKeyWidth)];
    } else {
        for (const BlackKeySpan& span : kBlackKeySpans) {
            if (inOctave >= span.first && inOctave <= span.last) pitchClass = span.pitchClass;
        }
    }
    if (pitchClass < 0) return 0;
    return pitchClass + (x / kKeyboardOctaveWidth + 2) * 12;
}

// Example: note 61 is pitch class 1 in octave (61-24)/12 = 3, so x = 168 + 5 = 173 and y = 26.
std::optional<KeyboardMark> KeyboardMarkPosition(int note) {
    if (note < kKeyboardFirstNote || note > kKeyboardLastMarkedNote) return std::nullopt;
    const auto pitchClass = static_cast<std::size_t>(note % 12);
    return KeyboardMark{(note - kKeyboardFirstNote) / 12 * kKeyboardOctaveWidth + kMarkX[pitchClass],
                        kMarkY[pitchClass]};
}

}  // namespace qor::score
