// The play control's part in the shell: playing a song file by its extension with its
// companion text, stopping, the end of a song, and commands that arrive while a WAVE file is
// being written.

#include "synth/app/player.h"
#include "synth/app/tests/fakes.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string_view>

using namespace synth;
using namespace synth::app;
using namespace synth::app::testing;
using testsupport::TempDir;

namespace {

class FakeUi final : public PlayerUi {
public:
    RecordingBoxes boxes;
    std::vector<PlayState> states;
    std::function<void()> onPumpOne;
    std::optional<std::string> songDialogAnswer;
    int pumpUntilCalls = 0;
    bool pumpUntilWhileWriting = false;
    Player* player = nullptr;

    void show(BoxIcon icon, std::string_view text, std::string_view caption) override { boxes.show(icon, text, caption); }
    bool askYesNo(BoxIcon icon, std::string_view text, std::string_view caption, bool modal, bool noFirst) override {
        return boxes.askYesNo(icon, text, caption, modal, noFirst);
    }
    void playStateChanged(PlayState state) override { states.push_back(state); }
    void redrawViewer() override {}
    void showViewer() override {}
    void pumpOne() override {
        if (onPumpOne) onPumpOne();
    }
    void pumpUntil(const std::function<bool()>& done) override {
        ++pumpUntilCalls;
        if (player && player->writing()) pumpUntilWhileWriting = true;
        (void)done;
    }
    std::optional<std::string> openDialog(std::string_view pattern) override {
        patterns.emplace_back(pattern);
        return songDialogAnswer;
    }
    std::vector<std::string> patterns;
};

struct PlayerRig {
    PlayerRig() : player(PlayerSettings::defaults("/opt/kvxwin"), "/opt/kvxwin") {
        auto device = std::make_unique<FailingDevice>();
        deviceView = device.get();
        auto stream = std::make_unique<ScriptedRenderer>();
        streamRenderer = stream.get();
        auto writer = std::make_unique<ScriptedRenderer>();
        writerRenderer = writer.get();
        ui.player = &player;
        player.attach(ui, std::move(device), std::move(stream), std::move(writer));
    }
    Player player;
    FakeUi ui;
    FailingDevice* deviceView = nullptr;
    ScriptedRenderer* streamRenderer = nullptr;
    ScriptedRenderer* writerRenderer = nullptr;
};


}  // namespace

TEST(KvxPlayer, SongFilePlaysWithItsCompanionText) {
    TempDir dir;
    writeText(dir.path() / "song.doc", "about\tthis song");
    PlayerRig rig;
    rig.streamRenderer->endResult = 0;
    rig.player.msgbuf.set("compiler log");
    rig.player.playFile((dir.path() / "song.fm").string());
    EXPECT_EQ(rig.player.state(), PlayState::PlayingSong);
    EXPECT_EQ(rig.player.msgbuf.text(), "about\tthis song");
    EXPECT_EQ(rig.player.titleLine, "Title : None");
    EXPECT_EQ(rig.ui.states.back(), PlayState::PlayingSong);
    EXPECT_EQ(rig.streamRenderer->lastSetup.channels, 2);
    EXPECT_EQ(rig.streamRenderer->lastSetup.rateIndex, 4);

    // Stop: idle at once, the stop flag waits for the output.
    rig.player.stop();
    EXPECT_EQ(rig.player.state(), PlayState::Idle);
    EXPECT_EQ(rig.player.stopFlag(), 1);
    rig.player.bufferDone();
    rig.player.bufferDone();
    EXPECT_TRUE(rig.player.idle());
    EXPECT_FALSE(rig.player.streamer()->active());
}

// A file picked in the list while a song plays becomes the current path; the viewer went on
// saying "File  : " with that path, naming a file that was not playing.
TEST(KvxPlayer, TheViewerNamesTheFilePlayingNotTheOnePickedSince) {
    TempDir dir;
    PlayerRig rig;
    rig.player.statusLine = "before";
    const std::string playing = (dir.path() / "song.fm").string();
    rig.player.playFile(playing);
    ASSERT_EQ(rig.player.state(), PlayState::PlayingSong);
    rig.player.currentPath = (dir.path() / "picked.fm").string();
    EXPECT_EQ(rig.player.viewerStatusLine(), "File  : " + dir.shown("song.fm"));
    rig.player.stop();
    EXPECT_EQ(rig.player.viewerStatusLine(), "before");
}

