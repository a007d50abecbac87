// The keyboard palette's key hit test, mark places and the line changes of clicks and OK.
#include "composer/app/keyboard_keys.h"
#include "composer/document/midi_helpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qor;

namespace {

// Toggles each note into an empty set, so a note listed twice would drop out again.
NoteSet chordOf(std::initializer_list<int> notes) {
    NoteSet s{};
    for (int n : notes) NoteSetToggle(n, s);
    return s;
}

// Asks NoteSetNext for the first note from 24 on, then for the next one after each note found,
// until it returns a negative value. Notes below 24 are never listed.
std::vector<int> heldNotes(const NoteSet& s) {
    std::vector<int> out;
    for (int n = NoteSetNext(s, 24); n >= 0; n = NoteSetNext(s, n + 1)) out.push_back(n);
    return out;
}

struct KeyHitCase {
    int x, y;
    std::optional<int> note;
};

TEST(KeyboardKeys, HitTest) {
    // Edge points sit beside the first points outside them: x 0 and 335 hit, x -1 and 336 miss,
    // and y 89 misses. At x 0, y 57 misses while (5, 58) is already black key 25.
    const KeyHitCase cases[] = {
        {0, 78, 24},   {7, 88, 24},    {8, 78, 26},    {280, 78, 84},  {287, 88, 84},  {335, 88, 95},
        {5, 58, 25},   {10, 77, 25},   {13, 60, 27},   {29, 70, 30},   {45, 70, 34},   {50, 70, 34},
        {11, 70, {}},  {20, 70, {}},   {51, 70, {}},   {0, 57, {}},    {100, 40, {}},  {100, 37, {}},
        {-1, 80, {}},  {336, 80, {}},  {0, 89, {}},    {168, 78, 60},  {173, 60, 61},
    };
    for (const KeyHitCase& c : cases) {
        EXPECT_EQ(KeyboardKeyAt(c.x, c.y), c.note) << c.x << "," << c.y;
    }
}

TEST(KeyboardKeys, MarksFollowTheTable) {
    struct MarkCase {
        int note, x, y;
    };
    // The mark for note 60 is at (170, 77), so the point (172, 79) must hit-test back to 60.
    const MarkCase cases[] = {{24, 2, 77}, {25, 5, 63}, {35, 49, 77}, {60, 170, 77}, {66, 197, 63}, {95, 329, 77}};
    for (const MarkCase& c : cases) {
        const KeyMark m = KeyboardMarkAt(c.note);
        EXPECT_EQ(m.x, c.x) << c.note;
        EXPECT_EQ(m.y, c.y) << c.note;
        // Every mark lies on the key it stands for.
        EXPECT_EQ(KeyboardKeyAt(m.x + 2, m.y + 2), c.note) << c.note;
    }
}

TEST(KeyboardKeys, ClicksReplaceAddAndRemove) {
    LineRecord line{};
    line.notes = chordOf({60, 64, 67});
    // A click without the add flag replaces the whole C–E–G chord with the single note 62.
    KeyboardClick(line, 62, false);
    EXPECT_EQ(heldNotes(line.notes), std::vector<int>{62});
    KeyboardClick(line, 62, true);  // a single note stays
    EXPECT_EQ(heldNotes(line.notes), std::vector<int>{62});
    KeyboardClick(line, 65, true);
    EXPECT_EQ(heldNotes(line.notes), (std::vector<int>{62, 65}));
    // With the add flag, the click toggles 62 off because 65 is still held.
    KeyboardClick(line, 62, true);
    EXPECT_EQ(heldNotes(line.notes), std::vector<int>{65});
}

TEST(KeyboardKeys, ShownLineLosesItsTiesOnly) {
    LineRecord line{};
    // Only the two tie flags may go. The tuplet bits, kTupletFirst and the count 3, must come back
    // unchanged.
    line.tupletTie = kTieStart | kTieContinue | kTupletFirst | 3;
    EXPECT_EQ(KeyboardLineFor(line).tupletTie, kTupletFirst | 3);
}

TEST(KeyboardKeys, OkStampsValueAndDots) {
    LineRecord empty{};
    empty.kindDots = kQuarterNote;
    // A line with no notes is refused: the call returns false and kindDots keeps its quarter note.
    EXPECT_FALSE(KeyboardStamp(empty, kEighthNote, 1));
    EXPECT_EQ(empty.kindDots, kQuarterNote);

    struct StampCase {
        int dots;
        std::uint8_t bits;
    };
    // Dots 0, 1 and 2 give no dot bits, kDotted and kDoubleDotted. A count of 3 still stamps, but
    // with no dot bits.
    for (const StampCase c : {StampCase{0, 0}, StampCase{1, kDotted}, StampCase{2, kDoubleDotted}, StampCase{3, 0}}) {
        LineRecord line{};
        // Starting from a double-dotted whole note checks that the old value and its dot bits are
        // replaced.
        line.kindDots = kWholeNote | kDoubleDotted;
        line.notes = chordOf({60});
        ASSERT_TRUE(KeyboardStamp(line, kSixteenthNote, c.dots));
        EXPECT_EQ(line.kindDots, kSixteenthNote | c.bits) << c.dots;
    }
}

}  // namespace
