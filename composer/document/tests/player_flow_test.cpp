// The main frame's plays: repeat, stop, stale end messages, file and project plays, the level
// meter, and a captured play checked by tools we did not write.
#include "composer/document/player.h"
#include "composer/document/song_file.h"
#include "composer/document/tests/player_fixture.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"
#include "platform/timer/thread_timer.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testing;
namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

class PlayerFlow : public PlayerFixture {
protected:
    // The active window shows `lines` of a melody song.
    void showSong(const std::vector<LineRecord>& lines, std::optional<std::pair<int, int>> selection = {}) {
        host.active = ActiveWindow{ActiveWindow::Kind::Score, true,
                                   SongRef{document(), lines.data(), static_cast<int>(lines.size()), DefaultSongSettings()},
                                   selection};
    }
    // Delivers the frame's queued messages as the main frame's event handler would.
    int deliver() {
        int n = 0;
        for (const Message& m : frame->takeAll()) {
            if (m.number == WM_PLAYEND) {
                player.OnPlayEnded(static_cast<std::uint32_t>(m.wParam));
                ++n;
            }
        }
        return n;
    }
    const CQorDoc* document() const { return reinterpret_cast<const CQorDoc*>(&documentTag); }
    int noteOns() const { return static_cast<int>(events({0x90}).size()); }

    int documentTag = 0;
};

}  // namespace

TEST_F(PlayerFlow, RepeatRestartsAfterTheIntervalAndNeverAfterStop) {
    const auto lines = quarters({60, 62});
    showSong(lines);
    player.Settings().repeat = true;
    host.repeatMs = 1500;
    player.PlayActiveWindow();
    ASSERT_EQ(player.GetPlayerState(), kPlayingWindow);
    EXPECT_TRUE(player.IsDocumentPlaying(document()));
    ASSERT_TRUE(frame->waitForSize(0, std::chrono::milliseconds(0)));
    timer.advanceMs(1000);
    ASSERT_EQ(deliver(), 1);
    // The pause: the device is closed, the state stays "playing", the repeat timer runs.
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_EQ(player.GetPlayerState(), kPlayingWindow);
    ASSERT_TRUE(host.timerRunning(kRepeatTimerId));
    EXPECT_EQ(host.timers[kRepeatTimerId], 1500);
    player.OnWindowTimer(kRepeatTimerId);
    EXPECT_FALSE(host.timerRunning(kRepeatTimerId));
    EXPECT_TRUE(player.IsDeviceOpen());
    EXPECT_EQ(player.GetPlayerState(), kPlayingWindow);
    EXPECT_EQ(noteOns(), 3);  // the song started again

    // Stop during the play, then a repeat timer and an end message that were already queued.
    timer.advanceMs(1000);   // the end message of the second play is queued...
    player.StopRepeat();     // ...when the user presses Stop
    EXPECT_TRUE(player.IsPlayerIdle());
    EXPECT_EQ(deliver(), 1);
    player.OnWindowTimer(kRepeatTimerId);
    EXPECT_FALSE(host.timerRunning(kRepeatTimerId));
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_TRUE(player.IsPlayerIdle());
    EXPECT_EQ(noteOns(), 4);
}

TEST_F(PlayerFlow, StopDuringThePauseCancelsTheRestart) {
    const auto lines = quarters({60});
    showSong(lines);
    player.Settings().repeat = true;
    player.PlayActiveWindow();
    timer.advanceMs(500);
    ASSERT_EQ(deliver(), 1);
    ASSERT_TRUE(host.timerRunning(kRepeatTimerId));
    player.StopRepeat();
    EXPECT_FALSE(host.timerRunning(kRepeatTimerId));
    EXPECT_TRUE(player.IsPlayerIdle());
    player.OnWindowTimer(kRepeatTimerId);   // a timeout that was already on its way
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_EQ(noteOns(), 1);
}

