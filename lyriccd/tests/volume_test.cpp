// The volume panel: level steps, the packing of the device's volume, the device list and its
// choice, the bar segments, and the panel's commands in the player over made-up devices.

#include "lyriccd/volume.h"
#include "lyric_test_support.h"

namespace {

using namespace zeltest;

// The expected values show that a level between steps counts as the step above it, the index being
// level/4096 rounded up. So 5000 is index 2: up gives step 3 (12288) and down gives step 1 (4096).
// The top step is 65535, which 57345 (index 15) steps up to.
TEST(VolumeLevels, StepUpAndDownThroughTheSixteenSteps) {
    std::vector<int> up = {0};
    while (up.back() != 65535) up.push_back(volumeUp(up.back()));
    std::vector<int> expectUp;
    for (int v = 0; v <= 61440; v += 4096) expectUp.push_back(v);
    expectUp.push_back(65535);
    EXPECT_EQ(up, expectUp);

    std::vector<int> down = {65535};
    while (down.back() != 0) down.push_back(volumeDown(down.back()));
    std::vector<int> expectDown(expectUp.rbegin(), expectUp.rend());
    EXPECT_EQ(down, expectDown);

    EXPECT_EQ(volumeUp(5000), 12288);
    EXPECT_EQ(volumeDown(5000), 4096);
    EXPECT_EQ(volumeUp(57345), 65535);
    EXPECT_EQ(volumeDown(61441), 61440);
    EXPECT_EQ(volumeDown(4096), 0);
    // Only 0 is index 0, every level from 1 to 4096 is index 1, and 65535 is index 16.
    for (const auto& [level, index] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {4096, 1}, {4097, 2}, {65535, 16}})
        EXPECT_EQ(volumeStepIndex(level), index) << level;
}

// Stereo puts left in the low word and right in the high word, and exchange swaps them. A mono
// device gets only the low word, which holds right when exchanged. Reading a mono value gives its
// low word to both sides.
TEST(VolumeLevels, PackingFollowsExchangeAndChannels) {
    struct Case {
        bool stereo, exchange;
        std::uint32_t packed;     // of left 0x1111, right 0x2222
        int readLeft, readRight;  // of the device value 0xBBBBAAAA
    };
    const Case cases[] = {
        {true, false, 0x22221111u, 0xAAAA, 0xBBBB},
        {true, true, 0x11112222u, 0xBBBB, 0xAAAA},
        {false, false, 0x00001111u, 0xAAAA, 0xAAAA},
        {false, true, 0x00002222u, 0xAAAA, 0xAAAA},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packVolume(0x1111, 0x2222, c.stereo, c.exchange), c.packed) << c.stereo << c.exchange;
        int l = -1, r = -1;
        unpackVolume(0xBBBBAAAAu, c.stereo, c.exchange, l, r);
        EXPECT_EQ(l, c.readLeft) << c.stereo << c.exchange;
        EXPECT_EQ(r, c.readRight) << c.stereo << c.exchange;
    }
}

// The arguments are the old left and right levels and then the new ones, and only segments whose
// lit state changes come back. Left bar x 299–306, right 307–314; step 1 is at y 98–100 and each
// step is 3 px higher, so step 16 is at 53. Left 65535→57344 (step 16 to 14) turns off 15 and 16;
// 8000 and 8192 are both step 2.
TEST(VolumeLevels, OnlyTheSegmentsThatChangeAreDrawn) {
    const auto full = volumeSegments(0, 0, 65535, 4096);
    ASSERT_EQ(full.size(), 17u);
    EXPECT_EQ(full.front(), (VolumeSegment{299, 98, 306, 100, true}));
    EXPECT_EQ(full[15], (VolumeSegment{299, 53, 306, 55, true}));
    EXPECT_EQ(full[16], (VolumeSegment{307, 98, 314, 100, true}));
    EXPECT_EQ(volumeSegments(65535, 0, 57344, 0),
              (std::vector<VolumeSegment>{{299, 56, 306, 58, false}, {299, 53, 306, 55, false}}));
    EXPECT_TRUE(volumeSegments(8000, 8000, 8192, 8192).empty());
}

// With answers false, the device shows in the list as kAuxNotAnswering, as the next test finds.
FakeAuxDevices::Device device(std::uint16_t technology, std::uint32_t support, std::string name, bool answers = true) {
    FakeAuxDevices::Device d;
    d.technology = technology;
    d.support = support;
    d.name = std::move(name);
    d.answers = answers;
    d.volume = 0xFFFFFFFFu;  // full, as a device starts
    return d;
}

constexpr std::uint32_t kStereo = mci::AUXCAPS_VOLUME | mci::AUXCAPS_LRVOLUME;

