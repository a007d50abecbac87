// The transport and play state machine on a manual clock, over a disc in memory whose samples
// name their own frame: play orders run by run, the end of the order, skips, hold-to-seek,
// A-B repeat, eject, song choice, device faults and the keyboard control.

#include "lyric_test_support.h"
#include "platform/profile/profile.h"
#include "platform/text/cp932.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using namespace zeltest;
using platform::text::toCp932;

// The flags of a play that stops at the start of the track after its run; a run that reaches the
// disc's last track is played with MCI_NOTIFY | MCI_FROM only and so carries no end point, as
// later tests check.
constexpr std::uint32_t kPlayFlags = mci::MCI_NOTIFY | mci::MCI_FROM | mci::MCI_TO;

// Builds an audio-only memory disc from per-track lengths in sectors, at 75 sectors per second, so
// 225 gives a 3 s track and 150 gives a 2 s track.
std::shared_ptr<mci::CdMemoryDisc> discOf(const std::vector<std::int32_t>& sectors) {
    return std::make_shared<mci::CdMemoryDisc>(mci::CdMemoryDisc::audioToc(sectors));
}

// The frames a recorded WAVE file holds, by the memory disc's pattern.
std::vector<std::int64_t> heardFrames(const fs::path& wave) {
    const std::string data = waveData(wave);
    // One entry per sample frame, in the order the WAVE file holds them.
    std::vector<std::int64_t> frames;
    // Steps four bytes at a time, one 16-bit stereo frame; a trailing partial frame fails the i +
    // 4 bound and is dropped.
    for (std::size_t i = 0; i + 4 <= data.size(); i += 4) {
        // Each byte goes through uint8_t before shifting so a negative char cannot sign-extend
        // into the high byte; the little-endian pair is then read back as a signed sample.
        const auto l = static_cast<std::int16_t>(static_cast<std::uint8_t>(data[i]) | static_cast<std::uint8_t>(data[i + 1]) << 8);
        const auto r = static_cast<std::int16_t>(static_cast<std::uint8_t>(data[i + 2]) | static_cast<std::uint8_t>(data[i + 3]) << 8);
        // The memory disc writes a pattern into each sample pair, and patternFrame turns that pair
        // back into the disc-wide frame index it was read from.
        frames.push_back(mci::CdMemoryDisc::patternFrame(l, r));
    }
    return frames;
}

// Consecutive stretches of frames, as [first, end) in sectors.
std::vector<std::pair<std::int64_t, std::int64_t>> stretches(const std::vector<std::int64_t>& frames) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // A frame that does not follow the previous one by exactly one starts a new stretch, so
        // both a jump and a replay of the same audio show up as separate pairs.
        if (out.empty() || frames[i] != out.back().second) out.emplace_back(frames[i], frames[i] + 1);
        else out.back().second = frames[i] + 1;
    }
    // Converts the frame bounds to sectors by integer division. On ten 225-sector tracks, tracks 3
    // to 5 are heard as {450, 1125}: 2 × 225 up to 5 × 225.
    for (auto& [a, b] : out) {
        a /= mci::kCdSampleFramesPerSector;
        b /= mci::kCdSampleFramesPerSector;
    }
    return out;
}

// Writes a per-disc file holding only an init flag and a play order, encoded as CP932 with CRLF
// lines. It is named by DiscFile::fileName from the track count and the packed disc length, so the
// player finds it only when both match the disc.
void writeOrder(const fs::path& workdir, int tracks, std::int32_t discSectors, const std::vector<int>& order) {
    // The directory is created first because the test writes the file before any Rig exists.
    fs::create_directories(workdir);
    std::string text = "[ZELCD]\r\ninit=1\r\n[再生順序]\r\nnumplay=" + std::to_string(order.size()) + "\r\n";
    for (std::size_t i = 0; i < order.size(); ++i) text += std::to_string(i + 1) + "=" + std::to_string(order[i]) + "\r\n";
    writeFile(workdir / DiscFile::fileName(tracks, mci::packMsf(mci::msfFromFrames(discSectors))), toCp932(text));
}

// The order 3, 4, 5, 9 has two runs of consecutive tracks. The first is one play from track 3 to
// the start of track 6, and the second is track 9 to the start of track 10.
TEST(Transport, APlayOrderPlaysEachRunWithOneCommandThenStopsAtTheFirstSong) {
    TempDir dir;
    auto disc = discOf(std::vector<std::int32_t>(10, 225));  // ten tracks of 3 s
    // 2250 sectors is the ten 225-sector tracks of the disc; any other length would name a file
    // the player never reads.
    writeOrder(dir / "work", 10, 2250, {3, 4, 5, 9});
    Rig::Options o;
    o.wave = dir / "out.wav";
    o.workdir = dir / "work";
    {
        Rig rig(disc, o);
        rig.start();
        EXPECT_EQ(rig.view.songs, (std::vector<std::string>{"<03> 曲名未入力", "<04> 曲名未入力", "<05> 曲名未入力",
                                                            "<09> 曲名未入力"}));
        EXPECT_EQ(rig.view.selection, 0);
        EXPECT_EQ(rig.view.captions[kIdPositionCaption], "<03> 00:00");
        EXPECT_EQ(rig.view.captions[kIdStateCaption], "STOP");
        // Shows the current song's length and the total of the order: four 3 s songs make 0:12.
        EXPECT_EQ(rig.view.captions[kIdTimeCaption], "00:03 [ﾄｰﾀﾙ 0:12]");
        EXPECT_EQ(rig.view.captions[kIdTitleCaption], " ﾀｲﾄﾙ未入力");
        EXPECT_EQ(rig.view.windowCaption, "ｱｰﾃｨｽﾄ未入力");

        rig.command(kIdPlay);
        ASSERT_EQ(rig.plays().size(), 1u);
        EXPECT_EQ(rig.plays()[0].flags, kPlayFlags);
        EXPECT_EQ(rig.plays()[0].from, tmsf(3, 0, 0));
        EXPECT_EQ(rig.plays()[0].to, tmsf(6, 0, 0));  // 3 to 5 in one play
        // 4 s into a run of 3 s tracks is 1 s into track 4, the second entry, so the selection is
        // index 1.
        rig.run(4000);
        EXPECT_EQ(rig.view.captions[kIdStateCaption], "PLAY");
        EXPECT_EQ(rig.view.captions[kIdPositionCaption], "<04> 00:01");
        EXPECT_EQ(rig.view.selection, 1);

        // At 9.1 s in all, the 9 s run of three tracks has ended and the run of track 9 has
        // started.
        rig.run(5100);  // the run ends; its notification starts track 9
        ASSERT_EQ(rig.plays().size(), 2u);
        EXPECT_EQ(rig.plays()[1].from, tmsf(9, 0, 0));
        EXPECT_EQ(rig.plays()[1].to, tmsf(10, 0, 0));
        // current_entry counts from 1, so entry 4 is track 9.
        EXPECT_EQ(rig.st().current_entry, 4);

        // 3.1 s more covers the 3 s of track 9; no play follows, and the player resets to entry 1
        // and its track's start.
        rig.run(3100);  // the last run ends: stopped at the first song
        EXPECT_EQ(rig.plays().size(), 2u);
        EXPECT_EQ(rig.st().playing, 0);
        EXPECT_EQ(rig.st().current_entry, 1);
        EXPECT_EQ(rig.st().position, makePosition(3, 0, 0));
        EXPECT_EQ(rig.view.selection, 0);
        EXPECT_EQ(rig.view.captions[kIdStateCaption], "STOP");
        EXPECT_EQ(rig.view.captions[kIdPositionCaption], "<03> 00:00");
        EXPECT_TRUE(rig.view.messages.empty());
    }
    // What was heard: tracks 3 to 5, then track 9, nothing else and nothing twice.
    EXPECT_EQ(stretches(heardFrames(dir / "out.wav")),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{450, 1125}, {1800, 2025}}));
}

