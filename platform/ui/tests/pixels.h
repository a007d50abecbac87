#pragma once
// Pictures as text for canvas tests: one character per pixel, one string per row.

#include "platform/ui/bitmap.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui::testing {

// '.' white, '#' black, 'g' grey (128), 'y' yellow, 'r' red, '?' any other colour.
inline char pixelChar(Rgb c) {
    if (c == colors::white) return '.';
    if (c == colors::black) return '#';
    if (c == colors::grey) return 'g';
    if (c == colors::yellow) return 'y';
    if (c == colors::red) return 'r';
    return '?';
}

inline std::vector<std::string> art(const Bitmap& b, Rect r) {
    std::vector<std::string> rows;
    for (int y = r.top; y < r.bottom; ++y) {
        std::string row;
        for (int x = r.left; x < r.right; ++x) row.push_back(pixelChar(b.pixel(x, y)));
        rows.push_back(row);
    }
    return rows;
}
inline std::vector<std::string> art(const Bitmap& b) { return art(b, b.rect()); }

inline std::string joined(const std::vector<std::string>& rows) {
    std::string s = "\n";
    for (const auto& r : rows) s += r + "\n";
    return s;
}

// Every pixel whose colour differs from `background`.
inline std::set<std::pair<int, int>> inked(const Bitmap& b, Rgb background = colors::white) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != background) out.insert({x, y});
    return out;
}

}  // namespace platform::ui::testing
