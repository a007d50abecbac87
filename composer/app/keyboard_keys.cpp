#include "composer/app/keyboard_keys.h"

namespace qor {

namespace {

constexpr int kOctaveWidth = 56;
constexpr int kWhiteSteps[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kBlackLeft[5] = {5, 13, 29, 37, 45};
constexpr int kBlackSteps[5] = {1, 3, 6, 8, 10};
constexpr int kMarkX[12] = {2, 5, 9, 13, 17, 25, 29, 33, 37, 41, 45, 49};
constexpr int kMarkY[12] = {40, 26, 40, 26, 40, 40, 26, 40, 26, 40, 26, 40};

}  // namespace

std::optional<int> KeyboardKeyAt(int x, int y) {
    if (x < 0 || x >= kKeyboardWidth || y >= kKeyboardTop + kKeyboardHeight) return std::nullopt;
    const int base = (x / kOctaveWidth + 2) * 12;
    const int r = x % kOctaveWidth;
    if (y >= 78) return base + kWhiteSteps[r / 8];
    if (y < 58) return std::nullopt;
    for (int i = 0; i < 5; ++i)
        if (kBlackLeft[i] <= r && r <= kBlackLeft[i] + 5) return base + kBlackSteps[i];
    return std::nullopt;
}

KeyMark KeyboardMarkAt(int note) {
    const int n = note - kKeyboardLowest;
    const int pc = n % 12;
    return {kOctaveWidth * (n / 12) + kMarkX[pc], kKeyboardTop + kMarkY[pc]};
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
