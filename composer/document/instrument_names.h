#pragma once
// The instrument names the composer shows: the General MIDI program names, the GS variation
// tones by family, and the drum kits with the names of their notes 27..88. The texts are the
// program's own, misspellings included (stored songs and users know them so).
//
// Every lookup is bounded: a program, note, family or kit outside its table gives an empty name
// (or an empty list), whatever a damaged song file held.
//
// Qt-free; the tables are constant after their first use (any thread).

#include <cstdint>
#include <span>
#include <string_view>

namespace qor {

inline constexpr int kFamilyCount = 16;
inline constexpr int kFirstDrumNote = 27;
inline constexpr int kLastDrumNote = 88;
inline constexpr int kDrumNoteCount = kLastDrumNote - kFirstDrumNote + 1;  // 62
inline constexpr int kDrumKitCount = 10;
inline constexpr int kGmKit = 0;
inline constexpr int kStandardKit = 1;

// "" outside 0..127.
std::string_view GmProgramName(int program);

struct GsVariation {
    std::uint8_t program;
    std::uint8_t variation;
    std::string_view name;
};
// The variation tones of family 0..15 in table order; empty for families 8, 9, 11 and outside.
std::span<const GsVariation> GsVariationsOf(int family);

// The name of a tone: variation 0 the General MIDI name, otherwise the variation record of the
// program; "" when none matches.
std::string_view ToneName(int program, int variation);

struct DrumKit {
    int radioId;           // the rhythm dialog's radio button
    std::string_view label;
    std::uint8_t program;
    std::uint8_t bankVariation;  // 0 for GM, 1 for the GS kits
};
// The kits in the order the rhythm dialog searches its radio buttons (GM first).
std::span<const DrumKit> DrumKits();

// The name of note 27..88 in kit 0..9 ("-": the kit has nothing there); "" outside.
std::string_view DrumNoteName(int kit, int note);

// The kit a song's settings play: GM for bank variation 0, otherwise the GS kit with the
// program, STANDARD when no GS kit has it.
int DrumKitOf(int program, int bankVariation);

}  // namespace qor
