#pragma once
// The score view's undo ring: the last ten edits, each with a copy of the lines it may change
// and the view's positions before it. The oldest record is dropped when an eleventh comes in;
// undoing pops the newest. There is no redo.
//
// Plain code, no Qt; UI thread only.

#include "composer/document/line_record.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor::score {

enum class UndoKind : std::uint16_t {
    None = 0,
    Replace = 1,      // one line overwritten; transpose
    Insert = 2,       // one line inserted
    Backspace = 3,
    Delete = 4,       // one line or the selection
    Cut = 5,
    Paste = 6,
    Transcribed = 7,  // lines handed over by the humming tool
    Effect = 8,       // effect editing, hold, instrument, note to rest
};

inline constexpr int kUndoKindCount = 9;  // 0..8

// The name the Undo menu item shows for a kind ("" for None and unknown kinds).
std::string UndoKindName(int kind);
// The Undo menu item's text for a kind: "元に戻す(&Uｱ)" + name + tab + "Ctrl+Z".
std::string UndoMenuText(int kind);

// How a kind is undone.
enum class UndoAction { None, Replace, Insert, Delete };
UndoAction UndoActionOf(int kind);

struct UndoRecord {
    std::uint16_t kind = 0;      // UndoKind
    std::int16_t savedStart = 0;  // first line saved
    std::int16_t savedCount = 0;  // lines saved (0: none)
    std::int16_t editStart = 0;   // first line of the range the edit acts on
    std::int16_t editCount = 0;   // lines in that range
    std::int16_t topRow = 0;      // the view before the edit
    std::int16_t anchorRow = 0;
    std::int16_t anchorColumn = 0;
    std::int16_t caretRow = 0;
    std::int16_t caretColumn = 0;
    std::vector<LineRecord> saved;  // savedCount lines, owned by the record
    // The song default the edit may set besides its lines (an effect kind; -1: none) and its
    // value before the edit: undoing puts it back with the lines.
    std::int16_t defaultKind = -1;
    std::int32_t defaultBefore = 0;
};

class UndoRing {
public:
    static constexpr int kCapacity = 10;

    // Stores a record at the next index, dropping the oldest one when the ring is full.
    void Push(UndoRecord record);
    // Drops the newest record (nothing when empty).
    void Pop();
    // The newest record; null when the ring is empty.
    const UndoRecord* Newest() const;
    // next - 1, or 9 when that is negative.
    int LastIndex() const { return next_ == 0 ? kCapacity - 1 : next_ - 1; }
    void Reset();

    int Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    int OldestIndex() const { return oldest_; }
    int NextIndex() const { return next_; }
    const UndoRecord& At(int index) const { return records_[static_cast<std::size_t>(index)]; }

private:
    std::array<UndoRecord, kCapacity> records_{};
    int oldest_ = 0;
    int next_ = 0;
    int count_ = 0;
};

}  // namespace qor::score
