#pragma once
// What the status tick does when the drive has moved: by the play mode and the list in force,
// the new position in the list and the action (SHOW the readouts, HALT, JUMP to the entry's
// track, MARK the entry without a command). STEP and RANDOM PICK end in MARK or JUMP.

#include "lcdcd/cd_player_state.h"

#include <functional>

namespace qxcd {

enum class PlayAction { Show, Halt, Jump, Mark };

struct PlayStep {
    int curPos = 1;
    PlayAction action = PlayAction::Show;
    bool picked = false;  // a RANDOM PICK chose the position
    friend bool operator==(const PlayStep&, const PlayStep&) = default;
};

// `t` is the track under the head; `random` gives r in [0, 1) for a RANDOM PICK.
PlayStep playRule(const CdPlayerState& st, int t, const std::function<double()>& random);

}  // namespace qxcd
