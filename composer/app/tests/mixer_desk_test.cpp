// The mixer's plain half: where a click lands, the pixel-to-value maps of knobs and faders, and
// what clicks and drags write into the track table.
#include "composer/app/mixer_desk.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

using Kind = MixerHit::Kind;

// Hit cases below are written as offsets from this strip's left edge, so one strip's layout checks
// the geometry shared by all sixteen.
constexpr int sx3 = MixerStripX(3);  // 143
constexpr int sx15 = MixerStripX(15);

// A `want` of {} marks a point expected to hit no zone; `rowsOn` false leaves the four row
// switches unpressed before the hit test.
struct HitCase {
    const char* name;
    int x, y;
    MixerHit want;
    bool rowsOn = true;
};

// Defaults: pan 64 (knob left sx + 11), chorus and reverb 0 (sx + 2), volume 100 (centre 219).
const HitCase kHits[] = {
    {"pan switch, top left", 10, 99, {Kind::RowSwitch, -1, kRowPan}},
    {"pan switch, bottom right", 30, 109, {Kind::RowSwitch, -1, kRowPan}},
    {"right of the pan switch", 31, 104, {}},
    {"below the pan switch", 20, 110, {}},
    {"chorus switch", 20, 123, {Kind::RowSwitch, -1, kRowChorus}},
    {"reverb switch", 20, 157, {Kind::RowSwitch, -1, kRowReverb}},
    {"volume switch", 20, 204, {Kind::RowSwitch, -1, kRowVolume}},
    {"volume switch, last row", 30, 214, {Kind::RowSwitch, -1, kRowVolume}},
    {"volume switch works with its row off", 20, 210, {Kind::RowSwitch, -1, kRowVolume}, false},
    {"solo 3", sx3 + 7, 165, {Kind::Solo, 3, kRowPan}},
    {"solo 3, bottom right", sx3 + 25, 173, {Kind::Solo, 3, kRowPan}},
    {"solo: left edge is outside", sx3 + 6, 170, {}},
    {"solo: right edge is outside", sx3 + 26, 170, {}},
    {"solo: picture's top row is outside", sx3 + 10, 164, {}},
    {"mute 3", sx3 + 10, 179, {Kind::Mute, 3, kRowPan}},
    {"mute 3, last row", sx3 + 10, 187, {Kind::Mute, 3, kRowPan}},
    {"below mute", sx3 + 10, 188, {}},
    {"pan knob, just inside", sx3 + 12, 93, {Kind::Knob, 3, kRowPan}},
    {"pan knob, far corner", sx3 + 20, 105, {Kind::Knob, 3, kRowPan}},
    {"pan knob's left column", sx3 + 11, 100, {}},
    {"pan knob's right column", sx3 + 21, 100, {}},
    {"pan knob's top row", sx3 + 15, 92, {}},
    {"pan knob's bottom row", sx3 + 15, 106, {}},
    {"pan knob with its row off", sx3 + 15, 100, {}, false},
    {"chorus knob at 0", sx3 + 3, 117, {Kind::Knob, 3, kRowChorus}},
    {"reverb knob", sx3 + 8, 150, {Kind::Knob, 3, kRowReverb}},
    {"fader, top inside", sx3 + 7, 214, {Kind::Fader, 3, kRowVolume}},
    {"fader, bottom inside", sx3 + 25, 223, {Kind::Fader, 3, kRowVolume}},
    {"fader's top row", sx3 + 10, 213, {}},
    {"fader's bottom row", sx3 + 10, 224, {}},
    {"fader's left column", sx3 + 6, 218, {}},
    {"fader with its row off", sx3 + 10, 218, {}, false},
    {"number 4 (track 3)", sx3 + 6, 7, {Kind::NumberButton, 3, kRowPan}},
    {"number 4, bottom right", sx3 + 24, 27, {Kind::NumberButton, 3, kRowPan}},
    {"number 4 with the rows off", sx3 + 15, 15, {Kind::NumberButton, 3, kRowPan}, false},
    {"number button's left column", sx3 + 5, 15, {}},
    {"number button's right column", sx3 + 25, 15, {}},
    {"above y 7", sx3 + 15, 6, {}},
    {"below y 27", sx3 + 15, 28, {}},
    {"number 1", MixerStripX(0) + 10, 20, {Kind::NumberButton, 0, kRowPan}},
    {"number 16", sx15 + 10, 20, {Kind::NumberButton, 15, kRowPan}},
    {"left of x 44 at the buttons' height", 43, 15, {}},
    {"label column title", 20, 10, {}},
    {"right of the last strip", kMixerWidth, 15, {}},
    {"lamp", sx3 + 15, 50, {}},
};

