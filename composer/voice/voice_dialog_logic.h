#pragma once
// What the Do detection dialog and the voice-recognition settings dialog do, free of windows:
// the one-second test recording into their own 2-second analysis engine, the piano test note
// through the main frame's player, the states that guard both, and the keyboard pictures'
// geometry inside each window.
//
// States: 0 idle, 1 recording (Rec until kMmWimData), 2 playing the test note (until
// WM_PLAYEND). Only state 0 lets the dialog end: OK, Cancel, the close box and Escape wait.
//
// The window is the host: it receives kMmWimData and WM_PLAYEND (wParam = the play's
// generation) and hands them to OnWimData and OnPlayEnd. Messages of a recording or play that
// is gone are ignored.
//
// Plain code, no Qt; UI thread only.

#include "composer/document/line_record.h"
#include "composer/document/player.h"
#include "composer/editor/drawn_keyboard.h"
#include "composer/voice/voice_analyzer.h"
#include "composer/voice/wave_device.h"
#include "composer/voice/voice_tool_host.h"
#include "platform/events/poster.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

inline constexpr std::uint32_t kVoiceDialogBufferSeconds = 2;
inline constexpr double kVoiceDialogRecordSeconds = 1.0;
inline constexpr std::uint16_t kVoiceDialogTempo = 100;  // the analysis of the test recordings

inline constexpr std::string_view kMessageBadDoNote = "データが不正です。";
inline constexpr std::string_view kMessageRangeReversed = "低音が高音より高くセットされています。";
inline constexpr std::string_view kMessageDiscardParams = "変更したパラメータが失われます。\nよろしいですか？";
inline constexpr std::string_view kMessageCannotWriteSettings = "設定ファイルに書き込めません。";

enum class VoiceDialogState : int { Idle = 0, Recording = 1, Playing = 2 };

// What the bench needs from its window and the main frame. UI thread only.
using VoiceDialogHost = VoiceWindowHost;

// The test line: a quarter note of `note` at tempo 120 on the piano, velocity 64, pan 64,
// reverb 40, gate time 100, volume 127, no curves.
LineRecord TestNoteLine(int note);

// "Voice Detect Parameters" of the settings file, held in range; the defaults when it cannot be
// read.
VoiceParams ReadVoiceParams(const std::filesystem::path& profile);

// "%dHz", or "-" for 0; "%d", or "-" for 0.
std::string FrequencyText(std::uint32_t hz);
std::string NoteText(int note);

// The Do detection's OK accepts only a note with a place on its keyboard.
constexpr bool IsDoNoteAcceptable(int note) {
    return note >= score::kKeyboardFirstNote && note <= score::kKeyboardLastMarkedNote;
}

// The recording and the test note of one dialog.
class VoiceTestBench {
public:
    // `profile`: the settings file with "WAV Config". The engine takes `params` and a 2-second
    // buffer (IsBufferReady() tells whether it got one).
    VoiceTestBench(VoiceDialogHost& host, std::filesystem::path profile, const VoiceParams& params);
    ~VoiceTestBench();  // Stop()
    VoiceTestBench(const VoiceTestBench&) = delete;
    VoiceTestBench& operator=(const VoiceTestBench&) = delete;

    bool IsBufferReady() const { return engine_.IsBufferReady(); }
    VoiceDialogState State() const { return state_; }
    bool IsIdle() const { return state_ == VoiceDialogState::Idle; }
    bool HasRecording() const { return hasRecording_; }
    // The first sound's frequency of the last recording (0: none).
    std::uint32_t Frequency() const { return frequency_; }
    CVoiceAnalyzer& Engine() { return engine_; }
    const CVoiceAnalyzer& Engine() const { return engine_; }

    // Rec: stops system sounds and records one second. False (with the message shown) when the
    // buffer is missing or the device fails; only state 0 records.
    bool Record();
    // kMmWimData: closes the input, drops the last 50 ms, analyses with the engine's parameters
    // and keeps the first sound's frequency. False for a message of no running recording.
    bool OnWimData();
    // The note through the frame's player, only in state 0; state 2 when it plays.
    bool PlayTestNote(int note);
    // WM_PLAYEND of the bench's own play: the play is stopped, state 0. False otherwise.
    bool OnPlayEnd(std::uint32_t generation);
    // Ends whatever runs, so nothing writes into or reads the buffers after this.
    void Stop();

private:
    VoiceDialogHost& host_;
    CVoiceAnalyzer engine_;
    CWaveDevice device_;
    VoiceDialogState state_ = VoiceDialogState::Idle;
    std::uint32_t frequency_ = 0;
    bool hasRecording_ = false;
    LineRecord testLine_{};
    std::uint32_t playGeneration_ = 0;
};

// --- The Do detection's keyboard ---------------------------------------------------------------

// The keyboard picture's top left in the dialog's client area.
inline constexpr int kDoKeyboardLeft = 8;
inline constexpr int kDoKeyboardTop = 36;

// The note under a client point of the dialog (0: none).
int DoDetectNoteAt(int x, int y);
// Where the Do dot's top left goes for `note`, in client coordinates (none outside 24..95).
std::optional<score::KeyboardMark> DoDetectDotAt(int note);

// --- The key-range picker ----------------------------------------------------------------------

inline constexpr int kPickerBarRows = 8;       // the drag bar; the keyboard starts below it
inline constexpr int kPickerWidth = score::kKeyboardWidth;
inline constexpr int kPickerHeight = score::kKeyboardHeight + kPickerBarRows;
inline constexpr int kPickerLowest = 0;        // markers
inline constexpr int kPickerHighest = 1;

// What a press at a client point of the picker hits; a key is always a note of 24..95.
struct PickerHit {
    enum class Kind { DragBar, Selector, Key, Nothing };
    Kind kind = Kind::Nothing;
    int value = 0;  // Selector: the marker; Key: the note
};
PickerHit PickerHitAt(int x, int y);

// Client positions of the pictures: the measured-note dot, a range marker's top left, the
// pressed selector button of a marker.
std::optional<score::KeyboardMark> PickerDotAt(int note);
std::optional<score::KeyboardMark> PickerMarkerAt(int note);
score::KeyboardMark PickerSelectorAt(int marker);

}  // namespace qor