// Two 2 s tracks form one run to the end of the disc. After 4.1 s that run has ended and repeat
// has started the order again instead of stopping.
TEST(Transport, WithRepeatTheOrderStartsAgainFromTheFirstEntry) {
    Rig::Options o;
    o.options.repeat = 1;
    Rig rig(discOf({150, 150}), o);
    rig.start();
    rig.command(kIdPlay);
    rig.run(4100);
    ASSERT_EQ(rig.plays().size(), 2u);
    EXPECT_EQ(rig.plays()[1].from, tmsf(1, 0, 0));
    EXPECT_EQ(rig.plays()[1].flags, mci::MCI_NOTIFY | mci::MCI_FROM);  // the disc's last track: to its end
    EXPECT_EQ(rig.st().playing, 1);
    // The tick keeps following the new play rather than returning to the stopped state.
    EXPECT_EQ(rig.st().tick_state, kTickFollowPlay);
}

// Five-second tracks. A skip back late in a song restarts it, and a skip back within its first two
// seconds goes to the song before. Either way, one STOP is given and the next play comes 1.5 s
// later.
TEST(Transport, SkipBackWithinTwoSecondsGoesToTheSongBeforeAndLaterRestartsTheSong) {
    Rig rig(discOf({375, 375, 375}), {});
    rig.start();
    // The selection is set by hand and then acted on through kIdSongList, as a click in the list
    // would be.
    rig.view.selection = 1;  // the user picks song 2
    rig.command(kIdSongList);
    rig.command(kIdPlay);
    EXPECT_EQ(rig.plays().back().from, tmsf(2, 0, 0));

    rig.run(3000);
    rig.command(kIdSkipBack);  // at 0:03: this song again
    EXPECT_EQ(rig.st().current_entry, 2);
    EXPECT_EQ(rig.count(mci::MCI_STOP), 1);
    // 1.4 s after the skip there is still no play; by 1.6 s there is one, so the wait ends between
    // the two.
    rig.run(1400);
    EXPECT_EQ(rig.plays().size(), 1u);  // playback resumes 1.5 s after the skip
    rig.run(200);
    ASSERT_EQ(rig.plays().size(), 2u);
    EXPECT_EQ(rig.plays()[1].from, tmsf(2, 0, 0));

    // After 1 s of the restarted song the position is 0:01, inside the two seconds, so the skip
    // below moves back a song.
    rig.run(1000);
    rig.command(kIdSkipBack);  // at 0:01: the song before
    EXPECT_EQ(rig.st().current_entry, 1);
    EXPECT_EQ(rig.view.selection, 0);
    rig.run(1600);
    EXPECT_EQ(rig.plays().back().from, tmsf(1, 0, 0));

    rig.run(500);
    rig.command(kIdSkipBack);  // the first song without repeat: it restarts
    EXPECT_EQ(rig.st().current_entry, 1);
}

// Each skip comes 300 ms after the last, inside the wait, so the wait restarts from the newest
// skip. The three moves cost one STOP and a single play of the song reached.
TEST(Transport, ThreeQuickSkipsMoveThreeSongsAndStartPlayOnce) {
    Rig::Options o;
    TempDir dir;
    o.wave = dir / "out.wav";
    {
        Rig rig(discOf({150, 150, 150, 150, 150}), o);
        rig.start();
        rig.command(kIdPlay);
        rig.run(1000);
        for (int i = 0; i < 3; ++i) {
            rig.command(kIdSkipForward);
            rig.run(300);
        }
        EXPECT_EQ(rig.st().current_entry, 4);
        EXPECT_EQ(rig.view.captions[kIdPositionCaption], "<04> 00:00");
        EXPECT_EQ(rig.count(mci::MCI_STOP), 1);
        // 1.3 s after the last skip there is still no play; by 1.5 s there is one.
        rig.run(1000);
        EXPECT_EQ(rig.plays().size(), 1u);
        rig.run(200);
        ASSERT_EQ(rig.plays().size(), 2u);
        EXPECT_EQ(rig.plays()[1].from, tmsf(4, 0, 0));
        EXPECT_EQ(rig.st().tick_state, kTickFollowPlay);
        EXPECT_EQ(rig.st().skip_hold, 0);
        rig.run(1000);
        EXPECT_TRUE(rig.view.messages.empty());
    }
    // Only two stretches are heard, track 1 up to the first skip and then track 4, which starts at
    // sector 3 × 150 = 450.
    const auto s = stretches(heardFrames(dir / "out.wav"));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].first, 0);
    EXPECT_EQ(s[1].first, 450);  // track 4; nothing of tracks 2 and 3
}

// Track 2 is 5 s long. A skip forward on it at 0:01 gives no STOP and keeps the same play, and the
// caption then reaches 0:02.
TEST(Transport, SkipForwardOnTheLastSongWithoutRepeatLetsItPlayOn) {
    Rig rig(discOf({150, 375}), {});
    rig.start();
    rig.view.selection = 1;
    rig.command(kIdSongList);
    rig.command(kIdPlay);
    rig.run(1000);
    rig.command(kIdSkipForward);
    EXPECT_EQ(rig.count(mci::MCI_STOP), 0);
    EXPECT_EQ(rig.st().tick_state, kTickFollowPlay);
    EXPECT_EQ(rig.st().current_entry, 2);
    rig.run(1000);
    EXPECT_EQ(rig.view.captions[kIdPositionCaption], "<02> 00:02");
}

