/*
 * Keeps the player's settings in a per-user registry store that store() reads once, on first use.
 * Every change is made in that in-memory copy and saved to the file at once. writable() is the
 * gate for all writers: it gives nullptr when the store could not be read, so such a file is never
 * written over, and the run uses defaults plus any work directory salvaged from its readable
 * lines. A load or save failure becomes one user message in problem_, handed out once by
 * takeProblem() or takeProblemLine(). Free functions read an older version's profile file and
 * check, accept and mark the work directory through its marker file.
 */
#include "lyriccd/settings.h"

#include "lyriccd/disc_state.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/text/cp932.h"
#include "platform/text/cp932_paths.h"

#include <algorithm>

namespace zelcdn {

namespace {

using platform::registry::Registry;
using platform::registry::RegistryError;
using platform::registry::Value;

// Splits a colour into 4 bytes, low byte first: 0x00123456 gives {0x56, 0x34, 0x12, 0x00}, the
// layout colorOf reads back.
std::vector<std::uint8_t> colorBytes(std::uint32_t c) {
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16),
            static_cast<std::uint8_t>(c >> 24)};
}

// Inverse of colorBytes over the 4 bytes starting at `at`. The caller must supply at least at + 4
// bytes, as the fixed lengths asked of binaryValue and the 64-byte custom block (at up to 60) do.
std::uint32_t colorOf(const std::vector<std::uint8_t>& b, std::size_t at = 0) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// What the user is told of a store that exists but cannot be read.
std::string unreadableText(const fs::path& file, const RegistryError& e) {
    std::string what = e.kind != RegistryError::Kind::Corrupt ? "設定ﾌｧｲﾙを開けません。"
                       : e.line == 0 ? "設定ﾌｧｲﾙが大きすぎて読めません。"
                                     : "設定ﾌｧｲﾙの " + std::to_string(e.line) + " 行目が読めません。";
    // The path is shown through pathForDisplay, between the cause and the notice that defaults are
    // used and nothing is saved.
    return what + "\n" + platform::text::pathForDisplay(file.native()) +
           "\n今回は標準の設定で起動します。\n設定ﾌｧｲﾙは書き換えず、設定は保存しません。";
}

}  // namespace

Registry& Settings::store() {
    if (loaded_) return store_;
    // Set before loading, so a failed load is not retried and its problem is worded only once.
    loaded_ = true;
    auto s = Registry::loadSalvaging(path_);
    if (!s.error) {
        store_ = std::move(s.registry);
        return store_;
    }
    // On error store_ stays the empty Registry, so reads find no key and give defaults. The work
    // directory is still taken from the partly read copy and kept apart in salvagedWorkdir_.
    unreadable_ = true;
    problem_ = unreadableText(path_, *s.error);
    salvagedWorkdir_ = platform::registry::stringValue(s.registry, kSettingsKey, "workdir");
    return store_;
}

Registry* Settings::writable() {
    Registry& r = store();
    // An unreadable store yields nullptr before createKey, so its copy never gains a key and
    // save() is never reached for it.
    if (unreadable_ || !r.createKey(kSettingsKey)) return nullptr;
    return &r;
}

bool Settings::save() {
    auto s = store_.save(path_);
    // Only the first problem of the run is kept, and none is kept once one was reported. cause_
    // holds the file error for takeProblemLine.
    if (!s && problem_.empty() && !reported_) {
        problem_ = "設定ﾌｧｲﾙに書き込めません。\n" + platform::text::pathForDisplay(path_.native()) + "\n設定は保存されません。";
        cause_ = s.error().message;
    }
    return s.has_value();
}

std::string Settings::takeProblem() {
    // Once reported, every later call gives empty. reported_ is set only when there is a message,
    // so asking early does not use up a later problem.
    if (reported_) return {};
    if (!problem_.empty()) reported_ = true;
    return problem_;
}

