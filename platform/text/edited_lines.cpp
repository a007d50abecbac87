#include "platform/text/edited_lines.h"

#include "platform/text/alignment.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <unordered_map>

namespace platform::text {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Pairs of changed lines beyond which those of one place are paired in order, unweighed.
constexpr std::size_t kMostPairs = std::size_t{1} << 20;

bool startsOneCodePoint(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The code points of a line, sorted, for counting what two lines share.
std::vector<std::string_view> sortedCodePoints(std::string_view utf8) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t end = at + 1;
        while (end < utf8.size() && !startsOneCodePoint(utf8[end])) ++end;
        out.push_back(utf8.substr(at, end - at));
        at = end;
    }
    std::ranges::sort(out);
    return out;
}

// What the characters two lines share are worth: a stand-in, which cannot be typed back, more
// than all others of a line together.
std::uint64_t sharedWorth(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
    std::uint64_t worth = 0;
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i] < b[j]) {
            ++i;
        } else if (b[j] < a[i]) {
            ++j;
        } else {
            worth += a[i] == "\xEF\xBF\xBD" ? std::uint64_t{1} << 32 : 1;
            ++i;
            ++j;
        }
    }
    return worth;
}

// The changed loaded lines `from` and edited lines `to` of one place, paired in order for the
// most shared worth; a pair shares something. Writes the loaded line of each edited line paired.
void pairChanged(const std::vector<std::size_t>& from, const std::vector<std::size_t>& to,
                 const std::vector<std::vector<std::string_view>>& loadedPoints, std::span<const std::string_view> edited,
                 std::vector<std::size_t>& source) {
    const std::size_t n = from.size(), m = to.size();
    if (n == 0 || m == 0) return;
    if (n * m > kMostPairs) {
        for (std::size_t k = 0; k < std::min(n, m); ++k) source[to[k]] = from[k];
        return;
    }
    std::vector<std::vector<std::string_view>> editedPoints;
    editedPoints.reserve(m);
    for (std::size_t j : to) editedPoints.push_back(sortedCodePoints(edited[j]));
    std::vector<std::uint64_t> worth(n * m);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < m; ++j) worth[i * m + j] = sharedWorth(loadedPoints[from[i]], editedPoints[j]);
    // best[i][j]: the most worth pairing loaded lines i.. with edited lines j..
    std::vector<std::uint64_t> best((n + 1) * (m + 1), 0);
    const auto cell = [&](std::size_t i, std::size_t j) -> std::uint64_t& { return best[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;) {
            std::uint64_t most = std::max(cell(i + 1, j), cell(i, j + 1));
            if (const std::uint64_t w = worth[i * m + j]; w > 0) most = std::max(most, w + cell(i + 1, j + 1));
            cell(i, j) = most;
        }
    // Of equal pairings, each loaded line goes to the first edited line that it may.
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (const std::uint64_t w = worth[i * m + j]; w > 0 && w + cell(i + 1, j + 1) == cell(i, j)) {
            source[to[j++]] = from[i++];
        } else if (cell(i, j + 1) == cell(i, j)) {
            ++j;
        } else {
            ++i;
        }
    }
}

}  // namespace

EditedLines editedLines(std::span<const std::string> loaded, std::span<const std::string_view> edited) {
    // Lines compared by what they read as, each reading numbered.
    std::vector<std::string> readings;
    readings.reserve(loaded.size());
    for (const std::string& line : loaded) readings.push_back(toUtf8(line));
    std::unordered_map<std::string_view, std::int64_t> numbers;
    const auto number = [&](std::string_view reading) {
        return numbers.try_emplace(reading, static_cast<std::int64_t>(numbers.size())).first->second;
    };
    std::vector<std::int64_t> a, b;
    a.reserve(loaded.size());
    b.reserve(edited.size());
    for (const std::string& r : readings) a.push_back(number(r));
    for (std::string_view line : edited) b.push_back(number(line));

    std::vector<std::size_t> source(edited.size(), kNone);  // the loaded line each edited line came from
    std::vector<bool> used(loaded.size(), false);
    // Lines are few beside a text's characters: the diff runs to its end.
    std::size_t steps = std::numeric_limits<std::size_t>::max();
    const std::vector<detail::Match> kept = detail::commonItems(a, b, steps);
    for (const auto& [i, j] : kept) {
        source[j] = i;
        used[i] = true;
    }

    // Between two kept lines (and before the first, after the last), the changed lines of each side.
    std::vector<std::vector<std::string_view>> loadedPoints(loaded.size());
    for (std::size_t i = 0; i < loaded.size(); ++i)
        if (!used[i]) loadedPoints[i] = sortedCodePoints(readings[i]);
    std::size_t i0 = 0, j0 = 0;
    for (std::size_t k = 0; k <= kept.size(); ++k) {
        const std::size_t i1 = k < kept.size() ? kept[k].a : loaded.size();
        const std::size_t j1 = k < kept.size() ? kept[k].b : edited.size();
        std::vector<std::size_t> from, to;
        for (std::size_t i = i0; i < i1; ++i) from.push_back(i);
        for (std::size_t j = j0; j < j1; ++j) to.push_back(j);
        pairChanged(from, to, loadedPoints, edited, source);
        i0 = i1 + 1;
        j0 = j1 + 1;
    }
    for (std::size_t s : source)
        if (s != kNone) used[s] = true;

    // A line left without one that reads as a loaded line left over was moved there; one that
    // reads as any loaded line is a copy of the first such.
    std::unordered_map<std::string_view, std::vector<std::size_t>> leftOver;
    std::unordered_map<std::string_view, std::size_t> first;
    for (std::size_t i = loaded.size(); i-- > 0;) {
        if (!used[i]) leftOver[readings[i]].push_back(i);
        first[readings[i]] = i;
    }
    for (std::size_t j = 0; j < edited.size(); ++j) {
        if (source[j] != kNone) continue;
        if (auto it = leftOver.find(edited[j]); it != leftOver.end() && !it->second.empty()) {
            source[j] = it->second.back();
            it->second.pop_back();
        } else if (auto f = first.find(edited[j]); f != first.end()) {
            source[j] = f->second;
        }
    }

    EditedLines out;
    out.lines.reserve(edited.size());
    for (std::size_t j = 0; j < edited.size(); ++j) {
        auto line = editedToCp932(source[j] == kNone ? std::string_view{} : std::string_view(loaded[source[j]]), edited[j]);
        if (!line) {
            out.lines.clear();
            out.refused = j;
            return out;
        }
        out.lines.push_back(std::move(*line));
    }
    return out;
}

}  // namespace platform::text
