#pragma once
// The main frame's line clipboard: up to 3000 line records that every score window cuts, copies
// and pastes through, with the settings block of the song they came from. The buffer is taken
// once, when the clipboard is built (384,000 bytes), and never moves.
//
// UI thread only.

#include "composer/document/line_record.h"

#include <memory>

namespace qor {

class LineClipboard {
public:
    static constexpr int kCapacity = 3000;

    LineClipboard();

    // Stores n records and the settings. When at least two lines are stored and the first two
    // both continue a tie, the first becomes the start of the chain (tie bits 1, tuplet bits
    // kept). False, and nothing changed, without a buffer or for n outside 0..3000.
    bool SetClipboardLines(int n, const LineRecord* lines, const SongSettings& settings);

    int GetClipboardCount() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // The stored lines (GetClipboardCount of them); null without a buffer.
    const LineRecord* GetClipboardData() const { return lines_.get(); }
    SongSettings GetClipboardSettings() const { return settings_; }

    // rowEnds = lines of kind 14; tail = lines after the last of them (all lines when there is
    // none); both 0 for an empty clipboard.
    void CountClipboardEnds(int& rowEnds, int& tail) const;

private:
    std::unique_ptr<LineRecord[]> lines_;
    int count_ = 0;
    SongSettings settings_ = DefaultSongSettings();
};

}  // namespace qor
