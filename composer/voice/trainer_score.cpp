/*
 * Counts judged answers and plays the right, wrong and encouragement sounds through whichever
 * sound callbacks are set. An empty callback is skipped.
 */
#include "composer/voice/trainer_score.h"

#include <string>

namespace qor {

void TrainerScore::Judge(bool right, const TrainerSounds& sounds) {
    if (sounds.stop) sounds.stop();
    ++questions_;
    if (right) {
        ++correct_;
        wrongStreak_ = 0;
        if (sounds.playToEnd) sounds.playToEnd(kRightSound);
    } else {
        if (sounds.playToEnd) sounds.playToEnd(kWrongSound);
        ++wrongStreak_;
    }
}

bool TrainerScore::EncourageIfDue(const TrainerSounds& sounds) {
    if (wrongStreak_ < kEncourageAfter) return false;
    wrongStreak_ = 0;
    if (sounds.playToEnd) sounds.playToEnd(kEncourageSound);
    return true;
}

std::string TrainerScore::RateText() const {
    // Integer division rounds down: 2 right answers out of 3 give "66%".
    return std::to_string(questions_ > 0 ? correct_ * 100 / questions_ : 0) + "%";
}

}  // namespace qor
