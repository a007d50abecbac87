#pragma once
// The two voice dialogs the trainers open from their own buttons: the voice-recognition
// settings ("Adjust") and the Do detection ("ドの検出"). The program fills them; tests give
// doubles.
//
// Thread rules: the GUI thread.

#include <functional>
#include <optional>

class QWidget;

namespace qor {

struct VoiceToolDialogs {
    // The settings dialog over `parent`; true when it ended with OK (it stored its own values).
    std::function<bool(QWidget* parent)> adjust;
    // The Do detection dialog over `parent`; the chosen note when it ended with OK. It stores
    // nothing: the caller decides.
    std::function<std::optional<int>(QWidget* parent)> detectDo;
};

}  // namespace qor
