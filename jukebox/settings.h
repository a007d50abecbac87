#pragma once
// The jukebox's settings file "TONEK96.INI" (one section "TONEK96", CP932) and the program-wide
// folders. Members are named after their keys. Values are bounded when read, so the rest of
// the program can use them without checks.

#include "platform/profile/profile.h"
#include "platform/text/cp932_paths.h"

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace jukebox {

namespace fs = std::filesystem;

inline constexpr std::string_view kProgramName = "TONEK96";
inline constexpr std::string_view kSettingsFileName = "TONEK96.INI";
inline constexpr std::string_view kSettingsSection = "TONEK96";
inline constexpr std::string_view kDefaultVolumeWord = "BFFFBFFF";
// String values are read up to this many CP932 bytes.
inline constexpr std::size_t kMaxSettingText = 1023;
// The most bytes a value may have to be read back as written: a longer one is cut. A folder's
// final '/' is added back when read, so it does not count; a folder whose box reads without one
// has a byte less, as the '/' is added when it is stored.
inline platform::text::PathCap settingCap(bool folder) {
    using platform::text::PathCap;
    return {kMaxSettingText, PathCap::Of::Path, folder ? PathCap::FinalSlash::Free : PathCap::FinalSlash::Counts};
}
// Whether a text value is read back as written.
inline bool fitsSettingsFile(std::string_view value, bool folder) { return settingCap(folder).holds(value); }
// Intro play length; not a setting.
inline constexpr int kIntroSeconds = 30;
// Shown by the settings dialog after a successful save (UTF-8).
inline constexpr std::string_view kSettingsSavedMessage = "各種の設定を保存しました";

struct Settings {
    std::string TIMBAND = "060912131722";  // start hours of the six time bands, 2 digits each
    int DELUXED = 0;                       // body design: 0 Compact, otherwise Deluxe
    int ATSTART = 0;                       // auto start: 0 none, 1 after 4000 ms, 2 after 7000 ms
    int FIXDPOS = 4;                       // screen position 0..8
    int ADJUSTH = 0;                       // pixels from the screen edge, 0..200
    int ADJUSTV = 0;                       // pixels, 0..200
    int PLAYMOD = 5;                       // 0 list 0, 1 list 1, 2 both, 3 programme, 4 artists, 5 folder
    int CYCMODE = 0;                       // 0 "END", 1 "LES"
    int RNDMODE = 0;                       // 0 "NOR", 1 "NEW", 2 "RND"
    std::string EASYDIR;                   // folder of the folder mode, "" or ending in '/'
    std::string LST0DIR;                   // folder offered when adding to list 0
    std::string LST1DIR;                   // the same for list 1
    std::string EDTPATH;                   // text viewer; empty: the default viewer
    int POSCTRL = 0;                       // 1: fixed placement
    int VIWFRNT = 0;                       // 1: main window on top
    int INTLOCK = 1;                       // 1: play-list window opens with play
    int AUTOVOL = 0;                       // 1: device volume control
    int USEHNT1 = 1;                       // 1: hints on the main window
    int USEHNT2 = 1;                       // 1: hints elsewhere
    std::array<int, 6> PROGRM{};           // list (0 or 1) of time band 0..5
    int SENDRST = 1;                       // reset file: 0 none, 1 GM, 2 GS, 3 "88"
    std::string CNVTRCP = "CVS.EXE % -Flog -O#";
    std::string CNVTMCP = "CVS.EXE % -Flog -O#";
    std::string CNVTR36 = "CVS.EXE % -Flog -O#";
    std::string CNVTSNG = "SNG2S.EXE % /O#";
    std::string CNVTMM2 = "MM2S.EXE % /O#";
    std::string CNVTMMC = "MM2S.EXE % /O#";
    std::string CNVTSEQ = "MM2S.EXE % /O#";
    std::string INITVOL = std::string(kDefaultVolumeWord);  // the volume word, 8 upper-case hex digits
    int USEFONT = 0;                       // 0 Gothic, 1 Mincho
    int FONTSIZ = 11;                      // list font points, 8..14
    int AUTOCLS = 0;                       // 1: play-list window closes by itself
    int CLSTIME = 30;                      // seconds until it closes, 10..60

    bool operator==(const Settings&) const = default;
};

// A settings file that could not be read or saved.
struct SettingsError {
    std::string message;                    // for the user (UTF-8)
    platform::profile::ProfileError cause;  // what failed, for logs
};

// Every key from `profile`, with the defaults above for missing keys and for integers that do
// not convert. Byte keys keep their low 8 bits, then every value out of its range takes its
// default (ranges of pixels, points and seconds are clamped instead); folder keys get a final
// '/'; texts have line breaks made blanks and are cut to kMaxSettingText bytes (so that every
// value read can be saved); a volume word that is not 8 hex digits takes
// the default and is kept in upper case.
Settings readSettings(const platform::profile::Profile& profile);
// Every key, in the order the settings dialog saves them, integers as decimal text; nothing
// is set when any value cannot be stored (the message says which), also a text longer than
// kMaxSettingText bytes (a folder's final '/' aside), which would not read back the same.
std::expected<void, SettingsError> writeSettings(platform::profile::Profile& profile, const Settings& settings);

// The settings file in `folder`, found ignoring case; folder / "TONEK96.INI" when absent.
fs::path settingsFilePath(const fs::path& folder);
// A missing file gives the defaults; an unreadable one is an error (the caller goes on with
// the defaults).
std::expected<Settings, SettingsError> loadSettings(const fs::path& file);
// Rewrites the file atomically, keeping any other sections and lines; nothing is written
// when any value cannot be stored.
std::expected<void, SettingsError> saveSettings(const fs::path& file, const Settings& settings);

// A folder setting: empty stays empty, otherwise it ends in '/'.
std::string withFinalSlash(std::string_view folder);

// The folders of the program: where the settings, the position file and the bad-line files
// live, and where the two list files are.
struct Folders {
    fs::path ProgramFolder;    // the per-user settings folder
    fs::path ListFileFolder0;  // folder of "TONEK.DT0"
    fs::path ListFileFolder1;  // folder of "TONEK.DT1"
};
// Both list folders default to `programFolder`; the first and second command-line arguments
// (after the program name) replace them when present and not empty.
Folders resolveFolders(const fs::path& programFolder, const std::vector<std::string>& arguments);

}  // namespace jukebox
