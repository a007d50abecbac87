#pragma once
// The vocal basics trainer without its window: it asks a note of the singer's range (after
// "prob.wav"), plays it as a half note through the main frame's player, then records 2.5 s of
// singing into its own analysis engine, puts the first detected note beside the question and
// judges it (the same note in the same octave is right) with the trainers' score and sounds.
// It also keeps the range (set on the range keyboard) and the singer's own C, read from the
// settings file at construction and written there only by Save (the dialog's OK).
//
// States (VoiceBasicsState): 0 idle; 1 the question note plays; 2 recording.
//
// The window is the host: it hands WM_PLAYEND (wParam = the play's generation), kMmWimData and
// kMmWomDone to OnPlayEnd, OnWimData and OnWomDone, and draws what it is asked to. Close (also
// run by the destructor) stops the player's play and the recording before anything they use
// goes away.
//
// Plain code, no Qt; UI thread only.

#include "composer/document/line_record.h"
#include "composer/document/player.h"
#include "composer/voice/trainer_play.h"
#include "composer/voice/trainer_questions.h"
#include "composer/voice/trainer_score.h"
#include "composer/voice/voice_analyzer.h"
#include "composer/voice/wave_device.h"
#include "composer/voice/voice_tool_host.h"
#include "platform/events/poster.h"
#include "platform/profile/profile.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qor {

enum VoiceBasicsState : int {
    kBasicsIdle = 0,
    kBasicsPlaying = 1,
    kBasicsRecording = 2,
};

inline constexpr std::uint32_t kBasicsBufferSeconds = 3;
inline constexpr double kBasicsRecordSeconds = 2.5;
inline constexpr std::string_view kSoyogiSection = "Soyogi";
inline constexpr std::string_view kRangeLowKey = "low";
inline constexpr std::string_view kRangeHighKey = "high";

// Lines of the staff strip.
inline constexpr int kQuestionLine = 0;
inline constexpr int kSungLine = 2;

// What the trainer needs from its window and the main frame. UI thread only.
class VoiceBasicsHost : public VoiceWindowHost {
public:
    // OK, "出題", "Adjust" and "ドの検出" follow the state (enabled only when idle).
    virtual void EnableControls() = 0;
    // The staff strip, at once.
    virtual void DrawScoreStrip() = 0;
    // The range keyboard, its selector and the marks, at once.
    virtual void DrawRange() = 0;
    // Statics 530, 531, 532.
    virtual void ShowScore(int questions, int correct, std::string_view rate) = 0;
    // The count-down popup with picture 0 (recording), and hidden.
    virtual void ShowIndicator() = 0;
    virtual void HideIndicator() = 0;
    // Repaints what is pending before the analysis blocks the thread.
    virtual void UpdateNow() {}
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

class VoiceBasicsTrainer {
public:
    // `profile`: qor.ini, read for the range, the Do, the wave devices and the voice settings.
    VoiceBasicsTrainer(VoiceBasicsHost& host, std::filesystem::path profile, TrainerSounds sounds,
                       TrainerRandom random);
    ~VoiceBasicsTrainer();
    VoiceBasicsTrainer(const VoiceBasicsTrainer&) = delete;
    VoiceBasicsTrainer& operator=(const VoiceBasicsTrainer&) = delete;

    // The 3-second buffer; the frame does not open the dialog without it.
    bool IsBufferReady() const { return engine_.IsBufferReady(); }

    // --- Commands and messages -------------------------------------------------------------
    // "出題": a new question (idle only).
    void OnQuestion();
    void OnPlayEnd(std::uint32_t generation);
    void OnWimData();
    void OnWomDone();
    // Cancel or destruction: the play and the recording stop, the state goes back to idle.
    void Close();

    // --- Range, Do and settings ---------------------------------------------------------------
    // A click at (dx, dy) from the range keyboard's top left: a selector button or a key.
    // True when the pictures changed.
    bool RangeClick(int dx, int dy);
    SingerRange Range() const { return range_; }
    bool IsSettingHigh() const { return settingHigh_; }
    int UserDo() const { return do_; }
    void SetUserDo(int note) { do_ = note; }
    // After the settings dialog's OK.
    void ReloadVoiceParams();
    // OK: "User Data" of "User Data for Transpose", then "high" and "low" of "Soyogi".
    platform::profile::Result<> Save() const;

    // --- What the window draws -----------------------------------------------------------
    VoiceBasicsState GetState() const { return state_; }
    const std::array<LineRecord, 3>& Lines() const { return lines_; }
    int LineCount() const { return lineCount_; }
    int QuestionNote() const { return questionNote_; }
    const TrainerScore& Score() const { return score_; }
    CVoiceAnalyzer& Engine() { return engine_; }

private:
    bool PlayQuestion(int note);
    bool StartVoiceRecording();
    void TakeSungNote();
    void JudgeAnswer();
    void ResetLines();

    VoiceBasicsHost& host_;
    std::filesystem::path profile_;
    TrainerSounds sounds_;
    TrainerRandom random_;
    CVoiceAnalyzer engine_;
    CWaveDevice device_;
    TrainerPlay play_;
    TrainerScore score_;
    VoiceBasicsState state_ = kBasicsIdle;
    std::array<LineRecord, 3> lines_{};
    int lineCount_ = 0;
    int questionNote_ = 0;
    SingerRange range_;
    int do_ = kDefaultUserDo;
    bool settingHigh_ = false;
};

}  // namespace qor
