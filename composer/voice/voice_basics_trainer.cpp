/*
 * Runs one round of the vocal basics exercise. OnQuestion picks a note inside the stored range and
 * plays it. OnPlayEnd turns the finished play into a recording, and OnWimData analyses that
 * recording, puts the first detected note on the sung line and scores it. The state moves from
 * idle to playing to recording and back to idle, and each handler returns at once unless the state
 * is the one it expects, so late messages are dropped. The player reads lines_ and the wave input
 * fills the engine's buffer, so Close stops both before the destructor frees the buffer.
 */
#include "composer/voice/voice_basics_trainer.h"

#include "composer/document/midi_helpers.h"
#include "composer/editor/chord_layout.h"
#include "composer/editor/drawn_keyboard.h"
#include "composer/voice/voice_params.h"

#include <utility>

namespace qor {

namespace {

// Tempo given to the analysis of the sung note; it is fixed and not taken from any document.
constexpr std::uint16_t kAnalysisTempo = 120;

// The selector buttons on the range keyboard's grey band.
bool InLowButton(int dx, int dy) { return dx >= 7 && dx <= 25 && dy >= 4 && dy <= 14; }
// Both boxes are 19 × 11 pixels, with columns 26 to 32 between them; a point outside both falls
// through to the key test in RangeClick.
bool InHighButton(int dx, int dy) { return dx >= 33 && dx <= 51 && dy >= 4 && dy <= 14; }

}  // namespace

VoiceBasicsTrainer::VoiceBasicsTrainer(VoiceBasicsHost& host, std::filesystem::path profile, TrainerSounds sounds,
                                       TrainerRandom random)
    : host_(host),
      profile_(std::move(profile)),
      sounds_(std::move(sounds)),
      random_(std::move(random)),
      engine_(LoadVoiceParamsFrom(profile_)),
      device_(engine_, profile_) {
    ResetLines();
    // Allocation may fail and construction still goes on; StartVoiceRecording checks IsBufferReady
    // before each recording and shows a message instead.
    engine_.AllocBuffer(kBasicsBufferSeconds);
    namespace pf = platform::profile;
    // Each stored value goes through AcceptedTrainerNote with its default as fallback; the two
    // range ends are read independently, so a stored low above high is kept in that order here.
    do_ = AcceptedTrainerNote(pf::readProfileInt(profile_, kUserDoSection, kUserDoKey, kDefaultUserDo), kDefaultUserDo);
    range_.low = AcceptedTrainerNote(pf::readProfileInt(profile_, kSoyogiSection, kRangeLowKey, kDefaultRangeLow),
                                     kDefaultRangeLow);
    range_.high = AcceptedTrainerNote(pf::readProfileInt(profile_, kSoyogiSection, kRangeHighKey, kDefaultRangeHigh),
                                      kDefaultRangeHigh);
}

VoiceBasicsTrainer::~VoiceBasicsTrainer() {
    // Close runs first so that no wave input still writes into the buffer that FreeBuffer
    // releases.
    Close();
    engine_.FreeBuffer();
}

void VoiceBasicsTrainer::ResetLines() {
    lines_.fill(TrainerBlankLine());
}

// --- Question ----------------------------------------------------------------------------------

void VoiceBasicsTrainer::OnQuestion() {
    // Only an idle trainer asks; the command is ignored while a question plays or is being
    // recorded.
    if (state_ != kBasicsIdle) return;
    bool swapped = false;
    // AskRangeNote may exchange the range ends and report it through swapped, so the keyboard is
    // redrawn to show their new places.
    questionNote_ = AskRangeNote(range_, random_, &swapped);
    if (swapped) host_.DrawRange();
    if (sounds_.stop) sounds_.stop();
    if (sounds_.playToEnd) sounds_.playToEnd(kQuestionSound);
    if (!PlayQuestion(questionNote_)) return;  // the player did not start: nothing said
    state_ = kBasicsPlaying;
    host_.EnableControls();
    lineCount_ = 2;  // the question and the bar line
    host_.DrawScoreStrip();
}

bool VoiceBasicsTrainer::PlayQuestion(int note) {
    // Refuses while playing, because the player is still reading lines_ and they must not be
    // rewritten under it.
    if (state_ == kBasicsPlaying) return false;
    ResetLines();
    lines_[kQuestionLine] = TrainerNoteLine(note);
    lines_[1].kindDots = kBarLine;
    // The player gets the raw array of lines_, so the array must stay unchanged until play_.Stop.
    return play_.Start(host_.GetPlayer(), host_.WindowPoster(), lines_.data());
}

void VoiceBasicsTrainer::OnPlayEnd(std::uint32_t generation) {
    // An end counts only while playing and only for the generation of this trainer's own play; an
    // end of any other play on the shared player is ignored.
    if (state_ != kBasicsPlaying || !play_.IsOwnEnd(generation)) return;
    play_.Stop(host_.GetPlayer());
    // StartVoiceRecording has already shown why it failed; the trainer returns to idle and the
    // question is left unanswered.
    if (!StartVoiceRecording()) {
        state_ = kBasicsIdle;
        host_.EnableControls();
        return;
    }
    host_.ShowIndicator();
    state_ = kBasicsRecording;
}

// --- Recording ---------------------------------------------------------------------------------

bool VoiceBasicsTrainer::StartVoiceRecording() {
    if (sounds_.stop) sounds_.stop();
    if (!engine_.IsBufferReady()) {
        host_.ShowMessage(kMessageNoWaveMemory);
        return false;
    }
    if (auto text = device_.OpenAndRecord(host_.WindowPoster(), kBasicsRecordSeconds)) {
        host_.ShowMessage(*text);
        return false;
    }
    return true;
}

void VoiceBasicsTrainer::OnWimData() {
    if (state_ != kBasicsRecording) return;  // a buffer of a recording that was closed
    // The input closes first, so the device stops writing before the length is set and the data
    // analysed.
    device_.CloseWaveIn();
    host_.HideIndicator();
    host_.UpdateNow();
    // The analysis covers only the bytes actually recorded, not the whole buffer.
    engine_.SetDataLength(device_.RecordedBytes());
    host_.BeginWaitCursor();
    // The analysis blocks the UI thread; UpdateNow just before it repaints the hidden indicator,
    // and the wait cursor brackets the call.
    engine_.AnalyseRecording(kAnalysisTempo, false);
    TakeSungNote();
    host_.DrawScoreStrip();
    host_.EndWaitCursor();
    state_ = kBasicsIdle;
    JudgeAnswer();
    host_.EnableControls();
}

void VoiceBasicsTrainer::OnWomDone() { device_.CloseWaveOut(); }

void VoiceBasicsTrainer::TakeSungNote() {
    const auto notes = engine_.GetDetectedNotes();
    if (notes.empty()) return;  // nothing sung: the question stands alone
    LineRecord& sung = lines_[kSungLine];
    // Only the first detected note counts, as a half note; with it the strip holds three lines:
    // question, bar line, answer.
    sung.kindDots = kHalfNote;
    NoteSetClear(sung.notes);
    NoteSetAdd(notes.front().note, sung.notes);
    lineCount_ = 3;
}

void VoiceBasicsTrainer::JudgeAnswer() {
    // The same note in the same octave: both sets hold exactly one and the same note.
    score_.Judge(score::NoteSetEquals(lines_[kQuestionLine].notes, lines_[kSungLine].notes), sounds_);
    // Read after Judge has counted this answer.
    host_.ShowScore(score_.Questions(), score_.Correct(), score_.RateText());
    state_ = kBasicsIdle;
    score_.EncourageIfDue(sounds_);
}

void VoiceBasicsTrainer::Close() {
    // The player reads lines_ and the wave input writes into the engine's buffer: both stop
    // before either can go away.
    play_.Stop(host_.GetPlayer());
    // The wave input is open only while recording, so it is closed only then.
    if (state_ == kBasicsRecording) device_.CloseWaveIn();
    // From idle there is no indicator to hide and the controls already follow the idle state.
    if (state_ == kBasicsIdle) return;
    state_ = kBasicsIdle;
    host_.HideIndicator();
    host_.EnableControls();
}

// --- Range, Do and settings --------------------------------------------------------------------

bool VoiceBasicsTrainer::RangeClick(int dx, int dy) {
    // The edges count as inside; a point outside the picture reports no change.
    if (dx < 0 || dy < 0 || dx > score::kKeyboardWidth || dy > score::kKeyboardHeight) return false;
    if (InLowButton(dx, dy)) {
        // Pressing the button already chosen changes nothing, so false spares a redraw.
        if (!settingHigh_) return false;
        settingHigh_ = false;
        return true;
    }
    if (InHighButton(dx, dy)) {
        if (settingHigh_) return false;
        settingHigh_ = true;
        return true;
    }
    const int note = score::KeyboardNoteAt(dx, dy);
    // KeyboardNoteAt gives 0 where no key lies, such as the grey band outside the buttons.
    if (note == 0) return false;
    // No order between the ends is kept here: the next question swaps them.
    (settingHigh_ ? range_.high : range_.low) = note;
    return true;
}

// Reads the voice parameters from the file again, so changes another dialog saved there reach the
// engine.
void VoiceBasicsTrainer::ReloadVoiceParams() { engine_.SetVoiceParams(LoadVoiceParamsFrom(profile_)); }

platform::profile::Result<> VoiceBasicsTrainer::Save() const {
    // Read again, so that what others wrote meanwhile stays; a file that cannot be read is not
    // overwritten.
    auto profile = platform::profile::Profile::load(profile_);
    if (!profile) return std::unexpected(profile.error());
    // The first failed set returns its error before save, so the file is written with all three
    // values or not at all.
    if (auto r = profile->setInt(kUserDoSection, kUserDoKey, do_); !r) return r;
    if (auto r = profile->setInt(kSoyogiSection, kRangeHighKey, range_.high); !r) return r;
    if (auto r = profile->setInt(kSoyogiSection, kRangeLowKey, range_.low); !r) return r;
    return profile->save(profile_);
}

}  // namespace qor
