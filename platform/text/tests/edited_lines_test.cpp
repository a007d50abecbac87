// The lines of a box of many lines filled from stored CP932 lines and edited: each edited line
// goes through the one step against the line it came from, found by a line-level diff.
#include "platform/text/edited_lines.h"

#include "platform/text/alignment.h"

#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace platform::text;

namespace edited_lines_test {

const std::string kStandIn = "\xEF\xBF\xBD";

// Builds views into `lines`, so the vector and its strings must stay alive and unmoved while the
// views are in use; callers make them only after their last insert or erase.
std::vector<std::string_view> views(const std::vector<std::string>& lines) { return {lines.begin(), lines.end()}; }

// The same cases in every run; SUITE_PROPERTY_SEED=N tries others.
unsigned seedOr(unsigned fixed) {
    const char* given = std::getenv("SUITE_PROPERTY_SEED");
    // The value from the environment is added to `fixed`, so each test still draws its own
    // sequence. A value that does not parse as a number gives 0 and so the fixed seed, and a large
    // value wraps as an unsigned sum.
    return given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) + fixed : fixed;
}

TEST(EditedLines, EachLineGoesThroughTheStepAgainstTheLineItCameFrom) {
    const std::string song = "\x89\xCC\xFF\x89\xCC";  // 歌, a byte that is no text, 歌
    const std::string nec = "\xED\x40\x89\xCC";         // 纊 in NEC's code, 歌
    // The shown forms are what the box holds right after loading. The cases build their edited
    // lines from them, so an untouched line reads exactly as loaded.
    const std::string songShown = toUtf8(song), necShown = toUtf8(nec);
    // `loaded` holds the stored CP932 bytes and `edited` the UTF-8 text in the box. `lines` is the
    // expected result, and `refused` is the index of the edited line that cannot be stored; each
    // case with `refused` set expects no lines at all.
    struct Case {
        const char* what;
        std::vector<std::string> loaded, edited;
        std::vector<std::string> lines;
        std::optional<std::size_t> refused;
    };
    const Case cases[] = {
        {"left as loaded", {song, nec, ""}, {songShown, necShown, ""}, {song, nec, ""}, {}},
        {"typed at the end of a line with a stand-in", {song, nec}, {songShown + "版", necShown}, {song + "\x94\xC5", nec}, {}},
        {"typed before a character in NEC's code", {song, nec}, {songShown, "の" + necShown}, {song, "\x82\xCC" + nec}, {}},
        {"a line put in above", {song, nec}, {"new", songShown, necShown}, {"new", song, nec}, {}},
        {"a line deleted", {song, nec}, {necShown}, {nec}, {}},
        {"a line put in above one edited", {nec}, {"新", necShown + "!"}, {toCp932("新"), nec + "!"}, {}},
        {"two lines edited in one place", {"\xED\x40" "1", "\xED\x40" "2"}, {"纊1x", "纊2y"}, {"\xED\x40" "1x", "\xED\x40" "2y"}, {}},
        {"a line moved", {"\xFF" "a", "b", "c"}, {"b", "c", kStandIn + "a"}, {"b", "c", "\xFF" "a"}, {}},
        {"a line copied", {"\xFF" "a", "b"}, {kStandIn + "a", "b", kStandIn + "a"}, {"\xFF" "a", "b", "\xFF" "a"}, {}},
        {"alike lines keep their own bytes", {"\xFF" "a", "\xFE" "a"}, {kStandIn + "a", "x", kStandIn + "a"},
         {"\xFF" "a", "x", "\xFE" "a"}, {}},
        {"all new", {}, {"歌", ""}, {"\x89\xCC", ""}, {}},
        {"nothing", {}, {}, {}, {}},
        {"a stand-in typed on a new line", {"a"}, {"a", kStandIn}, {}, 1},
        {"a stand-in typed beside a kept one", {"\xFF" "a"}, {kStandIn + kStandIn + "a"}, {}, 0},
        {"a character CP932 lacks", {"a", "b"}, {"a", "😀"}, {}, 1},
        {"a kept lead byte would pair with a typed one", {"x", "a\x89"}, {"x", "a" + kStandIn + "b"}, {}, 1},
    };
    for (const Case& c : cases) {
        // Names the failing case in any expectation message below.
        SCOPED_TRACE(c.what);
        const std::vector<std::string_view> edited = views(c.edited);
        const EditedLines got = editedLines(c.loaded, edited);
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.refused, c.refused);
    }
}

