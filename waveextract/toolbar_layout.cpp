/*
 * Turns a toolbar's slot list into its stored comma-separated text and back. Parsing keeps the
 * text's order and drops unknown or repeated keys. It then appends each known key the text leaves
 * out, so each known button appears exactly once.
 */
#include "waveextract/toolbar_layout.h"

#include "waveextract/common_util.h"

#include <algorithm>

namespace waveextract {

std::string ToolbarLayoutText(std::span<const ToolbarSlot> slots) {
    std::string text;
    for (const ToolbarSlot& s : slots) {
        if (!text.empty()) text += ',';
        // A hidden button gets "!" before its key, so {"save", false} gives "!save".
        text += s.key.empty() ? std::string("-") : (s.visible ? "" : "!") + s.key;
    }
    return text;
}

std::optional<std::vector<ToolbarSlot>> ParseToolbarLayout(std::string_view text, std::span<const std::string> known) {
    constexpr int kMaxSeparators = 64;
    std::vector<ToolbarSlot> slots;
    std::vector<std::string> named;
    int separators = 0;
    std::size_t start = 0;
    // Using <= also reads the field after a final comma. Empty fields are dropped unless known
    // holds an empty key.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        std::string token = CommonUtil::Trim(text.substr(start, end - start));
        start = end + 1;
        if (token == "-") {
            // Separators past 64 are dropped but still counted.
            if (separators < kMaxSeparators) slots.push_back({std::string(), true});
            ++separators;
            continue;
        }
        const bool hidden = !token.empty() && token.front() == '!';
        if (hidden) token.erase(0, 1);
        if (std::find(known.begin(), known.end(), token) == known.end() ||
            std::find(named.begin(), named.end(), token) != named.end())
            continue;
        named.push_back(token);
        slots.push_back({token, !hidden});
    }
    if (named.empty()) return std::nullopt;
    for (const std::string& key : known)
        if (std::find(named.begin(), named.end(), key) == named.end()) slots.push_back({key, true});
    return slots;
}

}  // namespace waveextract
