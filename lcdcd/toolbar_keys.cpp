/*
 * Holds the fixed key, tool tip and check flag of each toolbar key, found by Key value or by name,
 * and the Toolbar's enabled and pressed state per key. Toolbar starts with its own fixed look. The
 * three buttonsValue procedures set groups of keys from a CdPlayerState: the six transport keys
 * from per-key codes, the five mode keys with P1/P2, and the three panel keys. The window only
 * shows what these leave in the states.
 */
#include "lcdcd/toolbar_keys.h"

namespace qxcd {

namespace {

// The rows follow the order of the Key enumerators, since keyInfo and keyByName index this array
// by the enum's integer value. Reordering either one alone would give keys the wrong names and
// check flags.
constexpr std::array<KeyInfo, kKeyCount> kKeys{{
    {"PowerSw", "Power Sw", true},
    {"Prev", "PREV", false},
    {"Next", "NEXT", false},
    {"Play", "PLAY", true},
    {"Pause", "PAUSE", true},
    {"Stop", "STOP", false},
    {"Eject", "EJECT", false},
    {"Norm", "NORMAL", true},
    {"Sing", "SINGLE", true},
    {"Re1", "REPEAT 1", true},
    {"ReA", "REPEAT ALL", true},
    {"Ran", "RANDOM", true},
    {"P1", "PROGRAM 1", true},
    {"P2", "PROGRAM 2", true},
    {"MODE_P", "MODE ", true},
    {"DB_P", "ﾀﾞｲﾚｸﾄ･ﾎﾞﾀﾝ ﾊﾟﾈﾙ", true},
    {"TI_P", "TITLE", true},
    {"Option", "Option", false},
    {"Vol", "Volume", false},
}};

constexpr std::array<Key, 6> kTransport{Key::Prev, Key::Next, Key::Play, Key::Pause, Key::Stop, Key::Eject};
constexpr std::array<Key, 5> kModes{Key::Norm, Key::Sing, Key::Re1, Key::ReA, Key::Ran};

}  // namespace

// There is no range check, so k must be one of the listed enumerators.
const KeyInfo& keyInfo(Key k) { return kKeys[static_cast<std::size_t>(k)]; }

std::optional<Key> keyByName(std::string_view name) {
    // This is a linear search by the object name in the first column, not the tool tip. An unknown
    // name gives nullopt.
    for (int i = 0; i < kKeyCount; ++i)
        if (name == kKeys[static_cast<std::size_t>(i)].key) return static_cast<Key>(i);
    return std::nullopt;
}

Toolbar::Toolbar() {
    setEnabled(Key::PowerSw, true);
    setPressed(Key::PowerSw, true);
    setPressed(Key::Norm, true);
    setEnabled(Key::Vol, true);
}

void Toolbar::pressMode(Key k) {
    for (const Key m : kModes) setPressed(m, m == k);
}

void Toolbar::buttonsValue(const CdPlayerState& st, std::array<int, 6> codes) {
    for (std::size_t i = 0; i < kTransport.size(); ++i) {
        const Key k = kTransport[i];
        // Codes are bit sets. For example, 15 (8|4|2|1) enables the key and releases it, 11
        // (8|2|1) enables it and presses it, 3 enables it and leaves the pressed state alone, 14
        // disables and releases it, and 0 changes nothing.
        const int code = codes[i] & 0xFF;
        if (code & 2) setEnabled(k, (code & 1) != 0);
        if (code & 8) setPressed(k, (code & 4) == 0);
        const bool pressing = (code & 8) && !(code & 4);
        // A press of Play or Eject locks both programme keys, so no programme can be chosen while
        // playing or ejecting.
        if ((k == Key::Play || k == Key::Eject) && pressing) {
            setEnabled(Key::P1, false);
            setEnabled(Key::P2, false);
        }
        // Any Stop code other than 0 or 2 offers the programme keys again, each only where its
        // list has entries and the other programme is not in force.
        if (k == Key::Stop && code != 0 && code != 2) {
            if (st.List_Count[1] > 0 && !st.programmeInForce(2)) setEnabled(Key::P1, true);
            if (st.List_Count[2] > 0 && !st.programmeInForce(1)) setEnabled(Key::P2, true);
        }
    }
}

void Toolbar::buttonsValue2(const CdPlayerState& st, bool flag) {
    for (const Key m : kModes) setEnabled(m, flag);
    setEnabled(Key::P1, flag && st.List_Count[1] > 0);
    setEnabled(Key::P2, flag && st.List_Count[2] > 0);
}

void Toolbar::buttonsValue3(bool flag) {
    setEnabled(Key::MODE_P, flag);
    setEnabled(Key::DB_P, flag);
    setEnabled(Key::TI_P, flag);
}

}  // namespace qxcd
