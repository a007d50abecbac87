#pragma once
// The humming tool's result: up to 100 transcribed line records with a caret, the editing
// primitives the keyboard and the palettes use, octave shifts and the transposition to the
// singer's own C (do).
//
// The caret is a line index 0..count (count = after the last line, where new lines go in); the
// scroll position is the index of the first visible line. Lines past the count are blank lines
// of the song's settings.
//
// Plain code, no Qt; UI thread only.

#include "composer/document/line_record.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qor {

inline constexpr int kRukamoLines = 100;  // result lines the tool holds

// Pitch class (C = 0) of the major key's tonic, by the key-signature code of SongSettings:
// C G D A E B F# C# F Bb Eb Ab Db Gb Cb.
inline constexpr std::array<int, 15> KeyTonicTable = {0, 7, 2, 9, 4, 11, 6, 1, 5, 10, 3, 8, 1, 6, 11};

// The tonic of a key code; codes outside 0..14 (a damaged file) count as C major.
int KeyTonic(int keyCode);

// The line under a point `dx` pixels right of line 0's left edge: whole 30-pixel columns, and
// the next line once the point is 16 or more pixels into a column (signed division).
int LineAtOffset(int dx);

// Lowest note of a set (24..103), -1 when it is empty.
int LowestNote(const NoteSet& notes);

// The one octave bin (0..9) that gets the most notes; the first of equal ones.
int MostFrequentOctave(std::span<const int> notes);

// The transposition to the singer's own C: `userDo` (a MIDI note, any integer) is taken as the
// tonic of the song's key, and the most frequent octave of the moved notes becomes octave 5.
// Every note line is reduced to its lowest note. Computed on integers; each note is held within
// 24..95.
void TransposeToUserDo(std::span<LineRecord> lines, int userDo, int keyCode);

class RukamoResult {
public:
    // Takes the 100 lines; false (and no buffer) when memory runs out.
    bool Allocate();
    void Free();
    bool IsAllocated() const { return !lines_.empty(); }

    // The song settings and the rhythm note set; every line becomes a blank line of them.
    void SetSongHeader(const SongSettings& settings, const NoteSet& rhythmNotes);
    const SongSettings& Settings() const { return settings_; }
    const NoteSet& RhythmNotes() const { return rhythmNotes_; }
    bool IsRhythmPart() const { return settings_.kind != kMelodySong; }

    // Caret 0, scroll 0, no lines; the buffer is blank lines of the settings again.
    void Reset();

    int Count() const { return count_; }
    // After a transcription wrote `count` lines into Buffer(): 0..100.
    void SetCount(int count);
    int Caret() const { return caret_; }
    void SetCaret(int caret);  // held within 0..count
    bool CaretAtEnd() const { return caret_ >= count_; }
    int Scroll() const { return scroll_; }
    void SetScroll(int lines) { scroll_ = lines; }

    // All 100 lines (empty when not allocated).
    std::span<LineRecord> Buffer() { return lines_; }
    std::span<const LineRecord> Lines() const { return std::span<const LineRecord>(lines_).first(static_cast<std::size_t>(count_)); }
    const LineRecord* Data() const { return lines_.data(); }

    // A blank line of the song's settings of kind byte `kindByte`.
    LineRecord BlankLine(std::uint8_t kindByte = 0) const;
    // The line at the caret; a blank line when the caret is at the end.
    LineRecord CaretLine() const;

    // Removes the line at the caret (the last line in use becomes blank again). Nothing at the end.
    void DeleteLine();
    // Puts `line` in at the caret, the lines from the caret on move down. False with 100 lines.
    bool InsertLine(const LineRecord& line);
    // Overwrites the line at the caret (at the end: the blank line there, the count unchanged).
    void ReplaceLine(const LineRecord& line);

    // Lines first..first+n-1 take the song's values as a fresh transcription has them: tempo,
    // program, velocity, pan, modulation, hold, reverb, chorus, gate time and bank variation
    // of the settings, pitch bend 0, volume 127, no curves; in a rhythm part every one of them
    // (rests too) takes the rhythm note set.
    void ApplySongValues(int first, int n);

    // Octave shifts are offered when there is a note line and every note stays within 24..95
    // after the shift (up: every note 83 or lower; down: 36 or higher).
    bool CanOctaveUp() const;
    bool CanOctaveDown() const;
    // Every note of every note line 12 up (+1) or down (-1); nothing unless it is offered.
    void ShiftOctave(int direction);

private:
    std::vector<LineRecord> lines_;
    SongSettings settings_ = DefaultSongSettings();
    NoteSet rhythmNotes_{};
    int count_ = 0;
    int caret_ = 0;
    int scroll_ = 0;
};

}  // namespace qor
