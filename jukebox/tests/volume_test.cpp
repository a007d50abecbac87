/*
 * Checks the volume-word helpers and VolumeControl against FakeVolumeDevice, whose count,
 * withVolume, refuse and writes members the tests set up and then inspect. The volume word is a
 * local string that VolumeControl borrows, so each test reads it back to see which reference a
 * change stored. Level n is character n of "0123579BDF", and each digit between two of those takes
 * the level of the next one up.
 */
#include "jukebox/volume.h"
#include "jukebox/tests/fake_volume_device.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace jukebox;

// The first digit of the word drives all three readers. They differ only on a word that is empty
// or does not start with a hex digit: the level falls back to 3, the pressed key to none and the
// bar to 0. "5A003C00" gives 4 because '5' is character 4 of the level digits.
TEST(Volume, LevelsOfTheWord) {
    struct Case { const char* word; int level; std::optional<int> pressed; int bar; };
    const Case cases[] = {
        {"0FFF0FFF", 0, 0, 0}, {"1FFF1FFF", 1, 1, 1}, {"3FFF3FFF", 3, 3, 3},
        {"4FFF4FFF", 4, 4, 4}, {"5A003C00", 4, 4, 4}, {"6FFF6FFF", 5, 5, 5},
        {"7FFF7FFF", 5, 5, 5}, {"8FFF8FFF", 6, 6, 6}, {"9FFF9FFF", 6, 6, 6},
        {"AFFFAFFF", 7, 7, 7}, {"BFFFBFFF", 7, 7, 7}, {"CFFFCFFF", 8, 8, 8},
        {"DFFFDFFF", 8, 8, 8}, {"EFFFEFFF", 9, 9, 9}, {"FFFFFFFF", 9, 9, 9},
        // Regression: lower-case digits counted as "no digit" (level 3, bar 0 and so reference 0).
        {"bfffbfff", 7, 7, 7}, {"efffefff", 9, 9, 9},
        {"GFFFGFFF", 3, std::nullopt, 0}, {"", 3, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VolumeLevelOf(c.word), c.level) << c.word;
        EXPECT_EQ(pressedLevelKey(c.word), c.pressed) << c.word;
        EXPECT_EQ(volumeBarPosition(c.word), c.bar) << c.word;
    }
}

