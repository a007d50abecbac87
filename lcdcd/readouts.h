#pragma once
// The mode panel's readouts over its 16 digit boxes, with the glyph each box remembers, and the
// lamp bar of 65 lamps. Drawing goes to a sink (the window, or a test).

#include "lcdcd/cd_player_state.h"
#include "lcdcd/segments.h"

#include <array>
#include <optional>
#include <string_view>

namespace qxcd {

// The digit boxes, by their control names.
enum DigitBox : int {
    S_I_10, S_I_01, S_T_M_10, S_T_M_01, S_T_S_10, S_T_S_01,   // large: track, elapsed mm:ss
    S_T_M_s_10, S_T_M_s_01, S_T_S_s_10, S_T_S_s_01,           // small: track length mm:ss
    S_I_t_10, S_I_t_01, S_T_M_t_10, S_T_M_t_01, S_T_S_t_10, S_T_S_t_01,  // medium: count, total
};
inline constexpr int kDigitBoxes = 16;
DigitSize digitSize(int box);

inline constexpr int kLamps = 65;

class PanelSink {
public:
    virtual ~PanelSink() = default;
    virtual void drawDigit(int box, int code) = 0;
    // Lamp k in INDON (lit) or INDOFF; `now` asks for the lamp to be shown at once.
    virtual void setLamp(int k, bool lit, bool now) = 0;
};

class Readouts {
public:
    explicit Readouts(PanelSink& sink) : sink_(sink) { forget(); }

    // All 16 boxes forget what they show, so the next readouts draw everything.
    void forget() { memory_.fill(-1); }
    int remembered(int box) const { return memory_[static_cast<std::size_t>(box)]; }

    // Print_Position: a position answer tt:mm:ss:ff; an answer naming no track of the disc
    // leaves the digits as they are.
    void printPosition(const CdPlayerState& st, std::string_view position);
    // Print_Time: the current entry's track at 00:00.
    void printTime(const CdPlayerState& st);
    // Print_Total: the disc's track count and length.
    void printTotal(const CdPlayerState& st);
    // Print_Clock: the large digits show the time of day (track digits dark).
    void printClock(int hour, int minute);
    // Init_Digits: the start look, dashes and the program's name.
    void initDigits();

private:
    void show(int box, int code, bool always = false);
    void two(int tensBox, std::string_view text, bool always = false);
    void four(int firstBox, std::string_view mmss);

    PanelSink& sink_;
    std::array<int, kDigitBoxes> memory_{};
};

class LampBar {
public:
    explicit LampBar(PanelSink& sink) : sink_(sink) {}

    // Print_Indi (each lamp shown as it changes) and Print_Indi2 (`now` false).
    void printIndi(CdPlayerState& st, int p, bool now = true);
    // A sweep to 64 and back to 0.
    void sweep(CdPlayerState& st, bool now);
    // Every lamp unlit, as the panel colours are applied.
    void reset(CdPlayerState& st);
    // Clears the running mark (a disc load).
    void clearBusy() { busy_ = false; }
    bool lit(int k) const { return lit_[static_cast<std::size_t>(k)]; }

private:
    void set(int k, bool on, bool now);

    PanelSink& sink_;
    std::array<bool, kLamps> lit_{};
    bool busy_ = false;
};

// Time_Indi: the lamp for a position answer; nullopt for an answer naming no track of the disc
// or a track of length 0.
std::optional<int> timeIndi(const CdPlayerState& st, std::string_view position);

}  // namespace qxcd
