/*
 * Picks which pair of a dialog filter text fits a file name by counting the '|' separators before
 * the matching pattern, and keeps the save dialog's folder as PathUtil::CheckPath returns it for
 * the last name.
 */
#include "waveextract/dialog_util.h"

#include "waveextract/path_util.h"
#include "waveextract/utf8_chars.h"

#include <algorithm>

namespace waveextract::DialogUtil {
std::optional<int> FilterIndexFor(std::string_view fileName, std::string_view filter) {
    if (fileName.empty() || filter.empty()) return std::nullopt;
    const std::string name = asciiLowerText(fileName);
    const std::string filters = asciiLowerText(filter);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    std::size_t at = filters.find("*." + name.substr(dot + 1));
    if (at == std::string::npos) {
        if (const auto all = filters.find("all(*.*)|*.*"); all != std::string::npos) {
            // 9 is the length of "all(*.*)|", so the position lands on the "*.*" pattern after it;
            // the 4 below likewise skips "*.*|".
            at = all + 9;
        } else if (const auto pair = filters.find("*.*|*.*"); pair != std::string::npos) {
            at = pair + 4;
        } else {
            at = filters.find("*.*");
        }
    }
    if (at == std::string::npos) return std::nullopt;
    const auto bars = static_cast<int>(std::count(filters.begin(), filters.begin() + static_cast<std::ptrdiff_t>(at) + 1, '|'));
    // Example "wave(*.wav)|*.wav|all(*.*)|*.*" with "a.mp3": three bars up to the second pattern
    // give 1, so 2; a hit inside the first description has 0 bars, and -1 / 2 truncates to 0.
    const int quotient = (bars - 1) / 2;
    return quotient == 0 ? 0 : quotient + 1;
}

void SaveFolder::remember(std::string_view fileName) { folder_ = PathUtil::CheckPath(fileName); }

}  // namespace waveextract::DialogUtil
