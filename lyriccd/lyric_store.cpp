#include "lyriccd/lyric_store.h"

#include "lyriccd/lyric.h"
#include "platform/files/files.h"
#include "platform/text/cp932.h"

namespace zelcdn {

namespace {

using platform::profile::Profile;

// Writes keys 1..values.size() of `section` and deletes the keys after them up to the first
// one that is missing.
void replaceKeys(Profile& p, const std::string& section, const std::vector<std::string>& values) {
    int i = 1;
    for (const auto& v : values) (void)p.setString(section, std::to_string(i++), v);
    for (; i <= kMaxLyricLines && p.removeKey(section, std::to_string(i)); ++i) {
    }
}

std::vector<std::string> keysOf(const Profile& p, const std::string& section) {
    std::vector<std::string> out;
    for (int i = 1; i <= kMaxLyricLines; ++i) {
        auto v = textOf(p, section, std::to_string(i));
        if (!v) break;
        out.push_back(std::move(*v));
    }
    return out;
}

}  // namespace

LyricLines lyricLinesOf(std::string_view utf8, std::span<const std::string> loaded) {
    std::vector<std::string> readings;  // of the loaded lines, as the editor shows them
    readings.reserve(loaded.size());
    for (const std::string& l : loaded) readings.push_back(platform::text::toUtf8(l));
    std::size_t next = 0;  // the loaded line after the last one matched
    const auto bytesOf = [&](std::string_view line) -> std::optional<std::string> {
        for (std::size_t k = 0; k < readings.size(); ++k) {
            const std::size_t i = (next + k) % readings.size();
            if (readings[i] == line) {
                next = i + 1;
                return loaded[i];
            }
        }
        return platform::text::utf8ToCp932(line, platform::text::Conversion::Strict);
    };
    LyricLines out;
    std::size_t at = 0;
    int number = 0;
    while (true) {
        const std::size_t end = utf8.find('\n', at);
        std::string_view line = utf8.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++number;
        auto cp932 = bytesOf(line);
        if (!cp932) {
            out.lines.clear();
            out.badLine = number;
            return out;
        }
        if (out.lines.size() < static_cast<std::size_t>(kMaxLyricLines))
            out.lines.emplace_back(platform::text::truncate(*cp932, kMaxLyricBytes));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    if (!out.lines.empty() && out.lines.back().empty()) out.lines.pop_back();
    return out;
}

std::optional<std::string> readLyricTextFile(const std::filesystem::path& path) {
    const auto bytes = platform::files::readWholeFile(path, kEditorBytes);
    if (!bytes) return std::nullopt;
    const std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::string utf8;
    if (auto t = platform::text::cp932ToUtf8(raw, platform::text::Conversion::Strict)) utf8 = std::move(*t);
    else if (platform::text::utf8ToCp932(raw, platform::text::Conversion::Strict)) utf8 = raw;
    else utf8 = platform::text::toUtf8(raw);
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i)
        if (utf8[i] != '\r' || i + 1 == utf8.size() || utf8[i + 1] != '\n') text += utf8[i];
    return text;
}

std::string storedLyrics(const DiscFile& file, int track, bool& cut) {
    cut = false;
    const auto loaded = file.load();
    if (!loaded) return {};
    std::string text;
    for (const auto& line : keysOf(*loaded, disc_keys::linesSection(track))) {
        const std::string piece = std::string(platform::text::truncate(line, kMaxLyricBytes)) + "\r\n";
        // Cut only at a line end, never inside a line or a character.
        if (text.size() + piece.size() > kEditorBytes) {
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
