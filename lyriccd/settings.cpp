#include "lyriccd/settings.h"

#include "lyriccd/disc_state.h"
#include "platform/profile/profile.h"
#include "platform/text/cp932.h"

namespace zelcdn {

namespace {

using platform::registry::Registry;
using platform::registry::Value;

std::vector<std::uint8_t> colorBytes(std::uint32_t c) {
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16),
            static_cast<std::uint8_t>(c >> 24)};
}

std::uint32_t colorOf(const std::vector<std::uint8_t>& b, std::size_t at = 0) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

}  // namespace

std::optional<Registry> Settings::read() {
    auto r = file_.read();
    if (!r) {
        if (problem_.empty()) problem_ = r.error().message;
        return std::nullopt;
    }
    return std::move(*r);
}

bool Settings::write(const Registry& r) {
    auto s = r.save(file_.path());
    if (!s && problem_.empty() && !reported_) problem_ = s.error().message;
    return s.has_value();
}

std::string Settings::takeProblem() {
    if (reported_) return {};
    if (!problem_.empty()) reported_ = true;
    return problem_;
}

bool Settings::keyExists() {
    auto r = read();
    return r && r->hasKey(kSettingsKey);
}

std::optional<std::string> Settings::workdir() {
    auto r = read();
    if (!r) return std::nullopt;
    auto s = platform::registry::stringValue(*r, kSettingsKey, "workdir");
    if (!s || s->empty() || s->size() > 260) return std::nullopt;
    return s;
}

LoadedSettings Settings::loadOptions(bool workdirValid, VolumeCaps caps) {
    using namespace platform::registry;
    LoadedSettings out;
    for (auto& c : out.clrcust) c = 0x00FFFFFF;
    if (!workdirValid) {
        out.options.dispvol = caps.hasVolume ? 1 : 0;
        return out;
    }
    auto r = read();
    if (!r) {
        out.options.dispvol = caps.hasVolume ? 1 : 0;
        return out;
    }
    const bool hadKey = r->hasKey(kSettingsKey);
    if (!hadKey) (void)r->createKey(kSettingsKey);
    bool changed = !hadKey;
    auto setValue = [&](const char* name, const Value& v) {
        if (r->setValue(kSettingsKey, name, v)) changed = true;
    };

    if (auto f = binaryValue(*r, kSettingsKey, "fontNT", kFontRecordBytes)) {
        std::copy(f->begin(), f->end(), out.captionFont.bytes.begin());
    } else {
        out.captionFont = systemFont();
        setValue("fontNT", Value::binary({out.captionFont.bytes.begin(), out.captionFont.bytes.end()}));
    }
    if (auto c = binaryValue(*r, kSettingsKey, "clrch", 4)) out.clrch = colorOf(*c);
    else setValue("clrch", Value::binary(colorBytes(out.clrch)));
    if (auto c = binaryValue(*r, kSettingsKey, "clrbk", 4)) out.clrbk = colorOf(*c);
    else setValue("clrbk", Value::binary(colorBytes(out.clrbk)));
    if (auto c = binaryValue(*r, kSettingsKey, "clrcust", 64)) {
        for (std::size_t i = 0; i < 16; ++i) out.clrcust[i] = colorOf(*c, 4 * i);
    } else {
        std::vector<std::uint8_t> white;
        for (auto colour : out.clrcust) {
            const auto b = colorBytes(colour);
            white.insert(white.end(), b.begin(), b.end());
        }
        setValue("clrcust", Value::binary(std::move(white)));
    }
    // An option is on only when its value is exactly 1.
    auto option = [&](const char* name) -> std::optional<int> {
        auto v = dwordValue(*r, kSettingsKey, name);
        if (!v) return std::nullopt;
        return *v == 1 ? 1 : 0;
    };
    out.options.repeat = option("repeat").value_or(0);
    out.options.dispsong = option("dispsong").value_or(0);
    out.options.save = option("save").value_or(0);
    if (auto v = option("dispvol")) out.options.dispvol = *v;
    else {
        out.options.dispvol = caps.hasVolume ? 1 : 0;
        setValue("dispvol", Value::dword(static_cast<std::uint32_t>(out.options.dispvol)));
    }
    if (auto v = option("exchange")) out.options.exchange = *v;
    else setValue("exchange", Value::dword(0));
    if (auto v = option("keyboard")) out.options.keyboard = *v;
    else setValue("keyboard", Value::dword(0));
    if (!caps.hasVolume) out.options.dispvol = 0;
    if (!caps.hasVolume || !caps.stereo) out.options.exchange = 0;

    if (changed) write(*r);
    return out;
}

