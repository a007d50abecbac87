#pragma once
// Message boxes as the browser's logic asks for them; the windows show real ones, tests record them.

#include <string>

namespace pelnix {

enum class MessageIcon { Critical, Exclamation, Question };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows `text` (UTF-8, '\n' between lines) with an OK button and waits for it.
    virtual void show(MessageIcon icon, const std::string& text) = 0;
    // Asks a yes/no question whose default answer is no; true for yes.
    virtual bool askYesNo(MessageIcon icon, const std::string& text) = 0;
};

}  // namespace pelnix
