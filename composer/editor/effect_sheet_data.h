#pragma once
// What the effect sheet holds besides its windows: a private copy of the selected lines, the
// caller's copy of the song's settings and the kind being edited; and the score view's protocol
// around the sheet (copy in, show, one undo step, write back).
//
// Qt-free; UI thread. While the same-value page plays, the player reads the buffer (see
// effect_kind.h).

#include "composer/document/line_record.h"
#include "composer/editor/effect_kind.h"

#include <functional>
#include <memory>
#include <string_view>

namespace qor {

class CQorDoc;

inline constexpr std::string_view kMessageSheetMemory = "メモリー不足で起動できません。";

class EffectSheetData {
public:
    int kind = 0;
    SongSettings settings = DefaultSongSettings();  // the caller's copy; read back after OK

    // Copies `count` lines into a new buffer; false (nothing changed) when it cannot be
    // allocated. Called once, after kind and settings are set.
    bool SetLines(int count, const LineRecord* lines);
    // Copies the buffer back over `lines` (the line count of them).
    void CopyLinesTo(LineRecord* lines) const;
    EffectRange GetRange() const { return SheetRange(kind); }

    LineRecord* Lines() { return lines_.get(); }
    const LineRecord* Lines() const { return lines_.get(); }
    int Count() const { return count_; }

private:
    std::unique_ptr<LineRecord[]> lines_;
    int count_ = 0;
};

enum class EffectEditResult { NoSelection, NoMemory, Cancelled, Refused, Written };

// The steps the view takes around the sheet; each is a window's or the undo ring's.
struct EffectEditSteps {
    // Shows the sheet over the filled data; true on OK. The sheet's same-value settings are in
    // data.settings when it returns.
    std::function<bool(EffectSheetData&)> show;
    // Records one undo step of kind 8 over first..last, with the song's default of `kind`, which
    // the sheet's same-value page also sets; false: the edit must not go ahead.
    std::function<bool(int first, int last, int kind)> saveUndo;
    std::function<void(std::string_view utf8)> message;
};

// Lines first..last of the document through the sheet: on OK, one undo step, then the lines and
// the settings written back and the song marked modified. Nothing changes otherwise.
EffectEditResult EditEffectLines(CQorDoc& document, int first, int last, int kind, const EffectEditSteps& steps);

}  // namespace qor
