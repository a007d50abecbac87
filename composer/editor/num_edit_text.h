#pragma once
// The rules of the numeric edit box (CNumEdit): what becomes of the box's text after a key is
// released or when the box is left, and how its parents read the number.
//
// While typing, text above the maximum is replaced by the maximum at once, but text below the
// minimum is left alone and not reported, so that a box whose minimum has two digits can take
// "60" through "6". Leaving the box (or OK) brings such a value up to the minimum.
//
// Qt-free.

#include <optional>
#include <string>
#include <string_view>

namespace qor {

// How many characters of the box are read.
inline constexpr std::size_t kNumEditMaxChars = 39;

enum class NumEditMoment { KeyReleased, Leaving };

struct NumEditOutcome {
    enum class Action { Keep, Clear, Replace };
    Action action = Action::Keep;
    std::string text;     // the new text for Replace
    bool report = false;  // tell the parent (WM_NUMEDIT_CHANGE)
};

NumEditOutcome CheckNumEditText(std::string_view text, int minimum, int maximum, NumEditMoment moment);

// The box's number as its parents read it: optional '-' and decimal digits, saturating at the
// limits of int; nullopt for an empty box, "-" alone or any other character.
std::optional<int> ReadNumEditNumber(std::string_view text);

}  // namespace qor
