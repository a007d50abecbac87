#pragma once
// What the score view tells the palettes about the line at its caret, and what the palettes
// have chosen. The main frame implements both beside FrameServices; the views and the humming
// window look for them on the frame and do without while the frame has none.
//
// Qt-free; UI thread only.

#include "composer/document/line_record.h"

namespace qor {

class ScorePalettes {
public:
    virtual ~ScorePalettes() = default;
    // The note palette follows the line at the caret.
    virtual void SyncNotePalette(LineRecord line) = 0;
    // `line` is the caret's line in the document (a blank line past the end when `atEnd`).
    virtual void ShowLineInEffectPalette(SongSettings settings, const LineRecord* line, int atEnd) = 0;
    // `rowLines` is the caret row's first line, `column` the caret's column in that row.
    virtual void ShowLineInZoomPalette(SongSettings settings, const LineRecord* rowLines, int column, int atEnd) = 0;
    // The caret's line, its notes cleared where a new line would go in.
    virtual void ShowLineInKeyboardPalette(LineRecord line) = 0;
};

// The note palette's choice, read by the windows that take palette input when they handle a
// palette message. The main frame implements it beside ScorePalettes.
class NotePaletteChoice {
public:
    virtual ~NotePaletteChoice() = default;
    // The note value as a kind code 1..6.
    virtual int GetNoteKind() const = 0;
    // 0 none, 1 sharp, 2 flat, 3 natural.
    virtual int GetAccidental() const = 0;
    // 0 none, 1 dotted, 2 double-dotted: what rests, chords and values take.
    virtual int GetDots() const = 0;
    // A written note sounds its measure.
    virtual bool IsMonitorOn() const = 0;
};

}  // namespace qor
