/*
 * Keeps one disc's settings file, named from its track count and length, and caches the parsed
 * profile between reads. open() finds or creates the file, fills in a new disc's sections or
 * repairs a known disc's order, font and colour keys, and returns the play order through its
 * argument. Reads go through shared(), which reloads only when the file's stamp changed or the
 * last read came too soon after the file's modification. Writes load a copy, edit it and save(),
 * which refreshes the cache. With no file open, reads give nothing or defaults and writes do
 * nothing.
 */
#include "lyriccd/disc_file.h"

#include "lyriccd/font_record.h"
#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <sys/stat.h>

namespace zelcdn {

namespace {

using platform::profile::Profile;
using platform::text::toCp932;

// Only a Read error stays Read; every other profile error kind becomes Write.
DiscFileError fromProfile(const platform::profile::ProfileError& e, const fs::path& path) {
    DiscFileError out;
    out.kind = e.kind == platform::profile::ProfileError::Kind::Read ? DiscFileError::Kind::Read
                                                                     : DiscFileError::Kind::Write;
    out.path = path;
    out.message = e.message;
    return out;
}

std::string numberKey(int n) { return std::to_string(n); }

void setOrder(Profile& p, const PlayOrder& order) {
    const std::string section = disc_keys::orderSection();
    (void)p.setInt(section, "numplay", order.count);
    // count 3 writes numplay=3 and keys "1", "2", "3"; failed sets are ignored here.
    for (int i = 1; i <= order.count; ++i) (void)p.setInt(section, numberKey(i), order.entries[static_cast<std::size_t>(i)]);
}

}  // namespace

std::optional<std::string> textOf(const Profile& p, std::string_view section, std::string_view key) {
    // A missing key is told apart by the kMissingText default, so a key that really holds that
    // text also reads as missing.
    std::string v = p.getString(section, key, kMissingText);
    if (v == kMissingText) return std::nullopt;
    return v;
}

std::optional<int> intOf(const Profile& p, std::string_view section, std::string_view key) {
    const int v = p.getInt(section, key, kMissingInt);
    if (v == kMissingInt) return std::nullopt;
    return v;
}

void DiscFile::close() {
    path_.clear();
    // A fresh Cache drops the cached profile, so no later read returns the old disc's data.
    cache_ = std::make_shared<Cache>();
}

DiscFile::Stamp DiscFile::stamp() const {
    struct ::stat st {};
    // A failed stat, as for a missing file, gives the default Stamp, whose exists is false.
    if (::stat(path_.c_str(), &st) != 0) return {};
    // Time, size and inode together: a file replaced under the same time and size still shows a
    // new inode.
    return {true, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_ino)};
}

DiscResult<std::shared_ptr<const Profile>> DiscFile::shared() const {
    // With no file open, reads see an empty profile rather than an error.
    if (!active()) return std::make_shared<const Profile>();
    // Taken before the read: a change during it shows at the next look.
    const Stamp now = stamp();
    // The cache serves only when a profile is held, its read was settled, and the stamp is
    // unchanged.
    if (cache_->profile && cache_->settled && cache_->stamp == now) return cache_->profile;
    auto p = Profile::load(path_);
    if (!p) return std::unexpected(fromProfile(p.error(), path_));
    // File times move in clock ticks of a few milliseconds; a change older than this margin
    // when it was read cannot hide behind an unchanged stamp.
    constexpr std::int64_t kSettledNs = 100'000'000;
    const std::int64_t wallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
    cache_->stamp = now;
    // Example: a file modified 50 ms before the read is not settled, so the next look reloads even
    // with an equal stamp. A read made more than 100 ms after the modification is trusted.
    cache_->settled = !now.exists || wallNs - now.modifiedNs > kSettledNs;
    cache_->profile = std::make_shared<const Profile>(std::move(*p));
    return cache_->profile;
}

DiscResult<Profile> DiscFile::load() const {
    auto p = shared();
    if (!p) return std::unexpected(p.error());
    // Returns a copy, so callers can edit it without touching the cached profile.
    return **p;
}

DiscResult<> DiscFile::save(Profile p) const {
    if (auto saved = p.save(path_); !saved) return std::unexpected(fromProfile(saved.error(), path_));
    // What was just written is what the file holds.
    cache_->stamp = stamp();
    cache_->settled = true;
    cache_->profile = std::make_shared<const Profile>(std::move(p));
    return {};
}

DiscResult<> DiscFile::change(const std::function<void(Profile&)>& edit) const {
    if (!active()) return {};
    auto p = load();
    if (!p) return std::unexpected(p.error());
    edit(*p);
    // An edit that changes nothing writes nothing.
    if (!p->modified()) return {};
    return save(std::move(*p));
}