// A FIFO named like the companion text held the window in open() for good: like a folder or a
// link loop, it is no text, and the viewer's body is left empty.
TEST(KvxPlayer, CompanionTextThatIsNoFileLeavesTheViewerEmpty) {
    for (const std::string_view kind : {"folder", "FIFO", "link loop"}) {
        SCOPED_TRACE(kind);
        TempDir dir;
        const auto doc = dir.path() / "song.doc";
        if (kind == "folder") {
            std::filesystem::create_directory(doc);
        } else if (kind == "FIFO") {
            ASSERT_EQ(::mkfifo(doc.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("song.doc.b", doc);
            std::filesystem::create_symlink("song.doc", dir.path() / "song.doc.b");
        }
        EXPECT_EQ(readViewerText(doc), std::nullopt);
        PlayerRig rig;
        rig.streamRenderer->endResult = 0;
        rig.player.msgbuf.set("compiler log");
        rig.player.playFile((dir.path() / "song.fm").string());
        EXPECT_EQ(rig.player.state(), PlayState::PlayingSong);
        EXPECT_EQ(rig.player.msgbuf.text(), "");
    }
}

TEST(KvxPlayer, ExtensionsAreAllLowerOrAllUpper) {
    TempDir dir;
    for (const auto& [name, plays] : std::vector<std::pair<std::string, bool>>{
             {"a.fm", true}, {"b.FM", true}, {"c.Fm", false}, {"d.fM", false}, {"e.txt", false}}) {
        PlayerRig rig;
        rig.streamRenderer->endResult = 0;
        rig.player.playFile((dir.path() / name).string());
        EXPECT_EQ(rig.player.state() == PlayState::PlayingSong, plays) << name;
    }
    // A missing companion text leaves the message buffer empty.
    PlayerRig rig;
    rig.player.msgbuf.set("old");
    rig.player.playFile((dir.path() / "x.fm").string());
    EXPECT_EQ(rig.player.msgbuf.text(), "");
}

TEST(KvxPlayer, SongEndLeavesThePlayerIdle) {
    PlayerRig rig;
    rig.streamRenderer->results = {0, 0};
    rig.player.playFile("/tmp/short.fm");
    ASSERT_EQ(rig.player.state(), PlayState::PlayingSong);
    for (int i = 0; i < 3; ++i) rig.player.bufferDone();
    EXPECT_EQ(rig.player.state(), PlayState::Idle);
    EXPECT_TRUE(rig.player.idle());
}

TEST(KvxPlayer, FailedStartStaysIdle) {
    PlayerRig rig;
    rig.deviceView->openResult = WaveResult::Allocated;
    rig.player.playFile("/tmp/song.fm");
    EXPECT_EQ(rig.player.state(), PlayState::Idle);
    EXPECT_EQ(rig.ui.boxes.boxes, oneBox(Box{BoxIcon::Warning, "Not Open Device: Allocated", ""}));
}

// A play command while a WAVE file is written used to wait for the stop flag, which only the
// writer clears once control returns to it: it must ask the writer to stop and return.
TEST(KvxPlayer, PlayWhileWritingAsksTheWriterToStopAndReturns) {
    TempDir dir;
    PlayerRig rig;
    rig.player.settings.waveBits = 16;
    rig.player.settings.waveRate = 2;
    rig.writerRenderer->endResult = 0;  // would run for ever
    rig.ui.songDialogAnswer = (dir.path() / "long.fm").string();
    int pumps = 0;
    rig.ui.onPumpOne = [&] {
        if (++pumps == 3) rig.player.playFile((dir.path() / "other.fm").string());
    };
    rig.ui.boxes.answers.clear();
    rig.player.convertToWave();
    EXPECT_FALSE(rig.ui.pumpUntilWhileWriting);
    EXPECT_EQ(pumps, 3);
    EXPECT_FALSE(rig.player.writing());
    EXPECT_EQ(rig.player.state(), PlayState::Idle);
    EXPECT_EQ(rig.player.stopFlag(), 0);
    EXPECT_TRUE(rig.player.msgbuf.text().ends_with("\nWAV file is closed halfway!"));
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "long.wav"), 44u + 3 * 2048 * 2);
    // The writer ran with the WAVE settings: mono (pan 1), 22050 Hz.
    EXPECT_EQ(rig.writerRenderer->lastSetup.channels, 1);
    EXPECT_EQ(rig.ui.states, (std::vector<PlayState>{PlayState::WritingWave, PlayState::Idle, PlayState::Idle}));
    EXPECT_EQ(rig.ui.boxes.boxes, oneBox(Box{BoxIcon::None, "WAV出力終了しました", "OK"}));
}

TEST(KvxPlayer, ConversionCommandWhileWritingAlsoOnlyAsksTheWriterToStop) {
    TempDir dir;
    PlayerRig rig;
    rig.writerRenderer->endResult = 0;
    rig.ui.songDialogAnswer = (dir.path() / "long.fm").string();
    int pumps = 0;
    rig.ui.onPumpOne = [&] {
        if (++pumps == 2) rig.player.convertToWave();
    };
    rig.player.settings.waveBits = 16;
    rig.player.convertToWave();
    EXPECT_EQ(pumps, 2);
    EXPECT_FALSE(rig.player.writing());
    EXPECT_TRUE(rig.player.idle());
}

TEST(KvxPlayer, WaveConversionTakesOnlySongFiles) {
    PlayerRig rig;
    rig.ui.songDialogAnswer = "/tmp/song.mid";
    rig.player.convertToWave();
    EXPECT_TRUE(rig.ui.states.empty());
    EXPECT_TRUE(rig.ui.boxes.boxes.empty());
    EXPECT_EQ(rig.player.settings.openFolder, "/tmp/");
    rig.ui.songDialogAnswer.reset();  // cancelled
    rig.player.convertToWave();
    EXPECT_TRUE(rig.ui.states.empty());
}
