#pragma once
// The player's settings under the registry key "Software\\Pelkoran\\Zelcdn" of the per-user
// store (platform/registry): the work directory, the options, the caption font and colours and
// the window positions; and the work directory itself, proven by its marker file "ZELCD.INI".
//
// The store is read once, at the first use; changes go to that copy and are saved at once.
// Registry errors other than a store that cannot be read are ignored and the defaults apply.
// A store that exists but cannot be read is told apart from a missing one: it is reported once
// through takeProblem(), this run goes on with the defaults (and the work directory it names,
// when that line can still be read), and the file is never written over.

#include "lyriccd/font_record.h"
#include "lyriccd/volume.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelcdn {

namespace fs = std::filesystem;

inline constexpr const char* kSettingsKey = "Software\\Pelkoran\\Zelcdn";
inline constexpr const char* kMarkerFile = "ZELCD.INI";
inline constexpr std::size_t kMaxWorkdirBytes = 246;

struct Options {
    int repeat = 0, dispsong = 0, save = 0, dispvol = 0, exchange = 0, keyboard = 0;
};

struct LoadedSettings {
    Options options;
    FontRecord captionFont = systemFont();
    std::uint32_t clrch = kWindowTextColor;
    std::uint32_t clrbk = kWindowColor;
    std::array<std::uint32_t, 16> clrcust{};
};

class Settings {
public:
    explicit Settings(fs::path registryFile) : path_(std::move(registryFile)) {}
    const fs::path& registryPath() const { return path_; }

    // The store exists but cannot be read: nothing is asked or written this run.
    bool unreadable();
    // `reg_open`: whether the key exists (false too when the store cannot be read).
    bool keyExists();
    // The stored work directory (CP932), at most 260 bytes; nullopt when missing or empty. Of a
    // store that cannot be read, the one its readable lines name.
    std::optional<std::string> workdir();
    // `reg_load_options`. With a valid work directory every value is read and a missing one
    // gets its default, written back where the player always did; without one nothing is read.
    LoadedSettings loadOptions(bool workdirValid, VolumeCaps caps);
    // The options a first setup writes: repeat 0, dispsong 1, save 0, dispvol by the device,
    // exchange 0.
    void writeFirstSetup(VolumeCaps caps);
    // Creates the key and stores the work directory.
    bool storeWorkdir(const std::string& workdirCp932);
    // `migrate_ini`: creates the key and copies the settings of an older version's settings
    // file into it in one save, with `workdirCp932` as the work directory; false (nothing
    // kept) when the key cannot be written.
    bool migrate(const platform::profile::Profile& legacy, const std::string& workdirCp932, VolumeCaps caps);

    std::optional<std::int32_t> readInt(const char* name);
    bool writeInt(const char* name, std::int32_t value);
    // Several 32-bit values in one write (the options and the window place on exit).
    bool writeInts(std::initializer_list<std::pair<const char*, std::int32_t>> values);
    bool writeBinary(const char* name, const std::vector<std::uint8_t>& bytes);
    // A colour as its 4 bytes (0x00BBGGRR, low byte first); the 16 custom colours as 64.
    bool writeColor(const char* name, std::uint32_t color);
    bool writeCustomColors(const std::array<std::uint32_t, 16>& colors);
    // Deletes the values in one write (true also when none was there).
    bool deleteValues(std::initializer_list<const char*> names);

    // Why the store could not be read or written, once, as the message the user is shown
    // (UTF-8); empty otherwise.
    std::string takeProblem();
    // The same once, as one line for standard error, with the cause of a failed save
    // ("read-only file …: Permission denied").
    std::string takeProblemLine();

private:
    // The store as read at the first use; empty when it cannot be read.
    platform::registry::Registry& store();
    // The key, created in the copy, to change; nullptr when the store must not be written.
    platform::registry::Registry* writable();
    bool save();

    fs::path path_;
    bool loaded_ = false;
    bool unreadable_ = false;
    platform::registry::Registry store_;
    std::optional<std::string> salvagedWorkdir_;  // of a store that cannot be read
    std::string problem_;
    std::string cause_;  // of a failed save: the file error, English
    bool reported_ = false;
};

// The settings file of an older version, "ZELCD.INI" in `folder` (any case); nullopt when
// there is none or it cannot be read. It is only ever read.
std::optional<platform::profile::Profile> legacySettings(const fs::path& folder);
inline constexpr const char* kLegacySection = "ZELCD";
// The work directory (CP932) an older version's settings name, at most 260 bytes as its buffer
// held, cut before a character that would not fit; empty when none.
std::string legacyWorkdir(const platform::profile::Profile& legacy);

// The work directory's marker file, found without regard to case as the per-disc files are (a FAT
// disk mounted with lower-case short names shows zelcd.ini); ZELCD.INI there when there is none.
fs::path markerFile(const fs::path& workdir);
// `check_workdir`: true when the directory (CP932) holds the marker file with init set.
bool checkWorkdir(const std::string& workdirCp932);
// The directory as a path (CP932 to UTF-8).
fs::path workdirPath(const std::string& workdirCp932);

// The work-directory dialog's OK: checks the typed text and makes the directory the player's.
enum class WorkdirAnswer {
    Accepted,
    EmptyOrTooLong,    // "ﾃﾞｨﾚｸﾄﾘ名が長すぎます。または、入力されていません。"
    NotFullPath,       // "ﾄﾞﾗｲﾌﾞを含むﾌﾙﾊﾟｽで入力して下さい"
    CannotCreate,      // "ﾃﾞｨﾚｸﾄﾘを作成できません"
};
// On Accepted `workdirCp932` holds the directory as stored (a final '/' dropped, and a final '\'
// the box reads unless the folder named with it is there or the box names the start folder),
// the marker file is written (the directory made, one level, when that failed) and the
// settings key holds the directory. `loadedCp932` is the path the box was filled with: the names
// left as loaded keep their bytes (platform::text::editedPath).
WorkdirAnswer acceptWorkdir(const std::string& typedUtf8, Settings& settings, std::string& workdirCp932,
                            std::string_view loadedCp932 = {});

}  // namespace zelcdn
