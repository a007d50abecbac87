/*
 * Each function reads one FrameStatus snapshot and answers whether one frame command is enabled.
 */
#include "composer/app/frame_rules.h"

namespace qor {

bool IsScoreWindowActive(const FrameStatus& s) { return s.child == ActiveChild::Score && !s.childMinimised; }

// The mixer needs only an open project. A score child needs an active view with at least one line,
// so idle with zero lines gives false.
bool CanPlay(const FrameStatus& s) {
    if (!s.playerIdle || s.hummingMode || s.child == ActiveChild::None || s.childMinimised) return false;
    if (s.child == ActiveChild::Mixer) return s.projectOpen;
    return s.hasActiveView && s.activeDocumentLines > 0;
}

bool CanStop(const FrameStatus& s) { return !s.playerIdle; }

bool CanUsePlayerSettings(const FrameStatus& s) { return s.playerIdle; }

bool CanPracticeVocals(const FrameStatus& s) { return s.playerIdle && s.clipboardLines > 0; }

// With humming on, it can always be turned off, even while playing.
bool CanToggleHumming(const FrameStatus& s) { return s.hummingMode || (s.playerIdle && s.hasActiveView); }

bool CanExportMidiFile(const FrameStatus& s) { return s.playerIdle && s.projectOpen; }

bool CanChooseWaveDevice(const FrameStatus& s) { return s.playerIdle && s.hummingWindowIdle; }

}  // namespace qor
