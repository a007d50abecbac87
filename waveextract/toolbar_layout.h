#pragma once
// The stored toolbar layout: button keys in order, comma-separated, "-" for a separator and
// "!" before the key of a hidden button ("new,open,-,!save").

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace waveextract {

struct ToolbarSlot {
    std::string key;  // empty: a separator
    bool visible = true;
    bool operator==(const ToolbarSlot&) const = default;
};

std::string ToolbarLayoutText(std::span<const ToolbarSlot> slots);

// The layout of a stored text over the buttons the toolbar has (`known`): unknown or repeated
// keys are left out, known buttons the text does not name come at the end, shown, and at most
// 64 separators are kept. nullopt when the text names no known button (the layout stays).
std::optional<std::vector<ToolbarSlot>> ParseToolbarLayout(std::string_view text, std::span<const std::string> known);

}  // namespace waveextract
