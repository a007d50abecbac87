#pragma once
// What the composer's dialogs say of a box whose text cannot be stored, in one wording for each
// reason wherever the box is.

#include <string>
#include <string_view>

namespace qor {

// The box `label` (as its dialog names it) holds a character CP932 cannot hold, or one that would
// read back as another.
inline std::string CannotHoldMessage(std::string_view label) { return std::string(label) + "には使えない文字が含まれています。"; }

}  // namespace qor
