#pragma once
// One trainer's play of its question line through the main frame's player: the track table is
// reset with the dialog as owner of WM_PLAYEND, slot 0 plays line 0 of the given lines on
// channel 0, and the play's generation is kept so that only its own end counts and a closing
// dialog can stop it.
//
// Plain code, UI thread only. The lines must stay put while the play may run.

#include "composer/document/line_record.h"
#include "composer/document/player.h"
#include "platform/events/poster.h"

#include <cstdint>

namespace qor {

class TrainerPlay {
public:
    // False when nothing plays (no player, or it did not start).
    bool Start(Player* player, platform::events::PosterPtr owner, const LineRecord* lines);
    // True for the WM_PLAYEND (wParam = generation) of this object's running play.
    bool IsOwnEnd(std::uint32_t generation) const { return playing_ && generation == generation_; }
    // Stops the play when it may still run; nothing otherwise.
    void Stop(Player* player);
    bool MayRun() const { return playing_; }

private:
    std::uint32_t generation_ = 0;
    bool playing_ = false;
};

}  // namespace qor
