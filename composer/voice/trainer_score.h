#pragma once
// The singing trainers' score: questions (or takes), right answers, the rate and the run of
// wrong answers that earns an encouragement. Shared by the vocal basics, vocal practice and
// ear training dialogs.
//
// Plain state, no devices; the sounds go through the caller's `TrainerSounds`. One thread.

#include <functional>
#include <string>
#include <string_view>

namespace qor {

// The four sounds the trainers play by name.
inline constexpr std::string_view kQuestionSound = "prob.wav";
inline constexpr std::string_view kRightSound = "pinpon.wav";
inline constexpr std::string_view kWrongSound = "buu.wav";
inline constexpr std::string_view kEncourageSound = "ganba.wav";

// Plays a sound by name to its end (the program's sounds, or a recording double in tests);
// `stop` ends any sound that is still playing.
struct TrainerSounds {
    std::function<void(std::string_view name)> playToEnd;
    std::function<void()> stop;
};

// The trainers' sounds through the composer's data folder (a missing file plays nothing).
TrainerSounds ProgramTrainerSounds();

class TrainerScore {
public:
    // Three wrong answers in a row earn "ganba.wav".
    static constexpr int kEncourageAfter = 3;

    // One answer judged: any sound stops, the count goes up; right adds a right answer, ends
    // the wrong run and plays "pinpon.wav"; wrong plays "buu.wav" and lengthens the run.
    void Judge(bool right, const TrainerSounds& sounds);
    // After the dialog shows the counts: a run of three wrong answers starts again from 0 and
    // plays "ganba.wav". True when it played.
    bool EncourageIfDue(const TrainerSounds& sounds);

    int Questions() const { return questions_; }
    int Correct() const { return correct_; }
    int WrongStreak() const { return wrongStreak_; }
    // "%d%%" of right answers x 100 / questions (integer division); "0%" before any question.
    std::string RateText() const;

private:
    int questions_ = 0;
    int correct_ = 0;
    int wrongStreak_ = 0;
};

}  // namespace qor