// Each test gets its own track table, and the desk reaches the table only through the index
// callback, so the tests read the desk's writes back from `table`.
class MixerDeskTest : public ::testing::Test {
protected:
    MixerDeskTest() {
        // Untouched slots keep 7, so a comparison shows exactly which slots a press wrote.
        for (TrackSlot& s : table) s.mute = 7;  // a value no write of the mixer makes
    }
    // A press toggles a row switch, so calling this once turns every row on and calling it again
    // would turn them off.
    void SwitchRows() {
        for (MixerRow row : {kRowPan, kRowChorus, kRowReverb, kRowVolume}) {
            const auto r = MixerRowSwitchRect(row);
            desk.Press(r.left + 5, r.top + 5);
        }
    }
    // Copies the mutes out so a whole table can be compared in one EXPECT_EQ.
    std::array<int, kTrackCount> Mutes() const {
        std::array<int, kTrackCount> m{};
        for (int i = 0; i < kTrackCount; ++i) m[static_cast<std::size_t>(i)] = table[static_cast<std::size_t>(i)].mute;
        return m;
    }
    // Builds an expected mute array, for example All(7, 5, 1) is sixteen 7s with slot 5 set to 1;
    // a negative `track` leaves every entry at `v`.
    static std::array<int, kTrackCount> All(int v, int track = -1, int other = 0) {
        std::array<int, kTrackCount> m{};
        m.fill(v);
        if (track >= 0) m[static_cast<std::size_t>(track)] = other;
        return m;
    }

    TrackTable table;
    // The lambda captures `this` and indexes `table` only when the desk calls it.
    MixerDesk desk{[this](int i) -> TrackSlot& { return table[static_cast<std::size_t>(i)]; }};
};

}  // namespace

// A fresh desk per case keeps one case's row switches from leaking into the next; knob and fader
// zones answer only with their row on, while row switches and number buttons still answer with the
// rows off.
TEST_F(MixerDeskTest, ClickPointsReachTheirZonesInOrder) {
    for (const HitCase& c : kHits) {
        MixerDesk fresh([this](int i) -> TrackSlot& { return table[static_cast<std::size_t>(i)]; });
        if (c.rowsOn)
            for (MixerRow row : {kRowPan, kRowChorus, kRowReverb, kRowVolume}) {
                const auto r = MixerRowSwitchRect(row);
                fresh.Press(r.left + 5, r.top + 5);
            }
        EXPECT_EQ(fresh.HitTest(c.x, c.y), c.want) << c.name;
    }
}

// Knob pixels 7 to 25 run from 0 up to 127, fader pixels 206 to 267 run from 127 down to 0, and
// anything outside either range gives no value.
TEST(MixerMaps, KnobAndFaderPixelsToValues) {
    struct Case {
        int pixel;
        std::optional<int> knob, fader;
    };
    const Case cases[] = {
        {6, std::nullopt, std::nullopt}, {7, 0, std::nullopt}, {8, 7, std::nullopt},
        {16, 63, std::nullopt},          {25, 127, std::nullopt}, {26, std::nullopt, std::nullopt},
        {205, std::nullopt, std::nullopt}, {206, std::nullopt, 127}, {236, std::nullopt, 64},
        {267, std::nullopt, 0},          {268, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MixerKnobValue(c.pixel), c.knob) << c.pixel;
        EXPECT_EQ(MixerFaderValue(c.pixel), c.fader) << c.pixel;
    }
    // Every knob value's picture position maps back to itself within one step of 18 pixels.
    for (int v = 0; v <= 127; ++v) {
        // For example v = 64 gives d = 7 + 1152 / 127 = 16, which the table maps to 63: not above
        // 64 and less than 8 below it.
        const int d = 7 + v * 18 / 127;
        EXPECT_LE(*MixerKnobValue(d), v);
        EXPECT_GT(*MixerKnobValue(d) + 8, v);
    }
    // The knob's left edge is strip left + 2 + v * 18 / 127, so 127 gives offset 20 and the
    // default pan 64 gives offset 11.
    EXPECT_EQ(MixerKnobLeft(3, 127), sx3 + 20);
    // The fader's centre line is 267 - v * 61 / 127, so the two ends land on 206 and 267.
    EXPECT_EQ(MixerFaderCentre(127), 206);
    EXPECT_EQ(MixerFaderCentre(0), 267);
}

// One switch press writes the flag into every slot, and a second press clears it again; the stored
// values stay at their defaults throughout.
TEST_F(MixerDeskTest, RowSwitchesGoIntoAllSixteenSlots) {
    const auto r = MixerRowSwitchRect(kRowReverb);
    EXPECT_EQ(desk.Press(r.left + 1, r.top + 1).kind, Kind::RowSwitch);
    for (const TrackSlot& s : table) {
        EXPECT_EQ(s.rowSwitch[kRowReverb], 1);
        EXPECT_EQ(s.rowSwitch[kRowPan], 0);
    }
    EXPECT_EQ(desk.Track(5).rowSwitch, (std::array<std::uint16_t, 4>{0, 0, 1, 0}));
    desk.Press(r.left + 1, r.top + 1);
    for (const TrackSlot& s : table) EXPECT_EQ(s.rowSwitch[kRowReverb], 0);
    EXPECT_EQ(desk.Track(5).value, (std::array<std::uint16_t, 4>{64, 0, 0, 100}));
}

