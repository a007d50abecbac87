#include "composer/editor/drawn_keyboard.h"

#include <gtest/gtest.h>

namespace qor::score {
namespace {

struct HitCase {
    int x;
    int y;
    int note;  // 0: no key
};

// Picture coordinates; the windows' own offsets are checked with their windows.
constexpr HitCase kHitCases[] = {
    {8, 45, 26},    // D of the lowest octave
    {6, 30, 25},    // C sharp of the lowest octave
    {0, 41, 24},    {0, 52, 24},  {335, 52, 95},
    {336, 45, 96},  // the right edge, refused by the dialogs' OK
    {62, 22, 37},   // the picker's client point (62, 30) less its 8-pixel bar
    {8, 0, 0},      {8, 20, 0},   {6, 20, 0},  {6, 21, 25}, {6, 40, 25}, {6, 41, 24},
    {-1, 45, 0},    {337, 45, 0}, {8, -1, 0},  {8, 53, 0},
    // Both edges of every black-key span, and the gaps next to them.
    {5, 30, 25},    {10, 30, 25}, {4, 30, 0},  {11, 30, 0},
    {13, 30, 27},   {18, 30, 27}, {12, 30, 0}, {19, 30, 0}, {28, 30, 0},
    {29, 30, 30},   {34, 30, 30}, {35, 30, 0},
    {37, 30, 32},   {42, 30, 32}, {36, 30, 0}, {43, 30, 0},
    {45, 30, 34},   {50, 30, 34}, {44, 30, 0}, {51, 30, 0}, {55, 30, 0},
    {56 * 5 + 45, 30, 94}, {56 * 5 + 50, 21, 94},
};

TEST(DrawnKeyboard, HitTestByTable) {
    for (const HitCase& c : kHitCases) {
        EXPECT_EQ(KeyboardNoteAt(c.x, c.y), c.note) << "x " << c.x << " y " << c.y;
    }
}

TEST(DrawnKeyboard, MarkersSitOnTheKeysTheyName) {
    const auto c = KeyboardMarkPosition(24);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->x, 2);
    EXPECT_EQ(c->y, 40);
    const auto cSharp = KeyboardMarkPosition(37);
    ASSERT_TRUE(cSharp.has_value());
    EXPECT_EQ(cSharp->x, 56 + 5);
    EXPECT_EQ(cSharp->y, 26);
    EXPECT_FALSE(KeyboardMarkPosition(23).has_value());
    EXPECT_FALSE(KeyboardMarkPosition(96).has_value());
    EXPECT_FALSE(KeyboardMarkPosition(0).has_value());
    // Every marked note's 5-pixel-wide marker lies over a key that names that same note.
    for (int note = 24; note <= 95; ++note) {
        const auto mark = KeyboardMarkPosition(note);
        ASSERT_TRUE(mark.has_value());
        EXPECT_EQ(KeyboardNoteAt(mark->x + 2, mark->y + 2), note) << note;
    }
}

}  // namespace
}  // namespace qor::score
