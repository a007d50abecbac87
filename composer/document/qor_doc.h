#pragma once
// CQorDoc: one open song part. It owns the song's settings, the default notes of a new note line
// and a buffer of 3001 line records (one more than the largest count, so that moving lines down
// by one can always read the record after the last line), and offers every edit that the score
// view, palettes, effect pages and the main frame make to a song part.
//
// Windows live above this library: whatever the document would show or ask goes through a
// SongPartHost (dialogs, message boxes, view refresh, the main frame's services). Without a host
// the dialogs count as cancelled and nothing is shown.
//
// UI thread only. While the song plays, the player reads the buffer through GetLines(); the close
// guards keep the document alive meanwhile. The buffer never moves once allocated.

#include "composer/document/line_record.h"
#include "composer/document/song_file.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

class CQorDoc;

// A choice from the key- or time-signature dialog.
struct SignatureChoice {
    std::uint16_t code = 0;
    bool allTracks = false;  // apply it to every member song of the project
};

// What the document needs from the windows and the main frame. Every operation has a harmless
// default so that tests and tools can run a document without windows.
class SongPartHost {
public:
    virtual ~SongPartHost() = default;
    // Redraw every view of the document.
    virtual void UpdateAllViews(CQorDoc&) {}
    // A message box with a UTF-8 text.
    virtual void ShowMessage(std::string_view) {}
    // The file-type dialog of a new song: nullopt when cancelled, else kRhythmSong or kMelodySong.
    virtual std::optional<std::uint16_t> AskSongKind(std::uint16_t initial) { return initial; }
    // Key- and time-signature dialogs, starting on the current code; nullopt when cancelled.
    virtual std::optional<SignatureChoice> AskKeySignature(std::uint16_t) { return std::nullopt; }
    virtual std::optional<SignatureChoice> AskTimeSignature(std::uint16_t) { return std::nullopt; }
    // The hold dialog: 0 (off) or 127 (on); nullopt when cancelled.
    virtual std::optional<std::uint8_t> AskHold(std::uint8_t) { return std::nullopt; }
    // The main frame's project services.
    virtual void SetKeySignatureAll(std::uint16_t) {}
    virtual void SetTimeSignatureAll(std::uint16_t) {}
    virtual bool IsDocumentPlaying(const CQorDoc&) { return false; }
    virtual bool IsHummingSource(const CQorDoc&) { return false; }
    // The framework's close command: offer to save when modified, then close.
    virtual void CloseDocument(CQorDoc&) {}
};

inline constexpr int kLineBufferRecords = kMaxLines + 1;  // 3001
inline constexpr int kDefaultNote = 36;                    // the default notes of a new or opened song
inline constexpr std::string_view kMessageStopBeforeClose = "演奏を止めてから、閉じて下さい。";
inline constexpr std::string_view kMessageHummingBeforeClose = "ルカモを終了してから閉じて下さい。";

class CQorDoc {
public:
    explicit CQorDoc(SongPartHost* host = nullptr);
    ~CQorDoc();
    CQorDoc(const CQorDoc&) = delete;
    CQorDoc& operator=(const CQorDoc&) = delete;

    void SetHost(SongPartHost* host) { host_ = host; }

    // --- Framework side ---------------------------------------------------------------------
    // A new song: default settings, default note 36, the file-type dialog (cancel: false, no
    // song), the buffer; a rhythm song gets program 0.
    bool OnNewDocument();
    // Reads the file (read access only). On failure the document is left as it was.
    std::expected<void, SongFileError> OnOpenDocument(const std::filesystem::path& path);
    // Writes the file through a temporary file; on success the modified flag is cleared and the
    // path becomes the document's path and title. On failure the old file is kept.
    std::expected<void, SongFileError> OnSaveDocument(const std::filesystem::path& path);
    // The close guards: false (with a message) while the song plays or the humming tool uses it.
    bool CanCloseFrame();
    // The close guards, then the framework's close command through the host.
    void CloseIfIdle();

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    const std::filesystem::path& GetPathName() const { return path_; }
    // The full path of a saved or opened song; empty for a new one.
    const std::string& GetTitle() const { return title_; }