std::string Settings::takeProblemLine() {
    // Shares reported_ with takeProblem, so the message goes out once, through whichever is called
    // first.
    if (reported_ || problem_.empty()) return {};
    reported_ = true;
    // The cause names the file; without one the message's own lines do.
    if (!cause_.empty()) return "設定ﾌｧｲﾙに書き込めません。設定は保存されません。 (" + cause_ + ")";
    // An unreadable-store message spans several lines; joined with spaces it fits one line of
    // standard error.
    std::string line = problem_;
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

bool Settings::unreadable() {
    store();
    return unreadable_;
}

// An unreadable store leaves store_ empty, so this is false for it.
bool Settings::keyExists() { return store().hasKey(kSettingsKey); }

std::optional<std::string> Settings::workdir() {
    auto s = unreadable() ? salvagedWorkdir_ : platform::registry::stringValue(store_, kSettingsKey, "workdir");
    // An empty value is dropped, and so is one of 261 bytes or more; 260 bytes passes.
    if (!s || s->empty() || s->size() > 260) return std::nullopt;
    return s;
}

LoadedSettings Settings::loadOptions(bool workdirValid, VolumeCaps caps) {
    using namespace platform::registry;
    LoadedSettings out;
    // Custom colours default to white, which stays when clrcust is missing or not read.
    for (auto& c : out.clrcust) c = 0x00FFFFFF;
    // Without a valid work directory nothing is read or written; only dispvol follows the device.
    if (!workdirValid) {
        out.options.dispvol = caps.hasVolume ? 1 : 0;
        return out;
    }
    // A store that cannot be read gives every default and keeps them to itself.
    Registry defaults;
    // The scratch Registry takes the defaults written back, so an unreadable file's copy is
    // untouched and the save below is skipped.
    Registry* r = unreadable() ? &defaults : &store_;
    const bool hadKey = r->hasKey(kSettingsKey);
    if (!hadKey) (void)r->createKey(kSettingsKey);
    // A key created here counts as a change even when every value is present, so the new key gets
    // saved.
    bool changed = !hadKey;
    // changed is raised only by a setValue that reports success, so values already present cost no
    // save.
    auto setValue = [&](const char* name, const Value& v) {
        if (r->setValue(kSettingsKey, name, v)) changed = true;
    };

    // Each binary value is asked for at its fixed length. When that read gives nothing, the
    // default is used and written back.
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
        // Any other stored number, such as 2, reads as 0 but counts as present, so no default is
        // written over it.
        return *v == 1 ? 1 : 0;
    };
    // These three fall back to 0 without writing a default.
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
    // volindex is not read into the result. It is only seeded when missing and when the device
    // reports an index of 0 or more.
    if (!dwordValue(*r, kSettingsKey, "volindex") && caps.volindex >= 0)
        setValue("volindex", Value::dword(static_cast<std::uint32_t>(caps.volindex)));
    // These device limits apply after the write-backs, so a stored 1 stays in the store while this
    // run uses 0.
    if (!caps.hasVolume) out.options.dispvol = 0;
    if (!caps.hasVolume || !caps.stereo) out.options.exchange = 0;

    // Only the real store is saved; with the scratch Registry nothing reaches the file.
    if (changed && r == &store_) save();
    return out;
}

void Settings::writeFirstSetup(VolumeCaps caps) {
    writeInts({{"repeat", 0}, {"dispsong", 1}, {"save", 0}, {"dispvol", caps.hasVolume ? 1 : 0}, {"exchange", 0}});
}

bool Settings::storeWorkdir(const std::string& workdirCp932) {
    Registry* r = writable();
    // Short-circuits: without a writable key nothing is set, and a false from setValue skips the
    // save.
    return r && r->setValue(kSettingsKey, "workdir", Value::string(workdirCp932)) && save();
}

std::optional<platform::profile::Profile> legacySettings(const fs::path& folder) {
    const auto file = platform::files::findCaseInsensitive(folder, kMarkerFile);
    if (!file) return std::nullopt;
    auto p = platform::profile::Profile::load(*file);
    if (!p) return std::nullopt;
    return std::move(*p);
}

std::string legacyWorkdir(const platform::profile::Profile& legacy) {
    const std::string dir = legacy.getString(kLegacySection, "workdir", "");
    // Cut inside a character, a lone first byte would name another folder.
    return std::string(platform::text::truncate(dir, 260));
}

