#pragma once
// The humming tool without its window: it records up to 15.5 s from the wave input, alone or
// while the player plays the lines the user last copied (the accompaniment, after a three-
// second count-down), transcribes the recording into up to 100 line records, lets the user set
// boundary marks in the wave (each plays the recording up to it), edit the result with the keys
// and the palettes, shift octaves and transpose to their own C, and plays the result.
//
// States (RukamoState): 0 idle; 1 count-down; 2 recording alone; 3 playing the recording up to
// a mark; 4 accompaniment and recording; 5 recording after the accompaniment ended; 7 playing
// the result (and the accompaniment).
//
// The window (CRukamo) is the host: it receives the device messages (kMmWimData, kMmWomDone),
// WM_PLAYEND (wParam = the play's generation) and window timer kRukamoTimerId, and hands them to
// OnWimData, OnWomDone, OnPlayEnd and OnTimer. Messages that arrive after their cause is gone
// (a stopped play, a closed session) are ignored.
//
// Buffers live from OpenSession to CloseSession; CloseSession first stops the count-down, the
// recording, the preview and the tool's play, so nothing is freed under a device or the player.
//
// Plain code, no Qt; UI thread only.

#include "composer/document/line_record.h"
#include "composer/document/player.h"
#include "composer/voice/rukamo_result.h"
#include "composer/voice/voice_analyzer.h"
#include "composer/voice/voice_tool_host.h"
#include "composer/voice/wave_device.h"
#include "platform/events/poster.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qor {

enum RukamoState : int {
    kRukamoIdle = 0,
    kRukamoCountdown = 1,
    kRukamoRecording = 2,
    kRukamoPreview = 3,
    kRukamoRecordingWithAccomp = 4,
    kRukamoRecordingAfterAccomp = 5,
    kRukamoPlayingResult = 7,
};

inline constexpr int kRukamoTimerId = 10;
inline constexpr int kRukamoTimerMs = 1000;
inline constexpr int kRukamoCountdownSeconds = 3;
inline constexpr std::uint32_t kRukamoBufferSeconds = 16;
inline constexpr double kRukamoRecordSeconds = 15.5;
inline constexpr int kRukamoMaxMarks = 50;


inline constexpr std::string_view kMessageCannotPlayMidi = "MIDI演奏が出来ません。";
inline constexpr std::string_view kMessageRhythmConflict = "リズムデータが競合しています。\n入力データを演奏します。";
inline constexpr std::string_view kMessageOverflow = "データオーバーフロー！";
inline constexpr std::string_view kMessageResultCut = "採譜データが100行を超えました。\n100行までを表示します。";

// What the tool needs besides: the frame's flags and drawing. UI thread only. Its count-down
// popup is centred over the client area.
class RukamoHost : public VoiceToolHost {
public:
    // The main frame's flags.
    virtual bool IsAutoTranspose() const = 0;
    virtual bool IsPlayCopiedRange() const = 0;
    virtual bool GetInsertMode() const = 0;
    // Drawing, at once: the wave with the detected boundaries and the user's marks; one mark
    // inverted (drawing it twice erases it); the notation (RedrawResult: the scroll bar back to 0,
    // the focus and the palettes too); the notation alone; the palettes (with the caret placed).
    virtual void DrawWaveNow() {}
    virtual void InvertMark(std::uint32_t /*samplePosition*/) {}
    virtual void RedrawResult() {}
    virtual void DrawNotation() {}
    virtual void UpdatePalettes() {}
};

// The dot state of the note palette as the bits of a kind byte: 0 none, 1 dotted (0x40),
// 2 double-dotted (0x80); anything else none.
std::uint8_t DotBits(int dots);

// When the humming tool bar's commands (700..713) are enabled.
struct RukamoCommandStatus {
    int state = kRukamoIdle;
    int markCount = 0;
    int resultCount = 0;
    int copiedCount = 0;
    bool clipboardEmpty = true;
    bool playCopiedRange = false;  // the frame's flag, with lines in the clipboard
    bool canOctaveUp = false;
    bool canOctaveDown = false;
};
bool IsRukamoCommandEnabled(int id, const RukamoCommandStatus& status);

class RukamoTool {
public:
    // `profile`: qor.ini, with "WAV Config", "Voice Detect Parameters" and the singer's C.
    RukamoTool(RukamoHost& host, std::filesystem::path profile);
    ~RukamoTool();
    RukamoTool(const RukamoTool&) = delete;
    RukamoTool& operator=(const RukamoTool&) = delete;

    // --- Session ---------------------------------------------------------------------------
    // Takes the buffers and the accompaniment: the notes and rests among the first 100 lines
    // of the clipboard (null: the clipboard cannot be reached, nothing is taken).
    void OpenSession(const LineRecord* clipboard, int clipboardCount, const SongSettings& clipboardSettings);
    bool IsSessionReady() const;
    // Stops whatever runs (count-down, recording, preview, the tool's play), then frees.
    void CloseSession();
    void SetSongHeader(const SongSettings& settings, const NoteSet& rhythmNotes);
    void ReloadVoiceParams();

