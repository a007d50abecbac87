// The deck over generated disc images: a programme played into a WAVE file against bchunk's
// split tracks, and a second image read after an eject once the virtual door closes itself.

#include "lcd_test_support.h"

namespace {

using namespace lcdtest;
using namespace qxcd;
namespace mci = platform::mci;

// The sample bytes of a canonical 44-byte-header WAVE file.
std::string waveData(const fs::path& p) {
    const std::string bytes = readFile(p);
    // Files shorter than the header give an empty string, which the ASSERT on track1 then catches.
    return bytes.size() >= 44 ? bytes.substr(44) : std::string();
}

TEST(TransportImage, AProgrammePlaysItsTracksWholeInItsOrder) {
    TempDir images;
    ASSERT_TRUE(makeImage(images.path(), "three", "5,7.5,4.2")) << "tools/cdimage/make_cd_image.py needs python3 and sox";
    const fs::path cue = images / "three.cue";
    // bchunk -w splits the image into WAVE files named from the "track" prefix: track01.wav,
    // track02.wav and so on.
    const auto split = runTool({"bchunk", "-w", (images / "three.bin").string(), cue.string(), (images / "track").string()});
    ASSERT_EQ(split.exitCode, 0) << "bchunk: " << split.err;
    const std::string track1 = waveData(images / "track01.wav");
    const std::string track2 = waveData(images / "track02.wav");
    ASSERT_FALSE(track1.empty());

    const fs::path played = images / "played.wav";
    {
        // PROGMODE=1 makes the load click P1, so programme 1 is in force from the start, with list
        // 1 as checked below. The assertions expect its order to be track 2, then track 1.
        Rig rig(std::make_shared<mci::CdImageDrive>(mci::CdImageDrive::Options{{cue}, {}, {}}),
                {.ini = "[3477504]\r\nP1=0201\r\nPROGMODE=1\r\n", .wave = played});
        rig.start();
        ASSERT_EQ(rig.st().Cur_List, 1);
        rig.click(Key::Play);
        // 15 s covers 7.5 s of track 2 plus 5 s of track 1, with room for the poll delays.
        rig.run(15000);
        EXPECT_EQ(rig.st().Play_State, 0) << "halted after the last entry";
        EXPECT_EQ(rig.st().Cur_Pos, 1);
    }
    const std::string data = waveData(played);
    ASSERT_GE(data.size(), track2.size() + track1.size());
    EXPECT_TRUE(data.starts_with(track2)) << "all of track 2 first";
    // At most one poll interval (300 ms) of track 3 before the jump back to track 1.
    const std::size_t start1 = data.find(track1.substr(0, 44100), track2.size());
    ASSERT_NE(start1, std::string::npos);
    const std::size_t between = start1 - track2.size();
    // 300 ms at 44100 frames of 4 bytes gives a limit of 52920 bytes.
    EXPECT_LE(between, 300u * 44100 * 4 / 1000);
    const std::string track3 = waveData(images / "track03.wav");
    EXPECT_EQ(data.substr(track2.size(), between), track3.substr(0, between)) << "what lies between is track 3";
    EXPECT_EQ(data.substr(start1, track1.size()), track1) << "then all of track 1";
}

TEST(TransportImage, AfterAnEjectTheDoorClosesOnTheSecondDisc) {
    TempDir images;
    ASSERT_TRUE(makeImage(images.path(), "first", "5,7.5,4.2"));
    ASSERT_TRUE(makeImage(images.path(), "second", "3,3"));
    // The drive reads its time from this shared value. run moves it 50 ms per step in step with
    // the rig, so the drive's 3000 ms interval passes on the test's clock.
    auto now = std::make_shared<mci::CdImageDrive::Clock::time_point>();
    auto drive = std::make_shared<mci::CdImageDrive>(mci::CdImageDrive::Options{
        {images / "first.cue", images / "second.cue"}, std::chrono::milliseconds(3000), [now] { return *now; }});
    // 00:06:00: the key of two 3-second tracks.
    Rig rig(drive, {.ini = "[3477504]\r\nTITLE=First\r\n[1536]\r\nTITLE=Second\r\n001TRACK=Opening\r\n"});
    const auto run = [&](int ms) {
        for (int t = 0; t < ms; t += 50) {
            *now += std::chrono::milliseconds(50);
            rig.run(50);
        }
    };
    rig.start();
    EXPECT_EQ(rig.st().Disc_Title, "First");
    rig.click(Key::Play);
    run(2000);
    rig.click(Key::Eject);
    EXPECT_EQ(rig.st().Disc_In, 0);
    EXPECT_EQ(rig.st().Disc_Title, "");
    // 5 s covers the drive's 3000 ms plus the PowerSw retries every 1500 ms that read the new
    // disc.
    run(5000);
    EXPECT_EQ(rig.st().Disc_In, 1);
    EXPECT_EQ(rig.st().List_Count[0], 2);
    EXPECT_EQ(rig.st().DiscKey, "1536");
    EXPECT_EQ(rig.st().Disc_Title, "Second");
    EXPECT_EQ(rig.st().Track_Title[1], "Opening");
    EXPECT_EQ(rig.view.printed.back(), 1) << "the index line of track 1 drawn last";
}

TEST(TransportImage, OpeningTheDoorWhilePlayingTearsDown) {
    TempDir images;
    ASSERT_TRUE(makeImage(images.path(), "first", "5,7.5,4.2"));
    auto drive = std::make_shared<mci::CdImageDrive>(mci::CdImageDrive::Options{{images / "first.cue"}, {}, {}});
    Rig rig(drive);
    rig.start();
    rig.click(Key::Play);
    rig.run(2000);
    // With the door open, the next status tick reads "open" and tears down as a removal.
    ASSERT_TRUE(drive->openDoor());
    // The lamps are cleared so that the sweep's lit lamp 0 can only come from the teardown.
    rig.view.lamps.fill(false);
    rig.run(300);
    EXPECT_EQ(rig.st().Disc_In, 0);
    EXPECT_FALSE(rig.view.keys[Key::Play].enabled);
    EXPECT_FALSE(rig.view.buttons[0].visible);
    EXPECT_TRUE(rig.view.lamps[0]) << "after the sweep";
    EXPECT_TRUE(rig.running(TimerId::PowerSw));
    rig.run(1500);
    // With the door still open, the retry's reset sequence ends on the close caption.
    EXPECT_EQ(rig.view.state, "CLOSE Wait");
    ASSERT_TRUE(drive->closeDoor());
    rig.run(1500);
    EXPECT_EQ(rig.st().Disc_In, 1);
}

}  // namespace
