#pragma once
// A font as the programs ask for one (a Windows LOGFONT reduced to what they use), and the
// mapping from Windows face names to the fonts installed here. No Qt in this header.

#include <string>
#include <string_view>

namespace platform::ui {

struct Font {
    // Windows face name ("ＭＳ ゴシック", "MS Mincho", "Arial"...) or an installed family;
    // empty for the default UI font. Mapped with mapFontFamily() when used.
    std::string family;
    // As LOGFONT's lfHeight, in pixels: below 0 the character (em) height, above 0 the cell
    // height (ascent + descent), 0 a default of 12 pixels.
    int height = 0;
    int weight = 400;  // 100..900; 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // Windows of the time drew text without smoothing; keeping it off keeps drawn pixels
    // exactly black or the text colour, which raster operations and tests rely on.
    bool antialias = false;
    // As LOGFONT's lfWidth: the average character width (of 'x') in pixels; 0 the font's own.
    int width = 0;

    friend bool operator==(const Font&, const Font&) = default;
};

// The installed family that stands in for a Windows face name (UTF-8):
//   MS Gothic / ＭＳ ゴシック / System / Fixedsys / Terminal / Courier -> "IPAGothic",
//   MS PGothic / ＭＳ Ｐゴシック / MS UI Gothic / MS Sans Serif      -> "IPAPGothic",
//   MS Mincho / ＭＳ 明朝 -> "IPAMincho", MS PMincho / ＭＳ Ｐ明朝 -> "IPAPMincho",
//   Arial / Helvetica -> "Liberation Sans", Times New Roman / Times -> "Liberation Serif",
//   Courier New -> "Liberation Mono".
// Matching ignores ASCII case and treats full-width Latin letters and spaces as their ASCII
// forms. Any other name is returned as it is (empty gives "IPAPGothic", the UI font).
std::string mapFontFamily(std::string_view windowsFace);

}  // namespace platform::ui