// The value puts the level's digit at digits 1 and 5 and keeps the other six. "5A003C00" at level
// 2 becomes 0x2A002C00. Lower-case digits are folded, so "5a003c00" at level 4 gives 0x5A005C00. A
// level outside 0..9, a 7-digit word or a 'G' gives nullopt.
TEST(Volume, DeviceValuesAndStoredReference) {
    struct Case { const char* word; int level; std::optional<std::uint32_t> value; };
    const Case cases[] = {
        {"BFFFBFFF", 9, 0xFFFFFFFFu}, {"BFFFBFFF", 0, 0x0FFF0FFFu}, {"BFFFBFFF", 7, 0xBFFFBFFFu},
        {"5A003C00", 2, 0x2A002C00u},  // the lower three digits of each half stay
        {"5a003c00", 4, 0x5A005C00u}, {"BFFFBFFF", 10, std::nullopt}, {"BFFFBFFF", -1, std::nullopt},
        {"BFFFBFF", 3, std::nullopt}, {"BFFFBFFG", 3, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(deviceVolumeValue(c.word, c.level), c.value) << c.word << " " << c.level;

    // Level 4 is stored as '5' in both halves; 10 is out of range and leaves the word as it was.
    std::string word = "BFFFBFFF";
    StoreVolumeReference(word, 4);
    EXPECT_EQ(word, "5FFF5FFF");
    StoreVolumeReference(word, 10);
    EXPECT_EQ(word, "5FFF5FFF");
    StoreVolumeReference(word, 0);
    EXPECT_EQ(word, "0FFF0FFF");
}

TEST(Volume, FindsTheFirstDeviceWithAReadableVolume) {
    FakeVolumeDevice dev;
    std::string word = "BFFFBFFF";
    VolumeControl none(dev, word);
    EXPECT_FALSE(none.FindVolumeDevice());  // no MIDI output at all
    // With three outputs and an empty withVolume, no id has a readable volume, so the search still
    // fails.
    dev.count = 3;
    EXPECT_FALSE(none.FindVolumeDevice());  // outputs without volume (ALSA ports)
    // Ids 1 and 2 both read. The search stops at the lower one, 1, whatever the values are.
    dev.withVolume = {{1, 0xFFFFFFFFu}, {2, 0}};
    VolumeControl vc(dev, word);
    ASSERT_TRUE(vc.FindVolumeDevice());
    EXPECT_EQ(vc.VolumeDeviceId(), 1);
    EXPECT_TRUE(vc.found());
}

TEST(Volume, ReferenceOffsetsAndTemporaryChanges) {
    FakeVolumeDevice dev;
    dev.count = 1;
    dev.withVolume = {{0, 0}};
    std::string word = "BFFFBFFF";
    VolumeControl vc(dev, word);
    ASSERT_TRUE(vc.FindVolumeDevice());
    // Reference 7 comes from the word's leading 'B'.
    ASSERT_TRUE(vc.resetToReference());
    EXPECT_EQ(vc.CurrentLevel(), 7);

    // A song at +2 plays at 9; pressing key 5 during it makes 5 the reference and plays at 7.
    ASSERT_TRUE(vc.applySongOffset("+2"));
    EXPECT_EQ(vc.CurrentLevel(), 9);
    EXPECT_EQ(dev.withVolume[0], 0xFFFFFFFFu);
    // AdjustedLevel(5) = 5 + 9 - 7 = 7, so level 7's value 0xBFFFBFFF is written. Then reference 5
    // is stored as digit '7' in the word.
    ASSERT_TRUE(vc.clickLevel(5));
    EXPECT_EQ(word, "7FFF7FFF");
    EXPECT_EQ(vc.referenceLevel(), 5);
    EXPECT_EQ(vc.CurrentLevel(), 7);
    EXPECT_EQ(dev.withVolume[0], 0xBFFFBFFFu);

    // Offsets: limited to 0..9; outside -5..5 or not a number the volume is left alone.
    ASSERT_TRUE(vc.resetToReference());
    // The reference is now 5: +5 gives 10, which is limited to 9, and -5 gives 0.
    EXPECT_TRUE(vc.applySongOffset("+5"));
    EXPECT_EQ(vc.CurrentLevel(), 9);
    EXPECT_TRUE(vc.applySongOffset("-5"));
    EXPECT_EQ(vc.CurrentLevel(), 0);
    std::size_t writes = dev.writes.size();
    // 7 is outside -5..5, so nothing is written and the call returns false.
    EXPECT_FALSE(vc.applySongOffset("+7"));
    EXPECT_EQ(dev.writes.size(), writes);
    // "x" does not parse, so the offset is 0 and the level is the reference, 5.
    EXPECT_TRUE(vc.applySongOffset("x"));  // not a number counts as 0
    EXPECT_EQ(vc.CurrentLevel(), 5);

    // Temporary changes leave the reference; they stop at the ends.
    ASSERT_TRUE(vc.SetMidiVolume(9, -1));
    // At level 9 volumeUp fails before the device is asked. volumeDown changes only CurrentLevel,
    // never the word.
    EXPECT_FALSE(vc.volumeUp());
    EXPECT_TRUE(vc.volumeDown());
    EXPECT_EQ(vc.CurrentLevel(), 8);
    EXPECT_EQ(vc.referenceLevel(), 5);
    ASSERT_TRUE(vc.SetMidiVolume(0, -1));
    writes = dev.writes.size();
    // At level 0 volumeDown fails before any write, which is why the write count must not move.
    EXPECT_FALSE(vc.volumeDown());
    EXPECT_EQ(dev.writes.size(), writes);
    EXPECT_TRUE(vc.volumeUp());
    EXPECT_EQ(vc.CurrentLevel(), 1);

    // Reference keys of the body: one level, not past the ends.
    ASSERT_TRUE(vc.clickLevel(9));
    // After clickLevel(9) the level is 9 + 1 - 5 = 5 and the reference 9. VolumeRefUp clicks 9
    // again, so it succeeds while the reference stays 9. VolumeRefDown then clicks 8, giving
    // reference 8.
    EXPECT_TRUE(vc.VolumeRefUp());
    EXPECT_EQ(vc.referenceLevel(), 9);
    EXPECT_TRUE(vc.VolumeRefDown());
    EXPECT_EQ(vc.referenceLevel(), 8);
    // Level 10 fails before any write, so reference 3 is never stored.
    EXPECT_FALSE(vc.SetMidiVolume(10, 3));
    EXPECT_EQ(vc.referenceLevel(), 8);
}

TEST(Volume, RefusedChangeKeepsLevelAndReference) {
    FakeVolumeDevice dev;
    dev.count = 1;
    dev.withVolume = {{0, 0}};
    std::string word = "BFFFBFFF";
    VolumeControl vc(dev, word);
    std::vector<int> marked;
    // Collects every level that a successful change reports.
    vc.onLevelMarked = [&](int level) { marked.push_back(level); };
    ASSERT_TRUE(vc.FindVolumeDevice());
    ASSERT_TRUE(vc.resetToReference());
    dev.refuse = true;
    // clickLevel(2) asks for level 2 + 7 - 7 = 2. The device refuses it, so neither the word nor
    // CurrentLevel moves and the watcher is not called.
    EXPECT_FALSE(vc.clickLevel(2));
    EXPECT_EQ(word, "BFFFBFFF");
    EXPECT_EQ(vc.CurrentLevel(), 7);
    EXPECT_FALSE(vc.volumeUp());
    EXPECT_EQ(vc.CurrentLevel(), 7);
    // Only the change the device took was marked.
    EXPECT_EQ(marked, std::vector<int>{7});
}

TEST(Volume, AdjustedLevelKeepsTheDistanceToTheReference) {
    FakeVolumeDevice dev;
    dev.count = 1;
    dev.withVolume = {{0, 0}};
    std::string word = "5A003C00";  // reference 4
    VolumeControl vc(dev, word);
    ASSERT_TRUE(vc.FindVolumeDevice());
    ASSERT_TRUE(vc.SetMidiVolume(6, -1));  // a song two levels up
    // 1 + 6 - 4 = 3.
    EXPECT_EQ(vc.AdjustedLevel(1), 3);
    EXPECT_EQ(vc.AdjustedLevel(9), 9);     // limited
    ASSERT_TRUE(vc.SetMidiVolume(0, -1));
    // 2 + 0 - 4 = -2 is limited to 0.
    EXPECT_EQ(vc.AdjustedLevel(2), 0);
    ASSERT_TRUE(vc.clickLevel(2));
    EXPECT_EQ(word, "2A002C00");
    // Level 0 puts '0' at digits 1 and 5 of the device value, while the word stores reference 2 as
    // '2'.
    EXPECT_EQ(dev.withVolume[0], 0x0A000C00u);
}
