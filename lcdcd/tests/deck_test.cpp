// The main form's logic: the transport keys' codes, the window's place at start, the volume
// device and slider, the mode captions and what start and exit write.

#include "lcdcd/deck.h"
#include "lcdcd/volume.h"
#include "lcd_test_support.h"

namespace {

using namespace lcdtest;
using namespace qxcd;
namespace mci = platform::mci;

using FakeAux = mcitest::FakeAuxDevices;

// Each case sets Pause to `from`, sends the code in slot 3 and expects `to`. Code 0 leaves the key
// as it was. Every other case starts from a state unlike its target, so a pass shows the code set
// both flags; for example, 10 gives disabled and pressed.
TEST(ButtonsValue, CodesSetEnabledAndPressed) {
    const struct {
        int code;
        KeyState from, to;
    } cases[] = {
        {0, {true, true}, {true, true}},    {2, {true, false}, {false, false}}, {3, {false, false}, {true, false}},
        {8, {true, false}, {true, true}},   {10, {true, false}, {false, true}}, {11, {false, false}, {true, true}},
        {12, {true, true}, {true, false}},  {14, {true, true}, {false, false}}, {15, {false, true}, {true, false}},
    };
    for (const auto& c : cases) {
        Toolbar t;
        CdPlayerState st;
        t.setEnabled(Key::Pause, c.from.enabled);
        t.setPressed(Key::Pause, c.from.pressed);
        t.buttonsValue(st, {0, 0, 0, c.code, 0, 0});
        EXPECT_EQ(t[Key::Pause], c.to) << c.code;
    }
}

TEST(ButtonsValue, PlayAndEjectPressedDisableTheProgrammes) {
    // Slots 2 and 5 carry Play and Eject. Codes 8, 10 and 11, which press a key, disable both
    // programme keys, while 3 and 12 leave them enabled.
    for (const std::size_t which : {std::size_t{2}, std::size_t{5}}) {
        for (const int code : {8, 10, 11, 3, 12}) {
            Toolbar t;
            CdPlayerState st;
            t.setEnabled(Key::P1, true);
            t.setEnabled(Key::P2, true);
            std::array<int, 6> codes{};
            codes[which] = code;
            t.buttonsValue(st, codes);
            const bool pressing = code == 8 || code == 10 || code == 11;
            EXPECT_EQ(t[Key::P1].enabled, !pressing) << which << " " << code;
            EXPECT_EQ(t[Key::P2].enabled, !pressing) << which << " " << code;
        }
    }
}

// A non-zero List_Track[0][p] marks programme p in force. A programme key comes back only if its
// list has entries and the other programme is not in force. Codes 0 and 2 leave both keys
// disabled.
TEST(ButtonsValue, StopReenablesProgrammesWithEntriesNotBlockedByTheOther) {
    const struct {
        int code;
        int count1, count2;
        bool force1, force2;
        bool p1, p2;
    } cases[] = {
        {3, 2, 2, false, false, true, true},  {15, 2, 0, false, false, true, false},
        {3, 2, 2, false, true, false, true},  {3, 2, 2, true, false, true, false},
        {0, 2, 2, false, false, false, false}, {2, 2, 2, false, false, false, false},
        {12, 0, 1, false, false, false, true},
    };
    for (const auto& c : cases) {
        Toolbar t;
        CdPlayerState st;
        st.List_Count[1] = static_cast<std::int16_t>(c.count1);
        st.List_Count[2] = static_cast<std::int16_t>(c.count2);
        st.List_Track[0][1] = c.force1 ? 1 : 0;
        st.List_Track[0][2] = c.force2 ? 1 : 0;
        t.buttonsValue(st, {0, 0, 0, 0, c.code, 0});
        EXPECT_EQ(t[Key::P1].enabled, c.p1) << c.code << " " << c.count1 << c.count2 << c.force1 << c.force2;
        EXPECT_EQ(t[Key::P2].enabled, c.p2) << c.code << " " << c.count1 << c.count2 << c.force1 << c.force2;
    }
}

// The codes {3,3,15,15,3,3} enable and release all six transport keys. buttonsValue2 then enables
// P1, which has one entry, but not P2.
TEST(ButtonsValue, AfterADiscLoadAllTransportKeysAreUsableAndReleased) {
    Toolbar t;
    CdPlayerState st;
    st.List_Count[1] = 1;
    t.buttonsValue(st, {3, 3, 15, 15, 3, 3});
    for (const Key k : {Key::Prev, Key::Next, Key::Play, Key::Pause, Key::Stop, Key::Eject}) {
        EXPECT_TRUE(t[k].enabled);
        EXPECT_FALSE(t[k].pressed);
    }
    t.buttonsValue2(st, true);
    EXPECT_TRUE(t[Key::Ran].enabled);
    EXPECT_TRUE(t[Key::P1].enabled);
    EXPECT_FALSE(t[Key::P2].enabled) << "programme 2 is empty";
    t.buttonsValue3(true);
    EXPECT_TRUE(t[Key::TI_P].enabled);
}

// The window is 7890 wide and 1500 high. LOADPOS 2 puts it at left 9600 - 7890 = 1710, and LOADPOS
// 3 at top 7200 - 1500 = 5700. LOADPOS 0 and the unknown 9 both use the stored TOP and LEFT.
TEST(LoadPosition, PlacesTheWindowByLoadpos) {
    const ScreenTwips screen{9600, 7200};
    const struct {
        int loadpos;
        WindowPosition at;
    } cases[] = {{0, {150, 300}}, {1, {0, 0}}, {2, {0, 1710}}, {3, {7200 - 1500, 0}}, {4, {7200 - 1500, 1710}}, {9, {150, 300}}};
    for (const auto& c : cases) {
        Settings s;
        s.LOADPOS = c.loadpos;
        s.TOP = 150;
        s.LEFT = 300;
        const WindowPosition at = loadPosition(s, screen, 7890, 1500);
        EXPECT_EQ(at.top, c.at.top) << c.loadpos;
        EXPECT_EQ(at.left, c.at.left) << c.loadpos;
    }
}

// A saved name wins even for a line-in device, and a saved name that no device has gives no device
// at all, with no fall back to a CD device. Without a saved name, devices with flags 0 or
// 0x80000000, or that cannot be read, are passed over.
TEST(Volume, DeviceChoiceFollowsTheSavedNameOrTheFirstCdDevice) {
    using D = FakeAux::Device;
    const struct {
        const char* what;
        std::vector<D> devices;
        std::optional<std::string> saved;
        int id;
    } cases[] = {
        {"saved name nobody has", {{"CD Audio"}}, std::string("Gone"), -1},
        {"saved name", {{"CD Audio"}, {"Line In", mci::AUXCAPS_AUXIN}}, std::string("Line In"), 1},
        {"first CD device", {{"Line In", mci::AUXCAPS_AUXIN}, {"CD A"}, {"CD B"}}, std::nullopt, 1},
        {"support flags must be above 0", {{"CD A", 1, 0}, {"CD B", 1, 0x80000000u}, {"CD C", 1, 3}}, std::nullopt, 2},
        {"unreadable devices are skipped", {{"CD A", 1, 1, false}, {"CD B"}}, std::nullopt, 1},
        {"name up to the first NUL", {{std::string("CD A\0junk", 9)}}, std::string("CD A"), 0},
        {"no device", {}, std::nullopt, -1},
    };
    for (const auto& c : cases) {
        FakeAux aux;
        aux.devices = c.devices;
        const auto chosen = chooseVolumeDevice(aux, c.saved);
        EXPECT_EQ(chosen ? chosen->id : -1, c.id) << c.what;
    }
}

// The slider value fills the top byte of both 16-bit halves. 128 * 0x01000100 is 0x80008000, which
// only fits unsigned. Reading back takes the top byte: 0x12345678 gives 0x12.
TEST(Volume, SliderMapsToBothHalvesUnsigned) {
    EXPECT_EQ(volumeFromSlider(255), 0xFF00FF00u);
    EXPECT_EQ(volumeFromSlider(128), 0x80008000u) << "128 x 16777472 passes the signed range";
    EXPECT_EQ(volumeFromSlider(0), 0u);
    EXPECT_EQ(sliderFromVolume(0xFF00FF00u), 255);
    EXPECT_EQ(sliderFromVolume(0x12345678u), 0x12);
    for (int v = 0; v < 256; ++v) EXPECT_EQ(sliderFromVolume(volumeFromSlider(v)), v);
}

struct DeckTest : ::testing::Test {
    TempDir dir;
    fs::path ini = dir / "QXCD32.ini";
    FakeAux aux;
    RecordingView view;
    TestTimers timers;
    std::optional<SettingsFile> file;
    std::optional<Deck> deck;

