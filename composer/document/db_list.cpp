/*
 * Turns the list's pixel geometry and scroll position into row numbers, and decides which menu
 * commands apply. Rows count from `top`, and row `count` is the empty row after the last record.
 * The first `h` pixels are the header, so RowsShown and HitRow must be given the same `h`.
 */
#include "composer/document/db_list.h"

#include <algorithm>

namespace qor {

DbColumns ColumnsFor(int w) { return {5 * w, 27 * w, 69 * w}; }

int RowsShown(int height, int h, int top, int count) {
    if (h <= 0) return 0;
    // With height 105 and h 20, (105 + 19) / 20 - 1 = 5: four full rows and a partly shown one
    // below the header.
    const int fit = (std::max(height, 0) + h - 1) / h - 1;
    return std::max(0, std::min(fit, count - top + 1));
}

std::optional<int> HitRow(int y, int h, int top, int count) {
    if (h <= 0 || y < h) return std::nullopt;
    // With y 45, h 20 and top 3, this gives row 3 + 25 / 20 = 4.
    const int row = top + (y - h) / h;
    if (row > count) return std::nullopt;
    return row;
}

std::optional<int> ScrollTop(ScrollRequest request, int top, int count, int thumb) {
    int next = top;
    switch (request) {
    case ScrollRequest::LineUp: next = top - 1; break;
    case ScrollRequest::LineDown: next = top + 1; break;
    case ScrollRequest::PageUp: next = top - kDbPageRows; break;
    case ScrollRequest::PageDown: next = top + kDbPageRows; break;
    case ScrollRequest::ThumbPosition: next = thumb; break;
    case ScrollRequest::ThumbTrack: return std::nullopt;
    }
    // Top may reach `count`, the empty row.
    next = std::clamp(next, 0, std::max(count, 0));
    if (next == top) return std::nullopt;
    return next;
}

bool DbCommandEnabled(int id, const SongDatabase& database, const std::string& key, bool playing) {
    const int count = database.Count();
    const int current = database.current;
    const bool onRecord = count != 0 && current < count;
    switch (id) {
    case dbcmd::kFirst: return current != 0;
    case dbcmd::kLast: return current < count;
    case dbcmd::kFindBackward: return !key.empty() && current != 0;
    case dbcmd::kFindForward: return !key.empty() && current < count;
    case dbcmd::kDelete:
    case dbcmd::kCorrect:
    case dbcmd::kSend: return onRecord;
    case dbcmd::kPlay: return !playing;
    case dbcmd::kStop: return playing;
    default: return true;
    }
}

}  // namespace qor