// While stopped, skips move current_entry and the list selection only. The third skip forward is
// clamped at entry 3, no skip wait is armed, and no play follows.
TEST(Transport, SkipsWhileStoppedOnlyMoveTheSelection) {
    Rig rig(discOf({150, 150, 150}), {});
    rig.start();
    rig.command(kIdSkipForward);
    rig.command(kIdSkipForward);
    rig.command(kIdSkipForward);  // stays on the last entry without repeat
    EXPECT_EQ(rig.st().current_entry, 3);
    EXPECT_EQ(rig.st().skip_hold, 0);
    rig.command(kIdSkipBack);
    EXPECT_EQ(rig.st().current_entry, 2);
    rig.run(2000);
    EXPECT_TRUE(rig.plays().empty());
    EXPECT_EQ(rig.view.selection, 1);
}

// Pausing stops the device and keeps the position. positionToSeconds drops the fraction, so 2.5 s
// into the track reads as 2.
TEST(Transport, PauseStopsTheDeviceAndResumeGoesOnFromThePosition) {
    Rig rig(discOf({750, 750}), {});
    rig.start();
    rig.command(kIdPlay);
    rig.run(2500);
    rig.command(kIdPause);
    EXPECT_EQ(rig.g().paused, 1);
    EXPECT_EQ(rig.view.captions[kIdStateCaption], "PAUSE");
    EXPECT_EQ(rig.count(mci::MCI_STOP), 1);
    const Position at = rig.st().position;
    EXPECT_EQ(positionToSeconds(at), 2);
    rig.run(3000);
    EXPECT_EQ(rig.st().position, at);
    EXPECT_TRUE(rig.view.messages.empty());  // the aborted notification was ours

    rig.command(kIdPlay);  // PLAY while paused resumes through PAUSE
    EXPECT_EQ(rig.g().paused, 0);
    ASSERT_EQ(rig.plays().size(), 2u);
    // The resume plays from the saved position, which is a packed TMSF value like the play's from
    // field.
    EXPECT_EQ(rig.plays()[1].from, static_cast<std::uint32_t>(at));
    rig.run(600);
    EXPECT_EQ(rig.view.captions[kIdStateCaption], "PLAY");

    rig.command(kIdStop);
    EXPECT_EQ(rig.st().playing, 0);
    // Stop returns the position to the start of track 1, not to where it stopped.
    EXPECT_EQ(rig.st().position, makePosition(1, 0, 0));
    EXPECT_EQ(rig.view.captions[kIdStateCaption], "STOP");
    rig.run(1000);
    EXPECT_TRUE(rig.view.messages.empty());
}

// A song chosen while playing is played at once, with no 1.5 s wait as a skip has: the second play
// starts the chosen track at once.
TEST(Transport, ChoosingASongWhilePlayingStopsAndPlaysIt) {
    Rig rig(discOf({300, 300, 300}), {});
    rig.start();
    rig.command(kIdPlay);
    rig.run(1000);
    rig.view.selection = 2;
    rig.command(kIdSongList);
    ASSERT_EQ(rig.plays().size(), 2u);
    EXPECT_EQ(rig.plays()[1].from, tmsf(3, 0, 0));
    EXPECT_EQ(rig.st().current_entry, 3);
    rig.run(1000);
    EXPECT_EQ(rig.view.captions[kIdPositionCaption], "<03> 00:01");
    EXPECT_TRUE(rig.view.messages.empty());
}

TEST(Transport, AChoiceDuringTheSkipWaitPlaysTheChosenSongOnceToTheEnd) {
    // The skip's wait used to play again over the chosen song, and the superseded play's
    // notification ended the program as a drive fault. The stop given while the device stood
    // still gets no notification either, and must not swallow the end of the next play.
    Rig rig(discOf({150, 150, 150}), {});
    // Three 2 s tracks. The skip at 0.5 s arms its wait, and the choice 300 ms later has to
    // replace both that wait and the play that was stopped.
    rig.start();
    rig.command(kIdPlay);
    rig.run(500);
    rig.command(kIdSkipForward);
    rig.run(300);
    rig.view.selection = 0;
    rig.command(kIdSongList);
    ASSERT_EQ(rig.plays().size(), 2u);
    EXPECT_EQ(rig.plays()[1].from, tmsf(1, 0, 0));
    // 2 s later the skip's wait has long passed, yet no further play has been made.
    rig.run(2000);
    EXPECT_EQ(rig.plays().size(), 2u);
    EXPECT_EQ(rig.st().playing, 1);
    // The play from track 1, started at 0.8 s, runs the whole 6 s disc; by 7 s it has ended, and
    // its end stops the player.
    rig.run(4200);  // the run 1 to 3 ends: the player stops at the first song
    EXPECT_EQ(rig.st().playing, 0);
    EXPECT_EQ(rig.view.captions[kIdStateCaption], "STOP");
    EXPECT_TRUE(rig.view.messages.empty());
}

TEST(Transport, HoldToSeekStepsFasterTheLongerItIsHeldAndResumesOneSecondAfterRelease) {
    // A 90 s track and a 10 s track, long enough for every seek step below to stay inside song 1.
    Rig rig(discOf({90 * 75, 75 * 10}), {});
    rig.start();
    rig.command(kIdPlay);
    rig.run(2000);
    EXPECT_EQ(positionToSeconds(rig.st().position), 2);

    // Pressing the button stops the device once and starts the fast seek timer; the position then
    // moves without playing.
    rig.player->buttonPressed(kIdFastForward);
    EXPECT_EQ(rig.count(mci::MCI_STOP), 1);
    EXPECT_TRUE(rig.timers.running(kTimerSeek));
    struct Mark {
        int ms;      // held so long
        int second;  // position reached
    };
    int held = 0;
    // One second per 200 ms up to 1.6 s, per 100 ms up to 4 s, then per 50 ms.
    for (const Mark m : {Mark{200, 3}, Mark{1600, 10}, Mark{2000, 14}, Mark{4000, 34}, Mark{4500, 44}}) {
        // Runs only the difference from the previous mark, so each mark is a total hold time.
        rig.run(m.ms - held);
        held = m.ms;
        EXPECT_EQ(positionToSeconds(rig.st().position), m.second) << "after " << m.ms << " ms";
    }
    EXPECT_EQ(rig.view.captions[kIdPositionCaption], "<01> 00:44");
    rig.player->buttonReleased(kIdFastForward);
    EXPECT_FALSE(rig.timers.running(kTimerSeek));
    // Release stops the seek timer. The play at 0:44 comes after 1 s: not at 750 ms, but by 1000
    // ms.
    rig.run(750);
    EXPECT_EQ(rig.plays().size(), 1u);
    rig.run(250);
    ASSERT_EQ(rig.plays().size(), 2u);
    EXPECT_EQ(rig.plays()[1].from, tmsf(1, 0, 44));

    // Backward across the start of song 2 lands one second before the end of song 1.
    rig.view.selection = 1;
    // Choosing song 2 plays it from its start, which is the point rewound from below.
    rig.command(kIdSongList);
    rig.run(500);
    rig.player->buttonPressed(kIdRewind);
    // The first step crosses back into song 1 and lands on 1:29, one second before the end of its
    // 90 s; three more steps reach 1:26.
    rig.run(800);  // four steps
    EXPECT_EQ(rig.st().position, makePosition(1, 1, 26));
    rig.player->buttonReleased(kIdRewind);
}

