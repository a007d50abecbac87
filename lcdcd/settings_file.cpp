/*
 * Keeps the player's settings in an in-memory profile that is loaded once and saved only by
 * commit(), and maps the player's state onto its keys. SettingsFile trims each value it reads to a
 * byte limit and buffers every write until commit(). If the file exists but cannot be read,
 * commit() refuses to save, so the file on disk is kept. The free functions fill and store the
 * general section (window place, choices, colours, volume device) and one section per disc.
 * getDiscKey must run first, because the title, programme, mode and font functions all address
 * st.DiscKey. Several readers write defaults back for missing keys, and a later commit() saves
 * those defaults.
 */
#include "lcdcd/settings_file.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace qxcd {

namespace {

using platform::profile::parseProfileInt;

// A two-character field of a length text as a number, non-digits as 0.
int field(std::string_view text, std::size_t at) {
    // Reading past the end gives 0 rather than failing, so a short length such as "12" yields 0
    // for its second and third fields.
    if (at >= text.size()) return 0;
    return parseProfileInt(text.substr(at, 2));
}

// Only 0..0xFFFFFF passes, so a negative value or one wider than 24 bits is rejected.
bool validColour(int c) { return c >= 0 && c < 16777216; }

// Pads to three digits: track 7 gives "007TRACK" and track 99 gives "099TRACK".
std::string trackKey(int n) {
    char key[16];
    std::snprintf(key, sizeof key, "%03dTRACK", n);
    return key;
}

// Any p other than 1 maps to "P2".
const char* programmeKey(int p) { return p == 1 ? "P1" : "P2"; }

// The font keys of one set: prefix "J_" or "E_".
void readFontSet(const SettingsFile& file, const std::string& section, const std::string& prefix, FontSet& f) {
    // Resetting first means a key missing from this disc's section leaves the default, not a value
    // left over from the last disc.
    f = FontSet{};
    if (auto v = file.readIni(section, prefix + "FONT")) f.name = *v;
    if (auto v = file.readInt(section, prefix + "FONTSIZE")) f.size = static_cast<std::int16_t>(*v);
    // Any non-zero stored flag becomes -1 and zero stays 0.
    if (auto v = file.readInt(section, prefix + "FONTBOLD")) f.bold = *v ? -1 : 0;
    if (auto v = file.readInt(section, prefix + "FONTITALIC")) f.italic = *v ? -1 : 0;
    // Out-of-range bases are pinned: a stored 250 becomes 100.
    if (auto v = file.readInt(section, prefix + "FONTBASE")) f.base = static_cast<std::int16_t>(std::clamp(*v, -100, 100));
}

void writeFontSet(SettingsFile& file, const std::string& section, const std::string& prefix, const FontSet& f) {
    file.writeIni(section, prefix + "FONT", f.name);
    file.writeInt(section, prefix + "FONTSIZE", f.size);
    file.writeInt(section, prefix + "FONTBOLD", f.bold);
    file.writeInt(section, prefix + "FONTITALIC", f.italic);
    file.writeInt(section, prefix + "FONTBASE", f.base);
}

}  // namespace

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) {
    auto loaded = platform::profile::Profile::load(path_);
    if (loaded) {
        profile_ = std::move(*loaded);
        return;
    }
    // With readable_ false, commit() never saves, so the existing file is not replaced by the
    // defaults used from here on.
    readable_ = false;
    // error().file is checked before use because not every load error names a file error; only the
    // size limit gets its own message.
    const bool tooLarge = loaded.error().file && loaded.error().file->kind == platform::files::FileError::Kind::TooLarge;
    problem_ = std::string(tooLarge ? "設定ﾌｧｲﾙが大きすぎて読めません。" : "設定ﾌｧｲﾙを開けません。") + "\n" +
               platform::text::pathForDisplay(path_.native()) + "\n今回は標準の設定で起動します。\n設定ﾌｧｲﾙは書き換えず、設定は保存しません。";
}

// Swapping in an empty string makes the message available exactly once.
std::string SettingsFile::takeProblem() { return std::exchange(problem_, {}); }

