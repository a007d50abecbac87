#include "waveextract/file_recent.h"

#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"
#include "waveextract/common_util.h"
#include "waveextract/utf8_chars.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>

namespace waveextract {
namespace {

constexpr long long kNumberCeiling = 1'000'000'000;

int bounded(std::optional<long long> value, int fallback, int highest) {
    return static_cast<int>(std::clamp<long long>(value.value_or(fallback), 0, highest));
}

std::optional<bool> storedBool(std::string_view text) {
    const std::string t = asciiUpperText(CommonUtil::Trim(text));
    if (t == "TRUE") return true;
    if (t == "FALSE") return false;
    if (const auto n = StoredNumber(t)) return *n != 0;
    return std::nullopt;
}

// A path is kept in CP932 as the store's texts are; a name in CP932 bytes on disk keeps its bytes
// and a UTF-8 name takes its CP932 form, so the stored path leads back to the same file. A path
// with no such form keeps its bytes, which still reach it.
std::string storedPath(std::string_view onDisk) {
    return platform::text::cp932PathOf(onDisk).value_or(std::string(onDisk));
}

// A stored path is read trimmed, but a name may end in a blank here: a path that reaches a file
// as it was written is kept so, or a file so named would come back as another.
std::string pathOnDisk(std::string_view stored) {
    const std::string trimmed = CommonUtil::Trim(stored);
    if (trimmed.empty()) return trimmed;
    if (trimmed.size() != stored.size()) {
        std::string exact = platform::text::cp932PathOnDisk(stored);
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;
    }
    return platform::text::cp932PathOnDisk(trimmed);
}

}  // namespace

std::optional<long long> StoredNumber(std::string_view text) {
    const std::string t = CommonUtil::Trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    if (i == t.size()) return std::nullopt;
    long long value = 0;
    for (; i < t.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
        value = std::min(kNumberCeiling, value * 10 + (t[i] - '0'));
    }
    return negative ? -value : value;
}

long long TypedNumber(std::string_view text) {
    long long value = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\t') continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = std::min(kNumberCeiling, value * 10 + (c - '0'));
    }
    return value;
}

void CFileRecent::setMax(int value) {
    value = std::clamp(value, 0, kHighestIndex);
    if (value != max_ && max_ != 0) {
        max_ = value;
        SaveRecent();
        ReadRecent();
    } else {
        max_ = value;
    }
}

std::string CFileRecent::Value(int index) const {
    return index >= 0 && index < static_cast<int>(entries_.size()) ? entries_[static_cast<std::size_t>(index)] : std::string();
}

void CFileRecent::setValue(int index, std::string value) {
    if (index >= 0 && index < static_cast<int>(entries_.size())) entries_[static_cast<std::size_t>(index)] = std::move(value);
}

void CFileRecent::setForm(std::string formName, MenuBinding menu) {
    formName_ = std::move(formName);
    menu_ = std::move(menu);
}

void CFileRecent::ReadRecent() {
    count_ = bounded(StoredNumber(store_.GetSetting(kRecentSection, key("count"), "0")), 0, kHighestIndex);
    max_ = bounded(StoredNumber(store_.GetSetting(kRecentSection, key("max"), "5")), 5, kHighestIndex);
    if (max_ < count_) count_ = max_;
    entries_.assign(static_cast<std::size_t>(count_) + 1, std::string());
    for (int i = 0; i <= count_; ++i) {
        entries_[static_cast<std::size_t>(i)] = pathOnDisk(store_.GetSettingBytes(kRecentSection, key(std::to_string(i))).value_or(""));
        if (entries_[static_cast<std::size_t>(i)].empty()) {
            // A hole ends the list before it: an empty place is no file to offer.
            count_ = std::max(i - 1, 0);
            break;
        }
    }
    entries_.resize(static_cast<std::size_t>(count_) + 1);
    showMenu();
}

bool CFileRecent::SaveRecent() {
    if (max_ < count_) count_ = max_;
    bool saved = true;
    for (int i = 0; i <= count_; ++i)
        saved = store_.SaveSettingBytes(kRecentSection, key(std::to_string(i)), storedPath(Value(i))) && saved;
    saved = store_.SaveSetting(kRecentSection, key("count"), std::to_string(count_)) && saved;
    return store_.SaveSetting(kRecentSection, key("max"), std::to_string(max_)) && saved;
}

void CFileRecent::Add(const std::string& file) {
    // Letter case is compared as the paths read: a CP932 name's trail bytes are no letters, and
    // two names that differ in one (ア and チ) are two files.
    const auto caseless = [](const std::string& path) { return asciiUpperText(platform::text::pathForDisplay(path)); };
    const std::string wanted = caseless(file);
    int found = -1;
    for (int k = 0; k <= count_; ++k)
        if (caseless(Value(k)) == wanted) {
            found = k;
            break;
        }
    if (found >= 0) {
        for (int j = found - 1; j >= 0; --j) entries_[static_cast<std::size_t>(j) + 1] = entries_[static_cast<std::size_t>(j)];
    } else {
        if (count_ < max_ && !entries_[0].empty()) ++count_;
        entries_.resize(static_cast<std::size_t>(count_) + 1);
        for (int j = count_ - 1; j >= 0; --j) entries_[static_cast<std::size_t>(j) + 1] = entries_[static_cast<std::size_t>(j)];
    }
    entries_[0] = file;
    showMenu();
}

void CFileRecent::showMenu() {
    menuTexts_.clear();
    for (int i = 0; i <= count_; ++i)
        // Shortened as it reads: a CP932 name's trail bytes are no letters to lower.
        menuTexts_.push_back("&" + std::to_string(i) + " " +
                             CommonUtil::ShortenPath(platform::text::pathForDisplay(CommonUtil::Trim(Value(i))), PathStyle::Native));
    if (menu_) menu_(menuTexts_);
}

OptionValues LoadOptions(const SettingsAccess& store, std::string_view currentFolder) {
    OptionValues v;
    v.dispmode = bounded(StoredNumber(store.GetSetting(kOptionSection, "dispmode", "0")), 0, 3);
    v.dir = pathOnDisk(store.GetSettingBytes(kOptionSection, "dir").value_or(""));
    if (v.dir.empty()) v.dir = std::string(currentFolder);
    v.toolbar = storedBool(store.GetSetting(kOptionSection, "toolbar", "True")).value_or(true);
    v.statusbar = storedBool(store.GetSetting(kOptionSection, "statusbar", "True")).value_or(true);
    return v;
}

bool SaveOptions(SettingsAccess& store, const OptionValues& values) {
    auto boolText = [](bool on) { return on ? "True" : "False"; };
    bool saved = store.SaveSetting(kOptionSection, "dispmode", std::to_string(values.dispmode));
    saved = store.SaveSettingBytes(kOptionSection, "dir", storedPath(values.dir)) && saved;
    saved = store.SaveSetting(kOptionSection, "toolbar", boolText(values.toolbar)) && saved;
    return store.SaveSetting(kOptionSection, "statusbar", boolText(values.statusbar)) && saved;
}

}  // namespace waveextract
