#pragma once
// Searching the song database: the conditions (exact or partial match, the field searched),
// the history of the last 20 search texts, the match over CP932 text, and the profile section
// "DB Find Data" that keeps them. Qt-free. UI thread only.

#include "composer/document/song_database.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qor {

inline constexpr int kDbHistoryMax = 20;
inline constexpr std::size_t kDbFindTextMax = 40;  // CP932 bytes
inline constexpr std::string_view kDbMessageNoMatch = "検索条件と一致するレコードはありません。";

enum DbFindWay : std::uint16_t { kDbPartialMatch = 0, kDbExactMatch = 1 };
enum DbFindItem : std::uint16_t { kDbFindCategory = 0, kDbFindMemo = 1, kDbFindFileName = 2 };

struct DbFindSettings {
    std::uint16_t way = kDbPartialMatch;
    std::uint16_t item = kDbFindCategory;
    std::string key;  // CP932, at most 40 bytes
    int historyCount = 0;
    std::array<std::string, kDbHistoryMax> history;  // most recent first
};

// The field searched by `item`; nullopt for another item value.
std::optional<std::string_view> GetSearchField(const DbRecord& record, std::uint16_t item);
// Exact: same bytes. Partial: `key` starts at a character of the field (a double-byte
// character is stepped over whole). Case matters.
bool MatchRecord(const DbRecord& record, const DbFindSettings& settings);

enum class SearchDirection { TowardBeginning, TowardEnd };
// The first record from current - 1 down to 0, or from current + 1 up to count - 1, that
// matches; -1 when none or the key is empty.
int Search(const SongDatabase& database, const DbFindSettings& settings, SearchDirection direction);

// `text` becomes the key and history entry 0: an entry equal to it moves to the top, otherwise
// the oldest of 20 drops out. An empty text changes nothing.
void AddToHistory(DbFindSettings& settings, const std::string& text);

// The settings kept in `ini`; the history holds every entry "DB Find0" ... "DB Find19" that has
// text, in the order of their numbers, a missing number passed over.
DbFindSettings ReadFindSettings(const std::filesystem::path& ini);
// "DB Find Item", "DB Find Way" and the history's entries as "DB Find0" on, in order; the other
// numbers up to "DB Find19" are removed, so that a file read with gaps keeps no stale entry. The
// error of a failed write, or of the first value that could not be kept.
platform::profile::Result<> WriteFindSettings(const std::filesystem::path& ini, const DbFindSettings& settings);

}  // namespace qor
