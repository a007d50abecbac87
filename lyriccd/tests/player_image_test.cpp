// The player over a generated cue/bin image in the virtual drive: the per-disc file it names and
// keeps, and what it plays into the WAVE-file output, byte for byte against the image.

#include "lyric_test_support.h"
#include "platform/text/cp932.h"

namespace {

using namespace zeltest;
using platform::text::toCp932;

class ImagePlayer : public ::testing::Test {
protected:
    void SetUp() override {
        image = makeDiscImage(dir.path(), "three", {5.0, 7.5, 4.2});
        ASSERT_TRUE(image) << "sox is needed";
    }
    std::shared_ptr<mci::CdImageDrive> drive() {
        mci::CdImageDrive::Options o;
        o.images = {image->cue};
        return std::make_shared<mci::CdImageDrive>(o);
    }
    TempDir dir;
    std::optional<DiscImage> image;
};

TEST_F(ImagePlayer, NamesItsFileAfterTheDiscAndAReadAgainLeavesItByteIdentical) {
    Rig::Options o;
    o.workdir = dir / "work";
    Rig rig(drive(), o);
    rig.start();
    const fs::path file = dir / "work" / "A3351000.INI";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(rig.player->discFile().path(), file);
    EXPECT_EQ(rig.g().track_count, 3);
    EXPECT_EQ(rig.st().disc_length, 0x00351000u);
    EXPECT_EQ(rig.st().order_seconds, 5 + 7 + 4);
    EXPECT_EQ(rig.view.captions[kIdTimeCaption], "00:05 [ﾄｰﾀﾙ 0:16]");
    const std::string created = readFile(file);
    const auto written = fs::last_write_time(file);

    rig.command(kIdEject);  // the door opens...
    EXPECT_EQ(rig.st().disc_present, 0);
    rig.run(1000);
    rig.command(kIdEject);  // ... and closes on the same image
    rig.run(1000);
    EXPECT_EQ(rig.st().disc_present, 1);
    EXPECT_EQ(readFile(file), created);
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_TRUE(rig.view.messages.empty());
}

TEST_F(ImagePlayer, PlaysTheTracksOfThePlayOrderIntoTheWaveFileInThatOrder) {
    fs::create_directories(dir / "work");
    writeFile(dir / "work" / "A3351000.INI",
              toCp932("[ZELCD]\r\ninit=1\r\ntitle=Three tones\r\n[再生順序]\r\nnumplay=3\r\n1=3\r\n2=1\r\n3=2\r\n"));
    Rig::Options o;
    o.workdir = dir / "work";
    o.wave = dir / "out.wav";
    {
        Rig rig(drive(), o);
        rig.start();
        EXPECT_EQ(rig.view.captions[kIdTitleCaption], " Three tones");
        EXPECT_EQ(rig.view.songs.front(), "<03> 曲名未入力");
        rig.command(kIdPlay);
        rig.run(18000);
        // Track 3 to the end of the disc, then 1 and 2 as one run.
        ASSERT_EQ(rig.plays().size(), 2u);
        EXPECT_EQ(rig.plays()[0].from, tmsf(3, 0, 0));
        EXPECT_EQ(rig.plays()[0].flags, mci::MCI_NOTIFY | mci::MCI_FROM);
        EXPECT_EQ(rig.plays()[1].from, tmsf(1, 0, 0));
        EXPECT_EQ(rig.plays()[1].to, tmsf(3, 0, 0));
        EXPECT_EQ(rig.st().playing, 0);
        EXPECT_EQ(rig.view.selection, 0);
        EXPECT_TRUE(rig.view.messages.empty());
    }
    const std::string heard = waveData(dir / "out.wav");
    const std::string expected = image->tracks[2] + image->tracks[0] + image->tracks[1];
    ASSERT_EQ(heard.size(), expected.size());
    EXPECT_TRUE(heard == expected) << "the WAVE file does not hold tracks 3, 1 and 2";

    // sox reads what we wrote as 44.1 kHz stereo of the expected length.
    const ToolResult info = runTool({"soxi", "-s", (dir / "out.wav").string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(std::stol(info.out), static_cast<long>(expected.size() / 4));
}

}  // namespace
