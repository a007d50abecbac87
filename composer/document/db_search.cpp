#include "composer/document/db_search.h"

#include "platform/profile/profile.h"
#include "platform/text/cp932.h"

#include <algorithm>

namespace qor {

namespace text = platform::text;

namespace {

constexpr std::string_view kFindSection = "DB Find Data";
constexpr std::string_view kFindItemKey = "DB Find Item";
constexpr std::string_view kFindWayKey = "DB Find Way";

std::string historyKey(int i) { return "DB Find" + std::to_string(i); }

}  // namespace

std::optional<std::string_view> GetSearchField(const DbRecord& record, std::uint16_t item) {
    switch (item) {
    case kDbFindCategory: return record.Category();
    case kDbFindMemo: return record.Memo();
    case kDbFindFileName: return record.FileName();
    default: return std::nullopt;
    }
}

bool MatchRecord(const DbRecord& record, const DbFindSettings& settings) {
    const auto field = GetSearchField(record, settings.item);
    if (!field) return false;
    const std::string_view key = settings.key;
    if (settings.way == kDbExactMatch) return *field == key;
    // At a character's start only: the key's bytes may stand inside a double-byte character.
    return text::findText(*field, key) != std::string_view::npos;
}

int Search(const SongDatabase& database, const DbFindSettings& settings, SearchDirection direction) {
    if (settings.key.empty()) return -1;
    if (direction == SearchDirection::TowardBeginning) {
        for (int i = std::min(database.current, database.Count()) - 1; i >= 0; --i)
            if (MatchRecord(database.Record(i), settings)) return i;
    } else {
        for (int i = database.current + 1; i < database.Count(); ++i)
            if (MatchRecord(database.Record(i), settings)) return i;
    }
    return -1;
}

void AddToHistory(DbFindSettings& settings, const std::string& text) {
    if (text.empty()) return;
    settings.key = text;
    auto& h = settings.history;
    const auto used = h.begin() + settings.historyCount;
    auto found = std::find(h.begin(), used, text);
    if (found == used) {
        settings.historyCount = std::min(settings.historyCount + 1, kDbHistoryMax);
        found = h.end() - 1;  // the oldest entry drops out
    }
    std::move_backward(h.begin(), found, found + 1);
    h.front() = text;
}

DbFindSettings ReadFindSettings(const std::filesystem::path& ini) {
    DbFindSettings s;
    auto loaded = platform::profile::Profile::load(ini);
    if (!loaded) return s;
    const platform::profile::Profile& p = *loaded;
    // The list shows the first historyCount entries: one after a missing number moves up.
    for (int i = 0; i < kDbHistoryMax; ++i) {
        const std::string value = p.getString(kFindSection, historyKey(i), "");
        if (value.empty()) continue;
        s.history[static_cast<std::size_t>(s.historyCount++)] = std::string(text::truncate(value, kDbFindTextMax));
    }
    s.key = s.history[0];
    s.item = static_cast<std::uint16_t>(p.getInt(kFindSection, kFindItemKey, 0));
    s.way = static_cast<std::uint16_t>(p.getInt(kFindSection, kFindWayKey, 0));
    return s;
}

platform::profile::Result<> WriteFindSettings(const std::filesystem::path& ini, const DbFindSettings& settings) {
    auto loaded = platform::profile::Profile::load(ini);
    if (!loaded) return std::unexpected(loaded.error());
    platform::profile::Profile& p = *loaded;
    // A value that cannot be kept does not stop the others; the first such error is the answer.
    platform::profile::Result<> result = p.setInt(kFindSection, kFindItemKey, settings.item);
    auto keep = [&result](platform::profile::Result<> r) {
        if (result && !r) result = std::move(r);
    };
    keep(p.setInt(kFindSection, kFindWayKey, settings.way));
    // Numbered from 0 in their order; a number left over from a file with gaps would come back
    // as a second copy of its entry.
    for (int i = 0; i < kDbHistoryMax; ++i) {
        const std::string& entry = settings.history[static_cast<std::size_t>(i)];
        if (i < settings.historyCount && !entry.empty()) keep(p.setString(kFindSection, historyKey(i), entry));
        else p.removeKey(kFindSection, historyKey(i));
    }
    if (auto saved = p.save(ini); !saved) return saved;
    return result;
}

}  // namespace qor
