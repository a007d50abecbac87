/*
 * Names undo kinds for the Undo menu, maps each kind to how it is undone, and keeps the newest ten
 * records in a fixed array used as a ring. oldest_ is the first live slot, next_ is the slot Push
 * writes, and count_ is the number of live records.
 */
#include "composer/editor/undo_ring.h"

#include <utility>

namespace qor::score {

std::string UndoKindName(int kind) {
    switch (kind) {
    case 1: return "訂正";
    case 2: return "挿入";
    case 3: return "ＢＳ";
    case 4: return "DEL";
    case 5: return "切り取り";
    case 6: return "張り付け";
    case 7: return "ルモ";
    case 8: return "効果";
    default: return "";
    }
}

std::string UndoMenuText(int kind) {
    // The item's mnemonic is U, marked as the menus of this program mark it.
    return "元に戻す(&Uｱ)" + UndoKindName(kind) + "\tCtrl+Z";
}

UndoAction UndoActionOf(int kind) {
    switch (kind) {
    case 1:
    case 8: return UndoAction::Replace;
    case 2:
    case 6:
    case 7: return UndoAction::Insert;
    case 3:
    case 4:
    case 5: return UndoAction::Delete;
    default: return UndoAction::None;
    }
}

void UndoRing::Push(UndoRecord record) {
    // Full means next_ has wrapped onto oldest_. For example, after ten pushes from empty both are
    // 0, so the eleventh clears slot 0, moves oldest_ to 1 and writes slot 0.
    if (count_ == kCapacity) {
        records_[static_cast<std::size_t>(oldest_)] = UndoRecord{};
        oldest_ = (oldest_ + 1) % kCapacity;
    } else {
        ++count_;
    }
    records_[static_cast<std::size_t>(next_)] = std::move(record);
    next_ = (next_ + 1) % kCapacity;
}

// Steps next_ back onto the newest slot so that the next Push reuses it; oldest_ stays where it
// is.
void UndoRing::Pop() {
    if (count_ == 0) return;
    const int last = LastIndex();
    records_[static_cast<std::size_t>(last)] = UndoRecord{};
    next_ = last;
    --count_;
}

const UndoRecord* UndoRing::Newest() const {
    if (count_ == 0) return nullptr;
    return &records_[static_cast<std::size_t>(LastIndex())];
}

void UndoRing::Reset() {
    for (UndoRecord& r : records_) r = UndoRecord{};
    oldest_ = next_ = count_ = 0;
}

}  // namespace qor::score
