#pragma once
// The vocal practice trainer without its window: the singer sings along with up to 64 copied
// lines that the main frame's player plays (moved by octaves or to the singer's own Do, at 50 to
// 200 % speed) while the wave input records up to 16 s; the take is transcribed into the
// melody's rhythm, compared line by line, and judged with a sound and a running score. Melody
// and take can then be played together.
//
// States (PracticeState): 0 idle; 1 count-down; 2 melody and recording; 3 recording being
// stopped, waiting for the buffer; 5 melody and recorded voice playing; 6 voice playback being
// stopped, waiting for its end; 7 melody alone.
//
// The window is the host: it receives kMmWimData, kMmWomDone, WM_PLAYEND (wParam = the play's
// generation) and timer kPracticeTimerId and hands them to OnWimData, OnWomDone, OnPlayEnd and
// OnTimer. Messages that arrive after their cause is gone are ignored.
//
// Shutdown (also run by the destructor) stops the count-down, the player, the recording and
// the wave output before the buffers go, so Cancel in any state frees nothing still in use.
//
// Plain code, no Qt; UI thread only.

#include "composer/document/line_record.h"
#include "composer/document/player.h"
#include "composer/voice/trainer_score.h"
#include "composer/voice/voice_analyzer.h"
#include "composer/voice/voice_tool_host.h"
#include "composer/voice/wave_device.h"
#include "platform/events/poster.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

enum PracticeState : int {
    kPracticeIdle = 0,
    kPracticeCountdown = 1,
    kPracticeRecording = 2,
    kPracticeStoppingRecording = 3,
    kPracticePlayingBoth = 5,
    kPracticeStoppingVoice = 6,
    kPracticePlayingMelody = 7,
};

inline constexpr int kPracticeLines = 64;  // the engine's per-line tables hold as many
inline constexpr int kPracticeTimerId = 10;
inline constexpr int kPracticeTimerMs = 1000;
inline constexpr int kPracticeCountdownSeconds = 3;
inline constexpr std::uint32_t kPracticeBufferSeconds = 17;
inline constexpr double kPracticeRecordSeconds = 16.0;
inline constexpr int kPracticeSpeedMin = 50;  // percent
inline constexpr int kPracticeSpeedMax = 200;
inline constexpr int kPracticeSpeedNormal = 100;
// Notes a line plays and shows.
inline constexpr int kPracticeLowestNote = 24;
inline constexpr int kPracticeHighestNote = 95;

inline constexpr std::string_view kMessagePracticeTooLong = "演奏時間を１６秒以内にして下さい。";
inline constexpr std::string_view kMessagePracticeWaveOutOpen = "Wave再生デバイスがオープンできません。";
inline constexpr std::string_view kMessagePracticeWaveOutPlay = "Wave再生ができません。";
inline constexpr std::string_view kQuestionPracticeSaveDo = "現在使用中のユーザーデータを保存しますか？";
// "%d" is the highest Do accepted.
inline constexpr std::string_view kMessagePracticeDoRange = "ユーザーデータに24から%dの数値で入力して下さい。";

// The melody as copied: at most 64 lines, row ends made bar lines, and the range of the note
// lines' lowest notes (highest 0 and lowest 127 when there is no note line).
struct PracticeMelody {
    SongSettings settings = DefaultSongSettings();
    std::vector<LineRecord> lines;
    int highest = 0;
    int lowest = 127;

    int Count() const { return static_cast<int>(lines.size()); }
    bool HasNotes() const { return highest != 0; }
};

PracticeMelody LoadMelody(const LineRecord* clipboard, int clipboardCount, const SongSettings& settings);

// The octave scroll bar's range: (24 - lowest) / 12 .. (95 - highest) / 12 (truncated toward
// zero), 0..0 for a melody without notes.
struct OctaveRange {
    int low = 0;
    int high = 0;
    friend bool operator==(const OctaveRange&, const OctaveRange&) = default;
};
OctaveRange OctaveRangeOf(const PracticeMelody& melody);

// The highest Do that Rec accepts (the lowest is 24): lowest - highest + 84.
int HighestAcceptedDo(const PracticeMelody& melody);

// The Do as the edit shows it: a whole number (spaces around it allowed), else nullopt.
std::optional<int> ParseDoText(std::string_view text);

enum class TransposeMode { Octaves, UserDo };

// What the dialog's controls say now.
struct PracticeChoice {
    TransposeMode mode = TransposeMode::Octaves;
    int octaves = 0;        // the octave scroll bar
    std::string doText;     // edit 419
    int speed = kPracticeSpeedNormal;
};

// Semitones the melody moves by: 12 x octaves; or, to the Do, Do - 60 - the key's tonic (0 for
// a Do that is not a number or not accepted).
int GetTransposition(const PracticeMelody& melody, const PracticeChoice& choice);

