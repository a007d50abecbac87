/*
 * Works out which lyric line the play position shows and drives a LyricSurface with it. A song's
 * start times are read from the per-disc profile into a LyricTimes array that ends at the first
 * kMissingInt, and lyricLineAt looks the position up in that array. LyricDisplay keeps the track,
 * times, font, metrics, colours and window size. open resets all of them. selectTrack reloads them
 * from one load of the file and then calls update, which fetches a line only when the line index
 * changes. applyFont runs layout after setFont because layout needs the metrics that setFont
 * returns.
 */
#include "lyriccd/lyric.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <cstdio>

namespace zelcdn {

LyricTimes noLyricTimes() {
    LyricTimes t;
    t.fill(static_cast<std::uint32_t>(kMissingInt));
    return t;
}

int lyricLineAt(const LyricTimes& times, int seconds) {
    const auto s = static_cast<std::uint32_t>(seconds);
    for (int i = 1; i <= kMaxLyricLines; ++i) {
        const std::uint32_t start = times[static_cast<std::size_t>(i)];
        if (start == static_cast<std::uint32_t>(kMissingInt)) break;
        const bool last = i == kMaxLyricLines;
        if (start <= s && (last || s < times[static_cast<std::size_t>(i) + 1])) return i;
    }
    return 0;
}

LyricTimes lyricTimesOf(const platform::profile::Profile& file, int track) {
    LyricTimes t = noLyricTimes();
    const std::string section = disc_keys::timesSection(track);
    for (int i = 1; i <= kMaxLyricLines; ++i) {
        const auto v = intOf(file, section, std::to_string(i));
        // Reading stops at the first missing key, so keys after a gap are ignored and the marker
        // already in that slot ends the list.
        if (!v) break;
        t[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(*v);
    }
    return t;
}

ScreenSize lyricLayout(const FontMetrics& font, int captionHeight, ScreenSize screen) {
    ScreenSize out;
    out.width = std::min(60 * font.averageWidth, screen.width - 4);
    const int line = font.externalLeading + font.height;
    // Example: average width 8, height 16, leading 0, caption 18, screen 640x480. The width is
    // min(480, 636) = 480, which is not below 400, so the height is 18 + 16 + 12 = 46. On a
    // 320-wide screen the width is 316, below 400, so the height is 18 + 32 + 12 = 62.
    out.height = out.width < 50 * font.averageWidth ? captionHeight + 2 * line + 12 : captionHeight + line + 12;
    out.height = std::min(out.height, screen.height / 2);
    return out;
}

WindowPlace lyricPlacement(std::optional<int> songleft, std::optional<int> songtop, ScreenSize screen,
                           const WindowPlace& main, int width, int height) {
    if (songleft && songtop && *songleft <= screen.width - 20 && *songtop <= screen.height - 20)
        return {*songleft, *songtop, width, height};
    WindowPlace p{main.x, 0, width, height};
    // A window that would reach within 2 pixels of the right edge is moved left, and the max after
    // it keeps x at 2 or more even for a window wider than the screen.
    if (p.x + width >= screen.width - 2) p.x = screen.width - width - 2;
    p.x = std::max(p.x, 2);
    const int bottom = main.y + main.height;
    // Example: main window at y 100, height 200, screen 480 high, lyric window 46 high. The bottom
    // is 300, and 300 + 46 + 3 = 349 < 478, so y = 303.
    p.y = bottom + height + 3 < screen.height - 2 ? bottom + 3 : main.y - height - 3;
    return p;
}

void LyricDisplay::open() {
    currentLine_ = 0;
    track_ = 0;
    // With no times lyricLineAt gives 0, so update shows nothing until selectTrack loads the
    // song's times.
    times_ = noLyricTimes();
    text_ = kWindowTextColor;
    background_ = kWindowColor;
    surface_.setColors(text_, background_);
    surface_.setCaption("歌詞表示Window");
    applyFont(oemFixedFont());
}

void LyricDisplay::applyFont(const FontRecord& font) {
    font_ = font;
    metrics_ = surface_.setFont(font);
    layout();
}

void LyricDisplay::layout() {
    const ScreenSize s = lyricLayout(metrics_, surface_.captionHeight(), surface_.screen());
    // An unchanged size skips resize. size_ starts at 0 by 0, so the first layout resizes unless
    // it computes 0 by 0.
    if (s.width == size_.width && s.height == size_.height) return;
    size_ = s;
    surface_.resize(s.width, s.height);
}

void LyricDisplay::selectTrack(const DiscFile& file, Position position) {
    const int t = positionTrack(position);
    track_ = t;
    const auto loaded = file.shared();
    const platform::profile::Profile none;
    // When nothing is loaded an empty profile is read instead: the song gets the no-name caption
    // and no times, and it keeps its font and colours.
    const platform::profile::Profile& p = loaded ? **loaded : none;

    std::string name = textOf(p, disc_keys::namesSection(), std::to_string(t)).value_or(disc_keys::noSongName());
    char caption[16];
    // Track 3 gives "<03> ".
    std::snprintf(caption, sizeof caption, "<%02d> ", t);
    // The name is cut to 79 CP932 bytes before conversion, on a character boundary.
    surface_.setCaption(caption + platform::text::toUtf8(platform::text::truncate(name, 79)));

    times_ = lyricTimesOf(p, t);
    // Resetting currentLine_ and blanking the line makes update below fetch the new song's line
    // even when its index equals the old one.
    currentLine_ = 0;
    surface_.setLine("");
    // A key that does not decode keeps the font or colours in use.
    if (auto text = textOf(p, disc_keys::fontSection(), std::to_string(t))) {
        if (auto f = decodeFontText(*text); f && !(*f == font_)) applyFont(*f);
    }
    std::optional<std::uint32_t> fg, bg;
    if (auto text = textOf(p, disc_keys::textColorSection(), std::to_string(t))) fg = hex8_to_int(*text);
    if (auto text = textOf(p, disc_keys::backgroundColorSection(), std::to_string(t))) bg = hex8_to_int(*text);
    // Colours change only as a pair: if either key is missing or does not decode, both stay as
    // they were.
    if (fg && bg && (*fg != text_ || *bg != background_)) {
        text_ = *fg;
        background_ = *bg;
        surface_.setColors(text_, background_);
    }
    update(file, position);
}

void LyricDisplay::update(const DiscFile& file, Position position) {
    const int i = lyricLineAt(times_, positionToSeconds(position));
    // Index 0 leaves the window's line as it is, which is blank right after selectTrack.
    if (i == 0 || i == currentLine_) return;
    const std::string line =
        file.readText(disc_keys::linesSection(track_), std::to_string(i)).value_or(disc_keys::noLyric());
    surface_.setLine(platform::text::toUtf8(platform::text::truncate(line, kMaxLyricBytes)));
    currentLine_ = i;
}

void LyricDisplay::clear() {
    // Only the surface is reset. currentLine_, times and track stay, so update redraws only when
    // the line index changes.
    surface_.setCaption("歌詞表示Window");
    surface_.setLine("");
}

}  // namespace zelcdn
