#pragma once
// The keys of the toolbar `Toolbar1` with their enabled and pressed states, and the procedures
// that set them (Buttons_Value, Buttons_value2, Buttons_value3). The window shows the states.

#include "lcdcd/cd_player_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qxcd {

enum class Key : int {
    PowerSw,
    Prev, Next, Play, Pause, Stop, Eject,   // the six transport keys, Key_Names[1..6]
    Norm, Sing, Re1, ReA, Ran,
    P1, P2,
    MODE_P, DB_P, TI_P,
    Option,
    Vol,
};
inline constexpr int kKeyCount = 19;

struct KeyInfo {
    const char* key;       // the button's key and object name
    const char* toolTip;   // UTF-8
    bool check;            // keeps a pressed state
};
const KeyInfo& keyInfo(Key k);
std::optional<Key> keyByName(std::string_view name);

struct KeyState {
    bool enabled = false;
    bool pressed = false;
    friend bool operator==(const KeyState&, const KeyState&) = default;
};

class Toolbar {
public:
    // The look at start: "PowerSw" enabled and pressed, "Norm" pressed, "Vol" enabled.
    Toolbar();

    const KeyState& operator[](Key k) const { return keys_[static_cast<std::size_t>(k)]; }
    void setEnabled(Key k, bool on) { keys_[static_cast<std::size_t>(k)].enabled = on; }
    void setPressed(Key k, bool on) { keys_[static_cast<std::size_t>(k)].pressed = on; }
    // Presses one play-mode key and releases the other four.
    void pressMode(Key k);

    // Buttons_Value: one code per transport key, "Prev" .. "Eject". Code bits: 2 change the
    // enabled state to bit 1; 8 change the pressed state, to released with bit 4.
    void buttonsValue(const CdPlayerState& st, std::array<int, 6> codes);
    // Buttons_value2: the mode keys, and "P1"/"P2" where their programme has entries.
    void buttonsValue2(const CdPlayerState& st, bool flag);
    // Buttons_value3: the panel keys.
    void buttonsValue3(bool flag);

private:
    std::array<KeyState, kKeyCount> keys_{};
};

}  // namespace qxcd
