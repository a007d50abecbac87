#pragma once
// The player's 60-byte font records and colour values as the fonts the windows draw with and the font chooser
// speaks: height, weight, italic, underline, strike-out and the face name (CP932). The fields
// a chooser does not speak (width, escapement, orientation, character set, precisions,
// quality, pitch and family) stay as they were in the record being replaced.

#include "lyriccd/font_record.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/font.h"

#include <QFont>

namespace zelcdn {

platform::ui::Font uiFontOf(const FontRecord& record);
QFont qtFontOf(const FontRecord& record);
// `replaced` with the chooser's answer put in.
FontRecord fontRecordOf(const platform::ui::Font& font, const FontRecord& replaced);

// Colours as the player stores them (0x00BBGGRR) and as the canvas draws them.
platform::ui::Rgb rgbOf(std::uint32_t colorRef);
std::uint32_t colorRefOf(platform::ui::Rgb c);

// The sizes the font commands offer, in points.
inline constexpr int kMinFontPoints = 4;
inline constexpr int kMaxFontPoints = 22;
// The largest height the lyric font chooser gives: 512 points at 96 pixels per inch. A record
// asking for more (only a damaged one) is drawn at this size, not at any size it names.
inline constexpr int kMaxFontPixels = 683;

}  // namespace zelcdn
