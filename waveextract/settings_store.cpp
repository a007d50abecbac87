#include "waveextract/settings_store.h"

#include "platform/text/cp932.h"
#include "waveextract/texts.h"

namespace waveextract {
namespace {

std::string sectionKey(std::string_view section) { return std::string(kAppKey) + "\\" + std::string(section); }

}  // namespace

SettingsStore::SettingsStore() : file_(platform::registry::userRegistryPath(kProgramName)) {}

std::string SettingsStore::GetSetting(std::string_view section, std::string_view key, std::string_view fallback) const {
    const auto value = file_.query(sectionKey(section), key);
    if (!value || !*value || (*value)->type != platform::registry::ValueType::String) return std::string(fallback);
    const auto& data = (*value)->data;
    return platform::text::toUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

bool SettingsStore::SaveSetting(std::string_view section, std::string_view key, std::string_view value) {
    const std::string path = sectionKey(section);
    if (!file_.createKey(path)) return false;
    return file_.set(path, key, platform::registry::Value::string(platform::text::toCp932(value))).has_value();
}

}  // namespace waveextract
