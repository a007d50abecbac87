/*
 * Reads a compiled song and the voices it names. load_song reads the file whole under a size cap,
 * and parseSong checks the header and each table against the file size before anything indexes
 * into them. For each voice entry, findVoiceFile builds the lookup name and searches the folders
 * of two path patterns, and the file it finds is read and parsed into that entry's slot.
 * findInPattern splits a pattern into a folder and a wild card, lists the folder, and tries each
 * matching writable subfolder in sorted order. Failures become LoadError values with the player's
 * messages, and the first voice that fails ends the load.
 */
#include "synth/song_loader.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace synth {
namespace {

namespace fs = std::filesystem;

// A song over 16 MiB or a voice file over 64 MiB is refused with the no-memory message instead of
// being read.
constexpr std::size_t kMaxSongBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxVoiceBytes = std::size_t{64} << 20;

std::string formatMessage(const char* format, std::string_view argument) {
    const std::string arg(argument);
    // The first call only measures the length. The second writes that many characters plus the
    // terminating zero, which lands on the string's own end slot at size(). A negative length
    // gives an empty string.
    const int needed = std::snprintf(nullptr, 0, format, arg.c_str());
    std::string out(static_cast<std::size_t>(std::max(needed, 0)), '\0');
    std::snprintf(out.data(), out.size() + 1, format, arg.c_str());
    return out;
}

// The pattern with each '\\' that is a character of its own made a '/'. Each '/'-separated name
// reads as the path shows it: as UTF-8 when it is, else as CP932, where 5C may be the second byte
// of 表 or ソ (a folder an old disk names in CP932 bytes).
std::string slashSeparated(std::string_view pattern) {
    std::string out;
    bool first = true;
    for (const std::string_view part : platform::text::splitAt(pattern, '/')) {
        // There is no '/' before the first part, and one '/' between each pair of parts.
        if (!std::exchange(first, false)) out += '/';
        std::string name(part);
        const bool utf8 = platform::text::isUtf8(name);
        for (std::size_t at = 0;; ++at) {
            // Inside UTF-8 a 5C byte cannot be part of a longer character, so a plain find is
            // enough there. Otherwise findSeparator returns the next 5C that stands alone.
            at = utf8 ? name.find('\\', at) : platform::text::findSeparator(name, '\\', at);
            if (at == std::string::npos) break;
            name[at] = '/';
        }
        out += name;
    }
    return out;
}

// The voice file's name: a three-letter extension dropped, cut at 8 bytes, ".kvv" added.
std::optional<std::string> voiceFileName(std::string_view voiceName) {
    // A name holding either separator is refused before any folder is searched.
    if (voiceName.find('/') != std::string_view::npos ||
        platform::text::findSeparator(voiceName, '\\') != std::string_view::npos)
        return std::nullopt;
    std::string_view base = voiceName;
    // Any name whose fourth-from-last character is '.' loses the last four: "PIANO.PCM" becomes
    // "PIANO", while "PIANO.PC" is kept whole.
    if (base.size() >= 4 && base[base.size() - 4] == '.') base = base.substr(0, base.size() - 4);
    // For example, "STRINGSAB.WAV" gives "STRINGSA.kvv".
    std::string name(platform::text::truncate(base, 8));
    name += ".kvv";
    return name;
}

bool searchableFolder(const fs::path& folder) {
    std::error_code ec;
    const fs::file_status st = fs::status(folder, ec);
    if (ec || !fs::is_directory(st)) return false;
    // A read-only folder is skipped, as the search takes folders with no attribute but "directory".
    return (st.permissions() & fs::perms::owner_write) != fs::perms::none;
}

std::optional<fs::path> findInPattern(std::string_view pattern, const std::string& fileName) {
    const std::string slashed = slashSeparated(pattern);
    std::string_view p = slashed;
    if (!p.empty() && p.back() == '/') p.remove_suffix(1);
    if (p.empty()) return std::nullopt;
    // "data/pcm*" gives folder "data" and wild card "pcm*". "pcm*" gives folder ".", and "/pcm"
    // gives folder "/". A trailing '/' was dropped above, so "pcm/" reads like "pcm".
    const std::size_t cut = p.rfind('/');
    std::string folderText;
    if (cut == std::string_view::npos) folderText.assign(1, '.');
    else if (cut == 0) folderText.assign(1, '/');  // a folder right under the root
    else folderText.assign(p.data(), cut);
    const std::string_view wildcard = cut == std::string_view::npos ? p : p.substr(cut + 1);
    const fs::path folder(folderText);

    // The directory iterator never yields "." and "..", so they are added by hand; a pattern such
    // as "*" then also tries the base folder and its parent.
    std::vector<std::string> entries = {".", ".."};
    std::error_code ec;
    // A listing error ends the listing quietly. The names gathered so far, including "." and "..",
    // are still tried.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path().filename().string());
    // Matching folders are tried in byte order, and the first one that holds the file wins.
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) {
        // Folder names as they read: a pattern typed in UTF-8 (表*) finds a folder an old disk
        // names in CP932 (95 5c), and one a settings file keeps in CP932 finds both too.
        if (!platform::files::matchesWildcard(wildcard, entry)) continue;
        const fs::path candidateFolder = folder / entry;
        if (!searchableFolder(candidateFolder)) continue;
        // The name is CP932 from the song file: the file of its own bytes, else one that reads as it,
        // looked up by those bytes, which its UTF-8 form would misread (ﾃｽ, c3 bd, also reads "ý").
        const auto found = platform::files::findCaseInsensitive(candidateFolder, fileName);
        if (found) {
            std::error_code fileEc;
            // A match that is not a regular file, such as a folder named like the voice file, is
            // passed over and the next folder is tried.
            if (fs::is_regular_file(*found, fileEc)) return found;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> SongImage::channelStart(int slot) const {
    // Slots outside the table the header describes are absent, as are slots marked 0xFFFF.
    if (slot < 0 || slot >= header.channelSlots()) return std::nullopt;
    const std::size_t at = kSongHeaderSize + 2 * static_cast<std::size_t>(slot);
    const std::uint16_t offset = u16At(bytes, at);
    if (offset == kUnusedChannel) return std::nullopt;
    // With 0x80 in header byte 10, an offset of 0x0010 starts at byte 256. Otherwise it starts at
    // byte 16.
    return header.offsetScale == kOffsetsIn16Bytes ? std::uint32_t{offset} * 16 : std::uint32_t{offset};
}

std::string LoadedSong::titleLine() const {
    if (!song.title) return "Title : None";
    return "Title : " + *song.title;
}

std::expected<SongImage, LoadError> parseSong(std::vector<std::uint8_t> bytes) {
    if (bytes.size() < kSongHeaderSize || std::memcmp(bytes.data(), "KVXM", 4) != 0)
        return formatError(0, "no KVXM magic");
    SongImage s;
    // Header layout: byte 4 is the default length, 5-6 the tempo, 7-8 the voice table offset, 9
    // the voice count, 10 the offset scale and 11-12 the title offset. Bytes 13-15 are not read.
    s.header.defaultLength = bytes[4];
    s.header.tempo = u16At(bytes, 5);
    s.header.voiceTableOffset = u16At(bytes, 7);
    s.header.voiceCount = bytes[9];
    s.header.offsetScale = bytes[10];
    s.header.titleOffset = u16At(bytes, 11);

    const std::size_t size = bytes.size();
    // A voiceTableOffset of 0x0110 gives (272 - 16) / 2 = 128 slots, so the table ends at byte
    // 272.
    const std::size_t tableEnd = kSongHeaderSize + 2 * static_cast<std::size_t>(s.header.channelSlots());
    if (tableEnd > size) return formatError(7, "channel offset table runs past the file");

    if (s.header.voiceCount > 0) {
        const std::size_t voiceTable = s.header.voiceTableOffset;
        // Each voice table entry is a 2-byte offset to a record.
        if (voiceTable + 2 * std::size_t{s.header.voiceCount} > size)
            return formatError(7, "voice table runs past the file");
        for (std::size_t i = 0; i < s.header.voiceCount; ++i) {
            const std::size_t entryAt = voiceTable + 2 * i;
            const std::size_t entry = u16At(bytes, entryAt);
            if (entry >= size) return formatError(entryAt, "voice entry past the file");
            // A record is its slot byte followed by a name that ends in a zero byte, and that zero
            // must lie inside the file.
            const auto nameBegin = bytes.begin() + static_cast<std::ptrdiff_t>(entry) + 1;
            const auto nameEnd = std::find(nameBegin, bytes.end(), 0);
            if (nameBegin > bytes.end() || nameEnd == bytes.end())
                return formatError(entry, "voice name without its end");
            // For example, the record 05 'P' 'I' 'A' 'N' 'O' 00 gives slot 5 and the name "PIANO".
            s.voices.push_back(VoiceEntry{bytes[entry], std::string(nameBegin, nameEnd)});
        }
    }

    if (s.header.titleOffset != kNoTitle) {
        const std::size_t at = s.header.titleOffset;
        if (at >= size) return formatError(11, "title offset past the file");
        // A length byte is followed by that many title bytes. Length 0xFF means no title, and
        // length 0 gives an empty title.
        const std::size_t length = bytes[at];
        if (length != 0xFF) {
            if (at + 1 + length > size) return formatError(at, "title runs past the file");
            s.title = std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                  bytes.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
        }
    }
    // The bytes move in only after every check has read them, so a refused file returns before the
    // image owns anything.
    s.bytes = std::move(bytes);
    return s;
}

std::optional<fs::path> findVoiceFile(std::string_view voiceName, std::string_view pattern1,
                                      std::string_view pattern2) {
    const auto fileName = voiceFileName(voiceName);
    if (!fileName) return std::nullopt;
    // pattern1 is searched fully before pattern2 is tried.
    for (std::string_view pattern : {pattern1, pattern2}) {
        if (auto found = findInPattern(pattern, *fileName)) return found;
    }
    return std::nullopt;
}

std::expected<LoadedSong, LoadError> load_song(const fs::path& songPath, std::string_view pattern1,
                                               std::string_view pattern2,
                                               const std::function<void(const SongImage&)>& songRead) {
    using Kind = platform::files::FileError::Kind;
    auto bytes = platform::files::readWholeFile(songPath, kMaxSongBytes);
    if (!bytes) {
        // An oversized song gets the no-memory message. Any other read failure is reported as the
        // song not being found.
        if (bytes.error().kind == Kind::TooLarge)
            return std::unexpected(LoadError{kNoMemoryMessage, 0, bytes.error().message});
        const std::string shown = platform::text::pathForDisplay(songPath.native());
        return std::unexpected(LoadError{formatMessage("%s is not found.", shown), 0, bytes.error().message});
    }
    auto song = parseSong(std::move(*bytes));
    if (!song) return std::unexpected(song.error());

    LoadedSong loaded;
    loaded.song = std::move(*song);
    // The callback sees the checked image before any voice is looked for, so it runs even when a
    // voice fails later.
    if (songRead) songRead(loaded.song);
    for (const VoiceEntry& entry : loaded.song.voices) {
        // The message is built first because a missing voice file and a failed read both report
        // it.
        const std::string notFound = formatMessage("%s is not found.\nPlease Check PCM data Directory.",
                                                   platform::text::pathForDisplay(entry.name));
        const auto path = findVoiceFile(entry.name, pattern1, pattern2);
        if (!path) return std::unexpected(LoadError{notFound, 0, "no voice file for " + entry.name});
        auto file = platform::files::readWholeFile(*path, kMaxVoiceBytes);
        if (!file) {
            if (file.error().kind == Kind::TooLarge)
                return std::unexpected(LoadError{kNoMemoryMessage, 0, file.error().message});
            return std::unexpected(LoadError{notFound, 0, file.error().message});
        }
        auto voice = parseVoice(*file);
        if (!voice) {
            LoadError e = voice.error();
            // The parse error's detail is prefixed with the voice file's path.
            e.detail = path->string() + ": " + e.detail;
            return std::unexpected(e);
        }
        // A slot byte is 0..255, so it always indexes the 256-entry array. When two entries share
        // a slot, the later voice stays there.
        loaded.voices[entry.slot] = std::make_shared<const Voice>(std::move(*voice));
    }
    return loaded;
}

}  // namespace synth