// CD devices come first in device order (2, 3), then other answering ones (0), then a
// kAuxNotAnswering entry and a closing kAuxNone entry. count() is the number of devices, four.
TEST(VolumeDeviceList, CdDevicesComeFirstAndTheChoiceIsChecked) {
    FakeAuxDevices aux;
    aux.devices = {device(mci::AUXCAPS_AUXIN, kStereo, "Line In"), device(mci::AUXCAPS_AUXIN, kStereo, "Gone", false),
                   device(mci::AUXCAPS_CDAUDIO, mci::AUXCAPS_VOLUME, "CD Mono"),
                   device(mci::AUXCAPS_CDAUDIO, kStereo, "CD Stereo")};
    VolumeDevices v(&aux);
    v.load(std::nullopt);
    EXPECT_EQ(v.list(), (std::vector<std::uint32_t>{2, 3, 0, kAuxNotAnswering, kAuxNone}));
    EXPECT_EQ(v.count(), 4);
    EXPECT_EQ(v.entries(), (std::vector<std::string>{" 1. CD : CD Mono", " 2. CD : CD Stereo", " 3. AUX: Line In",
                                                     " 4. *** 不良ﾎﾞﾘｭｰﾑ ***", " 5. *** ﾎﾞﾘｭｰﾑを使用しない ***"}));
    // The first CD device is the choice when none was stored: a mono one.
    EXPECT_EQ(v.index(), 0);
    EXPECT_TRUE(v.hasVolume());
    EXPECT_FALSE(v.stereo());

    // A stored -1 (0xFFFFFFFF) or one beyond the list means none chosen; aux_count means no device.
    struct Case {
        std::optional<std::int32_t> stored;
        int index;
        bool hasVolume, stereo;
    };
    // Stored values are list() positions, not device numbers: 1 is CD Stereo (device 3), 3 is the
    // not-answering entry and 4 the kAuxNone entry, neither with volume. -1 and 51 fall back to
    // the first CD device.
    const Case cases[] = {{-1, 0, true, false}, {4, 4, false, false}, {51, 0, true, false},
                          {1, 1, true, true},   {3, 3, false, false}, {std::nullopt, 0, true, false}};
    for (const Case& c : cases) {
        v.load(c.stored);
        EXPECT_EQ(v.index(), c.index) << c.stored.value_or(5634);
        EXPECT_EQ(v.hasVolume(), c.hasVolume) << c.stored.value_or(5634);
        EXPECT_EQ(v.stereo(), c.stereo) << c.stored.value_or(5634);
    }

    // Without a CD device and nothing stored, no device is used.
    FakeAuxDevices lineOnly;
    lineOnly.devices = {device(mci::AUXCAPS_AUXIN, kStereo, "Line In")};
    VolumeDevices l(&lineOnly);
    l.load(std::nullopt);
    EXPECT_TRUE(l.none());
    // The list here is Line In followed by kAuxNone, so volindex 1 is the no-device entry.
    EXPECT_EQ(l.caps().volindex, 1);

    FakeAuxDevices none;
    VolumeDevices n(&none);
    n.load(5);
    EXPECT_EQ(n.count(), 0);
    EXPECT_EQ(n.caps().volindex, -1);
    EXPECT_FALSE(n.hasVolume());
}

// The panel's commands in the player over a made-up device.
class VolumePanelTest : public ::testing::Test {
protected:
    // Builds a player over one CD device whose volume holds left 0x4000 in the low word and right
    // 0x8000 in the high word (mono: just 0x4000), then creates it and paints the panel.
    std::unique_ptr<Rig> rig(bool stereo, zelcdn::Options options = {0, 0, 0, 1, 0, 0}) {
        aux.devices = {device(mci::AUXCAPS_CDAUDIO, stereo ? kStereo : mci::AUXCAPS_VOLUME, "CD")};
        aux.devices[0].volume = stereo ? 0x80004000u : 0x4000u;
        Rig::Options o;
        o.options = options;
        o.volume = VolumeDevices(&aux);
        o.volume.load(std::nullopt);
        auto r = std::make_unique<Rig>(std::make_shared<mci::CdMemoryDisc>(std::nullopt), o);
        EXPECT_TRUE(r->player->create());
        r->player->paintVolume();
        return r;
    }
    FakeAuxDevices aux;
};

