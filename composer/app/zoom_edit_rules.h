#pragma once
// The enlarged-edit palette's rules: where a note sits on its 80-pixel-wide two-staff system,
// which staff step a click hits, which accidental the measure has already put on that step, the
// line the palette shows for a caret, a staff click's change to it and what its picture holds.
// Client rows 0-36 are the caption strip and the button band; the staff field starts at row 37.
//
// Qt-free.

#include "composer/document/line_record.h"
#include "composer/editor/note_placement.h"

#include <optional>
#include <vector>

namespace qor {

inline constexpr int kZoomFieldTop = 37;   // client row of the staff field's top
inline constexpr int kZoomWidth = 80;      // client width
inline constexpr int kZoomHeight = 277;    // client height
inline constexpr int kZoomTrebleTop = 107; // the treble staff's top line (F5)

// The head top of `note` in field rows (add kZoomFieldTop for the client row): middle C's is
// 116, four rows above its ledger line.
int NoteY(int note, int key);
// The staff step (0 = C1, 7 = C2 ...) under field row `fieldY`, each step five rows high from
// C1 at rows 223-227; -1 below that. Only the height counts.
int StepFromY(int fieldY);

// The accidental (0 none, 1 sharp, 2 flat, 3 natural) that the lines before `index` in its
// measure have put on staff step `step`: the last one written there wins, and a plain note on
// the step after a sharp or flat makes it a natural. The measure starts after the last bar line
// before `index`, else at lines[0].
int AccidentalInForce(const std::vector<LineRecord>& lines, int index, int key, int step);

// What the palette holds: the song's settings, its own copy of the lines of the measure's row
// up to the shown one (so the song part or the humming result may go away meanwhile) and the
// line being edited.
class ZoomEditLine {
public:
    ZoomEditLine() { InitLine(line_, settings_); }

    // `source` points at the first line of the caret's row (the humming window: its result),
    // `index` is the caret's column there; null gives a fresh line. The shown line is a fresh
    // one of the settings (OK off) in insert mode, past the end or on a row end; else a copy of
    // the source line without its ties (OK on).
    void ShowLine(const SongSettings& settings, const LineRecord* source, int index, bool atEnd, bool insertMode);

    // A click at client row `y` (left: keep false replaces the chord; right: keep true adds, or
    // removes from a chord of two or more). The line changes only when the click gives a note in
    // 24..95; then it takes the palette's value and dots too. True when it did.
    bool StaffClick(int y, bool keep, const score::NotePaletteState& palette);

    int AccidentalInForce(int step) const { return qor::AccidentalInForce(before_, index_, Key(), step); }

    const LineRecord& Line() const { return line_; }
    const SongSettings& Settings() const { return settings_; }
    int Key() const { return settings_.keySignature; }
    int Index() const { return index_; }
    // The copied lines: those before the shown one, and the shown one when it was copied.
    const std::vector<LineRecord>& Lines() const { return before_; }
    bool Copied() const { return copied_; }

private:
    SongSettings settings_ = DefaultSongSettings();
    std::vector<LineRecord> before_;
    int index_ = 0;
    bool copied_ = false;
    LineRecord line_{};
};

// --- The picture ---------------------------------------------------------------------------

struct ZoomHead {
    int note = 0;
    int top = 0;         // client row of the head picture's top
    int accidental = 0;  // written in front: 0 none, 1 sharp, 2 flat, 3 natural
};

struct ZoomNotes {
    bool stemDown = false;
    int lowest = 0, highest = 0;  // the chord's outer notes (heads is not empty)
    std::vector<ZoomHead> heads;  // ascending; empty for a note line without notes
};
// The heads of a note line with the accidentals the measure asks for in front of them.
ZoomNotes ZoomNoteHeads(const ZoomEditLine& z);

struct ZoomSpan {
    int x = 0, top = 0, bottom = 0;  // a vertical line, client rows top..bottom
};
// The stem of a chord of `value` (none for a whole note).
std::optional<ZoomSpan> ZoomStem(const ZoomNotes& n, int value, int key);

struct ZoomPoint {
    int x = 0, y = 0;
};
// Top-left of a flag picture `height` rows high of an eighth, 16th or 32nd value's stem.
ZoomPoint ZoomFlagAt(const ZoomNotes& n, int key, int height);
// Top-left of an accidental's picture (1 sharp, 2 flat, 3 natural) in front of a head.
ZoomPoint ZoomAccidentalAt(int accidental, int headTop);
// Top-left of the dots' picture of a rest of `value`, `dotsWidth` the two dots' picture width.
ZoomPoint ZoomRestDotsAt(int value, int dotsWidth);

}  // namespace qor