// With the fast timer refused the hold still works, but only on the 250 ms tick. Four ticks in 1 s
// at 3 s each reach 12 s.
TEST(Transport, WithoutTheFastTimerTheTickSeeksThreeSecondsAtATime) {
    Rig rig(discOf({60 * 75}), {});
    rig.timers.refuse.insert(kTimerSeek);
    rig.start();
    rig.player->buttonPressed(kIdFastForward);
    EXPECT_EQ(rig.st().seek_timer_on, 0);
    rig.run(1000);
    EXPECT_EQ(positionToSeconds(rig.st().position), 12);
    rig.player->buttonReleased(kIdFastForward);
    // The player was stopped before the hold, so releasing starts no play, and the position stays
    // at 12 s after another second.
    EXPECT_EQ(rig.st().seeking, 0);  // stopped: nothing to resume
    rig.run(1000);
    EXPECT_EQ(positionToSeconds(rig.st().position), 12);
}

// Holding fast forward in the 4 s last song runs past its end within 3 s of steps. Without repeat
// the player stops at the first song, and releasing later plays nothing.
TEST(Transport, HoldingFastForwardAtTheEndOfTheLastSongStopsAtTheFirstSong) {
    Rig rig(discOf({150, 300}), {});
    rig.start();
    rig.view.selection = 1;
    rig.command(kIdSongList);
    rig.command(kIdPlay);
    rig.run(500);
    rig.player->buttonPressed(kIdFastForward);
    rig.run(3000);
    EXPECT_EQ(rig.st().playing, 0);
    EXPECT_EQ(rig.st().current_entry, 1);
    EXPECT_EQ(rig.st().position, makePosition(1, 0, 0));
    EXPECT_EQ(rig.view.captions[kIdStateCaption], "STOP");
    rig.player->buttonReleased(kIdFastForward);
    rig.run(2000);
    EXPECT_EQ(rig.plays().size(), 1u);
    EXPECT_TRUE(rig.view.messages.empty());
}

TEST(Transport, ARunThatEndsWithTrack40PlaysOnToTheEndOfTheDisc) {
    // Forty-two 1 s tracks, but the player takes only 40 as songs.
    Rig rig(discOf(std::vector<std::int32_t>(42, 75)), {});
    rig.start();
    EXPECT_EQ(rig.g().track_count, 40);
    EXPECT_EQ(rig.view.songs.size(), 40u);
    rig.command(kIdPlay);
    // The order 1 to 40 is one run ending on track 40. It is played to the end of the disc without
    // an end point, so tracks 41 and 42 are heard too.
    ASSERT_EQ(rig.plays().size(), 1u);
    EXPECT_EQ(rig.plays()[0].flags, mci::MCI_NOTIFY | mci::MCI_FROM);
    // At 40.5 s the device is in track 41, but the selection stays on index 39, song 40.
    rig.run(40500);  // into track 41: the captions stay on the run's last song
    EXPECT_EQ(rig.view.selection, 39);
    // The 42 s disc ends at 42.5 s at the latest, and the player stops on the first song.
    rig.run(2000);
    EXPECT_EQ(rig.st().playing, 0);
    EXPECT_EQ(rig.view.selection, 0);
}

// A-B repeat with the keyboard: Ctrl+R, R at the start, R at the end, Escape.
class AbRepeat : public ::testing::Test {
protected:
    // Keyboard control is enabled, and the disc has two 10 s tracks, so both points of a span can
    // lie in song 1.
    AbRepeat() : rig(discOf({750, 750}), options()) {}
    static Rig::Options options() {
        Rig::Options o;
        o.options.keyboard = 1;
        return o;
    }
    Rig rig;
};

