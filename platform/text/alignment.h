#pragma once
// The diff under the step for a box edited over loaded bytes: which loaded items an edit left, and
// where they now stand. Used by the text, path and lines forms of the step only.

#include "platform/text/cp932.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text::detail {

// What a character shows that no reading gives (U+FFFD).
constexpr std::string_view kStandIn = "\xEF\xBF\xBD";

// Cells of a table beyond which it costs too much (a long text edited all over): 2 Mi cells,
// 16 MB for the moment it takes, and neither side past 2^21 items.
constexpr std::size_t kMostCells = std::size_t{1} << 21;

// Work, in steps of the diff below, beyond which a region counts as changed whole: a few tens of
// milliseconds.
constexpr std::size_t kMostDiffSteps = std::size_t{1} << 22;

// One item of `a` matched to one of `b`.
struct Match {
    std::size_t a, b;
};

// A longest common subsequence of `a` and `b` (equal values match), found by Myers' O(ND) diff, so
// that a long text with a few edits costs near its length. Where more than `steps` of work would
// be needed, a region left counts as changed whole and its items match nothing. In order; `steps`
// is what is left of the work allowed, and is spent.
std::vector<Match> commonItems(std::span<const std::int64_t> a, std::span<const std::int64_t> b, std::size_t& steps);

// Loaded item `loaded` kept where the typed items [first, last) stand.
struct Kept {
    std::size_t loaded, first, last;
};

// What keeping a loaded character is worth. A stand-in cannot be typed back, so every stand-in
// kept outweighs all else; then each character shown. (A character in a code other than the one
// typing gives needs no more: typed where it was deleted, it lends its bytes.) Tables of up to
// 2^21 items on a side keep the two apart.
std::uint64_t keptWorth(const LoadedCharacter& c);

// True for a loaded character that is a first byte without its second (a stand-in): kept, it pairs
// with a byte after it that can follow it, and reads back as another character.
inline bool isLoneLead(const LoadedCharacter& c) { return c.bytes.size() == 1 && isLeadByte(c.bytes[0]); }

// The edit matchEdit finds from `loaded` to `utf8`, where no lone lead byte kept pairs with what
// the edit put after it: one kept so matches nothing from then on (its text is cleared in
// `loaded`) and the text is matched again, so that an alike stand-in may be kept in its place. A
// text built to chain such rounds past a few may still keep one, and then reads back as another.
struct LeadsAlone {
    std::vector<EditRun> runs;
    bool leadFollowed = false;  // a lone lead byte was kept before text other than a stand-in
};
LeadsAlone matchEditLeadsAlone(std::vector<LoadedCharacter>& loaded, std::string_view utf8);

// How each CP932 code reads (UTF-8), worked out once: a byte 0..255 by itself, a pair as
// lead * 256 + trail; empty for a code that is neither.
const std::vector<std::string>& codeReadings();

// True for a double-byte character whose bytes are not the ones typing it gives (NEC's copy of
// an IBM character, say): deleted where an alike one is typed, it lends that one its bytes.
bool inAnotherCode(const LoadedCharacter& c);

// The loaded items 0..n kept against the typed items 0..m for the most worth, in order.
// matchEnd(a, b) is the typed item after a match of loaded item a from typed item b, or npos;
// worth(a) is what keeping loaded item a is worth. Each typed item in turn is matched to the
// earliest loaded item that an optimal match allows, those before it deleted, else it is typed:
// of alike items the earliest is kept, at its earliest place. The table takes (n + 1) * (m + 1)
// cells.
template <class MatchEnd, class Worth>
std::vector<Kept> align(std::size_t n, std::size_t m, MatchEnd matchEnd, Worth worth) {
    constexpr std::size_t none = std::string_view::npos;
    // best[a][b]: the most worth kept matching loaded items a.. with typed items b..
    std::vector<std::uint64_t> best((n + 1) * (m + 1), 0);
    const auto cell = [&](std::size_t a, std::size_t b) -> std::uint64_t& { return best[a * (m + 1) + b]; };
    std::vector<std::uint64_t> worths(n);
    for (std::size_t a = 0; a < n; ++a) worths[a] = worth(a);
    for (std::size_t a = n; a-- > 0;)
        for (std::size_t b = m + 1; b-- > 0;) {
            std::uint64_t most = cell(a + 1, b);
            if (b < m) most = std::max(most, cell(a, b + 1));
            if (const std::size_t e = matchEnd(a, b); e != none) most = std::max(most, worths[a] + cell(a + 1, e));
            cell(a, b) = most;
        }
    std::vector<Kept> kept;
    for (std::size_t a = 0, b = 0; b < m;) {
        std::size_t next = b + 1;
        for (std::size_t k = a; k < n && cell(k, b) == cell(a, b); ++k) {
            const std::size_t e = matchEnd(k, b);
            if (e == none || worths[k] + cell(k + 1, e) != cell(k, b)) continue;
            kept.push_back({k, b, e});
            a = k + 1;
            next = e;
            break;
        }
        b = next;
    }
    return kept;
}

}  // namespace platform::text::detail
