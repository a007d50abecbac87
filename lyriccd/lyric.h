#pragma once
// The lyric window's work without its window: which line of a song a play position shows,
// the song's times, font and colours read from the per-disc file, the window's size for its
// font and its default place beside the main window. The window itself is a LyricSurface.
//
// Thread rules: window thread only.

#include "lyriccd/disc_file.h"
#include "lyriccd/font_record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zelcdn {

inline constexpr int kMaxLyricLines = 200;
inline constexpr std::size_t kMaxLyricBytes = 80;

// Start seconds of lines 1..200 ([0] unused); the value 5634 ends the list. The entry after
// the 200th counts as unbounded and is never read.
using LyricTimes = std::array<std::uint32_t, kMaxLyricLines + 1>;
LyricTimes noLyricTimes();

// The line whose span holds `seconds` (unsigned comparisons), 0 when none does.
int lyricLineAt(const LyricTimes& times, int seconds);

// `lyric_load_times`: keys 1..200 of `時刻_<t>`, up to and with the first missing one.
LyricTimes lyricTimesOf(const platform::profile::Profile& file, int track);

struct FontMetrics {
    int averageWidth = 0;
    int height = 0;
    int externalLeading = 0;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// `lyric_layout`: 60 average characters wide (at most the screen less 4), one line high, or
// two when the screen holds fewer than 50 characters; at most half the screen high.
ScreenSize lyricLayout(const FontMetrics& font, int captionHeight, ScreenSize screen);

struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};
// Where the lyric window opens: the saved place when both values are there and inside the
// screen less 20 pixels; else below the main window, or above it when there is no room below,
// kept 2 pixels inside the screen. `main`: the main window's frame.
WindowPlace lyricPlacement(std::optional<int> songleft, std::optional<int> songtop, ScreenSize screen,
                           const WindowPlace& main, int width, int height);

// What the lyric display asks of its window (texts in UTF-8).
class LyricSurface {
public:
    virtual ~LyricSurface() = default;
    virtual void setCaption(const std::string& text) = 0;
    virtual void setLine(const std::string& text) = 0;
    // Makes the font the line's and answers its metrics.
    virtual FontMetrics setFont(const FontRecord& font) = 0;
    virtual void setColors(std::uint32_t text, std::uint32_t background) = 0;
    virtual void resize(int width, int height) = 0;
    virtual int captionHeight() const = 0;
    virtual ScreenSize screen() const = 0;
};

class LyricDisplay {
public:
    explicit LyricDisplay(LyricSurface& surface) : surface_(surface) {}

    // The window opened: the OEM fixed font and the system colours.
    void open();
    // `lyric_select_track`: the song of `position`: caption, times, font and colours in one
    // read of the file, then the line for the position.
    void selectTrack(const DiscFile& file, Position position);
    // `lyric_update`: the line reads from the file only when it changes.
    void update(const DiscFile& file, Position position);
    // `clear_lyric`.
    void clear();

    int currentLine() const { return currentLine_; }
    const LyricTimes& times() const { return times_; }
    const FontRecord& font() const { return font_; }
    std::uint32_t textColor() const { return text_; }
    std::uint32_t backgroundColor() const { return background_; }

private:
    void applyFont(const FontRecord& font);
    void layout();

    LyricSurface& surface_;
    LyricTimes times_ = noLyricTimes();
    int track_ = 0;
    int currentLine_ = 0;
    FontRecord font_ = oemFixedFont();
    FontMetrics metrics_;
    std::uint32_t text_ = kWindowTextColor;
    std::uint32_t background_ = kWindowColor;
    ScreenSize size_;
};

}  // namespace zelcdn