namespace disc_keys {
std::string mainSection() { return "ZELCD"; }
std::string namesSection() { return toCp932("曲名"); }
std::string fontSection() { return toCp932("ﾌｫﾝﾄNT"); }
std::string textColorSection() { return toCp932("文字色"); }
std::string backgroundColorSection() { return toCp932("背景色"); }
std::string timesSection(int track) { return toCp932("時刻_") + std::to_string(track); }
std::string linesSection(int track) { return toCp932("歌詞_") + std::to_string(track); }
std::string orderSection() { return toCp932("再生順序"); }
std::string noTitle() { return toCp932("ﾀｲﾄﾙ未入力"); }
std::string noArtist() { return toCp932("ｱｰﾃｨｽﾄ未入力"); }
std::string noSongName() { return toCp932("曲名未入力"); }
std::string noLyric() { return toCp932("歌詞未入力"); }
}  // namespace disc_keys

PlayOrder PlayOrder::identity(int trackCount) {
    PlayOrder o;
    o.count = std::clamp(trackCount, 0, kMaxTracks);
    for (int i = 1; i <= o.count; ++i) o.entries[static_cast<std::size_t>(i)] = i;
    return o;
}

std::string DiscFile::fileName(int trackCount, std::uint32_t discLength) {
    char buf[32];
    // 12 tracks and length 0x012345 give "AC012345.INI", since 12 + 160 = 0xAC. A length above 24
    // bits widens the name.
    std::snprintf(buf, sizeof buf, "%02X%06lX.INI", static_cast<unsigned>(trackCount + 160),
                  static_cast<unsigned long>(discLength));
    return buf;
}

DiscResult<> DiscFile::open(const fs::path& workdir, int trackCount, std::uint32_t discLength, PlayOrder& order) {
    using namespace disc_keys;
    // The clamp keeps the order within kMaxTracks and the file name's first field at two hex
    // digits.
    trackCount = std::clamp(trackCount, 0, kMaxTracks);
    // The identity order is set before anything can fail, so even an error return leaves tracks
    // 1..n in order.
    order = PlayOrder::identity(trackCount);
    const std::string name = fileName(trackCount, discLength);
    path_ = workdir / name;
    cache_ = std::make_shared<Cache>();
    // A link loop or a name we may not look at is no error here: the read below reports it.
    if (std::error_code ec; !fs::exists(path_, ec))
        if (auto other = platform::files::findCaseInsensitive(workdir, name)) path_ = *other;

    auto loaded = load();
    if (!loaded) {
        // Never write over a file we could not read.
        auto e = loaded.error();
        // close() forgets the path and the cache before the error is returned.
        close();
        return std::unexpected(e);
    }
    Profile& p = *loaded;
    const std::string defaultFont = encodeFontText(oemFixedFont());
    const std::string textColor = colorText(kWindowTextColor);
    const std::string backColor = colorText(kWindowColor);

    // A missing or non-numeric "init" key marks the disc as new.
    if (!intOf(p, mainSection(), "init")) {
        // A new disc: every section, in this order.
        (void)p.setString(mainSection(), "init", "1");
        (void)p.setInt(mainSection(), "numtrack", trackCount);
        (void)p.setString(mainSection(), "title", noTitle());
        (void)p.setString(mainSection(), "artist", noArtist());
        setOrder(p, order);
        for (int t = 1; t <= trackCount; ++t) (void)p.setString(namesSection(), numberKey(t), noSongName());
        for (int t = 1; t <= trackCount; ++t) (void)p.setString(fontSection(), numberKey(t), defaultFont);
        for (int t = 1; t <= trackCount; ++t) (void)p.setString(textColorSection(), numberKey(t), textColor);
        for (int t = 1; t <= trackCount; ++t) (void)p.setString(backgroundColorSection(), numberKey(t), backColor);
        // Each track's times and lines sections start with a single entry.
        for (int t = 1; t <= trackCount; ++t) (void)p.setString(timesSection(t), "1", "0");
        for (int t = 1; t <= trackCount; ++t) (void)p.setString(linesSection(t), "1", noLyric());
    } else {
        // A count below 1 is as invalid as one above 40: either would read past the order.
        const auto numplay = intOf(p, orderSection(), "numplay");
        bool valid = numplay && *numplay >= 1 && *numplay <= kMaxTracks;
        PlayOrder read;
        if (valid) {
            read.count = *numplay;
            for (int i = 1; i <= read.count; ++i) {
                const auto entry = intOf(p, orderSection(), numberKey(i));
                // Every entry must name a track of this disc. With 10 tracks, an entry of 0 or 11
                // drops the whole stored order.
                if (!entry || *entry < 1 || *entry > trackCount) {
                    valid = false;
                    break;
                }
                read.entries[static_cast<std::size_t>(i)] = *entry;
            }
        }
        // An invalid stored order is replaced by the identity already in `order`, and that order
        // is written back.
        if (valid) order = read;
        else setOrder(p, order);

        // Font and colour keys that are missing, or that hold something that is not a font or
        // colour text, get the defaults back.
        for (int t = 1; t <= trackCount; ++t)
            if (!decodeFontText(p.getString(fontSection(), numberKey(t), "")))
                (void)p.setString(fontSection(), numberKey(t), defaultFont);
        // Colour keys are kept only when hex8_to_int reads them; an empty or missing key gets the
        // default.
        for (int t = 1; t <= trackCount; ++t)
            if (!hex8_to_int(p.getString(textColorSection(), numberKey(t), "")))
                (void)p.setString(textColorSection(), numberKey(t), textColor);
        for (int t = 1; t <= trackCount; ++t)
            if (!hex8_to_int(p.getString(backgroundColorSection(), numberKey(t), "")))
                (void)p.setString(backgroundColorSection(), numberKey(t), backColor);
    }
    // A complete file is not rewritten on open; it is saved only when something was added or
    // repaired.
    if (!p.modified()) return {};
    return save(std::move(p));
}