// Ctrl+R starts setup, R marks the start at 2 s, and R 3 s later marks the end at 5 s. The span
// then plays from A to B while normal playback is held by a pause.
TEST_F(AbRepeat, TheSpanRepeatsUntilEscapeAndNormalPlaybackStaysPaused) {
    rig.start();
    rig.command(kIdPlay);
    rig.run(2000);
    rig.key(vk::kR, true);
    EXPECT_EQ(rig.view.windowCaption, "ﾘﾋﾟｰﾄ開始点を指定して下さい");
    rig.key(vk::kR);
    EXPECT_EQ(rig.view.windowCaption, "ﾘﾋﾟｰﾄ終了点を指定して下さい");
    const Position start = rig.st().ab_start;
    EXPECT_EQ(positionToSeconds(start), 2);
    rig.run(3000);
    rig.key(vk::kR);
    EXPECT_EQ(rig.view.windowCaption, "ﾘﾋﾟｰﾄ再生中");
    EXPECT_EQ(rig.st().ab_playing, 1);
    EXPECT_EQ(rig.g().paused, 1);  // normal playback paused through one PAUSE
    const Position pausedAt = rig.st().position;
    EXPECT_EQ(positionToSeconds(pausedAt), 5);
    ASSERT_EQ(rig.plays().size(), 2u);
    EXPECT_EQ(rig.plays()[1].from, static_cast<std::uint32_t>(start));
    EXPECT_EQ(rig.plays()[1].to, static_cast<std::uint32_t>(rig.st().ab_end));
    EXPECT_EQ(positionToSeconds(rig.st().ab_end), 5);

    // Transport commands and the song list do nothing while the span plays.
    rig.command(kIdStop);
    rig.command(kIdSkipForward);
    rig.command(kIdPause);
    rig.view.selection = 1;
    rig.command(kIdSongList);
    EXPECT_EQ(rig.view.selection, 0);
    EXPECT_EQ(rig.st().playing, 1);
    EXPECT_EQ(rig.count(mci::MCI_STOP), 1);

    // The 3 s span from 0:02 to 0:05 ends within 3.1 s, and its end starts the same span again.
    rig.run(3100);  // the span ends and starts again
    ASSERT_EQ(rig.plays().size(), 3u);
    EXPECT_EQ(rig.plays()[2].from, static_cast<std::uint32_t>(start));
    // 1 s into the replayed span, which starts at 0:02, the caption reads 0:03.
    rig.run(1000);
    EXPECT_EQ(rig.view.captions[kIdPositionCaption], "<01> 00:03");  // refreshed on every tick

    // Down pauses the span, Up resumes it where it was.
    rig.key(vk::kDown);
    EXPECT_EQ(rig.st().ab_paused, 1);
    rig.run(1000);
    EXPECT_EQ(rig.plays().size(), 3u);
    rig.key(vk::kUp);
    ASSERT_EQ(rig.plays().size(), 4u);
    EXPECT_EQ(positionToSeconds(static_cast<Position>(rig.plays()[3].from)), 3);

    // Escape leaves A-B mode. The caption goes back to the paused normal position of 0:05, and no
    // play happens until Up resumes it.
    rig.key(vk::kEscape);
    EXPECT_EQ(rig.st().ab_playing, 0);
    EXPECT_EQ(rig.st().ab_mode, 0);
    EXPECT_EQ(rig.view.windowCaption, kProgramCaption);
    EXPECT_EQ(rig.view.captions[kIdPositionCaption], "<01> 00:05");
    EXPECT_EQ(rig.g().paused, 1);
    rig.run(1000);
    EXPECT_EQ(rig.plays().size(), 4u);
    EXPECT_TRUE(rig.view.messages.empty());
    rig.key(vk::kUp);  // normal playback resumes where it was paused
    EXPECT_EQ(rig.plays().back().from, static_cast<std::uint32_t>(pausedAt));
}

TEST_F(AbRepeat, PointsThatCannotMakeASpanAreRefusedWithTheirMessages) {
    rig.start();
    struct Case {
        const char* message;
        std::function<void()> between;  // what happens between R at the start and R at the end
        std::function<void()> before;
    };
    // Each call chooses the song again, so its seconds count from that song's start. It then holds
    // fast forward for one 200 ms step per second, well under the 1.6 s where steps speed up.
    auto seekTo = [&](int entry, int seconds) {
        rig.view.selection = entry - 1;
        rig.command(kIdSongList);
        rig.player->buttonPressed(kIdFastForward);
        rig.run(200 * seconds);
        rig.player->buttonReleased(kIdFastForward);
    };
    // Each case places the start point with before and the end point with between: 1:01 then 2:01
    // is two songs, 1:03 twice is one point, and 1:04 then 1:02 is backward.
    const std::vector<Case> cases = {
        {"ﾘﾋﾟｰﾄ開始の曲と、終了の曲が、異なっています。\n最初から、やりなおして下さい。", [&] { seekTo(2, 1); },
         [&] { seekTo(1, 1); }},
        {"ﾘﾋﾟｰﾄ終了点が、開始点と同じです。\n最初から、やりなおして下さい。", [] {}, [&] { seekTo(1, 3); }},
        {"ﾘﾋﾟｰﾄ終了点が、開始点より前になっています。\n最初から、やりなおして下さい。", [&] { seekTo(1, 2); },
         [&] { seekTo(1, 4); }},
    };
    // Every refusal must leave A-B mode fully off, so the next case starts setup from scratch; the
    // messages are cleared per case.
    for (const auto& c : cases) {
        rig.view.messages.clear();
        c.before();
        rig.key(vk::kR, true);
        rig.key(vk::kR);
        c.between();
        rig.key(vk::kR);
        ASSERT_EQ(rig.view.messages.size(), 1u) << c.message;
        EXPECT_EQ(rig.view.messages[0], c.message);
        EXPECT_EQ(rig.st().ab_mode, 0);
        EXPECT_EQ(rig.st().ab_playing, 0);
        EXPECT_EQ(rig.view.windowCaption, kProgramCaption);
    }
    // The player stays stopped through all cases, so no span ever plays.
    EXPECT_TRUE(rig.plays().empty());
}

// While setup is active, Ctrl+E is refused with its message and leaves the disc in, and the window
// refuses to close. Escape lifts both refusals.
TEST_F(AbRepeat, EjectAndCloseAreRefusedWhileItIsSetUp) {
    rig.start();
    rig.key(vk::kR, true);
    rig.key(vk::kE, true);
    EXPECT_EQ(rig.view.messages, std::vector<std::string>{"A-Bﾘﾋﾟｰﾄの処理中はｲｼﾞｪｸﾄできません"});
    EXPECT_EQ(rig.st().disc_present, 1);
    EXPECT_FALSE(rig.player->queryClose());
    EXPECT_EQ(rig.view.messages.back(), "A-Bﾘﾋﾟｰﾄの処理中は終了できません");
    rig.key(vk::kEscape);  // cancels the setup
    EXPECT_EQ(rig.st().ab_mode, 0);
    EXPECT_TRUE(rig.player->queryClose());
}

// From stopped, 400 ms of fast forward reaches 0:02 for A, and 800 ms more reaches 0:06 for B. The
// span is then the first and only play, with no pause before it.
TEST(Transport, APlayFromStoppedStartsTheSpanAtOnceAndADiscGoneEndsIt) {
    Rig::Options o;
    o.options.keyboard = 1;
    auto disc = discOf({750});
    Rig rig(disc, o);
    rig.start();
    rig.player->buttonPressed(kIdFastForward);
    rig.run(400);
    rig.player->buttonReleased(kIdFastForward);
    rig.key(vk::kR, true);
    rig.key(vk::kR);
    rig.player->buttonPressed(kIdFastForward);
    rig.run(800);
    rig.player->buttonReleased(kIdFastForward);
    rig.key(vk::kR);
    ASSERT_EQ(rig.plays().size(), 1u);
    EXPECT_EQ(rig.plays()[0].from, tmsf(1, 0, 2));
    EXPECT_EQ(rig.plays()[0].to, tmsf(1, 0, 6));
    rig.run(1000);
    // The disc goes: the span cannot play again. A-B repeat ends instead of shutting out
    // every command and key for good, and the failed play ejects as any failed play does.
    disc->remove();
    rig.run(1000);
    EXPECT_EQ(rig.view.messages, std::vector<std::string>{"CDを再生できません。\nﾐｭｰｼﾞｯｸCDかどうか確認して下さい。"});
    EXPECT_EQ(rig.st().ab_playing, 0);
    EXPECT_EQ(rig.st().ab_mode, 0);
    EXPECT_EQ(rig.st().disc_present, 0);
    EXPECT_FALSE(rig.closed);
    EXPECT_TRUE(rig.player->queryClose());
}