TEST_F(PlayerFlow, AnEndMessageOfAnEarlierPlayNeverEndsALaterOne) {
    const auto lines = quarters({60, 62, 64});
    showSong(lines);
    player.PlayActiveWindow();
    const std::uint32_t first = player.Generation();
    timer.advanceMs(1500);             // the first play ends; its message waits in the queue
    ASSERT_EQ(frame->size(), 1u);
    const Message stale = *frame->take();
    player.StopRepeat();
    player.PlayActiveWindow();         // the user plays again before the message is handled
    ASSERT_NE(player.Generation(), first);
    player.OnPlayEnded(static_cast<std::uint32_t>(stale.wParam));
    EXPECT_TRUE(player.IsDeviceOpen());
    EXPECT_EQ(player.GetPlayerState(), kPlayingWindow);
    timer.advanceMs(1500);
    EXPECT_EQ(deliver(), 1);
    EXPECT_TRUE(player.IsPlayerIdle());
}

TEST_F(PlayerFlow, ARepeatThatPlaysNothingGoesBackToIdle) {
    const auto lines = quarters({60});
    showSong(lines);
    player.Settings().repeat = true;
    player.PlayActiveWindow();
    timer.advanceMs(500);
    ASSERT_EQ(deliver(), 1);
    ASSERT_EQ(player.GetPlayerState(), kPlayingWindow);
    host.active = ActiveWindow{};   // the window was closed during the pause
    player.OnWindowTimer(kRepeatTimerId);
    EXPECT_TRUE(player.IsPlayerIdle());
    EXPECT_FALSE(player.IsDeviceOpen());
}

TEST_F(PlayerFlow, EditorAndFilePlaysNeverRepeat) {
    player.Settings().repeat = true;
    const auto lines = quarters({60});
    player.ResetTracks(frame);
    fill(0, lines);
    player.PlayFromEditor();
    ASSERT_EQ(player.GetPlayerState(), kPlayingEditor);
    timer.advanceMs(500);
    ASSERT_EQ(deliver(), 1);
    EXPECT_TRUE(player.IsPlayerIdle());
    EXPECT_FALSE(host.timerRunning(kRepeatTimerId));
}

TEST_F(PlayerFlow, ASelectionPlaysOnlyItsLines) {
    const auto lines = quarters({60, 62, 64, 65});
    showSong(lines, std::pair{1, 2});
    player.PlayActiveWindow();
    timer.advanceMs(1000);
    ASSERT_EQ(deliver(), 1);
    const std::vector<Event> ons = events({0x90});
    ASSERT_EQ(ons.size(), 2u);
    EXPECT_EQ(ons[0].bytes[1], 62);
    EXPECT_EQ(ons[1].bytes[1], 64);
    EXPECT_FALSE(player.IsDocumentPlaying(document()));
}