// Whole lines put in and deleted anywhere, over loaded lines of every kind of bytes: every line
// left keeps its bytes, and every line put in is converted.
TEST(EditedLines, LinesPutInOrDeletedMoveNoBytes) {
    // Units of bytes mixed into loaded lines: ASCII, two-byte sequences (some with a backslash as
    // second byte), a single high byte, and bytes that are no text alone.
    const std::vector<std::string> units = {"a", "0", " ", "\\", "\x8B\xC8", "\x95\x5C", "\xB1", "\xED\x40",
                                            "\xFA\x5C", "\x87\x90", "\xFF", "\xFE", "\x80", "\x85\x40"};
    std::mt19937 random(seedOr(7));
    // Draws uniformly from 0 to n-1. n must be at least 1, so calls pass a size plus one or a size
    // already known to be non-zero.
    const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int round = 0; round < 300; ++round) {
        // Each loaded line reads unlike the others (its number first), so which one is left is plain.
        std::vector<std::string> loaded;
        // Up to 11 lines per round, each with up to 5 units.
        for (std::size_t i = 0, n = below(12); i < n; ++i) {
            std::string line = std::to_string(i) + " ";
            for (std::size_t k = 0, length = below(6); k < length; ++k) line += units[below(units.size())];
            // Roughly one line in four ends in a cut lead byte.
            if (below(4) == 0) line += "\x89";  // a lead byte cut from its trail, last
            loaded.push_back(line);
        }
        // `edited` starts as the loaded lines shown as UTF-8, as the box would show them
        // untouched.
        std::vector<std::string> expected = loaded, edited;
        for (const std::string& l : loaded) edited.push_back(toUtf8(l));
        for (std::size_t e = 0, edits = 1 + below(4); e < edits; ++e) {
            // Deletes only when there is a line to delete and a coin says so; otherwise it
            // inserts.
            if (!expected.empty() && below(2) == 0) {
                const std::size_t at = below(expected.size());
                expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
                edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(at));
            } else {
                // The range includes `expected.size()`, so a line can also go in at the end.
                const std::size_t at = below(expected.size() + 1);
                // ASCII only, so its CP932 bytes equal its text and the same string serves as both
                // expectation and edit. It starts with "new", so it never matches a loaded line,
                // which starts with a number.
                const std::string line = "new " + std::to_string(e);
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), line);
                edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), line);
            }
        }
        const std::vector<std::string_view> editedViews = views(edited);
        const EditedLines got = editedLines(loaded, editedViews);
        // ASSERT stops at the first bad round and prints its number; rerun that seed to reproduce
        // it.
        ASSERT_EQ(got.refused, std::nullopt) << "round " << round;
        ASSERT_EQ(got.lines, expected) << "round " << round;
    }
}

// The diff under the matching finds a longest common subsequence, as the obvious table does.
TEST(EditedLines, TheLineDiffKeepsAsManyLinesAsTheObviousTable) {
    std::mt19937 random(seedOr(11));
    const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int round = 0; round < 3000; ++round) {
        // One to four symbols, so sequences repeat values and many alignments tie.
        const std::size_t symbols = 1 + below(4);
        std::vector<std::int64_t> a(below(25)), b(below(25));
        for (auto& x : a) x = static_cast<std::int64_t>(below(symbols));
        for (auto& x : b) x = static_cast<std::int64_t>(below(symbols));
        // One round in three makes b an edit of a, so long common runs are tested too.
        if (below(3) == 0 && !a.empty()) {  // b an edit of a
            b = a;
            for (std::size_t e = 0, edits = below(4); e < edits && !b.empty(); ++e) {
                if (below(2) == 0) {
                    b.erase(b.begin() + static_cast<std::ptrdiff_t>(below(b.size())));
                } else {
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(below(b.size() + 1)), static_cast<std::int64_t>(below(symbols)));
                }
            }
        }
        // cell(i, j) is the longest common subsequence length of a[i..] and b[j..]. The row at
        // a.size() and the column at b.size() stay 0 as borders.
        std::vector<std::size_t> table((a.size() + 1) * (b.size() + 1), 0);
        const auto cell = [&](std::size_t i, std::size_t j) -> std::size_t& { return table[i * (b.size() + 1) + j]; };
        // Counts i and j down from size-1 to 0, filling each cell from cells already done. For
        // a={0,1}, b={1}: cell(1,0)=1, cell(0,1)=0, so cell(0,0)=1.
        for (std::size_t i = a.size(); i-- > 0;)
            for (std::size_t j = b.size(); j-- > 0;)
                cell(i, j) = a[i] == b[j] ? cell(i + 1, j + 1) + 1 : std::max(cell(i + 1, j), cell(i, j + 1));

        // `steps` is passed by reference, set to the largest size_t; only the returned items are
        // checked.
        std::size_t steps = std::numeric_limits<std::size_t>::max();
        const auto kept = detail::commonItems(a, b, steps);
        // The kept count must equal the table's optimum.
        ASSERT_EQ(kept.size(), cell(0, 0)) << "round " << round;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            ASSERT_EQ(a[kept[k].a], b[kept[k].b]) << "round " << round;
            // Both indices strictly increase, so the pairs form a common subsequence of a and b.
            const bool inOrder = k == 0 || (kept[k].a > kept[k - 1].a && kept[k].b > kept[k - 1].b);
            ASSERT_TRUE(inOrder) << "round " << round;
        }
    }
}

}  // namespace edited_lines_test
