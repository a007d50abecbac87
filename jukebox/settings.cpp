/*
 * Maps the settings file's keys to Settings fields through one table of descriptors, each saying
 * how a key is read (text, folder, volume word, integer or byte) and how its value is bounded.
 * readSettings and writeSettings both walk that table, so a new key needs one entry. loadSettings
 * and saveSettings wrap them with profile loading and saving and with messages for the user, and
 * saveSettings loads the file first so that other sections and lines are kept.
 */
#include "jukebox/settings.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "jukebox/text_util.h"

#include <algorithm>

namespace jukebox {
namespace {

using platform::profile::Profile;

enum class Kind { Text, Folder, VolumeWord, Integer, Byte };
enum class Bound { None, Choice, Clamp };  // Choice: out of range gives the default

// A key's descriptor: text keys use `text`, numeric keys use `number`, and the six programme keys
// use neither, naming their PROGRM slot through `programme` instead.
struct Key {
    std::string_view name;
    Kind kind;
    std::string Settings::*text = nullptr;
    int Settings::*number = nullptr;
    int programme = -1;  // PROGRM0..5
    Bound bound = Bound::None;
    int lo = 0, hi = 0;
};

Key text(std::string_view n, std::string Settings::*m, Kind k = Kind::Text) { return {n, k, m}; }
Key integer(std::string_view n, int Settings::*m, Bound b = Bound::None, int lo = 0, int hi = 0) {
    return {n, Kind::Integer, nullptr, m, -1, b, lo, hi};
}
Key byte(std::string_view n, int Settings::*m, Bound b, int lo, int hi) {
    return {n, Kind::Byte, nullptr, m, -1, b, lo, hi};
}
// A programme key is a byte that must be 0 or 1, the list for that band; any other value takes the
// default 0.
Key programme(std::string_view n, int band) {
    return {n, Kind::Byte, nullptr, nullptr, band, Bound::Choice, 0, 1};
}

// In the order the settings dialog writes them.
const Key kKeys[] = {
    text("TIMBAND", &Settings::TIMBAND),
    integer("DELUXED", &Settings::DELUXED),
    integer("ATSTART", &Settings::ATSTART, Bound::Choice, 0, 2),
    byte("FIXDPOS", &Settings::FIXDPOS, Bound::Choice, 0, 8),
    byte("ADJUSTH", &Settings::ADJUSTH, Bound::Clamp, 0, 200),
    byte("ADJUSTV", &Settings::ADJUSTV, Bound::Clamp, 0, 200),
    byte("PLAYMOD", &Settings::PLAYMOD, Bound::Choice, 0, 5),
    byte("CYCMODE", &Settings::CYCMODE, Bound::Choice, 0, 1),
    byte("RNDMODE", &Settings::RNDMODE, Bound::Choice, 0, 2),
    text("EASYDIR", &Settings::EASYDIR, Kind::Folder),
    text("LST0DIR", &Settings::LST0DIR, Kind::Folder),
    text("LST1DIR", &Settings::LST1DIR, Kind::Folder),
    text("EDTPATH", &Settings::EDTPATH),
    byte("POSCTRL", &Settings::POSCTRL, Bound::Choice, 0, 1),
    byte("VIWFRNT", &Settings::VIWFRNT, Bound::Choice, 0, 1),
    byte("INTLOCK", &Settings::INTLOCK, Bound::Choice, 0, 1),
    byte("AUTOVOL", &Settings::AUTOVOL, Bound::Choice, 0, 1),
    byte("USEHNT1", &Settings::USEHNT1, Bound::Choice, 0, 1),
    byte("USEHNT2", &Settings::USEHNT2, Bound::Choice, 0, 1),
    programme("PROGRM0", 0), programme("PROGRM1", 1), programme("PROGRM2", 2),
    programme("PROGRM3", 3), programme("PROGRM4", 4), programme("PROGRM5", 5),
    byte("SENDRST", &Settings::SENDRST, Bound::Choice, 0, 3),
    text("CNVTRCP", &Settings::CNVTRCP),
    text("CNVTMCP", &Settings::CNVTMCP),
    text("CNVTR36", &Settings::CNVTR36),
    text("CNVTSNG", &Settings::CNVTSNG),
    text("CNVTMM2", &Settings::CNVTMM2),
    text("CNVTMMC", &Settings::CNVTMMC),
    text("CNVTSEQ", &Settings::CNVTSEQ),
    text("INITVOL", &Settings::INITVOL, Kind::VolumeWord),
    byte("USEFONT", &Settings::USEFONT, Bound::Choice, 0, 1),
    byte("FONTSIZ", &Settings::FONTSIZ, Bound::Clamp, 8, 14),
    byte("AUTOCLS", &Settings::AUTOCLS, Bound::Choice, 0, 1),
    byte("CLSTIME", &Settings::CLSTIME, Bound::Clamp, 10, 60),
};

// Picks the PROGRM slot when the key names one, else the member pointer; the const form reads the
// defaults and the other writes the result.
int& numberOf(Settings& s, const Key& k) { return k.programme >= 0 ? s.PROGRM[static_cast<std::size_t>(k.programme)] : s.*k.number; }
int numberOf(const Settings& s, const Key& k) { return k.programme >= 0 ? s.PROGRM[static_cast<std::size_t>(k.programme)] : s.*k.number; }

// Exactly eight hex digits in either case: "bfffbfff" passes and is upper-cased later.
bool isVolumeWord(std::string_view w) {
    return w.size() == 8 && std::all_of(w.begin(), w.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

}  // namespace

std::string withFinalSlash(std::string_view folder) {
    std::string f(folder);
    // "a" becomes "a/", "a/" stays, and "" stays empty so that an unset folder stays unset.
    if (!f.empty() && f.back() != '/') f += '/';
    return f;
}

Settings readSettings(const Profile& profile) {
    const Settings defaults;
    Settings s;
    for (const Key& k : kKeys) {
        if (k.kind == Kind::Integer || k.kind == Kind::Byte) {
            int fallback = numberOf(defaults, k);
            auto raw = profile.value(kSettingsSection, k.name);
            auto parsed = raw ? parseIntText(*raw) : std::nullopt;
            int v = parsed ? *parsed : fallback;
            // Masking comes before the range test: ADJUSTH=300 keeps 44 (300 & 0xFF), which passes
            // the clamp, so the result is not 200; PLAYMOD=262 becomes 6, which is out of 0..5, so
            // it falls back to 5.
            if (k.kind == Kind::Byte) v &= 0xFF;
            if (k.bound == Bound::Choice && (v < k.lo || v > k.hi)) v = fallback;
            if (k.bound == Bound::Clamp) v = std::clamp(v, k.lo, k.hi);
            numberOf(s, k) = v;
            continue;
        }
        // A lone CR in the file is part of a value; made a blank, so that the value can be saved.
        std::string v = platform::profile::stripLineBreaks(profile.getString(kSettingsSection, k.name, defaults.*k.text));
        v = std::string(platform::text::truncate(v, kMaxSettingText));
        // The slash is added after the cut, so a folder may end up one byte longer than the limit;
        // settingCap leaves a folder's final '/' uncounted for this reason.
        if (k.kind == Kind::Folder) v = withFinalSlash(v);
        if (k.kind == Kind::VolumeWord) {
            // An invalid word is replaced by the default before upper-casing, so the stored value
            // is always eight upper-case hex digits.
            if (!isVolumeWord(v)) v = defaults.*k.text;
            std::transform(v.begin(), v.end(), v.begin(),
                           [](char c) { return (c >= 'a' && c <= 'f') ? static_cast<char>(c - 32) : c; });
        }
        s.*k.text = std::move(v);
    }
    return s;
}

std::expected<void, SettingsError> writeSettings(Profile& profile, const Settings& settings) {
    // Check every value first so that a bad one leaves the profile as it was.
    Profile work = profile;
    for (const Key& k : kKeys) {
        if (k.kind != Kind::Integer && k.kind != Kind::Byte) {
            // readSettings cuts a longer text, so it would come back as another value (a folder
            // as another folder); a folder's final '/' is added back when read.
            const std::string& v = settings.*k.text;
            if (!fitsSettingsFile(v, k.kind == Kind::Folder))
                return std::unexpected(SettingsError{
                    std::string(k.name) + " の値が長すぎます（" + std::to_string(kMaxSettingText) + " バイトまで）",
                    {platform::profile::ProfileError::Kind::InvalidValue, std::string(k.name) + ": value too long", {}}});
        }
        // Values are set on the copy; a rejected one stops the loop before `profile` is touched.
        auto ok = (k.kind == Kind::Integer || k.kind == Kind::Byte)
                      ? work.setInt(kSettingsSection, k.name, numberOf(settings, k))
                      : work.setString(kSettingsSection, k.name, settings.*k.text);
        if (!ok) {
            auto e = ok.error();
            e.message = std::string(k.name) + ": " + e.message;
            // The user message names the key and says whether the value held a control character
            // (InvalidValue) or another character the file cannot hold; the logged cause is
            // prefixed with the key name too.
            std::string text = std::string(k.name) + " の値に" +
                               (e.kind == platform::profile::ProfileError::Kind::InvalidValue
                                    ? "改行などの制御文字が含まれています"
                                    : "書けない文字が含まれています");
            return std::unexpected(SettingsError{std::move(text), std::move(e)});
        }
    }
    // This is reached only when every key was set, so the caller's profile changes all at once or
    // not at all.
    profile = std::move(work);
    return {};
}

fs::path settingsFilePath(const fs::path& folder) {
    if (auto found = platform::files::findCaseInsensitive(folder, kSettingsFileName)) return *found;
    return folder / kSettingsFileName;
}

std::expected<Settings, SettingsError> loadSettings(const fs::path& file) {
    auto profile = Profile::load(file);
    if (!profile) {
        // No Settings comes back on failure; the caller gets the message and the cause and carries
        // on with the defaults itself.
        std::string text = fileMessage("設定ファイル", platform::text::pathForDisplay(file.native()), "を読み込めません（標準の設定を使います）");
        return std::unexpected(SettingsError{std::move(text), profile.error()});
    }
    return readSettings(*profile);
}

std::expected<void, SettingsError> saveSettings(const fs::path& file, const Settings& settings) {
    // `e.message`, when there is one, says which value could not be stored.
    const auto failed = [&](SettingsError e) {
        // An empty message adds nothing; otherwise it is appended in brackets after the
        // save-failure text.
        const std::string why = e.message.empty() ? "" : "（" + e.message + "）";
        e.message = fileMessage("設定ファイル", platform::text::pathForDisplay(file.native()), "に保存できません" + why);
        return std::unexpected(std::move(e));
    };
    // The existing file is loaded first so that the sections and keys this code does not own are
    // written back unchanged.
    auto profile = Profile::load(file);
    if (!profile) return failed({"", profile.error()});
    if (auto ok = writeSettings(*profile, settings); !ok) return failed(ok.error());
    if (auto saved = profile->save(file); !saved) return failed({"", saved.error()});
    return {};
}

Folders resolveFolders(const fs::path& programFolder, const std::vector<std::string>& arguments) {
    // All three folders start as the program folder, and ProgramFolder is never replaced. For
    // example, arguments {"", "D:/b"} leave list 0 in the program folder and move list 1 to D:/b.
    Folders f{programFolder, programFolder, programFolder};
    if (arguments.size() > 0 && !arguments[0].empty()) f.ListFileFolder0 = fs::path(arguments[0]);
    if (arguments.size() > 1 && !arguments[1].empty()) f.ListFileFolder1 = fs::path(arguments[1]);
    return f;
}

}  // namespace jukebox
