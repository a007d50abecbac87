/*
 * Turns editor text into CP932 lyric lines and file bytes, reads a user's text file for the
 * editor, and reads and writes a song's lyric keys in the per-disc profile. Every write is one
 * DiscFile::change call whose lambda edits the loaded profile, so several keys change in one save.
 * replaceKeys and keysOf handle the numbered keys 1..200 used for lines, times and copies.
 * lyricLinesOf and lyricFileBytes both pass the text through editedLines against the lines the
 * editor was filled from, which readLyricTextFile supplies when it reads a file as CP932.
 */
#include "lyriccd/lyric_store.h"

#include "lyriccd/lyric.h"
#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "platform/text/edited_lines.h"

namespace zelcdn {

namespace {

using platform::profile::Profile;

// Writes keys 1..values.size() of `section` and deletes the keys after them up to the first
// one that is missing.
void replaceKeys(Profile& p, const std::string& section, const std::vector<std::string>& values) {
    int i = 1;
    for (const auto& v : values) (void)p.setString(section, std::to_string(i++), v);
    // Deletion stops at the first key removeKey does not find, or after 200. Example: 5 old keys
    // and 3 new ones remove keys 4 and 5, and the loop ends at 6.
    for (; i <= kMaxLyricLines && p.removeKey(section, std::to_string(i)); ++i) {
    }
}

// The lines of a text, split at LF.
std::vector<std::string_view> linesOf(std::string_view text) { return platform::text::splitAt(text, '\n'); }

std::vector<std::string> keysOf(const Profile& p, const std::string& section) {
    std::vector<std::string> out;
    for (int i = 1; i <= kMaxLyricLines; ++i) {
        auto v = textOf(p, section, std::to_string(i));
        // Values are collected only up to the first missing key, so a gap hides every key after
        // it.
        if (!v) break;
        out.push_back(std::move(*v));
    }
    return out;
}

}  // namespace

LyricLines lyricLinesOf(std::string_view utf8, std::span<const std::string> loaded) {
    std::vector<std::string_view> lines = linesOf(utf8);
    // Dropping the CR before each LF gives the same lines for CR LF and LF texts.
    for (std::string_view& line : lines)
        if (line.ends_with('\r')) line.remove_suffix(1);
    // An empty last piece, as left by a final LF, is dropped so that it stores no extra line.
    if (lines.back().empty()) lines.pop_back();
    auto stored = platform::text::editedLines(loaded, lines);
    LyricLines out;
    if (stored.refused) {
        // refused counts from 0, so +1 gives the line number the user sees, and lines stays empty.
        out.badLine = static_cast<int>(*stored.refused) + 1;
        return out;
    }
    for (const std::string& line : stored.lines) {
        // Lines after the 200th are left out with no error, unlike a refused line.
        if (out.lines.size() == static_cast<std::size_t>(kMaxLyricLines)) break;
        out.lines.emplace_back(platform::text::truncate(line, kMaxLyricBytes));
    }
    return out;
}

LyricFileBytes lyricFileBytes(std::string_view utf8, std::span<const std::string> loaded) {
    // Unlike lyricLinesOf, no CR is stripped, no empty last line is dropped, and neither a byte
    // cut nor a line limit applies.
    const auto stored = platform::text::editedLines(loaded, linesOf(utf8));
    LyricFileBytes out;
    if (stored.refused) {
        out.badLine = static_cast<int>(*stored.refused) + 1;
        return out;
    }
    for (std::size_t i = 0; i < stored.lines.size(); ++i) {
        // Separators go only between lines, so the file ends with CR LF only when the text ends
        // with an empty line.
        if (i > 0) out.bytes += "\r\n";
        out.bytes += stored.lines[i];
    }
    return out;
}

std::optional<LyricText> readLyricTextFile(const std::filesystem::path& path) {
    const auto bytes = platform::files::readWholeFile(path, kEditorBytes);
    if (!bytes) return std::nullopt;
    const std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    LyricText text;
    // The UTF-8 path needs the bytes to fail strict CP932 decoding but convert strictly to CP932.
    // In that case lines stays empty, so the editor has no loaded lines to match.
    if (!platform::text::cp932ToUtf8(raw, platform::text::Conversion::Strict) &&
        platform::text::utf8ToCp932(raw, platform::text::Conversion::Strict)) {
        text.utf8.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i)
            if (raw[i] != '\r' || i + 1 == raw.size() || raw[i + 1] != '\n') text.utf8 += raw[i];
        return text;
    }
    // CP932, line by line ('\n' and '\r' are never part of a double-byte character): each line
    // shows as its own bytes read, so that the editor matches them again when the text is stored.
    const std::vector<std::string_view> lines = linesOf(raw);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Only a line followed by an LF loses its CR, so a CR that ends the file stays in the last
        // line, as read.
        if (i + 1 < lines.size() && line.ends_with('\r')) line.remove_suffix(1);
        if (i > 0) text.utf8 += '\n';
        text.utf8 += platform::text::toUtf8(line);
        // The raw CP932 bytes are kept so lyricLinesOf can match an unedited line back to them,
        // even where toUtf8 replaced bytes.
        text.lines.emplace_back(line);
    }
    return text;
}