TEST_F(VolumePanelTest, StepsReachTheDeviceAndTheBars) {
    auto r = rig(true);
    EXPECT_TRUE(r->view.wide);
    EXPECT_EQ(r->view.volumeButtons, 6);
    EXPECT_EQ(r->player->volumeLeft(), 0x4000);
    EXPECT_EQ(r->player->volumeRight(), 0x8000);
    EXPECT_EQ(r->view.segments.size(), 4u + 8u);  // drawn in full from zero

    // 0x4000→0x3000 and 0x8000→0x7000, turning off left step 4 (y 98 − 3×3 = 89) and right step 8
    // (y 98 − 7×3 = 77).
    r->command(kVolumeBothDown);
    EXPECT_EQ(aux.devices[0].volume, 0x70003000u);
    EXPECT_EQ(r->view.segments, (std::vector<VolumeSegment>{{299, 89, 306, 91, false}, {307, 77, 314, 79, false}}));
    r->command(kVolumeLeftUp);
    EXPECT_EQ(aux.devices[0].volume, 0x70004000u);
    r->command(kMenuExchange);  // the channels swap on the device
    EXPECT_EQ(r->st().exchange, 1);
    // The panel keeps left 0x4000 and right 0x7000, but left now goes to the high word.
    EXPECT_EQ(aux.devices[0].volume, 0x40007000u);
    r->command(kVolumeLeftDown);  // the panel's left is the device's right
    EXPECT_EQ(aux.devices[0].volume, 0x30007000u);

    // Changes made elsewhere show within 2 seconds.
    aux.devices[0].volume = 0x10001000u;
    r->run(2000);
    EXPECT_EQ(r->player->volumeLeft(), 0x1000);
    EXPECT_EQ(r->player->volumeRight(), 0x1000);

    r->command(kMenuShowVolume);
    EXPECT_FALSE(r->view.wide);
    EXPECT_EQ(r->view.volumeButtons, 0);
    const auto sets = aux.sets.size();
    r->command(kVolumeBothUp);  // a hidden panel does nothing
    EXPECT_EQ(aux.sets.size(), sets);
    r->command(kMenuShowVolume);
    EXPECT_TRUE(r->view.wide);
    EXPECT_EQ(r->view.volumeButtons, 6);
}

TEST_F(VolumePanelTest, AMonoDeviceMovesBothBarsAndHasOnlyTwoKeys) {
    auto r = rig(false);
    // A mono device gives two keys against six, and both levels mirror the one low word.
    EXPECT_EQ(r->view.volumeButtons, 2);
    EXPECT_EQ(r->player->volumeRight(), 0x4000);
    r->command(kVolumeBothUp);
    EXPECT_EQ(aux.devices[0].volume, 0x5000u);
    EXPECT_EQ(r->player->volumeLeft(), 0x5000);
    EXPECT_EQ(r->player->volumeRight(), 0x5000);
    r->command(kVolumeLeftUp);  // no such key on a mono device
    EXPECT_EQ(aux.devices[0].volume, 0x5000u);
    EXPECT_FALSE(r->player->menuState(kMenuExchange).enabled);
    EXPECT_TRUE(r->player->menuState(kMenuShowVolume).enabled);
}

TEST_F(VolumePanelTest, AFailingDeviceZeroesTheLevelsAndGreysItsItems) {
    auto r = rig(true);
    // From here every volume call of the fake fails, so the next step zeroes both levels and
    // leaves only the device choice enabled.
    aux.failVolume = true;
    r->command(kVolumeBothUp);
    EXPECT_EQ(r->player->volumeLeft(), 0);
    EXPECT_EQ(r->player->volumeRight(), 0);
    EXPECT_FALSE(r->player->menuState(kMenuShowVolume).enabled);
    EXPECT_FALSE(r->player->menuState(kMenuExchange).enabled);
    EXPECT_TRUE(r->player->menuState(kMenuVolumeDevice).enabled);
}

TEST_F(VolumePanelTest, ChoosingNoDeviceHidesThePanelAndADeviceShowsIt) {
    // With all six options zero, the panel starts hidden.
    auto r = rig(true, {0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(r->view.wide);
    r->player->volumeDeviceChosen(0);  // choosing a device shows the panel
    EXPECT_TRUE(r->view.wide);
    EXPECT_EQ(r->st().dispvol, 1);
    // With one device, list position 1 is the kAuxNone entry.
    r->player->volumeDeviceChosen(1);  // no device
    EXPECT_FALSE(r->view.wide);
    EXPECT_EQ(r->st().dispvol, 0);
    EXPECT_FALSE(r->player->menuState(kMenuShowVolume).enabled);
    EXPECT_TRUE(r->view.messages.empty());

    // A device without a volume control is taken, and the user is told.
    aux.devices[0].support = 0;
    r->player->volumeDeviceChosen(0);
    EXPECT_EQ(r->view.messages, (std::vector<std::string>{"選択したCDまたはAUXには、ﾎﾞﾘｭｰﾑが有りません"}));
    EXPECT_FALSE(r->view.wide);
}

TEST_F(VolumePanelTest, NoDevicesGreyTheDeviceChoice) {
    // Default Rig options give no volume devices, so both volume items are greyed.
    Rig r(std::make_shared<mci::CdMemoryDisc>(std::nullopt), Rig::Options{});
    ASSERT_TRUE(r.player->create());
    EXPECT_FALSE(r.player->menuState(kMenuVolumeDevice).enabled);
    EXPECT_FALSE(r.player->menuState(kMenuShowVolume).enabled);
    EXPECT_FALSE(r.view.wide);
}

}  // namespace
