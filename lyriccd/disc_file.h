#pragma once
// The per-disc file: one profile file per disc in the work directory, named after the track
// count and the disc length, holding the title and artist, the song names, the play order and
// per song the lyric lines, their display times, font and colours (CP932 text, CR LF lines).
//
// Every change goes through platform/profile and is written atomically; a failed write keeps
// the old file and comes back as an error for the window to show.

#include "lyriccd/disc_state.h"
#include "platform/profile/profile.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelcdn {

namespace fs = std::filesystem;

struct DiscFileError {
    enum class Kind { Read, Write };
    Kind kind = Kind::Write;
    fs::path path;
    std::string message;  // English, for logs
};

// What the user is told of it (UTF-8): "ﾀｲﾄﾙや歌詞のﾌｧｲﾙを読めません。" or "...に書き込めません。" and the path.
std::string discFileErrorText(const DiscFileError& e);

template <typename T = void>
using DiscResult = std::expected<T, DiscFileError>;

// The play order: `count` entries in entries[1..count].
struct PlayOrder {
    int count = 0;
    std::array<int, kMaxTracks + 1> entries{};
    // 1..trackCount.
    static PlayOrder identity(int trackCount);
};

// Section names and default texts, in CP932.
namespace disc_keys {
std::string mainSection();     // "ZELCD"
std::string namesSection();    // "曲名"
std::string fontSection();     // "ﾌｫﾝﾄNT"
std::string textColorSection();        // "文字色"
std::string backgroundColorSection();  // "背景色"
std::string timesSection(int track);   // "時刻_<t>"
std::string linesSection(int track);   // "歌詞_<t>"
std::string orderSection();    // "再生順序"
std::string noTitle();         // "ﾀｲﾄﾙ未入力"
std::string noArtist();        // "ｱｰﾃｨｽﾄ未入力"
std::string noSongName();      // "曲名未入力"
std::string noLyric();         // "歌詞未入力"
}  // namespace disc_keys

class DiscFile {
public:
    // "%02X%06lX.INI" of trackCount + 160 and the packed MSF disc length.
    static std::string fileName(int trackCount, std::uint32_t discLength);

    // Steps of `disc_file_open` after the identity order is set: finds or names the file in
    // `workdir` (a file of the same name in another case is taken), creates it with every
    // section when new, otherwise reads the play order into `order` (an invalid order becomes
    // the identity order and is written back) and repairs missing or unreadable font and colour
    // keys. A file that cannot be read is left alone and not used (Read error); a failed write
    // keeps the file in use (Write error).
    DiscResult<> open(const fs::path& workdir, int trackCount, std::uint32_t discLength, PlayOrder& order);
    // No file in use (no work directory, or the disc went).
    void close();
    bool active() const { return !path_.empty(); }
    const fs::path& path() const { return path_; }

    // `disc_write_order`: numplay and keys 1..count; keys beyond the count stay as they are.
    DiscResult<> writeOrder(const PlayOrder& order);

    // Texts for the captions and the song list (CP932, cut on character boundaries).
    std::string title() const;               // at most 80 bytes
    std::string artist() const;
    std::string songName(int track) const;   // at most 79 bytes

    // A text typed by the user: CR and LF become blanks, and it is cut to `maxBytes`.
    DiscResult<> writeUserText(std::string_view section, std::string_view key, std::string_view text,
                               std::size_t maxBytes);
    // Several such texts (section, key, text) in one save; nothing is written when one of them
    // cannot be stored.
    struct UserText {
        std::string section, key, text;
    };
    DiscResult<> writeUserTexts(const std::vector<UserText>& texts, std::size_t maxBytes);

    // The whole file (empty without a file in use). The file is read once and again only when
    // it changed on disk; what this program writes is kept without reading it back. Copies of a
    // DiscFile share what was read.
    DiscResult<platform::profile::Profile> load() const;
    DiscResult<std::shared_ptr<const platform::profile::Profile>> shared() const;
    // Reads the file, lets `edit` change it and writes it back in one save (not at all when
    // nothing changed).
    DiscResult<> change(const std::function<void(platform::profile::Profile&)>& edit) const;

    // Reads a text with the missing marker; nullopt when the key is missing or holds the marker.
    std::optional<std::string> readText(std::string_view section, std::string_view key) const;
    // Reads an integer with the missing marker; nullopt for 5634 or a missing key.
    std::optional<int> readInt(std::string_view section, std::string_view key) const;

private:
    // What identifies one state of the file on disk: a write, or an atomic replacement,
    // changes at least one of them.
    struct Stamp {
        bool exists = false;
        std::int64_t modifiedNs = 0;
        std::uint64_t bytes = 0, inode = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    struct Cache {
        Stamp stamp;
        std::shared_ptr<const platform::profile::Profile> profile;  // null until read
        // False when the file was read within moments of its last change: a write in the same
        // clock tick would leave the stamp as it is, so the next look reads again.
        bool settled = false;
    };
    Stamp stamp() const;
    // Saves `p` over the file and keeps it as what the file holds.
    DiscResult<> save(platform::profile::Profile p) const;

    fs::path path_;
    std::shared_ptr<Cache> cache_ = std::make_shared<Cache>();
};

// Reads of a loaded file with the missing markers: nullopt for a missing key, the text
// "RIZUV ude Rav32 Odu1.6" or the integer 5634.
std::optional<std::string> textOf(const platform::profile::Profile& p, std::string_view section, std::string_view key);
std::optional<int> intOf(const platform::profile::Profile& p, std::string_view section, std::string_view key);

// "<%02d> %s" per play-order entry, or "<%02d>" without a file (CP932).
std::vector<std::string> songListEntries(const DiscFile& file, const PlayOrder& order);
// "<%02d> %s" for tracks 1..trackCount with their names (UTF-8), as the song choosers list them.
std::vector<std::string> trackEntries(const DiscFile& file, int trackCount);
// `play_order_seconds`: sum over the entries of the track length in whole seconds.
int play_order_seconds(const PlayOrder& order, const disc_state& state);

}  // namespace zelcdn