std::optional<std::string> SettingsFile::readIni(std::string_view section, std::string_view key) const {
    auto v = profile_.value(section, key);
    // A missing key, an empty value and a lone space all read as absent, so callers fall back to
    // their defaults.
    if (!v || v->empty() || *v == " ") return std::nullopt;
    // Cut inside a character, a lone first byte showed as a stand-in and was written back so.
    v->resize(platform::text::prefixLength(*v, kMaxValueBytes));
    return v;
}

bool SettingsFile::present(std::string_view section, std::string_view key) const {
    return profile_.value(section, key).has_value();
}

// Going through readIni means a blank value counts as missing, and readGeneral then writes its
// default over it.
std::optional<int> SettingsFile::readInt(std::string_view section, std::string_view key) const {
    auto v = readIni(section, key);
    if (!v) return std::nullopt;
    return parseProfileInt(*v);
}

bool SettingsFile::writeIni(std::string_view section, std::string_view key, std::string_view value) {
    return profile_.setString(section, key, value).has_value();
}

bool SettingsFile::writeInt(std::string_view section, std::string_view key, int value) {
    return profile_.setInt(section, key, value).has_value();
}

void SettingsFile::removeKey(std::string_view section, std::string_view key) { profile_.removeKey(section, key); }

bool SettingsFile::commit() {
    // An unchanged profile returns before saveError_ and saveFailed_ are touched, so an earlier
    // failure stays reported until a commit that has something to save.
    if (!profile_.modified()) return true;
    saveError_.clear();
    // Fails without writing anything: the unreadable file is kept as it is on disk.
    if (!readable_) {
        saveError_ = "the settings are not saved: " + platform::text::pathForDisplay(path_) +
                     " could not be read, and is kept as it is";
    } else if (auto saved = profile_.save(path_); !saved) {
        saveError_ = "the settings are not saved: " + saved.error().message;
    }
    saveFailed_ = !saveError_.empty();
    return !saveFailed_;
}

// Worked example: "00:16:53" gives 0 + 16*256 + 53*65536 = 3477504.
std::int32_t identityCode(std::string_view length) {
    return field(length, 0) + field(length, 3) * 256 + field(length, 6) * 65536;
}

void getDiscKey(SettingsFile& file, CdPlayerState& st) {
    st.DiscKey = std::to_string(identityCode(st.Disc_Len));
    st.Track1_Code = identityCode(st.Track_Len[1]);
    // Each clash extends the name already extended: K, K-00, K-00-01, ... The file holds
    // finitely many sections, so a missing one always ends the walk.
    for (int c = 0;; ++c) {
        // A section with no TRACKS key is treated as free: the disc takes that key and the walk
        // stops.
        const auto tracks = file.readInt(st.DiscKey, "TRACKS");
        if (!tracks) return;
        // A section is only a candidate if its track count matches; otherwise the name is
        // extended.
        if (*tracks == st.List_Count[0]) {
            const auto code = file.readInt(st.DiscKey, "TRACK1LEN");
            // A known section without TRACK1LEN is claimed by this disc and gets its code written
            // in.
            if (!code) {
                file.writeInt(st.DiscKey, "TRACK1LEN", st.Track1_Code);
                return;
            }
            if (*code == st.Track1_Code) return;
        }
        // For example, "3477504" becomes "3477504-00" and then "3477504-00-01".
        st.DiscKey += "-" + twoDigits(c);
    }
}

void readTitles(const SettingsFile& file, CdPlayerState& st) {
    st.Disc_Title.clear();
    for (auto& t : st.Track_Title) t.clear();
    // An empty title is the user's blank disc title, not a missing one.
    if (!file.present(st.DiscKey, "TITLE")) return;
    st.Disc_Title = file.readIni(st.DiscKey, "TITLE").value_or("");
    // Capping at kMaxTracks stops a disc reporting more tracks than the table holds from indexing
    // past Track_Title.
    const int n = std::min<int>(st.List_Count[0], kMaxTracks);
    for (int i = 1; i <= n; ++i) st.Track_Title[static_cast<std::size_t>(i)] = file.readIni(st.DiscKey, trackKey(i)).value_or("");
}