bool Settings::migrate(const platform::profile::Profile& legacy, const std::string& workdirCp932, VolumeCaps caps) {
    Registry* r = writable();
    if (!r) return false;
    // text gives the raw string and integer maps the kMissingInt sentinel to nullopt. set ignores
    // setValue's result, so one refused value does not stop the copy.
    auto text = [&](const char* key) { return legacy.value(kLegacySection, key); };
    auto integer = [&](const char* key) -> std::optional<int> {
        const int v = legacy.getInt(kLegacySection, key, kMissingInt);
        if (v == kMissingInt) return std::nullopt;
        return v;
    };
    auto set = [&](const char* name, Value v) { (void)r->setValue(kSettingsKey, name, std::move(v)); };

    set("workdir", Value::string(workdirCp932));
    // A value shorter than its coding counts as missing, as a short stored value does.
    FontRecord font = systemFont();
    if (auto t = text("fontNT")) {
        // A fontNT text that decodeFontText rejects leaves the system font.
        if (auto f = decodeFontText(*t)) font = *f;
    }
    set("fontNT", Value::binary({font.bytes.begin(), font.bytes.end()}));
    auto colour = [&](const char* key, std::uint32_t fallback) {
        std::optional<std::uint32_t> c;
        // A colour that is missing, or that hex8_to_int does not read, gets the fallback.
        if (auto t = text(key)) c = hex8_to_int(*t);
        set(key, Value::binary(colorBytes(c.value_or(fallback))));
    };
    colour("clrch", kWindowTextColor);
    colour("clrbk", kWindowColor);
    std::vector<std::uint8_t> custom;
    // clrcust needs 16 colours of 8 hex digits, 128 characters; text past that is ignored. One bad
    // group discards them all and leaves white.
    if (auto t = text("clrcust"); t && t->size() >= 128) {
        for (std::size_t i = 0; i < 16; ++i) {
            const auto c = hex8_to_int(std::string_view(*t).substr(8 * i, 8));
            if (!c) {
                custom.clear();
                break;
            }
            const auto b = colorBytes(*c);
            custom.insert(custom.end(), b.begin(), b.end());
        }
    }
    if (custom.empty())
        for (int i = 0; i < 16; ++i) {
            const auto b = colorBytes(0x00FFFFFF);
            custom.insert(custom.end(), b.begin(), b.end());
        }
    set("clrcust", Value::binary(std::move(custom)));
    // Only a stored 1 turns these options on; a missing value or any other number writes 0. The
    // next two lines differ: dispvol is on unless stored as 0, so a missing dispvol gives 1 on a
    // device with volume, while exchange needs volume, stereo and a stored 1.
    for (const char* key : {"repeat", "dispsong", "save", "keyboard"})
        set(key, Value::dword(integer(key) == 1 ? 1u : 0u));
    set("dispvol", Value::dword(caps.hasVolume && integer("dispvol") != 0 ? 1u : 0u));
    set("exchange", Value::dword(caps.hasVolume && caps.stereo && integer("exchange") == 1 ? 1u : 0u));
    // Window positions are copied only when present. A negative value keeps its bits: -8 is stored
    // as 0xFFFFFFF8, which readInt turns back into -8.
    for (const char* key : {"left", "top", "songleft", "songtop"})
        if (auto v = integer(key)) set(key, Value::dword(static_cast<std::uint32_t>(*v)));
    // Every value above goes out in this one save, and its result is migrate's.
    return save();
}

