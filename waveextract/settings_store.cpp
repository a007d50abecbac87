/*
 * Stores setting texts as CP932 in the user's registry file, under kAppKey, a backslash and the
 * section. SettingsStore reads the file at first access and keeps that result, a failed read
 * included, so an unreadable file is neither reread nor saved over. Each save changes a copy,
 * writes it, and replaces the cached registry only after the write succeeded.
 */
#include "waveextract/settings_store.h"

#include "platform/text/cp932.h"
#include "waveextract/texts.h"

namespace waveextract {
namespace {

std::string sectionKey(std::string_view section) { return std::string(kAppKey) + "\\" + std::string(section); }

}  // namespace

std::string SettingsAccess::GetSetting(std::string_view section, std::string_view key, std::string_view fallback) const {
    const auto value = GetSettingBytes(section, key);
    return value ? platform::text::toUtf8(*value) : std::string(fallback);
}

bool SettingsAccess::SaveSetting(std::string_view section, std::string_view key, std::string_view value) {
    return SaveSettingBytes(section, key, platform::text::toCp932(value));
}

SettingsStore::SettingsStore() : file_(platform::registry::userRegistryPath(kProgramName)) {}

platform::registry::Result<platform::registry::Registry>& SettingsStore::loaded() const {
    // An error result is cached as well, so every later call sees the same error.
    if (!store_) store_ = file_.read();
    return *store_;
}

std::optional<std::string> SettingsStore::GetSettingBytes(std::string_view section, std::string_view key) const {
    const auto& store = loaded();
    return store ? platform::registry::stringValue(*store, sectionKey(section), key) : std::nullopt;
}

bool SettingsStore::SaveSettingBytes(std::string_view section, std::string_view key, std::string_view cp932) {
    auto& store = loaded();
    if (!store) {
        failure_ = store.error().message;
        return false;
    }
    const std::string path = sectionKey(section);
    platform::registry::Registry changed = *store;
    platform::registry::Result<> done = changed.createKey(path);
    if (done) done = changed.setValue(path, key, platform::registry::Value::string(cp932));
    if (done) done = changed.save(file_.path());
    if (!done) {
        failure_ = done.error().message;
        return false;
    }
    *store = std::move(changed);
    return true;
}

}  // namespace waveextract
