#pragma once
// The recent-file list CFileRecent and the stored options: plain code over the settings store.
// The history menu items are reached through a binding that receives the items' texts.

#include "waveextract/settings_store.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace waveextract {

// A stored number: the trimmed text must be a decimal number (a sign allowed); far too large
// values saturate. nullopt for anything else, so that the caller's default applies.
std::optional<long long> StoredNumber(std::string_view text);

// A number typed into a box, read like "0" followed by the text: blanks skipped, digits up to
// the first other character ("5a" gives 5, "abc" 0). Saturates far above any sensible size.
long long TypedNumber(std::string_view text);

class CFileRecent {
public:
    static constexpr int kHighestIndex = 19;  // stored Count and max are bounded to 0..19

    // The texts of history items 0 to Count, each time they change.
    using MenuBinding = std::function<void(const std::vector<std::string>& texts)>;

    explicit CFileRecent(SettingsAccess& store) : store_(store) {}

    int max() const { return max_; }
    // A changed size (not the first assignment) rebuilds the menu and stores the list.
    void setMax(int value);
    int Count() const { return count_; }
    int CurIndex = 0;
    // Paths as the file system names them (a CP932 name as its bytes); the store keeps them in
    // CP932, which leads back to the same files (platform/text/cp932_paths).
    std::string Value(int index) const;
    void setValue(int index, std::string value);
    std::string IniName;
    // The owning form's name starts every key; `menu` shows the entries.
    void setForm(std::string formName, MenuBinding menu);
    void ReadRecent();
    // False when the store could not be written.
    bool SaveRecent();
    void Add(const std::string& file);

    const std::vector<std::string>& menuTexts() const { return menuTexts_; }

private:
    std::string key(std::string_view suffix) const { return formName_ + std::string(suffix); }
    void showMenu();

    SettingsAccess& store_;
    int max_ = 0;
    int count_ = 0;
    std::vector<std::string> entries_{std::string()};
    std::string formName_;
    MenuBinding menu_;
    std::vector<std::string> menuTexts_;
};

inline constexpr std::string_view kOptionSection = "option";
inline constexpr std::string_view kRecentSection = "recent";

// The section "option": view mode, start folder and the two bars.
struct OptionValues {
    int dispmode = 0;
    std::string dir;  // as the file system names it; stored in CP932 as a recent file is
    bool toolbar = true;
    bool statusbar = true;
    bool operator==(const OptionValues&) const = default;
};

// Reads the section; a missing, blank or unreadable value takes its default (the start folder:
// `currentFolder`), a view mode outside 0..3 is bounded.
OptionValues LoadOptions(const SettingsAccess& store, std::string_view currentFolder);
// False when the store could not be written.
bool SaveOptions(SettingsAccess& store, const OptionValues& values);

}  // namespace waveextract