void writeTitles(SettingsFile& file, const CdPlayerState& st) {
    // Line breaks are stripped because writeIni rejects a value that is not one line.
    file.writeIni(st.DiscKey, "TITLE", platform::profile::stripLineBreaks(st.Disc_Title));
    const int n = std::min<int>(st.List_Count[0], kMaxTracks);
    for (int i = 1; i <= n; ++i)
        file.writeIni(st.DiscKey, trackKey(i), platform::profile::stripLineBreaks(st.Track_Title[static_cast<std::size_t>(i)]));
}

void readPrograms(const SettingsFile& file, CdPlayerState& st, int p) {
    const auto col = static_cast<std::size_t>(p);
    // Row 0 of the column is zeroed, which marks the programme as not in force.
    st.List_Track[0][col] = 0;
    for (int i = 1; i <= kMaxTracks; ++i) st.List_Track[static_cast<std::size_t>(i)][col] = 0;
    int count = 0;
    // Values shorter than two characters leave the programme empty.
    if (const auto v = file.readIni(st.DiscKey, programmeKey(p)); v && v->size() >= 2) {
        // Only whole tracks of this disc: "00" or a track past the disc would be played as
        // track 0 or read past the track table.
        for (std::size_t at = 0; at + 2 <= v->size() && count < kMaxTracks; at += 2) {
            // Worked example: "030712" on a 10-track disc reads 3 and 7, skips 12, and leaves
            // count at 2.
            const int track = field(*v, at);
            if (track < 1 || track > st.List_Count[0]) continue;
            st.List_Track[static_cast<std::size_t>(++count)][col] = static_cast<std::int16_t>(track);
        }
    }
    st.List_Count[col] = static_cast<std::int16_t>(count);
}

void writePrograms(SettingsFile& file, CdPlayerState& st, int p, const std::vector<int>& tracks) {
    const auto col = static_cast<std::size_t>(p);
    std::string value;
    int count = 0;
    for (const int t : tracks) {
        if (count == kMaxTracks) break;
        // Tracks are checked against the table size, not the disc's track count: {3, 0, 12} stores
        // "0312" with count 2.
        if (t < 1 || t > kMaxTracks) continue;
        st.List_Track[static_cast<std::size_t>(++count)][col] = static_cast<std::int16_t>(t);
        value += twoDigits(t);
    }
    st.List_Count[col] = static_cast<std::int16_t>(count);
    // Removing the key, rather than storing an empty value, makes readPrograms read an empty
    // programme.
    if (count > 0) file.writeIni(st.DiscKey, programmeKey(p), value);
    else file.removeKey(st.DiscKey, programmeKey(p));
}

void readDiscMode(SettingsFile& file, const CdPlayerState& st, Settings& s) {
    const auto one = [&](const char* key, int fallback) {
        if (auto v = file.readInt(st.DiscKey, key)) return *v;
        file.writeInt(st.DiscKey, key, fallback);
        return fallback;
    };
    s.PLAYMODE = one("PLAYMODE", 0);
    s.PROGMODE = one("PROGMODE", 0);
    // A missing PSTYLE32 defaults to 255, unlike the two mode keys, which default to 0.
    s.PSTYLE32 = one("PSTYLE32", 255);
}

void writeDiscMode(SettingsFile& file, const CdPlayerState& st, const Settings& s) {
    file.writeInt(st.DiscKey, "PLAYMODE", s.PLAYMODE);
    file.writeInt(st.DiscKey, "PROGMODE", s.PROGMODE);
    file.writeInt(st.DiscKey, "PSTYLE32", s.PSTYLE32);
}

void readFonts(const SettingsFile& file, const CdPlayerState& st, FontPair& fonts) {
    readFontSet(file, st.DiscKey, "J_", fonts.j);
    readFontSet(file, st.DiscKey, "E_", fonts.e);
}

void writeFonts(SettingsFile& file, const CdPlayerState& st, const FontPair& fonts) {
    writeFontSet(file, st.DiscKey, "J_", fonts.j);
    writeFontSet(file, st.DiscKey, "E_", fonts.e);
}