// Traced: mute 5 writes only slot 5. Solo 3 makes every slot 1 except 3. A hand mute on 3 makes
// all 1. Pressing mute 3 again and then solo 3 gives all 0 except slot 5, whose own mute survived
// the solo.
TEST_F(MixerDeskTest, SoloMutesTheOthersAndLeavesEachTracksOwnMute) {
    const auto solo = MixerSoloRect(3), mute5 = MixerMuteRect(5), mute3 = MixerMuteRect(3);
    // Muting writes that track's slot alone.
    desk.Press(mute5.left + 5, mute5.top + 5);
    EXPECT_EQ(Mutes(), All(7, 5, 1));
    desk.Press(solo.left + 5, solo.top + 5);
    EXPECT_EQ(desk.Solo(), 3);
    EXPECT_EQ(Mutes(), All(1, 3, 0));
    desk.Press(mute3.left + 5, mute3.top + 5);  // the soloed track muted by hand
    EXPECT_EQ(Mutes(), All(1));
    desk.Press(mute3.left + 5, mute3.top + 5);
    desk.Press(solo.left + 5, solo.top + 5);
    EXPECT_EQ(desk.Solo(), -1);
    EXPECT_EQ(Mutes(), All(0, 5, 1));
    // The project play's copy into a fresh table.
    TrackTable fresh;
    // ApplyMutes writes the desk's mute state into another table, here a fresh one.
    desk.ApplyMutes(fresh);
    for (int i = 0; i < kTrackCount; ++i) EXPECT_EQ(fresh[static_cast<std::size_t>(i)].mute, i == 5 ? 1 : 0);
}

TEST_F(MixerDeskTest, KnobDragWritesTheOverrideOnlyInsideItsRange) {
    // With the row off the knob does not take the press.
    const int centre = MixerKnobLeft(3, 64) + 5;  // pointer on the knob's middle column
    EXPECT_EQ(desk.Press(centre, 100).kind, Kind::None);
    EXPECT_FALSE(desk.Move(centre + 5, 100));
    SwitchRows();
    // The 2-pixel grab offset is taken off every later move, so a pointer at sx3 + 9 puts the
    // knob's centre at d = 7.
    ASSERT_EQ(desk.Press(centre + 2, 100).kind, Kind::Knob);  // grabbed 2 pixels right of centre
    const auto step = desk.Move(sx3 + 7 + 2, 100);              // knob centre at d = 7
    ASSERT_TRUE(step);
    EXPECT_EQ(step->value, 0);
    EXPECT_EQ(step->pixel, 7);
    EXPECT_EQ(table[3].override[kRowPan], 0);
    // A position outside 7..25 returns no step and leaves both the desk value and the slot
    // override as they were.
    EXPECT_FALSE(desk.Move(sx3 + 6 + 2, 100));  // d = 6: left of the range, nothing changes
    EXPECT_EQ(desk.Value(3, kRowPan), 0);
    ASSERT_TRUE(desk.Move(sx3 + 25 + 2, 300));  // the pointer's height does not matter
    EXPECT_EQ(table[3].override[kRowPan], 127);
    EXPECT_EQ(table[2].override[kRowPan], 0);
    // Release reports whether a drag was running; after it, moves do nothing and a second release
    // returns false.
    EXPECT_TRUE(desk.Release());
    EXPECT_FALSE(desk.Move(sx3 + 16, 100));
    EXPECT_FALSE(desk.Release());
}

TEST_F(MixerDeskTest, FaderDragRunsFromTopToBottom) {
    SwitchRows();
    // The pointer is pressed 3 pixels above the centre line, so each move below subtracts 3 to
    // place that line on pixel 206, 267, 268, 205 and 236.
    const int c = MixerFaderCentre(100);
    ASSERT_EQ(desk.Press(sx3 + 10, c - 3).kind, Kind::Fader);  // grabbed 3 pixels above the line
    ASSERT_TRUE(desk.Move(sx3 + 10, 206 - 3));
    EXPECT_EQ(table[3].override[kRowVolume], 127);
    // Only the vertical position counts during a fader drag; x = 0 still moves it.
    ASSERT_TRUE(desk.Move(0, 267 - 3));
    EXPECT_EQ(table[3].override[kRowVolume], 0);
    EXPECT_FALSE(desk.Move(sx3 + 10, 268 - 3));
    EXPECT_FALSE(desk.Move(sx3 + 10, 205 - 3));
    EXPECT_EQ(desk.Value(3, kRowVolume), 0);
    const auto step = desk.Move(sx3 + 10, 236 - 3);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->pixel, 236);
    EXPECT_EQ(step->value, 64);
    EXPECT_EQ(desk.Track(3).value[kRowVolume], 64);
}
