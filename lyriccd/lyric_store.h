#pragma once
// Storing a song's lyric data in the per-disc file: its lines from the editor's text, its font
// and colours for one song or all, and the copy of one song's lines, times, font and colours to
// another. Each action is one read and one write of the file it was given; the caller binds the
// DiscFile (a copy) to the disc the action was opened for, so a disc changed meanwhile is not
// touched.
//
// Thread rules: window thread only.

#include "lyriccd/disc_file.h"
#include "lyriccd/font_record.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelcdn {

// The editor holds at most this many CP932 bytes.
inline constexpr std::size_t kEditorBytes = 4095;

// The lines a text (UTF-8) stores: at most 200, each cut to 80 CP932 bytes on a character
// boundary, a last empty line left out. The lines are matched to the `loaded` lines (CP932, as
// the text was filled, one a line) and each goes through the one step against the line it came
// from (platform::text::editedLines), so a line left as loaded, also one in bytes that are no
// CP932 text shown with stand-ins, is stored as it was, and an edited one keeps the bytes of what
// the edit left. `badLine` (from 1) names the first line that cannot be stored so; then `lines`
// is empty.
struct LyricLines {
    std::vector<std::string> lines;  // CP932
    int badLine = 0;
};
LyricLines lyricLinesOf(std::string_view utf8, std::span<const std::string> loaded = {});

// The bytes of a text (UTF-8) saved as the user's own file: every line, uncut, through the one
// step as lyricLinesOf takes it, joined by CR LF. `badLine` as there; then `bytes` is empty.
struct LyricFileBytes {
    std::string bytes;
    int badLine = 0;
};
LyricFileBytes lyricFileBytes(std::string_view utf8, std::span<const std::string> loaded = {});

// A text file of the user's for the editor, as UTF-8 with LF line ends (`utf8`), read as CP932,
// or as UTF-8 when it is not CP932 but valid UTF-8, else as CP932 with the bytes that do not
// convert replaced. Read as CP932, `lines` holds its lines as the file has them (without their
// CR LF or LF), which the editor's text was filled from. nullopt when it is larger than
// kEditorBytes or cannot be read.
struct LyricText {
    std::string utf8;
    std::vector<std::string> lines;
};
std::optional<LyricText> readLyricTextFile(const std::filesystem::path& path);

// `editor_load_lyrics`: the stored lines joined by CR LF. A text beyond kEditorBytes is cut at
// the end of the last line that fits and `cut` is set.
std::string storedLyrics(const DiscFile& file, int track, bool& cut);

// `editor_save_lyrics`: keys 1..n of `歌詞_<t>`, then the following keys deleted up to the
// first missing one, in one save.
DiscResult<> storeLyrics(const DiscFile& file, int track, const std::vector<std::string>& lines);

// The lyric font or colours of the given tracks, in one save.
DiscResult<> storeLyricFont(const DiscFile& file, std::span<const int> tracks, const FontRecord& font);
DiscResult<> storeLyricColors(const DiscFile& file, std::span<const int> tracks, std::uint32_t text,
                              std::uint32_t background);

// `dia_copy`: times, lines, font and colours of `from` to `to`; what `to` had beyond them goes.
DiscResult<> copyLyricInfo(const DiscFile& file, int from, int to);

}  // namespace zelcdn
