#pragma once
// The radio-button dialogs that choose one coded value: which button stands for which code,
// and when Cancel asks before the choice is dropped. Qt-free; the dialogs are thin over it.

#include <array>
#include <optional>
#include <span>

namespace qor {

// Buttons in code order (code = position).
inline constexpr std::array<int, 2> kFileTypeButtons{390, 391};  // ﾘｽﾞﾑ, ﾒﾛﾃﾞｨｰ
// なし, # x 1 .. # x 7, b x 1 .. b x 7: the one-flat button is 234, not 227.
inline constexpr std::array<int, 15> kKeySignatureButtons{235, 220, 221, 222, 223, 224, 225, 226,
                                                          234, 227, 228, 229, 230, 231, 232};
// ﾌﾘｰ, 2/2, 2/4, 3/4, 3/8, 4/4, 4/8, 6/8.
inline constexpr std::array<int, 8> kTimeSignatureButtons{338, 330, 331, 332, 333, 334, 336, 337};
inline constexpr std::array<int, 3> kIntervalButtons{500, 501, 502};  // 1, 2, 5 ms
inline constexpr int kAllTracksBox = 260;

// The button of `code`; nullopt for a code without one.
std::optional<int> ButtonForCode(std::span<const int> buttons, int code);
// The code of a button; nullopt for an id that is not in the table.
std::optional<int> CodeForButton(std::span<const int> buttons, int id);
// Cancel asks when the button that is on is not the one of the code the dialog opened with
// (also when none is on). The all-tracks box plays no part.
inline bool CancelAsks(std::optional<int> checkedCode, int openedCode) { return checkedCode != openedCode; }

}  // namespace qor