DiscResult<> DiscFile::writeOrder(const PlayOrder& order) {
    if (!active()) return {};
    auto loaded = load();
    if (!loaded) return std::unexpected(loaded.error());
    // The order is saved even when it equals what the file holds.
    setOrder(*loaded, order);
    return save(std::move(*loaded));
}

std::optional<std::string> DiscFile::readText(std::string_view section, std::string_view key) const {
    if (!active()) return std::nullopt;
    // A read error reads as nullopt, the same as a missing key.
    auto p = shared();
    if (!p) return std::nullopt;
    return textOf(**p, section, key);
}

std::optional<int> DiscFile::readInt(std::string_view section, std::string_view key) const {
    if (!active()) return std::nullopt;
    auto p = shared();
    if (!p) return std::nullopt;
    return intOf(**p, section, key);
}

std::string DiscFile::title() const {
    auto t = readText(disc_keys::mainSection(), "title");
    // A missing or unreadable title falls back to noTitle(). Titles and artists are cut to 80 by
    // truncate, song names to 79.
    return std::string(platform::text::truncate(t ? *t : disc_keys::noTitle(), 80));
}

std::string DiscFile::artist() const {
    auto t = readText(disc_keys::mainSection(), "artist");
    return std::string(platform::text::truncate(t ? *t : disc_keys::noArtist(), 80));
}

std::string DiscFile::songName(int track) const {
    auto t = readText(disc_keys::namesSection(), numberKey(track));
    return std::string(platform::text::truncate(t ? *t : disc_keys::noSongName(), 79));
}

DiscResult<> DiscFile::writeUserText(std::string_view section, std::string_view key, std::string_view text,
                                     std::size_t maxBytes) {
    return writeUserTexts({{std::string(section), std::string(key), std::string(text)}}, maxBytes);
}

DiscResult<> DiscFile::writeUserTexts(const std::vector<UserText>& texts, std::size_t maxBytes) {
    if (!active()) return {};
    auto p = load();
    if (!p) return std::unexpected(p.error());
    for (const auto& t : texts) {
        // Line breaks are stripped before cutting, so maxBytes applies to the stored form.
        const std::string clean = platform::profile::stripLineBreaks(t.text);
        // A failed set returns at once, and none of this batch is saved.
        if (auto set = p->setString(t.section, t.key, platform::text::truncate(clean, maxBytes)); !set)
            return std::unexpected(fromProfile(set.error(), path_));
    }
    return save(std::move(*p));
}

std::vector<std::string> songListEntries(const DiscFile& file, const PlayOrder& order) {
    std::vector<std::string> out;
    for (int i = 1; i <= order.count; ++i) {
        const int track = order.entries[static_cast<std::size_t>(i)];
        char number[16];
        std::snprintf(number, sizeof number, "<%02d>", track);
        // With no file open, each entry is "<NN>" alone, without the trailing blank.
        out.push_back(file.active() ? std::string(number) + " " + file.songName(track) : std::string(number));
    }
    return out;
}

int play_order_seconds(const PlayOrder& order, const disc_state& state) {
    int sum = 0;
    for (int i = 1; i <= order.count; ++i) {
        const int t = order.entries[static_cast<std::size_t>(i)];
        // Tracks outside 1..kMaxTracks are skipped. Order 3, 5 with 3:20 and 4:05 gives 200 + 245
        // = 445.
        if (t < 1 || t > kMaxTracks) continue;
        sum += state.track_minutes[static_cast<std::size_t>(t)] * 60 + state.track_seconds[static_cast<std::size_t>(t)];
    }
    return sum;
}

std::string discFileErrorText(const DiscFileError& e) {
    return std::string(e.kind == DiscFileError::Kind::Read ? "ﾀｲﾄﾙや歌詞のﾌｧｲﾙを読めません。\n"
                                                           : "ﾀｲﾄﾙや歌詞のﾌｧｲﾙに書き込めません。\n") +
           platform::text::pathForDisplay(e.path.native());
}

std::vector<std::string> trackEntries(const DiscFile& file, int trackCount) {
    std::vector<std::string> out;
    for (int t = 1; t <= trackCount; ++t) {
        char number[16];
        std::snprintf(number, sizeof number, "<%02d> ", t);
        // Names are turned from stored CP932 into UTF-8, whereas songListEntries keeps the stored
        // bytes.
        out.push_back(number + platform::text::toUtf8(file.songName(t)));
    }
    return out;
}

}  // namespace zelcdn