// A single failed position read during play is passed over, but two in a row end the program with
// the hardware fault message.
TEST(DeviceFaults, OneFailedPositionReadIsToleratedTwoEndTheProgram) {
    Rig rig(discOf({750}), {});
    rig.start();
    rig.command(kIdPlay);
    rig.run(1000);
    rig.cd->faults().failPositionRead = 1;
    rig.run(1000);
    EXPECT_TRUE(rig.view.messages.empty());
    EXPECT_EQ(rig.st().playing, 1);
    EXPECT_FALSE(rig.closed);

    rig.cd->faults().failPositionRead = 2;
    rig.run(1000);
    ASSERT_EQ(rig.view.messages.size(), 1u);
    EXPECT_EQ(rig.view.messages[0],
              "CD-ROMﾄﾞﾗｲﾌﾞのﾊｰﾄﾞｳｪｱ障害を検出しました。\nトゥルミCDﾌﾟﾚｰﾔを強制終了します。");
    EXPECT_EQ(rig.st().device_fault, 1);
    EXPECT_TRUE(rig.closed);
}

// Two separate rigs. The first has a STOP that fails on pause. In the second, a read fault partway
// into track 1 ends the play by a notification that no command of the player asked for. Both count
// as drive faults and close the window.
TEST(DeviceFaults, AFailedStopAndANotificationWeDidNotCauseAreFaults) {
    {
        Rig rig(discOf({750, 750}), {});
        rig.start();
        rig.command(kIdPlay);
        rig.run(1000);
        rig.cd->faults().failStop = 1;
        rig.command(kIdPause);
        EXPECT_EQ(rig.view.messages.size(), 1u);
        EXPECT_TRUE(rig.closed);
    }
    {
        Rig rig(discOf({750, 750}), {});
        rig.start();
        // Set before play, so the fault is met during the play that starts below.
        rig.cd->faults().failReadAt = 200;
        rig.command(kIdPlay);
        rig.run(4000);
        ASSERT_EQ(rig.view.messages.size(), 1u);
        EXPECT_NE(rig.view.messages[0].find("ﾊｰﾄﾞｳｪｱ障害"), std::string::npos);
        EXPECT_TRUE(rig.closed);
    }
}

// The first two opens fail. The player keeps the opening state, and shows no captions or message
// while it retries once a second, until the third try opens the device.
TEST(DeviceFaults, OpeningIsRetriedEverySecondWithoutAMessage) {
    Rig rig(discOf({750}), {});
    rig.cd->faults().failOpen = 2;
    ASSERT_TRUE(rig.player->create());
    rig.run(1000);
    EXPECT_EQ(rig.st().playing, kPlayingOpening);
    EXPECT_EQ(rig.view.captions.count(kIdPositionCaption), 0u);
    rig.run(2000);
    EXPECT_EQ(rig.st().disc_present, 1);
    EXPECT_EQ(rig.st().playing, 0);
    EXPECT_TRUE(rig.view.messages.empty());
}

// The check for a disc in the drive runs within 3 s. When that query fails, the player gives its
// own message and closes.
TEST(DeviceFaults, AFailedMediaQueryEndsTheProgramWithItsMessage) {
    Rig rig(discOf({750}), {});
    rig.start();
    rig.cd->faults().failMediaQuery = 1;
    rig.run(3000);
    EXPECT_EQ(rig.view.messages, std::vector<std::string>{"ﾒﾃﾞｨｱの挿入の有無を判断できません"});
    EXPECT_TRUE(rig.closed);
}

// Track 1 is data, so the first play fails. The message is shown, the disc is ejected, and the
// captions fall back to "no disk".
TEST(DeviceFaults, APlayThatFailsEjectsTheDiscAfterItsMessage) {
    // A data track cannot be played.
    auto toc = mci::CdToc::make({{1, mci::CdTrackType::Data, 0}, {2, mci::CdTrackType::Audio, 300}}, 600);
    Rig rig(std::make_shared<mci::CdMemoryDisc>(*toc), {});
    rig.start();
    rig.command(kIdPlay);
    EXPECT_EQ(rig.view.messages, std::vector<std::string>{"CDを再生できません。\nﾐｭｰｼﾞｯｸCDかどうか確認して下さい。"});
    EXPECT_EQ(rig.st().disc_present, 0);
    EXPECT_EQ(rig.view.captions[kIdPositionCaption], "no disk");
    EXPECT_EQ(rig.count(mci::MCI_SET), 3);  // MSF, TMSF, then the door
}