    // --- Lines -------------------------------------------------------------------------------
    // Allocates (once) the 3001 records and makes every one blank from the settings; count 0.
    bool AllocLines();
    int GetLineCount() const { return count_; }
    // A copy of line `index`; a blank line from the settings when index is outside the buffer.
    LineRecord GetLine(int index) const;
    // The buffer (3001 records), null before AllocLines. Callers read, and some write, in place.
    LineRecord* GetLines() { return lines_.get(); }
    const LineRecord* GetLines() const { return lines_.get(); }

    SongSettings GetSettings() const { return settings_; }
    void SetSettings(const SongSettings& settings);  // marks modified

    // Refused (false, nothing changed) when count + n would reach 3000: the largest count this
    // makes is 2999. Index 0..count.
    bool InsertLines(int index, const LineRecord* source, int n);
    // Refused only when the song already holds 3000 lines. Index 0..count.
    bool InsertLine(int index, const LineRecord& record);
    void DeleteLine(int index);
    // Copies n records over the lines from index on; the count does not change. Marks modified
    // also when n < 1; a copy that would leave the buffer changes nothing.
    void ReplaceLines(int index, int n, const LineRecord* source);
    void ReplaceLine(int index, const LineRecord& record);
    void DeleteLines(int first, int last);

    // Key, time and hold dialogs through the host. A changed value marks the song modified.
    void EditKeySignature();
    void EditTimeSignature();
    void EditHold();

    // Tuplet groups (bits 0-5 of byte 3). Ranges are first..last, both included, inside the song;
    // other ranges change nothing.
    void SetTuplet(int first, int last, int kind);  // kind 3..7
    void ClearTuplet(int first, int last);
    void BreakTupletAt(int index);
    void BreakTupletsAround(int first, int last);
    void ClearTupletForward(int index);
    void ClearTupletBackward(int index);

    // Tie chains (bits 6-7 of byte 3). In the repairs a note line is any line of kind below 7.
    void SetTie(int first, int last);
    void ClearTie(int first, int last);
    void RepairTieAt(int index);      // marks modified only when it changed a line
    void RepairTieAfter(int index);   // does not mark modified
    void RepairTieBefore(int index);  // does not mark modified

    NoteSet GetDefaultNotes() const { return defaultNotes_; }
    void SetDefaultNotes(const NoteSet& notes) { defaultNotes_ = notes; }

    // Plain setters of the settings: they store the value and nothing else (no modified flag, no
    // redraw); callers do what they need.
    void SetTempo(std::uint16_t tempo) { settings_.tempo = tempo; }
    void SetProgram(std::uint8_t program, std::uint8_t bankVariation) {
        settings_.program = program;
        settings_.bankVariation = bankVariation;
    }
    void SetVelocity(std::uint8_t v) { settings_.velocity = v; }
    void SetVolume(std::uint8_t v) { settings_.volume = v; }
    void SetPan(std::uint8_t v) { settings_.pan = v; }
    void SetModulation(std::uint8_t v) { settings_.modulation = v; }
    void SetHold(std::uint8_t v) { settings_.hold = v; }
    void SetReverb(std::uint8_t v) { settings_.reverb = v; }
    void SetChorus(std::uint8_t v) { settings_.chorus = v; }
    void SetGateTime(std::uint8_t v) { settings_.gateTime = v; }
    void SetPitchBend(std::int16_t v) { settings_.pitchBend = v; }
    void SetKeySignature(std::uint16_t code) { settings_.keySignature = code; }
    void SetTimeSignature(std::uint16_t code) { settings_.timeSignature = code; }

    // Copies the set into every note line (kind 1..6) of the range; marks modified.
    void SetNotes(int first, int last, const NoteSet& notes);

    // Widens a..b to the nearest lines (kind below 13, byte 3 zero) that no tuplet or tie binds;
    // starts from 0..count-1.
    void FindUnflaggedRange(int a, int b, int& first, int& last) const;

private:
    bool inSong(int i) const { return i >= 0 && i < count_; }
    bool rangeInSong(int first, int last) const { return first >= 0 && first <= last && last < count_; }
    void updateAllViews();
    void show(std::string_view text);
    bool closeGuardsPass();

    SongPartHost* host_ = nullptr;  // not owned
    SongSettings settings_ = DefaultSongSettings();
    NoteSet defaultNotes_{};
    std::unique_ptr<LineRecord[]> lines_;
    int count_ = 0;
    bool modified_ = false;
    std::filesystem::path path_;
    std::string title_;
};

}  // namespace qor
