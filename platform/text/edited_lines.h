#pragma once
// A box of many lines filled from stored CP932 lines and edited (a lyric editor, say): which
// stored line each edited line came from, and the bytes it stores through the one step.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::text {

// What the edited lines store: one CP932 line for each edited line, in order; or, when a line
// cannot be stored, the index of the first such line and no lines.
struct EditedLines {
    std::vector<std::string> lines;
    std::optional<std::size_t> refused;
};

// The lines of a box filled from the CP932 lines `loaded` (each shown as toUtf8 reads it) that
// now reads `edited` (UTF-8, one entry a line, without line ends). The edited lines are matched
// to the loaded ones as a whole (a line-level diff), so a line put in, deleted or moved changes
// no other line's bytes. Each edited line goes through editedToCp932 against the loaded line it
// came from: a line the diff kept, against itself; a changed line, against the loaded line
// changed at its place that shares the most characters with it (stand-ins first); a line that
// reads as a loaded line left over (moved) or as any loaded line (a copy), against that one; any
// other line, against nothing. The cost is near linear in the lines for a few changed lines.
EditedLines editedLines(std::span<const std::string> loaded, std::span<const std::string_view> edited);

}  // namespace platform::text
