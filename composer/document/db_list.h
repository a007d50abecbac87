#pragma once
// The song database window's list as arithmetic: the rows it shows, the row under a click,
// vertical scrolling, and which commands its menu offers. Qt-free.

#include "composer/document/song_database.h"

#include <optional>
#include <string>

namespace qor {

// Commands of the database window.
namespace dbcmd {
inline constexpr int kNew = 32837;
inline constexpr int kOpen = 32838;
inline constexpr int kExit = 32839;
inline constexpr int kSave = 32840;
inline constexpr int kSaveAs = 32841;
inline constexpr int kFindConditions = 32842;
inline constexpr int kFindBackward = 32843;  // "前方検索": toward the beginning
inline constexpr int kFindForward = 32844;   // "後方検索": toward the end
inline constexpr int kFirst = 32845;
inline constexpr int kLast = 32846;
inline constexpr int kNewRecord = 32847;
inline constexpr int kCorrect = 32849;
inline constexpr int kDelete = 32851;
inline constexpr int kSend = 32853;
inline constexpr int kPlay = 32855;
inline constexpr int kStop = 32857;
inline constexpr int kInsertKey = 32814;  // bound to Insert, handled by nobody here
}  // namespace dbcmd

// Column positions for an average character width `w`: category, memo, file name.
struct DbColumns {
    int category = 0;
    int memo = 0;
    int fileName = 0;
};
DbColumns ColumnsFor(int w);

// Rows drawn below the header for a list `height` pixels high with rows `h` high: the rows that
// fit (a partly shown one included), but no more than the records from `top` and the empty row.
int RowsShown(int height, int h, int top, int count);

// The row under a click at `y` (pixels from the top of the list, header included); nullopt on
// the header and at or below the bottom of the empty row.
std::optional<int> HitRow(int y, int h, int top, int count);

enum class ScrollRequest { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack };
inline constexpr int kDbPageRows = 10;
// The new top for a scroll request (`thumb` for ThumbPosition); nullopt when it changes nothing.
std::optional<int> ScrollTop(ScrollRequest request, int top, int count, int thumb = 0);

// Whether command `id` of the window is enabled.
bool DbCommandEnabled(int id, const SongDatabase& database, const std::string& key, bool playing);

}  // namespace qor
