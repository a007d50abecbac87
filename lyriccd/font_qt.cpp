/*
 * Converts the player's stored font records and 0x00BBGGRR colours to the UI's font and colour
 * types and back. uiFontOf reads a record, which qtFontOf then maps to a Qt font; fontRecordOf
 * writes a chooser's answer over a copy of the replaced record.
 */
#include "lyriccd/font_qt.h"

#include "platform/text/cp932.h"
#include "platform/ui/qt_bridge.h"

#include <algorithm>

namespace zelcdn {

platform::ui::Rgb rgbOf(std::uint32_t colorRef) {
    // Red comes from bits 0-7, green from 8-15 and blue from 16-23; the top byte is dropped, so
    // 0x00FF8000 gives r 0x00, g 0x80, b 0xFF.
    return platform::ui::Rgb(static_cast<std::uint8_t>(colorRef), static_cast<std::uint8_t>(colorRef >> 8),
                             static_cast<std::uint8_t>(colorRef >> 16));
}

std::uint32_t colorRefOf(platform::ui::Rgb c) {
    return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16;
}

platform::ui::Font uiFontOf(const FontRecord& record) {
    platform::ui::Font f;
    f.family = platform::text::toUtf8(record.faceName());
    f.height = std::clamp(record.height(), -kMaxFontPixels, kMaxFontPixels);
    const std::int32_t w = record.weight();
    // A weight outside 100..900, such as 0 or 1000, is drawn as 400.
    f.weight = w >= 100 && w <= 900 ? w : 400;
    f.italic = record.italic();
    f.underline = record.underline();
    f.strikeOut = record.strikeOut();
    return f;
}

QFont qtFontOf(const FontRecord& record) {
    platform::ui::Font f = uiFontOf(record);
    f.family = platform::ui::mapFontFamily(f.family);
    return platform::ui::toQFont(f);
}

FontRecord fontRecordOf(const platform::ui::Font& font, const FontRecord& replaced) {
    FontRecord r = replaced;
    // Writes `v` little-endian: height at byte 0, weight at byte 16.
    auto put = [&r](std::size_t at, std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (std::size_t i = 0; i < 4; ++i) r.bytes[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
    };
    put(0, font.height);
    put(16, std::clamp(font.weight, 0, 1000));
    r.bytes[20] = font.italic ? 1 : 0;
    r.bytes[21] = font.underline ? 1 : 0;
    r.bytes[22] = font.strikeOut ? 1 : 0;
    // The face keeps room for its terminating NUL and is cut on a character boundary.
    const std::string cp932 = platform::text::toCp932(font.family);
    const auto face = platform::text::truncate(cp932, kFaceNameBytes - 1);
    // Zeroing from byte 28 first means a shorter face leaves no bytes of the old one and stays
    // NUL-terminated.
    std::fill(r.bytes.begin() + 28, r.bytes.end(), std::uint8_t{0});
    std::copy(face.begin(), face.end(), r.bytes.begin() + 28);
    return r;
}

}  // namespace zelcdn
