#include "platform/ui/font.h"

#include <array>
#include <cstdint>
#include <utility>

namespace platform::ui {
namespace {

// Folds a UTF-8 face name for comparison: full-width ASCII (U+FF01..U+FF5E) and the
// ideographic space become ASCII, letters lower case, spaces dropped.
std::string foldFace(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0xEF && i + 2 < s.size()) {
            // U+FF01..U+FF5E is EF BC 81..EF BC BF and EF BD 80..EF BD 9E.
            const auto b1 = static_cast<unsigned char>(s[i + 1]);
            const auto b2 = static_cast<unsigned char>(s[i + 2]);
            std::uint32_t cp = ((c & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
            if (cp >= 0xFF01 && cp <= 0xFF5E) {
                char a = static_cast<char>(cp - 0xFF01 + 0x21);
                if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
                out.push_back(a);
                i += 3;
                continue;
            }
        }
        if (c == 0xE3 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
            static_cast<unsigned char>(s[i + 2]) == 0x80) {  // U+3000 ideographic space
            i += 3;
            continue;
        }
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
        ++i;
    }
    return out;
}

}  // namespace

std::string mapFontFamily(std::string_view windowsFace) {
    if (foldFace(windowsFace).empty()) return "IPAPGothic";
    // Keys are folded forms (see foldFace); "ゴシック" and "明朝" stay UTF-8.
    static const std::array<std::pair<std::string_view, std::string_view>, 17> table{{
        {"msgothic", "IPAGothic"},
        {"msゴシック", "IPAGothic"},
        {"system", "IPAGothic"},
        {"fixedsys", "IPAGothic"},
        {"terminal", "IPAGothic"},
        {"courier", "IPAGothic"},
        {"mspgothic", "IPAPGothic"},
        {"mspゴシック", "IPAPGothic"},
        {"msuigothic", "IPAPGothic"},
        {"mssansserif", "IPAPGothic"},
        {"msmincho", "IPAMincho"},
        {"ms明朝", "IPAMincho"},
        {"mspmincho", "IPAPMincho"},
        {"msp明朝", "IPAPMincho"},
        {"arial", "Liberation Sans"},
        {"timesnewroman", "Liberation Serif"},
        {"couriernew", "Liberation Mono"},
    }};
    const std::string folded = foldFace(windowsFace);
    for (const auto& [key, family] : table)
        if (folded == key) return std::string(family);
    if (folded == "helvetica") return "Liberation Sans";
    if (folded == "times") return "Liberation Serif";
    return std::string(windowsFace);
}

}  // namespace platform::ui
