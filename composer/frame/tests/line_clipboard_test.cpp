// The line clipboard: copies with the tie repair at the start, bounds, and the row-end count
// that paste uses to place the caret.
#include "composer/frame/line_clipboard.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qor;

namespace {

// Builds a line from the song defaults, then overwrites its kind byte and its tuplet/tie byte, so
// its dots are 0.
LineRecord line(std::uint8_t kind, std::uint8_t tupletTie = 0) {
    LineRecord r{};
    InitLine(r, DefaultSongSettings());
    r.kindDots = kind;
    r.tupletTie = tupletTie;
    return r;
}

}  // namespace

// Only the first two lines decide the repair, and a single line is never changed.
TEST(QorLineClipboard, TieChainCutInTheMiddleStartsAtTheFirstLine) {
    struct Case {
        const char* name;
        std::vector<LineRecord> lines;
        std::uint8_t expectedFirst;
    };
    // These are the tuplet bits that the repair must keep while it rewrites the tie bits.
    const std::uint8_t triplet = 3 | kTupletInner;
    const Case cases[] = {
        // Both continue a chain: the first becomes its start, the tuplet bits stay.
        {"two continuing", {line(kQuarterNote, kTieContinue | triplet), line(kQuarterNote, kTieContinue)},
         static_cast<std::uint8_t>(kTieStart | triplet)},
        // The chain ends with the first line: nothing to repair.
        {"only the first continues", {line(kQuarterNote, kTieContinue), line(kQuarterNote, 0)}, kTieContinue},
        {"a single continuing line", {line(kQuarterNote, kTieContinue)}, kTieContinue},
        {"a start already", {line(kQuarterNote, kTieStart), line(kQuarterNote, kTieContinue)}, kTieStart},
    };
    // Each case gets a fresh clipboard, so no case sees an earlier case's lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineClipboard clip;
        SongSettings settings = DefaultSongSettings();
        // A non-default tempo shows that the settings block is stored along with the lines.
        settings.tempo = 99;
        // On failure ASSERT ends the whole test, which skips the later cases.
        ASSERT_TRUE(clip.SetClipboardLines(static_cast<int>(c.lines.size()), c.lines.data(), settings));
        EXPECT_EQ(clip.GetClipboardCount(), static_cast<int>(c.lines.size()));
        EXPECT_EQ(clip.GetClipboardData()[0].tupletTie, c.expectedFirst);
        EXPECT_EQ(clip.GetClipboardSettings().tempo, 99);
    }
}

TEST(QorLineClipboard, RefusesCountsOutsideTheBuffer) {
    LineClipboard clip;
    // There is one more line than the buffer holds, so the too-large call has real data to read
    // and can fail only on its count.
    std::vector<LineRecord> lines(LineClipboard::kCapacity + 1, line(kQuarterNote));
    // Two lines are stored first, so the refused calls can be seen to leave the count at 2.
    ASSERT_TRUE(clip.SetClipboardLines(2, lines.data(), DefaultSongSettings()));
    EXPECT_FALSE(clip.SetClipboardLines(LineClipboard::kCapacity + 1, lines.data(), DefaultSongSettings()));
    EXPECT_FALSE(clip.SetClipboardLines(-1, lines.data(), DefaultSongSettings()));
    EXPECT_EQ(clip.GetClipboardCount(), 2);
    EXPECT_TRUE(clip.SetClipboardLines(LineClipboard::kCapacity, lines.data(), DefaultSongSettings()));
    EXPECT_EQ(clip.GetClipboardCount(), LineClipboard::kCapacity);
    // A zero count is accepted with a null pointer and empties the clipboard.
    EXPECT_TRUE(clip.SetClipboardLines(0, nullptr, DefaultSongSettings()));
    EXPECT_TRUE(clip.Empty());
}

TEST(QorLineClipboard, CountsRowEndsAndTheLinesAfterTheLast) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> kinds;
        int rowEnds, tail;
    };
    const Case cases[] = {
        {"empty", {}, 0, 0},
        {"no row end", {kQuarterNote, kBarLine, kEighthRest}, 0, 3},
        {"ends with a row end", {kQuarterNote, kBarLineEndsRow}, 1, 0},
        {"two row ends and a tail", {kQuarterNote, kBarLineEndsRow, kHalfNote, kBarLineEndsRow, kWholeRest, kHalfNote}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LineRecord> lines;
        for (std::uint8_t k : c.kinds) lines.push_back(line(k));
        LineClipboard clip;
        ASSERT_TRUE(clip.SetClipboardLines(static_cast<int>(lines.size()), lines.data(), DefaultSongSettings()));
        // Starting both at -1 proves that both outputs are written, even for the empty case.
        int rowEnds = -1, tail = -1;
        clip.CountClipboardEnds(rowEnds, tail);
        EXPECT_EQ(rowEnds, c.rowEnds);
        EXPECT_EQ(tail, c.tail);
    }
}
