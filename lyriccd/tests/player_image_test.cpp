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

PlayOrder orderOf(std::initializer_list<int> tracks) {
    PlayOrder o;
    for (int t : tracks) o.entries[static_cast<std::size_t>(++o.count)] = t;
    return o;
}

// A new order while the disc plays: stop, the first entry shown, play again four ticks (one
// second) later; what is heard after the restart is bchunk's tracks 2 and 3, then track 1.
TEST_F(ImagePlayer, ANewOrderWhilePlayingRestartsFromItsFirstEntryOneSecondLater) {
    Rig::Options o;
    o.workdir = dir / "work";
    o.wave = dir / "out.wav";
    {
        Rig rig(drive(), o);
        rig.start();
        rig.command(kIdPlay);
        rig.run(1000);
        ASSERT_EQ(rig.st().playing, 1);
        const DiscFile file = rig.player->discFile();
        ASSERT_TRUE(rig.player->applyPlayOrder(file, 3, orderOf({2, 3, 1})));
        rig.pump();
        EXPECT_EQ(rig.st().playing, 0);
        EXPECT_EQ(rig.st().tick_state, kTickWatchStopped);
        EXPECT_EQ(rig.view.captions[kIdPositionCaption], "<02> 00:00");
        EXPECT_EQ(rig.view.captions[kIdStateCaption], "STOP");
        EXPECT_EQ(rig.view.captions[kIdTimeCaption], "00:07 [ﾄｰﾀﾙ 0:16]");
        EXPECT_EQ(rig.view.songs, (std::vector<std::string>{"<02> 曲名未入力", "<03> 曲名未入力", "<01> 曲名未入力"}));
        EXPECT_EQ(rig.view.selection, 0);
        EXPECT_EQ(sectionAsRead(file.path(), "再生順序"), "numplay=3,1=2,2=3,3=1");
        ASSERT_EQ(rig.plays().size(), 1u);
        rig.run(750);  // three ticks
        EXPECT_EQ(rig.plays().size(), 1u);
        rig.run(250);  // the fourth
        ASSERT_EQ(rig.plays().size(), 2u);
        EXPECT_EQ(rig.st().playing, 1);
        rig.run(17000);
        // Tracks 2 and 3 as one run to the end of the disc, then track 1.
        ASSERT_EQ(rig.plays().size(), 3u);
        EXPECT_EQ(rig.plays()[1].from, tmsf(2, 0, 0));
        EXPECT_EQ(rig.plays()[1].flags, mci::MCI_NOTIFY | mci::MCI_FROM);
        EXPECT_EQ(rig.plays()[2].from, tmsf(1, 0, 0));
        EXPECT_EQ(rig.plays()[2].to, tmsf(2, 0, 0));
        EXPECT_EQ(rig.st().playing, 0);
        EXPECT_TRUE(rig.view.messages.empty());
    }
    const ToolResult split =
        runTool({"bchunk", "-w", image->bin.string(), image->cue.string(), (dir / "track").string()});
    ASSERT_EQ(split.exitCode, 0) << "bchunk failed (package bchunk): " << split.err;
    const std::string expected = waveData(dir / "track02.wav") + waveData(dir / "track03.wav") + waveData(dir / "track01.wav");
    const std::string heard = waveData(dir / "out.wav");
    ASSERT_GT(heard.size(), expected.size());
    const std::size_t before = heard.size() - expected.size();
    EXPECT_TRUE(heard.substr(before) == expected) << "after the restart: tracks 2, 3 and 1";
    EXPECT_TRUE(heard.substr(0, before) == image->tracks[0].substr(0, before)) << "before it: the start of track 1";
}

// A new order while stopped is written and shown but starts nothing; a disc swapped in under
// the dialog keeps its own file, order and rest.
TEST_F(ImagePlayer, ANewOrderWhileStoppedOrForAnotherDiscStartsNothing) {
    auto second = makeDiscImage(dir.path(), "two", {3.0, 3.0});
    ASSERT_TRUE(second);
    mci::CdImageDrive::Options d;
    d.images = {image->cue};
    auto disc = std::make_shared<mci::CdImageDrive>(d);
    Rig::Options o;
    o.workdir = dir / "work";
    Rig rig(disc, o);
    rig.start();
    const DiscFile first = rig.player->discFile();
    ASSERT_TRUE(rig.player->applyPlayOrder(first, 3, orderOf({3, 3})));
    rig.run(2000);
    EXPECT_TRUE(rig.plays().empty());
    EXPECT_EQ(rig.st().autoplay_pending, 0);
    EXPECT_EQ(rig.view.songs, (std::vector<std::string>{"<03> 曲名未入力", "<03> 曲名未入力"}));
    EXPECT_EQ(rig.st().order_seconds, 8);

    rig.command(kIdEject);  // the door opens, the other disc goes in, the door closes
    ASSERT_TRUE(disc->insert(second->cue));
    rig.run(1000);
    rig.command(kIdEject);
    rig.run(1000);
    ASSERT_EQ(rig.st().disc_present, 1);
    ASSERT_EQ(rig.g().track_count, 2);
    const fs::path secondFile = rig.player->discFile().path();
    ASSERT_NE(secondFile, first.path());
    const std::string secondBefore = readFile(secondFile);
    rig.command(kIdPlay);
    ASSERT_TRUE(rig.player->applyPlayOrder(first, 3, orderOf({2, 1})));
    EXPECT_EQ(sectionAsRead(first.path(), "再生順序"), "numplay=2,1=2,2=1,3=3") << "keys past the count stay";
    EXPECT_EQ(readFile(secondFile), secondBefore);
    EXPECT_EQ(rig.g().order_count, 2);
    EXPECT_EQ(rig.st().play_order[1], 1);
    EXPECT_EQ(rig.st().play_order[2], 2);
    EXPECT_EQ(rig.st().playing, 1) << "the second disc plays on";
    EXPECT_EQ(rig.st().autoplay_pending, 0);
    EXPECT_FALSE(rig.player->isCurrentDisc(first, 3));
}

}  // namespace
