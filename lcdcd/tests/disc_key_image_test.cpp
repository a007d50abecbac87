// The disc key of a generated image, from the answers of the cdaudio device's command strings.

#include "lcdcd/settings_file.h"
#include "lcd_test_support.h"
#include "platform/mci/cdaudio_device.h"
#include "platform/mci/cdaudio_image_drive.h"

namespace {

using namespace lcdtest;
using namespace qxcd;
namespace mci = platform::mci;

// Builds a three-track image, drives the cdaudio device with command strings and derives the disc
// key from the lengths it reports.
TEST(DiscKeyImage, AThreeTrackImageGetsItsSectionFromTheDevicesLengths) {
    TempDir dir;
    ASSERT_TRUE(makeImage(dir.path(), "three", "5,7.5,4.2")) << "tools/cdimage/make_cd_image.py needs python3 and sox";
    const fs::path cue = dir / "three.cue";
    mci::MciSystem system;
    mci::CdAudioSetup setup;
    setup.makeSource = [cue]() -> std::expected<std::shared_ptr<mci::CdSource>, std::string> {
        return std::make_shared<mci::CdImageDrive>(mci::CdImageDrive::Options{{cue}, {}, {}});
    };
    setup.output = platform::audio::OutputTarget::null();
    mci::installCdAudio(system, setup);

    std::string answer;
    ASSERT_EQ(system.sendString("open cdaudio", answer), 0u);
    ASSERT_EQ(system.sendString("set cdaudio time format tmsf", answer), 0u);
    ASSERT_EQ(system.sendString("status cdaudio number of tracks", answer), 0u);
    CdPlayerState st;
    // The first two characters of the answer are taken as the track count.
    st.List_Count[0] = static_cast<std::int16_t>(std::stoi(answer.substr(0, 2)));
    // In tmsf format the disc length "00:16:53" gives 0 + 16*256 + 53*65536 = 3477504, the
    // expected key.
    ASSERT_EQ(system.sendString("status cdaudio length", st.Disc_Len), 0u);
    for (int n = 1; n <= st.List_Count[0]; ++n)
        ASSERT_EQ(system.sendString("status cdaudio length track " + std::to_string(n), st.Track_Len[static_cast<std::size_t>(n)]), 0u);
    system.sendString("close cdaudio wait", answer);

    // The file is new and has no sections, so getDiscKey keeps the first key unchanged.
    SettingsFile file(dir / "QXCD32.ini");
    getDiscKey(file, st);
    EXPECT_EQ(st.List_Count[0], 3);
    EXPECT_EQ(st.Disc_Len, "00:16:53");
    EXPECT_EQ(st.DiscKey, "3477504");
    EXPECT_EQ(st.Track1_Code, 1280);
    // What the Options dialog's OK stores, read back by configparser.
    file.writeInt(st.DiscKey, "TRACKS", st.List_Count[0]);
    file.writeInt(st.DiscKey, "TRACK1LEN", st.Track1_Code);
    ASSERT_TRUE(file.commit());
    auto py = readByPython(dir / "QXCD32.ini");
    EXPECT_EQ(py["3477504"]["TRACK1LEN"], "1280");
    EXPECT_EQ(py["3477504"]["TRACKS"], "3");
}

}  // namespace
