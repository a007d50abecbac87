/*
 * Starts and stops one single-line play on the shared player, and remembers which play it started.
 */
#include "composer/voice/trainer_play.h"

namespace qor {

bool TrainerPlay::Start(Player* player, platform::events::PosterPtr owner, const LineRecord* lines) {
    if (!player) return false;
    player->ResetTracks(std::move(owner));
    TrackSlot& slot = player->Track(0);
    slot.channel = 0;
    slot.lines = lines;
    slot.end = 1;  // only line 0 plays
    slot.mute = 0;
    slot.index = 0;
    if (!player->StartPlay()) return false;
    // Read after StartPlay, so it is the generation that this play's end will carry.
    generation_ = player->Generation();
    playing_ = true;
    return true;
}

void TrainerPlay::Stop(Player* player) {
    if (!playing_) return;
    playing_ = false;
    if (player) player->StopPlayOf(generation_);
}

}  // namespace qor
