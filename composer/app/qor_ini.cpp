/*
 * Reads and writes the composer's settings file through the platform profile: it finds the file in
 * the per-user settings folder and turns the "MIDI Config" keys into a MidiConfig with defaults
 * and clamps. Each writer loads the whole file, sets its keys and saves it once. A writer returns
 * the first failing load or set without saving, so the file on disk is replaced only when every
 * key was accepted.
 */
#include "composer/app/qor_ini.h"

#include "platform/files/files.h"

#include <algorithm>

namespace qor {

namespace profile = platform::profile;

std::filesystem::path QorIniPath() {
    const std::filesystem::path folder = platform::files::settingsDir("qor");
    // An existing file whose name differs only in letter case wins; otherwise the lowercase name
    // is returned, even when no such file exists yet.
    if (auto found = platform::files::findCaseInsensitive(folder, kQorIniName)) return *found;
    return folder / kQorIniName;
}

MidiConfig ReadMidiConfig(const profile::Profile& p, const std::function<bool(int)>& deviceExists) {
    MidiConfig c;
    c.showLevel = p.getInt(kMidiConfigSection, kShowLevelKey, 1) != 0;
    // For example, a stored 7 reads as 2 and -3 as 0.
    c.interrupt = std::clamp(p.getInt(kMidiConfigSection, kInterruptKey, 1), 0, 2);
    c.device = p.getInt(kMidiConfigSection, kDeviceKey, -1);
    // An id the callback does not confirm falls back to the MIDI Mapper (-1), as does any id when
    // no callback is given.
    if (c.device != -1 && !(deviceExists && deviceExists(c.device))) c.device = -1;
    return c;
}

MidiConfig ReadMidiConfig(const std::filesystem::path& ini, const std::function<bool(int)>& deviceExists) {
    auto p = profile::Profile::load(ini);
    // A file that cannot be loaded reads as an empty profile, so every key takes its default.
    return ReadMidiConfig(p ? *p : profile::Profile{}, deviceExists);
}

profile::Result<> WriteMidiConfig(const std::filesystem::path& ini, const MidiConfig& config) {
    auto p = profile::Profile::load(ini);
    if (!p) return std::unexpected(p.error());
    if (auto r = p->setInt(kMidiConfigSection, kShowLevelKey, config.showLevel ? 1 : 0); !r) return r;
    if (auto r = p->setInt(kMidiConfigSection, kInterruptKey, config.interrupt); !r) return r;
    if (auto r = p->setInt(kMidiConfigSection, kDeviceKey, config.device); !r) return r;
    return p->save(ini);
}

profile::Result<> WriteOwnDoNote(const std::filesystem::path& ini, int note) {
    auto p = profile::Profile::load(ini);
    if (!p) return std::unexpected(p.error());
    if (auto r = p->setInt(kUserTransposeSection, kUserTransposeKey, note); !r) return r;
    return p->save(ini);
}

int ReadRepeatIntervalMs(const std::filesystem::path& ini) {
    const int ms = profile::readProfileInt(ini, kMidiConfigSection, kRepeatIntervalKey, 1000);
    // For example, 5000000 becomes 3600000, and a negative value becomes 0.
    return std::clamp(ms, 0, kMaxRepeatIntervalMs);
}

std::string DescribeProfileError(const profile::ProfileError& error) {
    switch (error.kind) {
    case profile::ProfileError::Kind::Read:
        return "設定ファイルを読み込めませんでした。";
    case profile::ProfileError::Kind::Write:
        return "設定ファイルに書き込めませんでした。";
    // Both kinds fall through to the message after the switch.
    case profile::ProfileError::Kind::InvalidName:
    case profile::ProfileError::Kind::InvalidValue:
        break;
    }
    return "設定ファイルに書けない値です。";
}

}  // namespace qor
