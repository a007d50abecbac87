#include "waveextract/settings_store.h"

#include "platform/text/cp932.h"
#include "waveextract/texts.h"

namespace waveextract {
namespace {

std::string sectionKey(std::string_view section) { return std::string(kAppKey) + "\\" + std::string(section); }

}  // namespace

SettingsStore::SettingsStore() : file_(platform::registry::userRegistryPath(kProgramName)) {}

platform::registry::Result<platform::registry::Registry>& SettingsStore::loaded() const {
    if (!store_) store_ = file_.read();
    return *store_;
}

std::string SettingsStore::GetSetting(std::string_view section, std::string_view key, std::string_view fallback) const {
    const auto& store = loaded();
    const auto value = store ? platform::registry::stringValue(*store, sectionKey(section), key) : std::nullopt;
    if (!value) return std::string(fallback);
    return platform::text::toUtf8(*value);
}

bool SettingsStore::SaveSetting(std::string_view section, std::string_view key, std::string_view value) {
    auto& store = loaded();
    if (!store) {
        failure_ = store.error().message;
        return false;
    }
    const std::string path = sectionKey(section);
    platform::registry::Registry changed = *store;
    platform::registry::Result<> done = changed.createKey(path);
    if (done) done = changed.setValue(path, key, platform::registry::Value::string(platform::text::toCp932(value)));
    if (done) done = changed.save(file_.path());
    if (!done) {
        failure_ = done.error().message;
        return false;
    }
    *store = std::move(changed);
    return true;
}

}  // namespace waveextract
