/*
 * Tests TrainerScore, which counts questions and right answers, formats the hit rate as text and
 * plays feedback sounds through callbacks it is handed. SoundLog records every callback as a
 * string, so the tests can check both which sounds play and that a stop comes before each
 * judgement sound.
 */
#include "composer/voice/trainer_score.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

struct SoundLog {
    std::vector<std::string> events;
    // Both callbacks capture this, so the log has to outlive every TrainerSounds it hands out.
    TrainerSounds sounds() {
        return {.playToEnd = [this](std::string_view n) { events.emplace_back(n); },
                .stop = [this] { events.emplace_back("stop"); }};
    }
};

TEST(TrainerScoreTest, CountsRateAndSounds) {
    SoundLog log;
    TrainerScore score;
    EXPECT_EQ(score.RateText(), "0%");
    score.Judge(true, log.sounds());
    score.Judge(false, log.sounds());
    score.Judge(true, log.sounds());
    EXPECT_EQ(score.Questions(), 3);
    EXPECT_EQ(score.Correct(), 2);
    // Two right out of three is 66.6 per cent, shown as 66.
    EXPECT_EQ(score.RateText(), "66%");  // integer division, not rounded
    EXPECT_EQ(log.events, (std::vector<std::string>{"stop", "pinpon.wav", "stop", "buu.wav", "stop",
                                                    "pinpon.wav"}));
}

TEST(TrainerScoreTest, ThreeWrongInARowEncourageOnceAndARightAnswerEndsTheRun) {
    SoundLog log;
    TrainerScore score;
    score.Judge(false, log.sounds());
    score.Judge(false, log.sounds());
    // Two wrong answers in a row are one short of the three that earn encouragement.
    EXPECT_FALSE(score.EncourageIfDue(log.sounds()));
    score.Judge(true, log.sounds());
    EXPECT_EQ(score.WrongStreak(), 0);
    for (int i = 0; i < 3; ++i) score.Judge(false, log.sounds());
    log.events.clear();
    // After three wrong in a row the call plays only ganba.wav, with no stop, and resets the
    // streak, so an immediate second call finds nothing due.
    EXPECT_TRUE(score.EncourageIfDue(log.sounds()));
    EXPECT_EQ(log.events, std::vector<std::string>{"ganba.wav"});
    EXPECT_EQ(score.WrongStreak(), 0);
    EXPECT_FALSE(score.EncourageIfDue(log.sounds()));
}

}  // namespace
}  // namespace qor
