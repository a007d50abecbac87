#pragma once
// The LCD player's program-wide records: the player state every procedure reads and writes, the
// settings held in memory under the names of their keys, and a disc's font record. Flags are
// -1 for true and 0 for false; lists, positions and track numbers count from 1.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qxcd {

inline constexpr int kMaxTracks = 99;
// Forms measure in twips; the window maps them to pixels at this fixed rate.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int pixels(int twips) { return twips / kTwipsPerPixel; }

// A colour as the settings file keeps it: R + 256 G + 65536 B.
using Colour = std::int32_t;
inline constexpr Colour rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// One font set of a title line: for double-byte text (J) or single-byte text (E).
struct FontSet {
    std::string name;        // CP932; empty: the line's own font
    std::int16_t size = 20;  // points
    std::int16_t bold = 0;   // -1 / 0
    std::int16_t italic = 0;
    std::int16_t base = 0;   // twips from the top of the line box, -100..100
    friend bool operator==(const FontSet&, const FontSet&) = default;
};

struct FontPair {
    FontSet j;
    FontSet e;
    friend bool operator==(const FontPair&, const FontPair&) = default;
};

// The general settings and the disc's modes, under the names of their keys.
struct Settings {
    int TOP = 0, LEFT = 0;  // twips
    int ENDSAVE = 2;
    int STYLE32 = 0;
    int INDICATOR = 0;
    int QBPRINT = 1;
    int SEGOFFPR = 0;
    int AUTOPLAY = 0;
    int LOADPOS = 0;
    Colour PANEL = 0;
    Colour SEGOFF = -1;  // -1: not set
    Colour SEGON = rgb(192, 192, 0);
    Colour INDON = rgb(255, 255, 0);
    Colour INDOFF = rgb(192, 192, 192);
    Colour DBON = rgb(255, 255, 255);
    Colour DBOFF = rgb(192, 192, 192);
    Colour TITON = rgb(255, 255, 255);
    // The disc's modes (read at disc load).
    int PLAYMODE = 0;
    int PROGMODE = 0;
    int PSTYLE32 = 255;
    FontPair fonts;
};

struct CdPlayerState {
    std::int16_t Disc_In = 0;
    std::int16_t Play_State = 0;  // 0 stopped, 1 paused, 2 playing
    std::int16_t Play_Mode = 1;   // 1 NORMAL .. 5 RANDOM
    std::int16_t Cur_List = 0;    // 0 disc order, 1 and 2 the programmes
    std::int16_t Cur_Pos = 1;
    std::array<std::int16_t, 3> List_Count{};
    // List_Track[i][0] = i; List_Track[0][1..2] are the programmes' in-force flags.
    std::array<std::array<std::int16_t, 3>, kMaxTracks + 1> List_Track{};
    std::array<std::string, kMaxTracks + 1> Track_Len;  // [1..99], "mm:ss:ff"
    std::string Disc_Len;
    std::string Disc_Title;                               // CP932
    std::array<std::string, kMaxTracks + 1> Track_Title;  // [1..99], CP932
    std::int16_t Stop_Flag = 0;
    std::int16_t Poll_On = -1;
    std::int16_t Lamp_Pos = 0;
    std::int16_t Tip_Button = -1;
    std::string DiscKey;
    std::int32_t Track1_Code = 0;
    std::int32_t Aux_Device = -1;
    std::string Aux_Name;

    bool programmeInForce(int p) const { return List_Track[0][static_cast<std::size_t>(p)] == 1; }
};

// A number as two digits at least ("05"), as track numbers and times are shown and stored.
inline std::string twoDigits(int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", v);
    return text;
}

inline constexpr std::array<const char*, 6> kModeNames{"", "NORMAL", "SINGLE", "REPEAT 1", "REPEAT All", "RANDOM"};

}  // namespace qxcd