void readGeneral(SettingsFile& file, Settings& s, ScreenTwips screen) {
    const char* g = kGeneralSection;
    const auto integer = [&](const char* key, int fallback) {
        if (auto v = file.readInt(g, key)) return *v;
        file.writeInt(g, key, fallback);
        return fallback;
    };
    // A stored colour beyond 24 bits is replaced in memory only; the file keeps it.
    const auto colour = [&](const char* key, Colour fallback) {
        const auto v = file.readInt(g, key);
        if (!v) {
            file.writeInt(g, key, fallback);
            return fallback;
        }
        return validColour(*v) ? *v : fallback;
    };
    // A missing position, or one past the screen limit, is reset to 0 both in memory and in the
    // file: TOP 8000 on a 7200-twip screen becomes 0.
    const auto position = [&](const char* key, int limit) {
        const auto v = file.readInt(g, key);
        if (v && *v <= limit) return *v;
        file.writeInt(g, key, 0);
        return 0;
    };
    s.TOP = position("TOP", screen.height);
    s.LEFT = position("LEFT", screen.width);
    s.ENDSAVE = integer("ENDSAVE", 2);
    s.STYLE32 = integer("STYLE32", 0);
    s.INDICATOR = integer("INDICATOR", 0);
    s.QBPRINT = integer("QBPRINT", 1);
    s.PANEL = colour("PANEL", 0);
    s.SEGOFFPR = integer("SEGOFFPR", 0);
    // SEGOFF gets no default written; a missing or out-of-range value becomes -1 in memory only.
    const auto segoff = file.readInt(g, "SEGOFF");
    s.SEGOFF = segoff && validColour(*segoff) ? *segoff : -1;
    s.SEGON = colour("SEGON", rgb(192, 192, 0));
    s.INDON = colour("INDON", rgb(255, 255, 0));
    s.INDOFF = colour("INDOFF", rgb(192, 192, 192));
    s.DBON = colour("DBON", rgb(255, 255, 255));
    s.DBOFF = colour("DBOFF", rgb(192, 192, 192));
    s.TITON = colour("TITON", rgb(255, 255, 255));
    s.AUTOPLAY = integer("AUTOPLAY", 0);
    s.LOADPOS = integer("LOADPOS", 0);
}

void writeGeneral(SettingsFile& file, const Settings& s, std::optional<WindowPosition> position) {
    const char* g = kGeneralSection;
    file.writeInt(g, "ENDSAVE", s.ENDSAVE);
    // Any ENDSAVE other than 2 stores only ENDSAVE itself; the other keys keep their earlier
    // values.
    if (s.ENDSAVE != 2) return;
    // With no position given, TOP and LEFT keep their stored values. Colours are stored separately
    // by writeColors.
    if (position) {
        file.writeInt(g, "TOP", position->top);
        file.writeInt(g, "LEFT", position->left);
    }
    file.writeInt(g, "STYLE32", s.STYLE32);
    file.writeInt(g, "INDICATOR", s.INDICATOR);
    file.writeInt(g, "QBPRINT", s.QBPRINT);
    file.writeInt(g, "SEGOFFPR", s.SEGOFFPR);
    file.writeInt(g, "AUTOPLAY", s.AUTOPLAY);
    file.writeInt(g, "LOADPOS", s.LOADPOS);
}

void writeColors(SettingsFile& file, const Settings& s) {
    const char* g = kGeneralSection;
    file.writeInt(g, "PANEL", s.PANEL);
    file.writeInt(g, "SEGON", s.SEGON);
    file.writeInt(g, "INDON", s.INDON);
    file.writeInt(g, "INDOFF", s.INDOFF);
    file.writeInt(g, "DBON", s.DBON);
    file.writeInt(g, "DBOFF", s.DBOFF);
    file.writeInt(g, "TITON", s.TITON);
}

void writeVolume(SettingsFile& file, const std::string& deviceName) {
    // Line breaks are stripped so the device name is stored as one line.
    file.writeIni(kGeneralSection, "VOL", platform::profile::stripLineBreaks(deviceName));
}

// Returns nullopt for a missing or blank VOL, the same as any readIni.
std::optional<std::string> readVolume(const SettingsFile& file) { return file.readIni(kGeneralSection, "VOL"); }

}  // namespace qxcd
