/*
 * Copies cut or copied lines into a buffer taken once at construction, and counts the row ends
 * they hold. A refused store leaves the previous lines, count and settings in place.
 */
#include "composer/frame/line_clipboard.h"

#include <algorithm>
#include <new>

namespace qor {

// Without memory lines_ stays null, and every later store is refused.
LineClipboard::LineClipboard() : lines_(new (std::nothrow) LineRecord[kCapacity]()) {}

bool LineClipboard::SetClipboardLines(int n, const LineRecord* lines, const SongSettings& settings) {
    if (!lines_ || n < 0 || n > kCapacity || (n > 0 && !lines)) return false;
    std::copy_n(lines, n, lines_.get());
    count_ = n;
    if (n >= 2 && (lines_[0].tupletTie & kTieMask) == kTieContinue &&
        (lines_[1].tupletTie & kTieMask) == kTieContinue)
        lines_[0].tupletTie = static_cast<std::uint8_t>((lines_[0].tupletTie & kTupletBitsMask) | kTieStart);
    settings_ = settings;
    return true;
}

// tail restarts at each row end, so the kinds note, row end, note, note give rowEnds 1 and tail 2.
void LineClipboard::CountClipboardEnds(int& rowEnds, int& tail) const {
    rowEnds = 0;
    tail = 0;
    for (int i = 0; i < count_; ++i) {
        if ((lines_[i].kindDots & kKindMask) == kBarLineEndsRow) {
            ++rowEnds;
            tail = 0;
        } else {
            ++tail;
        }
    }
}

}  // namespace qor
