#pragma once
// Message boxes as the player's logic asks for them; the windows show real ones, tests script
// the answers and record the texts.

#include <string>
#include <string_view>

namespace synth::app {

enum class BoxIcon {
    None,         // no icon
    Information,
    Warning,      // exclamation mark
    Error,        // stop sign
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // An OK box. An empty caption gives the system's default error caption.
    virtual void show(BoxIcon icon, std::string_view text, std::string_view caption = {}) = 0;
    // A Yes/No question; true for Yes. `systemModal` boxes stay above every window. A question
    // whose Yes deletes something opens on No (`noFirst`), so a stray Return deletes nothing.
    virtual bool askYesNo(BoxIcon icon, std::string_view text, std::string_view caption,
                          bool systemModal = false, bool noFirst = false) = 0;
};

}  // namespace synth::app
