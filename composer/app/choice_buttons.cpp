/*
 * Maps in both directions between a coded value and a radio-button id, the code being the button's
 * position in its table.
 */
#include "composer/app/choice_buttons.h"

namespace qor {

std::optional<int> ButtonForCode(std::span<const int> buttons, int code) {
    // A negative or past-the-end code has no button.
    if (code < 0 || code >= static_cast<int>(buttons.size())) return std::nullopt;
    return buttons[static_cast<std::size_t>(code)];
}

std::optional<int> CodeForButton(std::span<const int> buttons, int id) {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == id) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace qor