std::optional<std::int32_t> Settings::readInt(const char* name) {
    // Reads through store() rather than writable(), so it also works on an unreadable store and
    // gives nullopt there.
    auto v = platform::registry::dwordValue(store(), kSettingsKey, name);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

bool Settings::writeInt(const char* name, std::int32_t value) { return writeInts({{name, value}}); }

bool Settings::writeInts(std::initializer_list<std::pair<const char*, std::int32_t>> values) {
    Registry* r = writable();
    if (!r) return false;
    // The first value refused ends the loop with false, before the save.
    for (const auto& [name, v] : values)
        if (!r->setValue(kSettingsKey, name, Value::dword(static_cast<std::uint32_t>(v)))) return false;
    return save();
}

bool Settings::writeBinary(const char* name, const std::vector<std::uint8_t>& bytes) {
    Registry* r = writable();
    return r && r->setValue(kSettingsKey, name, Value::binary(bytes)) && save();
}

bool Settings::writeColor(const char* name, std::uint32_t color) { return writeBinary(name, colorBytes(color)); }

bool Settings::writeCustomColors(const std::array<std::uint32_t, 16>& colors) {
    std::vector<std::uint8_t> bytes;
    for (auto c : colors) {
        const auto b = colorBytes(c);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return writeBinary("clrcust", bytes);
}

bool Settings::deleteValues(std::initializer_list<const char*> names) {
    Registry* r = writable();
    if (!r) return false;
    bool removed = false;
    // The delete comes first in the ||, so every name is still deleted after one was removed.
    for (const char* name : names) removed = r->deleteValue(kSettingsKey, name) || removed;
    // Saved only when something was removed; nothing to delete counts as success.
    return !removed || save();
}

// A folder named in CP932 bytes on disk (an old Windows disk's) is reached by its bytes.
fs::path workdirPath(const std::string& workdirCp932) { return fs::path(platform::text::cp932PathOnDisk(workdirCp932)); }

fs::path markerFile(const fs::path& workdir) {
    return platform::files::findCaseInsensitive(workdir, kMarkerFile).value_or(workdir / kMarkerFile);
}

bool checkWorkdir(const std::string& workdirCp932) {
    if (workdirCp932.empty()) return false;
    // Any init value counts, 0 included; only its absence, read as kMissingInt, fails.
    return platform::profile::readProfileInt(markerFile(workdirPath(workdirCp932)), "ZELCD", "init", kMissingInt) !=
           kMissingInt;
}

WorkdirAnswer acceptWorkdir(const std::string& typedUtf8, Settings& settings, std::string& workdirCp932,
                            std::string_view loadedCp932) {
    // The names left as loaded keep their bytes; a name the store cannot keep, or whose CP932
    // form reads as another name ("〜" as "～"), would make and keep a folder the user did not type.
    // A text past the player's bytes is refused before any folder is looked at; the final '/' is
    // dropped below, so it does not count.
    using platform::text::PathCap;
    using platform::text::PathRefusal;
    // Turns the typed UTF-8 into CP932 against the loaded bytes, capped at kMaxWorkdirBytes for
    // the whole path; a final slash is free of the cap.
    auto cp932 = platform::text::editedPathOrRefusal(loadedCp932, typedUtf8, platform::text::PathBytes::Cp932,
                                                     {kMaxWorkdirBytes, PathCap::Of::Path, PathCap::FinalSlash::Free});
    // Length refusals map to EmptyOrTooLong, and every other refusal maps to CannotCreate.
    if (!cp932)
        return cp932.error() == PathRefusal::TooLong || cp932.error() == PathRefusal::OverCap ? WorkdirAnswer::EmptyOrTooLong
                                                                                               : WorkdirAnswer::CannotCreate;
    std::string dir = std::move(*cp932);
    if (dir.empty()) return WorkdirAnswer::EmptyOrTooLong;
    // A full path here starts at the root; one or two characters cannot name a folder of ours.
    if (dir.size() <= 2 || dir.front() != '/') return WorkdirAnswer::NotFullPath;
    // A final '/' always goes: "/home/u/zel/" is stored as "/home/u/zel".
    if (dir.back() == '/') {
        dir.pop_back();
    } else if (typedUtf8.ends_with('\\') && dir.back() == '\\' && dir != loadedCp932) {
        // Only '/' separates here: a final '\' is a Windows habit, dropped unless the folder
        // named with it is there (as the start folder the box was filled with is). The box's
        // text says whether one stands there: a final 5C byte may end 表 or ソ, and a name kept
        // in its UTF-8 bytes is no CP932.
        std::error_code noFolder;
        // Kept when a folder with the '\' in its name exists; otherwise dropped.
        if (!fs::is_directory(workdirPath(dir), noFolder)) dir.pop_back();
    }

    const fs::path folder = workdirPath(dir);
    const fs::path marker = markerFile(folder);
    // The marker is tried first in case the folder already exists. Only on failure is one level
    // created and the write retried.
    if (!platform::profile::writeProfileString(marker, "ZELCD", "init", "1")) {
        // A link loop or a folder we may not enter is refused here too, never thrown.
        std::error_code made, looked;
        // create_directory gives false both for an existing folder and for a failure, so
        // is_directory tells the two apart.
        if (!fs::create_directory(folder, made) && !fs::is_directory(folder, looked))
            return WorkdirAnswer::CannotCreate;
        if (!platform::profile::writeProfileString(marker, "ZELCD", "init", "1")) return WorkdirAnswer::CannotCreate;
    }
    // Its result does not change the answer; a failed save is kept as the settings' problem for
    // takeProblem.
    settings.storeWorkdir(dir);
    // workdirCp932 changes only on Accepted.
    workdirCp932 = dir;
    return WorkdirAnswer::Accepted;
}

}  // namespace zelcdn