    // Re-emplacing the file and the deck makes a second make() in the same test reread the file
    // from disk.
    void make(const fs::path& path) {
        file.emplace(path);
        DeckSetup setup{&*file, &aux, &view, {9600, 7200}};
        setup.timers = &timers;
        deck.emplace(setup);
        deck->load();
    }
};

// A fresh file gets its defaults written and saved at load, so the Python reader already sees
// ENDSAVE 2.
TEST_F(DeckTest, StartShowsTheNoDiscLook) {
    make(ini);
    EXPECT_EQ(view.state, "STOP");
    EXPECT_EQ(view.mode, "") << "no disc, no mode name";
    EXPECT_TRUE(view.keys[Key::PowerSw].pressed);
    EXPECT_TRUE(view.keys[Key::Norm].pressed);
    EXPECT_FALSE(view.keys[Key::Play].enabled);
    EXPECT_EQ(readByPython(ini)["QXCD32"]["ENDSAVE"], "2");
}

TEST_F(DeckTest, ModeKeysSetThePlayModeAndPressOnlyThemselves) {
    make(ini);
    // Disc_In is set first so that the mode keys take effect.
    deck->state().Disc_In = 1;
    deck->toolbarClick(Key::Re1, true);
    EXPECT_EQ(deck->state().Play_Mode, 3);
    EXPECT_EQ(view.mode, "REPEAT 1");
    EXPECT_TRUE(view.keys[Key::Re1].pressed);
    EXPECT_FALSE(view.keys[Key::Norm].pressed);
    deck->toolbarClick(Key::Ran, true);
    EXPECT_EQ(view.mode, "RANDOM");
    EXPECT_FALSE(view.keys[Key::Re1].pressed);
}

TEST_F(DeckTest, ReleasingPowerQuitsAndExitSavesOnce) {
    make(ini);
    deck->settings().STYLE32 = 14;
    // Pressing power down does not quit; only releasing it does.
    deck->toolbarClick(Key::PowerSw, true);
    EXPECT_EQ(view.quits, 0);
    deck->toolbarClick(Key::PowerSw, false);
    EXPECT_EQ(view.quits, 1);
    // ENDSAVE keeps its default of 2, so unload stores STYLE32 and the given position.
    deck->unload(WindowPosition{30, 45});
    auto g = readByPython(ini)["QXCD32"];
    EXPECT_EQ(g["STYLE32"], "14");
    EXPECT_EQ(g["TOP"], "30");
    EXPECT_EQ(g["LEFT"], "45");
}

TEST_F(DeckTest, AnUnwritableSettingsFileShowsInTheProgrammeCaption) {
    writeFile(ini, "[QXCD32]\r\nTOP=0\r\n");
    {
        // Writes fail only inside this scope, so the save made at load fails.
        WritesFail full;
        make(ini);
    }
    EXPECT_EQ(view.programme, kSaveFailedCaption);
    deck->printProgramme("PROGRAM-1");
    EXPECT_EQ(view.programme, kSaveFailedCaption) << "kept while the file cannot be written";
    // The file's bytes are unchanged because a failed save leaves the old file in place.
    EXPECT_EQ(readFile(ini), "[QXCD32]\r\nTOP=0\r\n");
    // Once a save works again the programme caption comes back.
    deck->unload(std::nullopt);
    EXPECT_EQ(view.programme, "PROGRAM-1");
}

TEST_F(DeckTest, VolumeDeviceAndSlider) {
    aux.devices = {{"Line In", mci::AUXCAPS_AUXIN}, {"CD Audio", mci::AUXCAPS_CDAUDIO, 3, true, 0x40004000u}};
    make(ini);
    deck->chooseVolumeDevice();
    EXPECT_EQ(deck->state().Aux_Device, 1);
    EXPECT_TRUE(view.volumeEnabled);
    // The device's volume 0x40004000 shows as slider 0x40.
    EXPECT_EQ(view.volume, 0x40);
    deck->volumeChanged(255);
    EXPECT_EQ(aux.devices[1].volume, 0xFF00FF00u);

    writeFile(ini, "[QXCD32]\r\nVOL=Gone\r\n");
    make(ini);
    deck->chooseVolumeDevice();
    EXPECT_EQ(deck->state().Aux_Device, -1);
    EXPECT_FALSE(view.volumeEnabled) << "a saved name no device has disables the slider";
}

}  // namespace
