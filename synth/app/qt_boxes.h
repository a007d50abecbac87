#pragma once
// The player's message boxes and open dialogs through the platform's dialog service (tests
// script its answers).

#include "synth/app/message_boxes.h"

#include <optional>
#include <string>

class QWidget;

namespace synth::app {

class DialogMessageBoxes final : public MessageBoxes {
public:
    void setOwner(QWidget* owner) { owner_ = owner; }
    void show(BoxIcon icon, std::string_view text, std::string_view caption) override;
    bool askYesNo(BoxIcon icon, std::string_view text, std::string_view caption, bool systemModal, bool noFirst) override;

private:
    QWidget* owner_ = nullptr;
};

// The open dialog for playable files (song, MIDI, WAVE, MML and RCP filters; the filter chosen
// is remembered in `filterIndex`). Paths in and out are as the file system names them (not
// always UTF-8); none when cancelled.
std::optional<std::string> openPlayDialog(QWidget* owner, const std::string& folder, const std::string& current,
                                          int& filterIndex);
// The open dialogs of one file kind: "*.fm" (open_fm_dialog), "*.mml" (open_mml_dialog), "*.mid"
// (open_mid_dialog), "*.rcp" (open_rcp_dialog); the pattern is also the filter's description.
std::optional<std::string> openPatternDialog(QWidget* owner, const std::string& folder, const std::string& current,
                                             std::string_view pattern);

}  // namespace synth::app
