#pragma once
// "QXCD32.ini": the general section "QXCD32" and one section per disc, named by the disc key.
//
// The file is read once and kept in memory; the writes of one action (the defaults at start, a
// disc's defaults at load, the Options dialog's OK, exit) go out as one atomic save through
// commit(). A save that fails keeps the old file; the player says so in its mode caption and,
// as it shows no boxes, on standard error.

#include "lcdcd/cd_player_state.h"
#include "platform/profile/profile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxcd {

inline constexpr const char* kGeneralSection = "QXCD32";
inline constexpr const char* kSettingsFileName = "QXCD32.ini";
// What one read of a value gives back at most, in CP932 bytes: what the original's 255-character
// buffer held.
inline constexpr std::size_t kMaxValueBytes = 254;
// The mode caption while the settings file could not be written.
inline constexpr const char* kSaveFailedCaption = "INI ERROR";

class SettingsFile {
public:
    // Reads `path`; a missing file is an empty one. A file that exists but cannot be read is
    // never overwritten: every commit() then fails.
    explicit SettingsFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // Read_Ini: the value cut to kMaxValueBytes, before a character that would not fit; nullopt when the key is missing or its value empty
    // (which is what a value of " " reads as).
    std::optional<std::string> readIni(std::string_view section, std::string_view key) const;
    // Whether the key is in the file at all, empty or not.
    bool present(std::string_view section, std::string_view key) const;
    std::optional<int> readInt(std::string_view section, std::string_view key) const;

    // Write_Ini, in memory until commit(); false for a value that cannot be one line.
    bool writeIni(std::string_view section, std::string_view key, std::string_view value);
    bool writeInt(std::string_view section, std::string_view key, int value);
    void removeKey(std::string_view section, std::string_view key);

    // Saves what the writes changed; true when there was nothing to save or the save worked.
    bool commit();
    // Once: what the user is told (UTF-8) of a file that exists but could not be read, naming
    // it; empty when it was read, and after the first call.
    std::string takeProblem();
    // Whether the last commit that had something to save failed, and why (English, naming the
    // file; empty after a save that worked).
    bool saveFailed() const { return saveFailed_; }
    const std::string& saveError() const { return saveError_; }

private:
    std::filesystem::path path_;
    platform::profile::Profile profile_;
    bool readable_ = true;
    std::string problem_;
    bool saveFailed_ = false;
    std::string saveError_;
};

// The identity code of a length "mm:ss:ff": mm + 256 ss + 65536 ff.
std::int32_t identityCode(std::string_view length);

// The section of the disc in `st` (Disc_Len, Track_Len[1], List_Count[0]) into DiscKey and
// Track1_Code; adds TRACK1LEN to a known section that lacks it.
void getDiscKey(SettingsFile& file, CdPlayerState& st);

void readTitles(const SettingsFile& file, CdPlayerState& st);
void writeTitles(SettingsFile& file, const CdPlayerState& st);

// Programme p (1 or 2): at most 99 entries, only tracks of the disc; marks it not in force.
void readPrograms(const SettingsFile& file, CdPlayerState& st, int p);
// Programme p from the track numbers of the editor's list; an empty list removes the key.
void writePrograms(SettingsFile& file, CdPlayerState& st, int p, const std::vector<int>& tracks);

// PLAYMODE, PROGMODE, PSTYLE32 of the disc; the missing ones get their defaults written.
void readDiscMode(SettingsFile& file, const CdPlayerState& st, Settings& s);
void writeDiscMode(SettingsFile& file, const CdPlayerState& st, const Settings& s);

void readFonts(const SettingsFile& file, const CdPlayerState& st, FontPair& fonts);
void writeFonts(SettingsFile& file, const CdPlayerState& st, const FontPair& fonts);

// The screen in twips, for checking the stored window position.
struct ScreenTwips {
    int width = 0;
    int height = 0;
};

// The general keys; a missing one gets its default, written back.
void readGeneral(SettingsFile& file, Settings& s, ScreenTwips screen);
// At exit: ENDSAVE, and with ENDSAVE 2 the window position (when `position` is given, that is
// while the window is in normal state) and the general choices.
struct WindowPosition {
    int top = 0;
    int left = 0;
};
void writeGeneral(SettingsFile& file, const Settings& s, std::optional<WindowPosition> position);
void writeColors(SettingsFile& file, const Settings& s);
void writeVolume(SettingsFile& file, const std::string& deviceName);
std::optional<std::string> readVolume(const SettingsFile& file);

}  // namespace qxcd
