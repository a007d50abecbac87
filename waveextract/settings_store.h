#pragma once
// The program's settings store: texts under "VAKUROT\<section>" in the user's registry file,
// as the forms run time kept them per application, section and key.

#include "platform/registry/registry.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace waveextract {

// Texts addressed by section and key under the program's key, kept in CP932 as the store holds
// them.
class SettingsAccess {
public:
    virtual ~SettingsAccess() = default;
    // The stored text (UTF-8), or `fallback` when it is missing or the store cannot be read.
    std::string GetSetting(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    // False when the store cannot be written.
    bool SaveSetting(std::string_view section, std::string_view key, std::string_view value);
    // The CP932 bytes stored; none when they are missing or the store cannot be read.
    virtual std::optional<std::string> GetSettingBytes(std::string_view section, std::string_view key) const = 0;
    virtual bool SaveSettingBytes(std::string_view section, std::string_view key, std::string_view cp932) = 0;
};

// Settings held in memory only (tests, fuzzing).
class MemorySettings : public SettingsAccess {
public:
    std::optional<std::string> GetSettingBytes(std::string_view section, std::string_view key) const override {
        const auto it = values_.find({std::string(section), std::string(key)});
        return it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool SaveSettingBytes(std::string_view section, std::string_view key, std::string_view cp932) override {
        values_[{std::string(section), std::string(key)}] = std::string(cp932);
        return true;
    }

private:
    std::map<std::pair<std::string, std::string>, std::string> values_;
};

// The file is read once, at the first call; every change is written through at once (the old
// file stays when the write fails). A file that cannot be read is not written over.
class SettingsStore : public SettingsAccess {
public:
    // The user's store of the program (userRegistryPath("Vakurot")).
    SettingsStore();
    explicit SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

    std::optional<std::string> GetSettingBytes(std::string_view section, std::string_view key) const override;
    // False when the store cannot be written (the old file then stays as it was).
    bool SaveSettingBytes(std::string_view section, std::string_view key, std::string_view cp932) override;

    const std::filesystem::path& path() const { return file_.path(); }
    // Why the last failed save failed (the file's error, English with the path): a later
    // save that works leaves it, so that it still explains a run of saves with a failure in it.
    const std::string& failure() const { return failure_; }

private:
    // The store as read, with the changes written since.
    platform::registry::Result<platform::registry::Registry>& loaded() const;

    platform::registry::RegistryFile file_;
    mutable std::optional<platform::registry::Result<platform::registry::Registry>> store_;
    std::string failure_;
};

}  // namespace waveextract