void Settings::writeFirstSetup(VolumeCaps caps) {
    writeInts({{"repeat", 0}, {"dispsong", 1}, {"save", 0}, {"dispvol", caps.hasVolume ? 1 : 0}, {"exchange", 0}});
}

bool Settings::storeWorkdir(const std::string& workdirCp932) {
    auto r = read();
    if (!r) return false;
    if (!r->createKey(kSettingsKey)) return false;
    if (!r->setValue(kSettingsKey, "workdir", Value::string(workdirCp932))) return false;
    return write(*r);
}

std::optional<std::int32_t> Settings::readInt(const char* name) {
    auto r = read();
    if (!r) return std::nullopt;
    auto v = platform::registry::dwordValue(*r, kSettingsKey, name);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

bool Settings::writeInt(const char* name, std::int32_t value) { return writeInts({{name, value}}); }

bool Settings::writeInts(std::initializer_list<std::pair<const char*, std::int32_t>> values) {
    auto r = read();
    if (!r) return false;
    if (!r->createKey(kSettingsKey)) return false;
    for (const auto& [name, v] : values)
        if (!r->setValue(kSettingsKey, name, Value::dword(static_cast<std::uint32_t>(v)))) return false;
    return write(*r);
}

bool Settings::writeBinary(const char* name, const std::vector<std::uint8_t>& bytes) {
    auto r = read();
    if (!r) return false;
    if (!r->createKey(kSettingsKey)) return false;
    if (!r->setValue(kSettingsKey, name, Value::binary(bytes))) return false;
    return write(*r);
}

fs::path workdirPath(const std::string& workdirCp932) { return fs::path(platform::text::toUtf8(workdirCp932)); }

bool checkWorkdir(const std::string& workdirCp932) {
    if (workdirCp932.empty()) return false;
    return platform::profile::readProfileInt(workdirPath(workdirCp932) / kMarkerFile, "ZELCD", "init", kMissingInt) !=
           kMissingInt;
}

WorkdirAnswer acceptWorkdir(const std::string& typedUtf8, Settings& settings, std::string& workdirCp932) {
    auto cp932 = platform::text::utf8ToCp932(typedUtf8, platform::text::Conversion::Strict);
    if (!cp932) return WorkdirAnswer::CannotCreate;  // a name the store cannot keep
    std::string dir = std::move(*cp932);
    if (dir.empty() || dir.size() > kMaxWorkdirBytes) return WorkdirAnswer::EmptyOrTooLong;
    // A full path here starts at the root; one or two characters cannot name a folder of ours.
    if (dir.size() <= 2 || dir.front() != '/') return WorkdirAnswer::NotFullPath;
    if (dir.back() == '/' || dir.back() == '\\') dir.pop_back();

    const fs::path folder = workdirPath(dir);
    const fs::path marker = folder / kMarkerFile;
    if (!platform::profile::writeProfileString(marker, "ZELCD", "init", "1")) {
        std::error_code ec;
        if (!fs::create_directory(folder, ec) && !fs::is_directory(folder)) return WorkdirAnswer::CannotCreate;
        if (!platform::profile::writeProfileString(marker, "ZELCD", "init", "1")) return WorkdirAnswer::CannotCreate;
    }
    settings.storeWorkdir(dir);
    workdirCp932 = dir;
    return WorkdirAnswer::Accepted;
}

}  // namespace zelcdn