// The player cannot create the per-disc file under the small file-size limit. It names the file in
// a message, leaves no partial file, and still lists and plays the disc.
TEST(DiscFileFaults, AFailedWriteOfThePerDiscFileIsShownAndTheDiscStillPlays) {
    TempDir dir;
    Rig::Options o;
    o.workdir = dir / "work";
    Rig rig(discOf({300, 300}), o);
    // The new file cannot be written.
    withTinyFileSizeLimit([&] { rig.start(); });
    const fs::path file = dir / "work" / DiscFile::fileName(2, mci::packMsf(mci::msfFromFrames(600)));
    ASSERT_EQ(rig.view.messages.size(), 1u);
    EXPECT_EQ(rig.view.messages[0], "ﾀｲﾄﾙや歌詞のﾌｧｲﾙに書き込めません。\n" + platform::text::pathForDisplay(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(rig.view.songs.size(), 2u);
    rig.command(kIdPlay);
    EXPECT_EQ(rig.plays().size(), 1u);
}

// A per-disc file that is no file is shown in a box, never written over, and the disc plays on.
// A symbolic-link loop there ended the player by an uncaught filesystem error from the tick.
TEST(DiscFileFaults, APerDiscFileThatIsNoFileIsShownAndTheDiscStillPlays) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> make;
        const char* message;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, "ﾀｲﾄﾙや歌詞のﾌｧｲﾙを読めません。\n"},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "ﾀｲﾄﾙや歌詞のﾌｧｲﾙを読めません。\n"},
        {"a link to a device", [](const fs::path& f) { fs::create_symlink("/dev/null", f); },
         "ﾀｲﾄﾙや歌詞のﾌｧｲﾙを読めません。\n"},
        {"a link loop",
         [](const fs::path& f) {
             // Two relative links name each other, so resolving either never ends.
             fs::create_symlink(f.filename().string() + ".b", f);
             fs::create_symlink(f.filename(), f.string() + ".b");
         },
         "ﾀｲﾄﾙや歌詞のﾌｧｲﾙを読めません。\n"},
        {"a link into a missing folder", [](const fs::path& f) { fs::create_symlink("gone/disc.INI", f); },
         "ﾀｲﾄﾙや歌詞のﾌｧｲﾙに書き込めません。\n"},
    };
    const auto namesIn = [](const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    };
    // Each case gets its own directory and rig, so one kind of entry cannot affect the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Rig::Options o;
        o.workdir = dir / "work";
        fs::create_directories(*o.workdir);
        const fs::path file = *o.workdir / DiscFile::fileName(2, mci::packMsf(mci::msfFromFrames(200)));
        // Pins the name the player will look for, so each case puts its entry exactly where it is
        // read.
        ASSERT_EQ(file.filename(), "A2320200.INI");
        c.make(file);
        // The directory listing is taken before the rig starts, so the check below shows the
        // player neither added nor replaced an entry.
        const std::set<std::string> before = namesIn(*o.workdir);
        Rig rig(discOf({100, 100}), o);
        rig.start();
        ASSERT_EQ(rig.view.messages.size(), 1u);
        // The dangling link into a missing folder gives the write message; the other four cases
        // give the read message. In all five the full path is appended.
        EXPECT_EQ(rig.view.messages[0], c.message + platform::text::pathForDisplay(file));
        EXPECT_EQ(namesIn(*o.workdir), before) << "nothing written in its place";
        EXPECT_EQ(rig.view.songs.size(), 2u);
        rig.command(kIdPlay);
        EXPECT_EQ(rig.plays().size(), 1u);
    }
}

// Eject while playing only beeps. Once stopped, it opens the door and clears the disc's songs and
// captions. A second eject closes the door, and the disc is read again within a second.
TEST(Eject, BeepsWhilePlayingOpensTheDoorWhenStoppedAndClosesItAgain) {
    auto disc = discOf({750});
    Rig rig(disc, {});
    rig.start();
    rig.command(kIdPlay);
    rig.command(kIdEject);
    EXPECT_EQ(rig.view.beeps, 1);
    EXPECT_EQ(rig.st().disc_present, 1);
    rig.command(kIdStop);
    rig.command(kIdEject);
    EXPECT_EQ(rig.st().disc_present, 0);
    EXPECT_EQ(rig.st().tick_state, kTickWaitDisc);
    EXPECT_EQ(rig.view.captions[kIdPositionCaption], "no disk");
    EXPECT_EQ(rig.view.captions[kIdStateCaption], "");
    EXPECT_TRUE(rig.view.songs.empty());
    EXPECT_EQ(rig.view.windowCaption, kProgramCaption);
    rig.command(kIdPlay);
    EXPECT_EQ(rig.plays().size(), 1u);  // nothing to play
    rig.command(kIdEject);                // closes the door: the disc is read again
    rig.run(1000);
    EXPECT_EQ(rig.st().disc_present, 1);
    EXPECT_EQ(rig.view.captions[kIdStateCaption], "STOP");
    EXPECT_EQ(rig.view.songs.size(), 1u);

    disc->setCanEject(false);
}

TEST(Eject, ADiscTakenOutIsNoticedWithinThreeSeconds) {
    auto disc = discOf({750});
    Rig rig(disc, {});
    rig.start();
    // Removal is seen by the player's own polling, not by an eject command; it shows within 3 s,
    // and the captions follow within one more second.
    disc->remove();
    rig.run(3000);
    EXPECT_EQ(rig.st().disc_present, 0);
    rig.run(1000);
    EXPECT_EQ(rig.view.captions[kIdPositionCaption], "no disk");
    // A different disc inserted is read with its own track count.
    disc->insert(mci::CdMemoryDisc::audioToc({300, 300}));
    rig.run(1000);
    EXPECT_EQ(rig.st().disc_present, 1);
    EXPECT_EQ(rig.g().track_count, 2);
}

// Without the keyboard option, no key acts. With it, Ctrl+PageUp and Ctrl+PageDown move between
// songs in opposite directions for the two family values, and each is clamped at the first or last
// entry.
TEST(Keyboard, KeysDoNothingWithTheOptionOffAndFollowTheKeyboardFamily) {
    {
        Rig rig(discOf({300, 300, 300}), {});
        rig.start();
        rig.key(vk::kUp);
        rig.key(vk::kPageUp, true);
        EXPECT_TRUE(rig.plays().empty());
        EXPECT_EQ(rig.st().current_entry, 1);
    }
    for (const int family : {0, 0x0D00}) {
        Rig::Options o;
        o.options.keyboard = 1;
        o.keyboardFamily = family;
        Rig rig(discOf({300, 300, 300}), o);
        rig.start();
        rig.key(vk::kPageUp, true);
        // For family 0, Ctrl+PageUp moves on to entry 2, and two Ctrl+PageDown then stop at entry
        // 1. For the other value, the first press is clamped at entry 1 and the two later ones
        // reach entry 3.
        EXPECT_EQ(rig.st().current_entry, family == 0 ? 2 : 1) << family;
        rig.key(vk::kPageDown, true);
        rig.key(vk::kPageDown, true);
        EXPECT_EQ(rig.st().current_entry, family == 0 ? 1 : 3) << family;
        rig.key(vk::kPageUp);  // volume: nothing here
        rig.key(vk::kUp);
        // Up plays, Down pauses, and Space stops, whatever the family.
        EXPECT_EQ(rig.plays().size(), 1u);
        rig.key(vk::kDown);
        EXPECT_EQ(rig.g().paused, 1);
        rig.key(vk::kSpace);
        EXPECT_EQ(rig.st().playing, 0);
    }
}