// A note moved by whole octaves into 24..95.
int FoldIntoPracticeRange(int note);

// The melody as played into `target` (at least melody.Count() lines): every line but bar lines
// takes tempo x speed / 100, at least 1; a note line plays its lowest note + shift alone, moved
// by octaves into 24..95 when the shift takes it out.
void PrepareMelody(const PracticeMelody& melody, int shift, int speed, std::span<LineRecord> target);

// Marks and the verdict: a note line is right (mark 1) when the result's lowest note equals
// the target's; a rest line is marked 1 and not counted; others 0. Right when every note line
// was right (also when there was none).
bool CompareTake(std::span<const LineRecord> target, std::span<const LineRecord> result,
                 std::span<std::uint8_t> marks);

// The transcription shown in the melody's written key: each note line keeps only its lowest
// note - shift, held within 24..95.
void ShowInWrittenKey(std::span<LineRecord> result, int shift);

// What the trainer needs besides: the controls, and drawing. UI thread only.
class PracticeHost : public VoiceToolHost {
public:
    // The controls as they stand.
    virtual PracticeChoice Choice() const = 0;
    // The buttons follow the state.
    virtual void EnableControls() {}
    // Drawing at once: the wave; both strips with the marks; the score statics.
    virtual void DrawWaveNow() {}
    virtual void DrawStripsNow() {}
    virtual void ShowScore() {}
};

class VocalPractice {
public:
    // `profile`: qor.ini ("WAV Config", "Voice Detect Parameters", the singer's Do).
    VocalPractice(PracticeHost& host, std::filesystem::path profile, TrainerSounds sounds);
    ~VocalPractice();
    VocalPractice(const VocalPractice&) = delete;
    VocalPractice& operator=(const VocalPractice&) = delete;

    // The buffers and the engine's 17 seconds were all allocated.
    bool IsPracticeReady() const;
    // Takes the melody from the clipboard (null: nothing) and reads the Do from the profile.
    void LoadMelody(const LineRecord* clipboard, int clipboardCount, const SongSettings& settings);
    void ReloadVoiceParams();

    // --- Commands ------------------------------------------------------------------------
    PracticeState GetState() const { return state_; }
    void OnRec();
    void OnStop();
    void OnPlay();
    // Cancel: stops everything that runs; state 0.
    void Shutdown();

    // --- Messages ------------------------------------------------------------------------
    void OnTimer(int id);
    void OnPlayEnd(std::uint32_t generation);
    void OnWimData();
    void OnWomDone();

    // --- OK ------------------------------------------------------------------------------
    // The Do to offer for saving: a number in edit 419 that differs from the one read at the
    // start and lies in 24..95.
    std::optional<int> DoToSave(std::string_view doText) const;
    // Writes `User Data` of "User Data for Transpose"; false when the file could not be
    // read or written (it stays as it was).
    bool SaveUserDo(int userDo);

    // --- What the window shows -----------------------------------------------------------
    const PracticeMelody& Melody() const { return melody_; }
    std::span<const LineRecord> TargetLines() const { return std::span<const LineRecord>(target_).first(SongCount()); }
    std::span<const LineRecord> ResultLines() const { return std::span<const LineRecord>(result_).first(resultCount_); }
    std::span<const std::uint8_t> Marks() const { return std::span<const std::uint8_t>(marks_).first(resultCount_); }
    const TrainerScore& Score() const { return score_; }
    int DoAtStart() const { return doAtStart_; }
    bool IsTakeUnusable() const { return takeUnusable_; }
    int Countdown() const { return countdown_; }
    CVoiceAnalyzer& Engine() { return engine_; }
    const CVoiceAnalyzer& Engine() const { return engine_; }

private:
    std::size_t SongCount() const { return static_cast<std::size_t>(melody_.Count()); }
    // The open and start failures' messages of the voice tools; true when recording.
    bool StartVoiceRecording();
    bool StartMelody();
    void StopMelody();
    void AnalyseTake();
    void JudgeTake();
    void Prepare();

    PracticeHost& host_;
    std::filesystem::path profile_;
    TrainerSounds sounds_;
    CVoiceAnalyzer engine_;
    CWaveDevice device_;
    TrainerScore score_;

    PracticeMelody melody_;
    std::vector<LineRecord> target_;
    std::vector<LineRecord> result_;
    std::array<std::uint8_t, kPracticeLines> marks_{};
    std::size_t resultCount_ = 0;
    bool buffersReady_ = false;

    PracticeState state_ = kPracticeIdle;
    int countdown_ = 0;
    bool takeUnusable_ = true;  // no take yet
    int doAtStart_ = 0;
    int preparedShift_ = 0;  // semitones of the melody as last prepared
    std::uint32_t playGeneration_ = 0;
    bool playing_ = false;  // the trainer's play may still run
};

}  // namespace qor
