#pragma once
// What the palettes write into a score at the anchor (or, for a palette window's line, at the
// caret): a rest, a chord, a new value or new dots for the line there, or a whole line. Each
// input records one undo step first and stops without change when the step is refused, keeps
// tuplet groups and tie chains whole, and redraws; chords, values, dots and palette lines then
// sound the measure (the window's `playMeasure`, which asks the monitor).
//
// Insert or overwrite: insert in insert mode, when the anchor stands at its row's end, and
// when the position is past the part's last line; otherwise overwrite the line there. An
// insertion the full part has no room for is found out first: the overflow message, and
// nothing changes.
//
// All changes go through CQorDoc. Plain code, no Qt; UI thread only.

#include "composer/editor/score_editing.h"

#include <functional>
#include <span>

namespace qor::score {

class PaletteInput {
public:
    PaletteInput(CQorDoc& document, ScorePositions& positions, UndoRing& ring, ScoreEditWindow& window,
                 std::function<void()> playMeasure)
        : doc_(document), s_(positions), w_(window), editing_(document, positions, ring, window),
          playMeasure_(std::move(playMeasure)) {}

    // A rest of `kind` 7..12 with the palette's dots (0..2).
    void Rest(int kind, int dots);
    // A note line of `kind` 1..6 holding `notes`; over a selection, the notes of every note line.
    void Chord(std::span<const int> notes, int kind, int dots);
    // The value (kind 1..6) of the note at the anchor, with the palette's dots.
    void Note(int kind, int dots);
    // The dots (0..2) of the note or rest at the anchor.
    void Dots(int dots);
    // A palette window's line at the caret.
    void Key(const LineRecord& line);

private:
    enum class Insertion { Inserted, UndoRefused, Overflow };

    PositionModel positions() { return PositionModel(s_, w_); }
    bool insertsAt(int position);
    // The insertion rules: room first, the undo step, the tuplet group and tie chain at the
    // position, then the line.
    Insertion insert(int position, const LineRecord& line);
    // The group that line `position` belongs to loses its tuplet bits, as far as it reaches.
    void dissolveGroup(int position, const LineRecord& old);
    LineRecord newLine(int kindDots) const;
    void play() {
        if (playMeasure_) playMeasure_();
    }

    CQorDoc& doc_;
    ScorePositions& s_;
    ScoreEditWindow& w_;
    ScoreEditing editing_;
    std::function<void()> playMeasure_;
};

}  // namespace qor::score
