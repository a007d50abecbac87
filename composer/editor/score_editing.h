#pragma once
// The score view's editing primitives and its undo: the bar line and row end of Tab and Enter,
// Backspace, Delete, the lines handed over by the humming tool, the ring of the last ten edits
// and the measure under the anchor that the palettes play after an edit.
//
// Every edit records one undo step before it changes the document and stops without change
// when the step is refused. An edit the document would refuse (a full part) is found out before
// anything changes, so it changes nothing and records nothing.
//
// All changes go through CQorDoc. Plain code, no Qt; UI thread only.

#include "composer/document/line_record.h"
#include "composer/document/qor_doc.h"
#include "composer/editor/score_positions.h"
#include "composer/editor/undo_ring.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qor {
class Player;
}
namespace platform::events {
class Poster;
using PosterPtr = std::shared_ptr<Poster>;
}

namespace qor::score {

inline constexpr std::string_view kMessageOverflow = "オーバーフロー！\nデータが全部入りません。";
inline constexpr std::string_view kMessageUndoMemory = "メモリ不足で[元に戻す]ができなくなります。\nよろしいですか？";

// What editing needs of the window beyond its positions.
class ScoreEditWindow : public ScoreWindow {
public:
    // Rebuild the row table from the document (Rows() and LastRow() change).
    virtual void RebuildRows() = 0;
    // Redraw the anchor's row and the row at `otherPlace` (unless -1), then the caret info.
    virtual void RefreshRows(int otherPlace) = 0;
    virtual bool IsInsertMode() const = 0;
    // A message box with an OK button.
    virtual void ShowMessage(std::string_view utf8) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(std::string_view utf8) = 0;
    // The system beep (a row-mark search found nothing).
    virtual void Beep() = 0;
};

// The result of handing over transcribed lines.
enum class TranscribedResult : int {
    UndoRefused = 0,  // no memory for the undo copy and the user said No: nothing changed
    Inserted = 1,
    Overflow = 2,     // the part has no room: the message was shown, nothing changed
};

// Columns first..last (both included) of the measure around a column of a row.
struct MeasureColumns {
    int first = 0;
    int last = 0;
    friend bool operator==(const MeasureColumns&, const MeasureColumns&) = default;
};

// The Undo item. Disabled while the player is not idle (text unchanged: nullopt); else the newest record's
// name, or kind 0's text and disabled when the ring is empty.
struct UndoItemUpdate {
    bool enabled = false;
    std::optional<std::string> text;
};
UndoItemUpdate UndoItem(const UndoRing& ring, bool playerIdle);

class ScoreEditing {
public:
    ScoreEditing(CQorDoc& document, ScorePositions& positions, UndoRing& ring, ScoreEditWindow& window)
        : doc_(document), s_(positions), ring_(ring), w_(window) {}

    // --- Undo --------------------------------------------------------------------------------
    // Records the lines first..last an edit is about to change, widened to lines that no tuplet
    // or tie binds, and the song's default of `defaultKind` (an effect kind) when the edit may set
    // that too. False: the edit must not go ahead.
    bool SaveUndo(UndoKind kind, int first, int last, std::optional<int> defaultKind = std::nullopt);
    bool PushUndoRecord(UndoKind kind, int savedCount, int savedStart, int editCount, int editStart,
                        std::optional<int> defaultKind = std::nullopt);
    // The Undo command: undoes the newest record by its kind.
    void Undo();
    void UndoReplace();
    void UndoInsert();
    void UndoDelete();
    // Drops the newest record and puts the view back where it was before that edit.
    void PopUndo();

    // --- Editing at the anchor ----------------------------------------------------------------
    // Line index of the anchor.
    int AnchorLine() const;
    bool IsAnchorAtRowEnd() const;
    // Tab (kind 13, a bar line) and Enter (kind 14, a row end).
    void InsertBarOrRowEnd(int kind);
    void Backspace();
    void DeleteForward();
    TranscribedResult InsertTranscribedLines(const LineRecord* lines, int n);

    // --- The measure under the anchor ---------------------------------------------------------
    // The measure around the anchor when the anchor line is a note line; nullopt otherwise.
    std::optional<MeasureColumns> CurrentMeasure() const;
    // Plays that measure through `player` as an editor play with `owner` receiving the end
    // message. False when nothing was started (not idle, no note at the anchor, no device).
    bool PlayCurrentMeasure(Player& player, platform::events::PosterPtr owner);

private:
    PositionModel positions() { return PositionModel(s_, w_); }
    PositionModel positions() const { return PositionModel(s_, w_); }
    // The position of line `index` in the rebuilt rows.
    Position positionOfLine(int index) const;
    // Inserts n lines back into the part, also when that makes it full again (3000 lines).
    bool restoreLines(int at, const LineRecord* lines, int n);
    LineRecord newLine(int kind) const;

    CQorDoc& doc_;
    ScorePositions& s_;
    UndoRing& ring_;
    ScoreEditWindow& w_;
};

// The measure around `column` of `row`: from the column after the nearest bar line on the left
// (0 when none) to the column before the nearest bar line or row end on the right (the row's
// last column when none).
MeasureColumns MeasureAround(const PositionModel& positions, int row, int column);

}  // namespace qor::score
