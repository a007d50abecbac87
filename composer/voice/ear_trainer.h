#pragma once
// The ear trainer without its window: it plays a note from the chosen octaves (after
// "prob.wav") as a half note through the main frame's player, takes the user's answer from the
// letter buttons and the "#" box, judges it by pitch class with the trainers' score and sounds,
// and names the note asked.
//
// States (EarState): 0 idle; 1 a note plays; 2 a question waits for its answer. "出題" in
// state 2 repeats the note, the hint plays the C of its octave.
//
// The window is the host: it hands WM_PLAYEND (wParam = the play's generation) to OnPlayEnd.
// Close (also run by the destructor) stops the play before the line it reads goes away.
//
// Plain code, no Qt; UI thread only.

#include "composer/document/line_record.h"
#include "composer/document/player.h"
#include "composer/voice/trainer_play.h"
#include "composer/voice/trainer_questions.h"
#include "composer/voice/trainer_score.h"
#include "composer/voice/voice_tool_host.h"
#include "platform/events/poster.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

enum EarState : int {
    kEarIdle = 0,
    kEarPlaying = 1,
    kEarWaiting = 2,
};

inline constexpr std::string_view kMessageNoOctave = "音域を指定して下さい。";

class EarTrainerHost : public VoiceWindowHost {
public:
    // OK and "出題" enabled unless a note plays; "ヒント" and "決定" only while a question waits.
    virtual void EnableButtons() = 0;
    // The chosen answer's name (static 514) and, after the judgement, the question's (520).
    virtual void ShowAnswerName(const std::string& name) = 0;
    virtual void ShowQuestionName(const std::string& name) = 0;
    // Statics 530, 531, 532.
    virtual void ShowScore(int questions, int correct, std::string_view rate) = 0;
};

class EarTrainer {
public:
    EarTrainer(EarTrainerHost& host, TrainerSounds sounds, TrainerRandom random);
    ~EarTrainer();
    EarTrainer(const EarTrainer&) = delete;
    EarTrainer& operator=(const EarTrainer&) = delete;

    // "出題": repeats a waiting question, else asks a new one from the ticked octaves.
    void OnQuestion(const EarOctaves& octaves, bool blackKeys);
    // "ヒント".
    void OnHint();
    // A letter button ('C' .. 'B') with the "#" box as it stands.
    void OnLetter(char letter, bool sharp);
    // The "#" box was just ticked or cleared.
    void OnSharp(bool ticked);
    // "決定" (only while a question waits).
    void OnJudge();
    void OnPlayEnd(std::uint32_t generation);
    // Cancel or destruction: the play stops.
    void Close();

    EarState GetState() const { return state_; }
    bool CanAsk() const { return state_ != kEarPlaying; }
    bool CanJudge() const { return state_ == kEarWaiting; }
    int Answer() const { return answer_; }
    int QuestionNote() const { return questionNote_; }
    const TrainerScore& Score() const { return score_; }
    const LineRecord& Line() const { return line_; }

private:
    void PlayQuestionNote(int note);

    EarTrainerHost& host_;
    TrainerSounds sounds_;
    TrainerRandom random_;
    TrainerPlay play_;
    TrainerScore score_;
    EarState state_ = kEarIdle;
    int questionNote_ = 0;
    int answer_ = 0;  // pitch class of the chosen letter, + 1 with the sharp
    LineRecord line_ = TrainerBlankLine();
};

}  // namespace qor