TEST_F(PlayerFlow, AFailedStartLeavesNoDocumentPlaying) {
    failOpen = true;
    const auto lines = quarters({60});
    showSong(lines);
    player.PlayActiveWindow();
    EXPECT_TRUE(player.IsPlayerIdle());
    EXPECT_FALSE(player.IsDocumentPlaying(document()));
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(PlayerFlow, AFilePlaysFromDiskAndTellsTheDatabaseWhenItEnds) {
    TempDir dir;
    SongSettings rhythm = DefaultSongSettings();
    rhythm.kind = kRhythmSong;
    const auto lines = quarters({36, 38});
    ASSERT_TRUE(WriteSongFile(dir.path() / "beat.qor", rhythm, lines));
    auto database = std::make_shared<QueuePoster>();
    ASSERT_TRUE(player.PlayFile(dir.path() / "beat.qor", database));
    EXPECT_EQ(player.GetPlayerState(), kPlayingFile);
    EXPECT_FALSE(player.PlayFile(dir.path() / "beat.qor", database)) << "a play never starts over a running one";
    timer.advanceMs(1000);
    EXPECT_EQ(frame->size(), 0u);
    const auto end = database->take();
    ASSERT_TRUE(end);
    player.OnPlayEnded(static_cast<std::uint32_t>(end->wParam));   // the database forwards it
    EXPECT_EQ(host.filePlaysEnded, 1);
    EXPECT_TRUE(player.IsPlayerIdle());
    for (const Event& e : events())
        EXPECT_EQ(e.bytes[0] & 0x0F, 9);
}

TEST_F(PlayerFlow, AFileThatCannotPlayIsRefusedWithItsMessage) {
    TempDir dir;
    const fs::path missing = dir.path() / "missing.qor";
    const fs::path other = dir.path() / "other.qor";
    {
        std::FILE* f = std::fopen(other.c_str(), "wb");
        std::fputs("RIFF....WAVEfmt ", f);
        std::fclose(f);
    }
    auto owner = std::make_shared<QueuePoster>();
    EXPECT_FALSE(player.PlayFile(missing, owner));
    EXPECT_FALSE(player.PlayFile(other, owner));
    const std::vector<std::string> expected = {platform::text::pathForDisplay(missing) + "\nファイルがありません。",
                                               platform::text::pathForDisplay(other) + "\nキルネのデータファイルではありません。"};
    EXPECT_EQ(host.messages, expected);
    EXPECT_TRUE(player.IsPlayerIdle());
    EXPECT_FALSE(player.IsDeviceOpen());
}

// The messages named the file by its bytes: a song in a folder named in CP932 (歌) read "…/��/".
TEST_F(PlayerFlow, AFileThatCannotPlayIsNamedAsItReads) {
    TempDir dir;
    const fs::path folder = dir.path() / "\x89\xCC";  // 歌
    fs::create_directories(folder);
    const fs::path other = folder / "\x8B\xC8.qor";  // 曲.qor
    {
        std::FILE* f = std::fopen(other.c_str(), "wb");
        std::fputs("RIFF....WAVEfmt ", f);
        std::fclose(f);
    }
    auto owner = std::make_shared<QueuePoster>();
    EXPECT_FALSE(player.PlayFile(folder / "none.qor", owner));
    EXPECT_FALSE(player.PlayFile(other, owner));
    const std::vector<std::string> expected = {dir.shown("歌/none.qor") + "\nファイルがありません。",
                                               dir.shown("歌/曲.qor") + "\nキルネのデータファイルではありません。"};
    EXPECT_EQ(host.messages, expected);
}

TEST_F(PlayerFlow, AProjectPlaysEveryMemberWithTheMixerAndRhythmOnChannel10) {
    TempDir dir;
    SongSettings rhythm = DefaultSongSettings();
    rhythm.kind = kRhythmSong;
    const auto drums = quarters({36, 38});
    ASSERT_TRUE(WriteSongFile(dir.path() / "drums.qor", rhythm, drums));
    const auto melody = quarters({60, 62});
    const auto bass = quarters({40, 41});
    host.memberPaths[0] = dir.path() / "melody.qor";   // open in a window
    host.memberPaths[3] = dir.path() / "drums.qor";    // loaded from its file
    host.memberPaths[4] = dir.path() / "gone.qor";     // missing: left out with a message
    host.memberPaths[9] = dir.path() / "bass.qor";     // a melody member in slot 9 plays on channel 10 too
    host.openDocuments[host.memberPaths[0]] = SongRef{document(), melody.data(), 2, DefaultSongSettings()};
    host.openDocuments[host.memberPaths[9]] = SongRef{nullptr, bass.data(), 2, DefaultSongSettings()};
    host.mutedTracks = 1u << 9;                        // the mixer's mute of track 10
    host.active = ActiveWindow{ActiveWindow::Kind::Mixer, false, {}, {}};
    player.PlayActiveWindow();
    ASSERT_EQ(player.GetPlayerState(), kPlayingProject);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Truck5-" + dir.shown("gone.qor") + "\nファイルがありません。"});
    EXPECT_TRUE(player.IsDocumentPlaying(document()));
    EXPECT_EQ(player.Tracks()[3].channel, 9);
    EXPECT_EQ(player.Tracks()[3].bankFlag.load(), 0);
    EXPECT_EQ(player.Tracks()[9].channel, 9);
    EXPECT_EQ(player.Tracks()[9].bankFlag.load(), 1);
    EXPECT_EQ(player.Tracks()[0].mode.load(), kModeProject);
    timer.advanceMs(1000);
    ASSERT_EQ(deliver(), 1);
    std::vector<int> ons;
    for (const Event& e : events({0x90}))
        ons.push_back((e.bytes[0] & 0x0F) * 1000 + e.bytes[1]);
    EXPECT_EQ(ons, (std::vector<int>{60, 9036, 62, 9038}));   // the muted bass sends no note-on
    EXPECT_FALSE(player.IsDocumentPlaying(document()));
}

TEST_F(PlayerFlow, AllTracksPlaysTheMembersOverTheSelectedTime) {
    // The active song's lines 2..3 run from 1000 to 2000 ms.
    const auto song = quarters({60, 62, 64, 65, 67});
    const std::vector<LineRecord> member = {Line(kHalfNote, {48}), Line(kBarLine), Line(kQuarterNote, {50}),
                                            Line(kQuarterNote, {52}), Line(kHalfNote, {53}), Line(kHalfNote, {55})};
    const auto shortMember = quarters({70});   // ends before the selection: left out
    host.memberPaths[0] = "/song";
    host.memberPaths[1] = "/member";
    host.memberPaths[2] = "/short";
    host.openDocuments["/song"] = SongRef{document(), song.data(), 5, DefaultSongSettings()};
    host.openDocuments["/member"] = SongRef{nullptr, member.data(), 6, DefaultSongSettings()};
    host.openDocuments["/short"] = SongRef{nullptr, shortMember.data(), 1, DefaultSongSettings()};
    showSong(song, std::pair{2, 3});
    host.activeIsMember = true;
    player.Settings().allTracks = true;
    player.PlayActiveWindow();
    ASSERT_EQ(player.GetPlayerState(), kPlayingProject);
    EXPECT_EQ(player.Tracks()[0].index.load(), 2);
    EXPECT_EQ(player.Tracks()[0].end.load(), 4);
    EXPECT_EQ(player.Tracks()[1].index.load(), 2);   // 1000 ms falls in its line 2 (after the bar line)
    EXPECT_EQ(player.Tracks()[1].end.load(), 4);     // its line 3 ends at 2000 ms
    EXPECT_EQ(player.Tracks()[2].end.load(), 0);
}

TEST_F(PlayerFlow, TheLevelMeterLightsVelocityTenthsAndFallsOneSegmentATick) {
    std::vector<LineRecord> lines = {Line(kQuarterNote, {60}), Line(kQuarterNote, {62}), Line(kQuarterNote, {64})};
    lines[0].velocity = 10;
    lines[1].velocity = 9;
    lines[2].velocity = 127;
    showSong(lines);
    player.PlayActiveWindow();
    ASSERT_TRUE(host.timerRunning(kLevelTimerId));
    EXPECT_EQ(host.timers[kLevelTimerId], 98);
    EXPECT_EQ(host.lamps[0], 1);      // the first line: one segment...
    player.OnWindowTimer(kLevelTimerId);
    EXPECT_EQ(host.lamps[0], 1);      // ...for two ticks
    player.OnWindowTimer(kLevelTimerId);
    EXPECT_EQ(host.lamps[0], 0);
    timer.advanceMs(500);             // velocity 9 lights nothing
    player.OnWindowTimer(kLevelTimerId);
    EXPECT_EQ(host.lamps[0], 0);
    timer.advanceMs(500);             // velocity 127 lights 12 segments
    player.OnWindowTimer(kLevelTimerId);
    EXPECT_EQ(host.lamps[0], 12);
    player.StopRepeat();
    EXPECT_FALSE(host.timerRunning(kLevelTimerId));
    EXPECT_EQ(host.lamps[0], 0);
    player.Settings().showLevel = false;
    player.PlayActiveWindow();
    EXPECT_FALSE(host.timerRunning(kLevelTimerId));
}

// A play captured by the recording device and saved as a Standard MIDI File: mido reads the
// reset messages, the notes and their times.
TEST_F(PlayerFlow, ACapturedPlaySavedAsAStandardMidiFileReadsBackWithMido) {
    {
        // The sound-module reset command: open, send, close.
        auto device = open(-1);
        ASSERT_TRUE(device);
        SendGsReset(**device);
        SendGmSystemOn(**device);
    }
    timer.advanceMs(20);
    const auto lines = quarters({60, 67});
    showSong(lines);
    player.PlayActiveWindow();
    timer.advanceMs(1000);
    ASSERT_EQ(deliver(), 1);
    TempDir dir;
    const fs::path path = dir.path() / "play.mid";
    ASSERT_TRUE(capture->saveStandardMidiFile(path));
    const char* script =
        "import sys, mido\n"
        "t = 0.0\n"
        "for m in mido.MidiFile(sys.argv[1]):\n"
        "    t += m.time\n"
        "    if m.type in ('sysex', 'note_on', 'note_off'):\n"
        "        print(round(t * 1000), m.type, ' '.join('%02X' % b for b in m.bytes()))\n";
    const auto r = testsupport::runTool({"/usr/bin/python3", "-c", script, path.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "0 sysex F0 41 10 42 12 40 00 7F 00 41 F7\n"
              "0 sysex F0 7E 7F 09 01 F7\n"
              "20 note_on 90 3C 40\n"
              "345 note_off 80 3C 00\n"
              "520 note_on 90 43 40\n"
              "845 note_off 80 43 00\n");
}

// The same player on the real timer thread: the mixer writes fields while the song plays, and
// the end message arrives once. (Run under ThreadSanitizer this shows the table has no race.)
TEST(PlayerOnTheTimerThread, PlaysToItsEndWhileTheMixerWritesFields) {
    platform::timer::ThreadTimer timer;
    auto capture = std::make_shared<MidiCapture>();
    FakeHost host;
    auto owner = std::make_shared<QueuePoster>();
    Player player(host, timer, owner, [&](int) -> std::expected<std::unique_ptr<platform::midi::MidiOut>,
                                                                platform::midi::MidiError> {
        return std::make_unique<platform::midi::RecordingMidiOut>(capture);
    });
    player.Settings().interrupt = 0;
    std::vector<LineRecord> lines;
    for (int n : {60, 62, 64, 65})
        lines.push_back(Line(kSixteenthNote, {n}, 50, 250));   // 60 ms each
    player.ResetTracks(owner);
    TrackSlot& slot = player.Track(0);
    slot.mode = kModeProject;
    slot.lines = lines.data();
    slot.end = 4;
    slot.mute = 0;
    slot.rowSwitch[kRowPan] = 1;
    ASSERT_TRUE(player.StartPlay());
    int moves = 0;
    while (!owner->waitForSize(1, std::chrono::milliseconds(1)) && moves < 10000) {
        player.Track(0).override[kRowPan] = static_cast<std::uint16_t>(moves % 128);
        (void)player.Track(0).index.load();   // the level meter's reads
        ++moves;
    }
    ASSERT_TRUE(owner->waitForSize(1, std::chrono::seconds(10)));
    player.StopPlay();
    const auto end = owner->take();
    EXPECT_EQ(static_cast<std::uint32_t>(end->wParam), player.Generation());
    int noteOns = 0;
    for (const auto& m : capture->messages())
        noteOns += (m.bytes[0] & 0xF0) == 0x90;
    EXPECT_EQ(noteOns, 4);
    EXPECT_EQ(owner->size(), 0u);
}
