#pragma once
// The composer's private window messages, by their numbers above the first user message.
// WM_PLAYEND comes with the player (composer/document/companion_midi.h).

#include "composer/document/companion_midi.h"

namespace qor {

inline constexpr int WM_PALETTE_REST = kWmUser + 0x452;      // wParam rest kind 7..12
inline constexpr int WM_PALETTE_CHORD = kWmUser + 0x453;     // lParam: the frame's four chord notes
inline constexpr int WM_PALETTE_NOTE = kWmUser + 0x454;      // wParam note kind 1..6
inline constexpr int WM_PALETTE_DOTS = kWmUser + 0x455;      // wParam 0 none, 1 dotted, 2 double-dotted
inline constexpr int WM_KEYRANGE_CHANGED = kWmUser + 0x456;  // wParam 0 low, 1 high marker
inline constexpr int WM_PALETTE_SPARE = kWmUser + 0x457;     // ignored by its receiver
inline constexpr int WM_PALETTE_KEY = kWmUser + 0x458;       // lParam: the palette's line record
inline constexpr int WM_TOOLBTN_CLICKED = kWmUser + 0x459;   // sent; wParam the button's command id
inline constexpr int WM_VALUELIST_SELECT = kWmUser + 0x45A;  // sent
inline constexpr int WM_VALUELIST_CHANGE = kWmUser + 0x45B;  // sent
inline constexpr int WM_NUMEDIT_CHANGE = kWmUser + 0x45C;    // sent; wParam the box's control id

}  // namespace qor
