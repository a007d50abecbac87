/*
 * Runs one round of ear training as a state machine over state_. OnQuestion picks a note and
 * PlayQuestionNote starts it (idle or waiting to playing), OnPlayEnd ends it (playing to waiting),
 * and OnJudge scores the answer (waiting to idle). OnLetter and OnSharp set answer_ in any state.
 * Each of these changes is followed by the host's EnableButtons, so its buttons follow CanAsk and
 * CanJudge.
 */
#include "composer/voice/ear_trainer.h"

#include <utility>

namespace qor {

EarTrainer::EarTrainer(EarTrainerHost& host, TrainerSounds sounds, TrainerRandom random)
    : host_(host), sounds_(std::move(sounds)), random_(std::move(random)) {}

EarTrainer::~EarTrainer() { Close(); }

void EarTrainer::OnQuestion(const EarOctaves& octaves, bool blackKeys) {
    // A click while a note sounds does nothing.
    if (state_ == kEarPlaying) return;
    if (state_ == kEarWaiting) {
        PlayQuestionNote(questionNote_);  // the same question again
        return;
    }
    const auto note = AskEarNote(octaves, blackKeys, random_);
    if (!note) {
        host_.ShowMessage(kMessageNoOctave);
        return;
    }
    questionNote_ = *note;
    if (sounds_.stop) sounds_.stop();
    if (sounds_.playToEnd) sounds_.playToEnd(kQuestionSound);
    PlayQuestionNote(questionNote_);
    host_.EnableButtons();
}

void EarTrainer::OnHint() {
    if (state_ != kEarWaiting) return;
    PlayQuestionNote(HintNote(questionNote_));
}

void EarTrainer::PlayQuestionNote(int note) {
    if (state_ == kEarPlaying) return;
    // line_ is a member because the player reads it through the pointer for the whole play.
    line_ = TrainerNoteLine(note);
    // A failed start changes nothing and says nothing.
    if (!play_.Start(host_.GetPlayer(), host_.WindowPoster(), &line_)) return;
    state_ = kEarPlaying;
    host_.EnableButtons();
}

void EarTrainer::OnPlayEnd(std::uint32_t generation) {
    // Only the end posted for this trainer's current play counts; an end with an older generation
    // is ignored.
    if (!play_.IsOwnEnd(generation)) return;
    play_.Stop(host_.GetPlayer());
    state_ = kEarWaiting;
    host_.EnableButtons();
}

void EarTrainer::OnLetter(char letter, bool sharp) {
    answer_ = LetterPitchClass(letter) + (sharp ? 1 : 0);
    // The letter as pressed, so "B#" and "E#" read as the user chose them.
    host_.ShowAnswerName(std::string(1, letter) + (sharp ? "#" : ""));
}

void EarTrainer::OnSharp(bool ticked) {
    // Shifts whatever answer_ holds by one semitone, so ticking the box before any letter gives 1.
    answer_ += ticked ? 1 : -1;
    host_.ShowAnswerName(NoteName(answer_));
}

void EarTrainer::OnJudge() {
    if (state_ != kEarWaiting) return;
    score_.Judge(IsAnswerRight(answer_, questionNote_), sounds_);
    host_.ShowScore(score_.Questions(), score_.Correct(), score_.RateText());
    host_.ShowQuestionName(NoteName(questionNote_));
    state_ = kEarIdle;
    score_.EncourageIfDue(sounds_);
    host_.EnableButtons();
}

void EarTrainer::Close() {
    // The player reads line_: the play stops before the line can go away.
    play_.Stop(host_.GetPlayer());
    state_ = kEarIdle;
}

}  // namespace qor
