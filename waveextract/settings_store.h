#pragma once
// The program's settings store: texts under "VAKUROT\<section>" in the user's registry file,
// as the forms run time kept them per application, section and key.

#include "platform/registry/registry.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace waveextract {

class SettingsStore {
public:
    // The user's store of the program (userRegistryPath("Vakurot")).
    SettingsStore();
    explicit SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

    // The stored text (UTF-8), or `fallback` when it is missing or the store cannot be read.
    std::string GetSetting(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    // False when the store cannot be written (the old file then stays as it was).
    bool SaveSetting(std::string_view section, std::string_view key, std::string_view value);

    const std::filesystem::path& path() const { return file_.path(); }

private:
    platform::registry::RegistryFile file_;
};

}  // namespace waveextract