// The second Right is a key repeat and keeps the same hold, and Left while Right is held is
// ignored. The 2 s held comes to eight 200 ms steps and four 100 ms steps, which reach 12 s.
TEST(Keyboard, AnArrowHeldSeeksUntilItIsReleased) {
    Rig::Options o;
    o.options.keyboard = 1;
    Rig rig(discOf({60 * 75}), o);
    rig.start();
    rig.player->keyDown(vk::kRight, false);
    rig.player->keyDown(vk::kRight, false);  // the key repeats: still one hold
    rig.player->keyDown(vk::kLeft, false);   // another arrow while one is held: nothing
    rig.run(1600);
    rig.player->keyUp(vk::kLeft, false);  // not the held arrow
    rig.run(400);
    EXPECT_EQ(positionToSeconds(rig.st().position), 12);
    // Only releasing the held arrow ends the seek. The player was stopped, so no play follows.
    rig.player->keyUp(vk::kRight, false);
    EXPECT_EQ(rig.st().seeking, 0);
    rig.run(1000);
    EXPECT_EQ(positionToSeconds(rig.st().position), 12);
}

// A clicked button sets refocus when keyboard control is on. The next 250 ms tick hands the focus
// back once and clears the flag.
TEST(MainWindow, ClickedButtonsGiveTheFocusBackOnTheNextTickWithKeyboardControl) {
    Rig::Options o;
    o.options.keyboard = 1;
    Rig rig(discOf({300}), o);
    rig.start();
    rig.player->buttonPressed(kIdPlay);
    rig.player->buttonReleased(kIdPlay);
    EXPECT_EQ(rig.st().refocus, 1);
    rig.run(250);
    EXPECT_EQ(rig.view.focusCalls, 1);
    EXPECT_EQ(rig.st().refocus, 0);
}

// Menu states depend on whether a disc is in, whether a work directory is given, and the options.
// Without a work directory, the title, lyric and caption items stay disabled, and songs show only
// their number.
TEST(MainWindow, MenuStatesFollowTheWorkDirectoryDiscAndOptions) {
    TempDir dir;
    Rig::Options o;
    o.workdir = dir / "work";
    o.options.repeat = 1;
    Rig rig(discOf({300}), o);
    EXPECT_FALSE(rig.player->menuState(kMenuTitle).enabled);  // no disc yet
    EXPECT_TRUE(rig.player->menuState(kMenuCaptionFont).enabled);
    EXPECT_FALSE(rig.player->menuState(kMenuSaveLyricPlace).enabled);
    EXPECT_TRUE(rig.player->menuState(kMenuRepeat).checked);
    rig.start();
    for (int id : {kMenuTitle, kMenuSongNames, kMenuPlayOrder, kMenuLyricEdit, kMenuLyricFont, kMenuLyricColor,
                   kMenuLyricCopy, kMenuLyricTiming})
        EXPECT_TRUE(rig.player->menuState(id).enabled) << id;
    rig.command(kMenuRepeat);
    EXPECT_FALSE(rig.player->menuState(kMenuRepeat).checked);
    rig.command(kMenuShowLyrics);
    EXPECT_TRUE(rig.player->menuState(kMenuShowLyrics).checked);
    EXPECT_TRUE(rig.player->menuState(kMenuSaveLyricPlace).enabled);
    // No auxiliary device is given in the options, so the volume items stay disabled.
    EXPECT_FALSE(rig.player->menuState(kMenuVolumeDevice).enabled);  // no auxiliary device given
    EXPECT_FALSE(rig.player->menuState(kMenuShowVolume).enabled);

    Rig bare(discOf({300}), {});
    bare.start();
    for (int id : {kMenuTitle, kMenuLyricEdit, kMenuShowLyrics, kMenuSaveOnExit, kMenuCaptionFont, kMenuCaptionColor})
        EXPECT_FALSE(bare.player->menuState(id).enabled) << id;
    EXPECT_EQ(bare.view.songs, std::vector<std::string>{"<01>"});
    EXPECT_EQ(bare.view.captions[kIdTitleCaption], "");
}

// Exit stops playback with a waiting STOP as the last command and then closes the device. The
// device id is invalid afterwards.
TEST(MainWindow, ExitStopsPlaybackAndClosesTheDevice) {
    Rig rig(discOf({300}), {});
    rig.start();
    rig.command(kIdPlay);
    rig.command(kMenuExit);
    EXPECT_TRUE(rig.closed);
    EXPECT_EQ(rig.calls->back().message, mci::MCI_STOP);
    EXPECT_EQ(rig.calls->back().flags, mci::MCI_WAIT);
    mci::GenericParms p;
    EXPECT_EQ(rig.mci.sendCommand(rig.g().device_id, mci::MCI_STOP, 0, p), mci::MCIERR_INVALID_DEVICE_ID);
    EXPECT_TRUE(rig.view.messages.empty());
}

// Turning on save writes that setting at once. The other options and the window's left and top,
// taken from close(), are written only when the window closes.
TEST(MainWindow, SaveOnExitWritesTheOptionsAndThePlaceWhenTheWindowCloses) {
    TempDir dir;
    Settings settings(dir / "registry.txt");
    Rig::Options o;
    o.workdir = dir / "work";
    o.settings = &settings;
    Rig rig(discOf({300}), o);
    rig.start();
    rig.command(kMenuSaveOnExit);  // written at once
    EXPECT_EQ(settings.readInt("save"), 1);
    EXPECT_EQ(settings.readInt("repeat"), std::nullopt);
    rig.command(kMenuRepeat);
    rig.command(kMenuKeyboard);
    EXPECT_EQ(rig.view.focusCalls, 1);  // keyboard control takes the focus
    rig.close(120, 45);
    EXPECT_EQ(settings.readInt("repeat"), 1);
    EXPECT_EQ(settings.readInt("keyboard"), 1);
    EXPECT_EQ(settings.readInt("dispsong"), 0);
    EXPECT_EQ(settings.readInt("left"), 120);
    EXPECT_EQ(settings.readInt("top"), 45);

    // Without "save" nothing is written on exit.
    Settings other(dir / "other.txt");
    // This copy uses another settings file that has no save setting, so closing it must not even
    // create the file.
    Rig::Options p = o;
    p.settings = &other;
    Rig second(discOf({300}), p);
    second.start();
    second.command(kMenuRepeat);
    second.close(1, 2);
    EXPECT_FALSE(fs::exists(dir / "other.txt"));
}

// Without the tick timer the player cannot run. create() fails, and the queued message is shown
// once pump() runs, before the window closes.
TEST(MainWindow, WithoutATimerTheWindowClosesAfterItsMessage) {
    Rig rig(discOf({300}), {});
    rig.timers.refuse.insert(kTimerTick);
    EXPECT_FALSE(rig.player->create());
    rig.pump();
    EXPECT_EQ(rig.view.messages.size(), 1u);
    EXPECT_TRUE(rig.closed);
}

}  // namespace
