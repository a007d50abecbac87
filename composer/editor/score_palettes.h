#pragma once
// What the score view tells the palettes about the line at its caret. The main frame implements
// it beside FrameServices once it has palettes; the view looks for it on the frame and says
// nothing while the frame has none.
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

}  // namespace qor