std::string storedLyrics(const DiscFile& file, int track, bool& cut) {
    cut = false;
    const auto loaded = file.load();
    // A file that cannot be loaded gives an empty text with cut false.
    if (!loaded) return {};
    std::string text;
    for (const auto& line : keysOf(*loaded, disc_keys::linesSection(track))) {
        // Each stored line is cut to 80 bytes, as the display cuts it, and followed by CR LF, so
        // the text ends with one.
        const std::string piece = std::string(platform::text::truncate(line, kMaxLyricBytes)) + "\r\n";
        // Cut only at a line end, never inside a line or a character.
        if (text.size() + piece.size() > kEditorBytes) {
            // Example: with 4090 bytes so far, a 10-byte piece makes 4100 > 4095, so the piece is
            // left out and cut is set.
            cut = true;
            break;
        }
        text += piece;
    }
    return text;
}

DiscResult<> storeLyrics(const DiscFile& file, int track, const std::vector<std::string>& lines) {
    return file.change([&](Profile& p) { replaceKeys(p, disc_keys::linesSection(track), lines); });
}

DiscResult<> storeLyricFont(const DiscFile& file, std::span<const int> tracks, const FontRecord& font) {
    const std::string text = encodeFontText(font);
    return file.change([&](Profile& p) {
        // Every listed track gets the same 120-character text.
        for (int t : tracks) (void)p.setString(disc_keys::fontSection(), std::to_string(t), text);
    });
}

DiscResult<> storeLyricColors(const DiscFile& file, std::span<const int> tracks, std::uint32_t text,
                              std::uint32_t background) {
    return file.change([&](Profile& p) {
        for (int t : tracks) {
            (void)p.setString(disc_keys::textColorSection(), std::to_string(t), colorText(text));
            (void)p.setString(disc_keys::backgroundColorSection(), std::to_string(t), colorText(background));
        }
    });
}

DiscResult<> copyLyricInfo(const DiscFile& file, int from, int to) {
    return file.change([&](Profile& p) {
        // Times and lines are copied up to the source's first gap, and the destination's further
        // keys are removed up to its first missing key.
        replaceKeys(p, disc_keys::timesSection(to), keysOf(p, disc_keys::timesSection(from)));
        replaceKeys(p, disc_keys::linesSection(to), keysOf(p, disc_keys::linesSection(from)));
        for (const std::string& section :
             {disc_keys::fontSection(), disc_keys::textColorSection(), disc_keys::backgroundColorSection()}) {
            // A key the source lacks goes from the destination too; the next read repairs it.
            if (auto v = textOf(p, section, std::to_string(from)))
                (void)p.setString(section, std::to_string(to), v->substr(0, 121));
            else
                p.removeKey(section, std::to_string(to));
        }
    });
}

}  // namespace zelcdn