    // --- Commands --------------------------------------------------------------------------
    RukamoState GetState() const { return state_; }
    bool OnRecStart();
    void OnRecStop();
    void OnPlayAndRec();
    bool OnPlayResult();
    void OnStopResult();
    void OnReconvert();
    void OnUndoBoundary();
    void OnOctaveUp();
    void OnOctaveDown();
    bool CanOctaveUp() const { return result_.CanOctaveUp(); }
    bool CanOctaveDown() const { return result_.CanOctaveDown(); }
    // The transposition after every transcription, when the frame's flag is on.
    void AutoTranspose();
    RukamoCommandStatus CommandStatus(bool clipboardEmpty) const;

    // --- Messages --------------------------------------------------------------------------
    void OnTimer(int id);
    void OnWimData();
    void OnWomDone();
    void OnPlayEnd(std::uint32_t generation);

    // --- The wave and the marks ------------------------------------------------------------
    // A click at (x, y): in state 0 with a recording and inside `wave`, a mark at that column
    // and the recording played up to it (state 3). False when nothing was marked.
    bool OnWaveClick(int x, int y, WaveRect wave);
    // A mark `pixels` right of the wave's left edge; false with 50 marks. Marks are held within
    // the recording.
    bool AddBoundary(int pixels);
    void ClearBoundaries();
    std::span<const std::uint32_t> Marks() const {
        return std::span<const std::uint32_t>(marks_).first(static_cast<std::size_t>(markCount_));
    }
    bool HasRecording() const { return hasRecording_; }
    bool WithAccompaniment() const { return withAccompaniment_; }
    CVoiceAnalyzer& Engine() { return engine_; }
    const CVoiceAnalyzer& Engine() const { return engine_; }

    // --- The result and its editing ------------------------------------------------------
    const RukamoResult& Result() const { return result_; }
    RukamoResult& Result() { return result_; }
    int ResultCount() const { return result_.Count(); }
    const LineRecord* ResultLines() const { return result_.Data(); }
    std::span<const LineRecord> CopiedLines() const {
        return std::span<const LineRecord>(copied_).first(static_cast<std::size_t>(copiedCount_));
    }
    const SongSettings& CopiedSettings() const { return copiedSettings_; }

    // Caret 0, scroll 0, no result lines.
    void ResetResult();
    // Keys of the notation.
    void KeyBackspace();
    void KeyTab();
    void KeyLeft();
    void KeyRight();
    void KeyInsert();  // the frame toggles the insert mode; here the palettes follow
    void KeyDelete();
    // A click on line `line` of the notation.
    void ClickLine(int line);
    // Palette input: rest kind 7..12, note kind 1..6 and dots (0..2) of the note palette; a
    // chord of up to four notes (-1 ends the list); a line of the enlarged-edit or keyboard
    // palette.
    void PaletteRest(int restKind, int paletteDots);
    void PaletteNote(int noteKind, int paletteDots);
    void PaletteDots(int paletteDots);
    void PaletteChord(std::span<const int> notes, int paletteNoteKind, int paletteDots);
    void PaletteKey(const LineRecord& line);

    // The singer's C from the settings file (0 when missing).
    int UserDo() const;

private:
    // Opens the input and starts 15.5 s; the message to show when that fails.
    std::optional<std::string_view> OpenAndRecord();
    bool PlayCopiedRange();
    bool StartOwnPlay(Player& player);
    void NotesToScore();
    int TranscribeWithAccomp();
    int ReconvertWithAccomp();
    void FinishLines(int count);
    void PutIn(const LineRecord& line);
    void RedrawResult();
    void StopOwnPlay();
    // Fills `slot` of the player's table with lines for a play of this window.
    void FillSlot(Player& player, int slot, const LineRecord* lines, int count);

    RukamoHost& host_;
    std::filesystem::path profile_;
    CVoiceAnalyzer engine_;
    CWaveDevice device_;

    RukamoState state_ = kRukamoIdle;
    int countdown_ = 0;
    SongSettings copiedSettings_ = DefaultSongSettings();
    RukamoResult result_;
    std::vector<LineRecord> copied_;
    int copiedCount_ = 0;
    std::vector<LineRecord> playLines_;  // the result as it was when its play started
    std::array<std::uint32_t, kRukamoMaxMarks> marks_{};
    int markCount_ = 0;
    bool hasRecording_ = false;
    bool withAccompaniment_ = false;
    bool linesCut_ = false;           // the last transcription did not fit the 100 lines
    std::uint32_t playGeneration_ = 0;  // the player's generation of the tool's last play
    bool playing_ = false;              // that play may still run
};

}  // namespace qor
