#pragma once
// The score's pictures: notes, rests, accidentals, dots, bar lines, chord head pieces, tuplet
// digits, the clef-and-key and time-signature pictures and the caret. All are black on white
// (monochrome) and are copied with the AND raster operation, so their white parts leave what is
// below them visible. Each keeps the resource number by which the system names it.
//
// Loaded once from the compiled-in texts on first use; read-only afterwards, so any thread may
// read them once loaded.

#include "composer/editor/chord_layout.h"
#include "platform/ui/bitmap.h"

#include <string_view>
#include <vector>

namespace qor::score {

class ScoreSymbols {
public:
    static const ScoreSymbols& Get();

    // Note picture of kind 1..6 with the stem down or up; null for other kinds.
    const platform::ui::Bitmap* Note(int kind, bool stemDown) const;
    // Rest picture of kind 7..12; null for other kinds.
    const platform::ui::Bitmap* Rest(int kind) const;
    // Tuplet digit n = 3..7; null otherwise.
    const platform::ui::Bitmap* TupletDigit(int n) const;
    // kSharp, kFlat or kNatural; null otherwise.
    const platform::ui::Bitmap* AccidentalPicture(int accidental) const;
    // One or two dots; null otherwise.
    const platform::ui::Bitmap* Dots(int count) const;
    const platform::ui::Bitmap& BarLine() const { return barLine_; }
    const platform::ui::Bitmap& RowEnd() const { return rowEnd_; }
    const platform::ui::Bitmap& FinalBar() const { return finalBar_; }
    // Chord head piece by note value (kind 1 whole, 2 half, 3..6 filled), stem and side.
    const platform::ui::Bitmap& HeadPiece(int kind, bool stemDown, HeadSide side) const;
    // Clef-and-key pictures and time signatures, by bounded code.
    const platform::ui::Bitmap& TrebleKey(int key) const;
    const platform::ui::Bitmap& BassKey(int key) const;
    const platform::ui::Bitmap& TimeSignature(int code) const;
    const platform::ui::Bitmap& Caret() const { return caret_; }

    // A picture by the resource number the system gives it; null when unknown.
    const platform::ui::Bitmap* ById(int resourceId) const;

    // The score view's mouse pointer (resource 386, a vertical bar) as XPM text.
    std::string_view ScoreCursorXpm() const;

private:
    ScoreSymbols();

    platform::ui::Bitmap notesUp_[6];
    platform::ui::Bitmap notesDown_[6];
    platform::ui::Bitmap rests_[6];
    platform::ui::Bitmap accidentals_[3];  // sharp, flat, natural
    platform::ui::Bitmap dots_[2];
    platform::ui::Bitmap barLine_, rowEnd_, finalBar_;
    platform::ui::Bitmap heads_[10];       // by resource order 1283..1292
    platform::ui::Bitmap tuplets_[5];
    platform::ui::Bitmap trebleKeys_[15];
    platform::ui::Bitmap bassKeys_[15];
    platform::ui::Bitmap times_[8];
    platform::ui::Bitmap caret_;

    struct IdEntry {
        int id;
        const platform::ui::Bitmap* picture;
    };
    std::vector<IdEntry> ids_;
};

// The application's getters, as the renderer and the palettes call them.
const platform::ui::Bitmap* GetNoteBitmap(int kind, int stemDown);  // stemDown 1 down, other up
const platform::ui::Bitmap* GetRestBitmap(int kind);
const platform::ui::Bitmap* GetSymbolBitmap(int n);

}  // namespace qor::score
