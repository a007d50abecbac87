/*
 * Turns drive answers and player state into glyph codes for the 16 digit boxes and lit flags for
 * the 65 lamps, and sends each change to the PanelSink. Readouts remembers the code in each box
 * and skips a draw that would repeat it, unless it is asked to draw always. LampBar keeps a flag
 * for each lamp and moves the bar from Lamp_Pos to a new lamp.
 */
#include "lcdcd/readouts.h"

#include "platform/profile/profile.h"

#include <algorithm>
#include <cstdio>

namespace qxcd {

namespace {

// A character's numeric value, as the readouts take it: a digit, else 0.
int glyphOf(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// Reads n characters from `at` as an integer; a start past the end of the text gives 0.
int number(std::string_view text, std::size_t at, std::size_t n) {
    if (at >= text.size()) return 0;
    return platform::profile::parseProfileInt(text.substr(at, n));
}

// The track an answer or entry names, when it is one of the disc's.
bool trackOfDisc(const CdPlayerState& st, int t) { return t >= 1 && t <= st.List_Count[0] && t <= kMaxTracks; }

}  // namespace

// Boxes follow DigitBox order: boxes 0 to 5 are large, 6 to 9 small and 10 to 15 medium.
DigitSize digitSize(int box) {
    if (box <= S_T_S_01) return DigitSize::Large;
    if (box <= S_T_S_s_01) return DigitSize::Small;
    return DigitSize::Medium;
}

void Readouts::show(int box, int code, bool always) {
    auto& m = memory_[static_cast<std::size_t>(box)];
    if (!always && m == code) return;
    sink_.drawDigit(box, code);
    m = code;
}

void Readouts::two(int tensBox, std::string_view text, bool always) {
    show(tensBox, text.size() > 0 ? glyphOf(text[0]) : 0, always);
    show(tensBox + 1, text.size() > 1 ? glyphOf(text[1]) : 0, always);
}

// Takes mm:ss and skips the colon at index 2; missing characters show as 0.
void Readouts::four(int firstBox, std::string_view mmss) {
    const auto at = [&](std::size_t i) { return i < mmss.size() ? glyphOf(mmss[i]) : 0; };
    show(firstBox, at(0));
    show(firstBox + 1, at(1));
    show(firstBox + 2, at(3));
    show(firstBox + 3, at(4));
}

// For "03:02:15:40", the small boxes get track 3's length, the track boxes get 03 and the large
// time gets 02:15. An answer shorter than 8 characters leaves the time as it was.
void Readouts::printPosition(const CdPlayerState& st, std::string_view position) {
    const int t = number(position, 0, 2);
    if (!trackOfDisc(st, t)) return;
    four(S_T_M_s_10, std::string_view(st.Track_Len[static_cast<std::size_t>(t)]).substr(0, 5));
    two(S_I_10, twoDigits(t));
    if (position.size() >= 8) four(S_T_M_10, position.substr(3, 5));
}

void Readouts::printTime(const CdPlayerState& st) {
    const auto pos = static_cast<std::size_t>(std::clamp<int>(st.Cur_Pos, 0, kMaxTracks));
    const auto list = static_cast<std::size_t>(std::clamp<int>(st.Cur_List, 0, 2));
    const int e = st.List_Track[pos][list];
    if (!trackOfDisc(st, e)) return;
    four(S_T_M_s_10, std::string_view(st.Track_Len[static_cast<std::size_t>(e)]).substr(0, 5));
    two(S_I_10, twoDigits(e));
    four(S_T_M_10, "00:00");
}

void Readouts::printTotal(const CdPlayerState& st) {
    two(S_I_t_10, twoDigits(st.List_Count[0]));
    const std::string_view len = st.Disc_Len;
    two(S_T_M_t_10, twoDigits(number(len, 0, 2)));
    two(S_T_S_t_10, twoDigits(number(len, 3, 2)));
}

void Readouts::printClock(int hour, int minute) {
    // Drawn always, so the clock appears even where memory already holds the same code.
    show(S_I_10, kGlyphDark, true);
    show(S_I_01, kGlyphDark, true);
    two(S_T_M_10, twoDigits(hour), true);
    two(S_T_S_10, twoDigits(minute), true);
}

void Readouts::initDigits() {
    // Boxes 6 to 15 get dashes, then the six large boxes get the six name glyphs.
    for (int box = S_T_M_s_10; box < kDigitBoxes; ++box) show(box, kGlyphDash);
    for (int i = 0; i < 6; ++i) show(S_I_10 + i, kGlyphNameFirst + i, true);
}

void LampBar::set(int k, bool on, bool now) {
    lit_[static_cast<std::size_t>(k)] = on;
    sink_.setLamp(k, on, now);
}

void LampBar::printIndi(CdPlayerState& st, int p, bool now) {
    // A call made while another one is running returns at once without moving the bar.
    if (busy_) return;
    busy_ = true;
    p = std::clamp(p, 0, kLamps - 1);
    const int from = std::clamp<int>(st.Lamp_Pos, 0, kLamps - 1);
    // Moving up lights every lamp from the old place to p. Moving down darkens the lamps from the
    // old place to p, then lights p again: from 10 to 7, lamps 10, 9, 8 and 7 go dark and 7 is
    // lit. Staying at 0 while lamp 0 is dark lights it.
    if (p == from) {
        if (p == 0 && !lit_[0]) set(0, true, now);
    } else if (p > from) {
        for (int k = from; k <= p; ++k) set(k, true, now);
    } else {
        for (int k = from; k >= p; --k) set(k, false, now);
        set(p, true, now);
    }
    st.Lamp_Pos = static_cast<std::int16_t>(p);
    busy_ = false;
}

void LampBar::sweep(CdPlayerState& st, bool now) {
    printIndi(st, kLamps - 1, now);
    printIndi(st, 0, now);
}

void LampBar::reset(CdPlayerState& st) {
    for (int k = 0; k < kLamps; ++k) set(k, false, false);
    st.Lamp_Pos = 0;
}

std::optional<int> timeIndi(const CdPlayerState& st, std::string_view position) {
    const int t = number(position, 0, 2);
    if (!trackOfDisc(st, t)) return std::nullopt;
    const std::string_view len = st.Track_Len[static_cast<std::size_t>(t)];
    const int L = number(len, 0, 2) * 60 + number(len, 3, 2);
    if (L <= 0) return std::nullopt;
    // Elapsed seconds over track seconds, in 65 parts: at 02:00 of a 04:00 track, 120 × 65 / 240 =
    // 32. The track's end gives 65, which printIndi clamps to 64.
    const int e = number(position, 3, 2) * 60 + number(position, 6, 2);
    // e / (L / 65), integer part: e * 65 / L without the floating point.
    return static_cast<int>(static_cast<long long>(e) * 65 / L);
}

}  // namespace qxcd
