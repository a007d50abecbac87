// The transport as transcripts of the command strings the deck sends and the captions it
// leaves, over discs in memory and generated images on a manual clock.

#include "lcd_test_support.h"

namespace {

using namespace lcdtest;
using namespace qxcd;
using Strings = std::vector<std::string>;

TEST(Transport, ReadingADiscSendsTheOpeningSequence) {
    Rig rig(memoryDisc({5, 7.5, 4.2}));
    rig.start();
    // These are cdOpenWait's queries in order. The seek to 1 is sent before Disc_In is set, so it
    // starts no settle timer.
    EXPECT_EQ(rig.take(), (Strings{"open cdaudio", "status cdaudio mode", "set cdaudio time format tmsf",
                                   "status cdaudio number of tracks", "seek cdaudio to 1", "status cdaudio mode",
                                   "status cdaudio length", "status cdaudio length track 1",
                                   "status cdaudio length track 2", "status cdaudio length track 3"}));
    // SUCCESS is followed by STOP once the readouts are drawn.
    EXPECT_EQ(rig.view.states, (Strings{"STOP", "OPEN Wait", "SUCCESS", "STOP"}));
    EXPECT_EQ(rig.view.mode, "NORMAL");
    EXPECT_EQ(rig.st().Disc_In, 1);
    EXPECT_EQ(rig.st().Disc_Len, "00:16:53");
    EXPECT_EQ(rig.st().DiscKey, "3477504");
    // With no autoplay and no settle timer, polling starts at once and no retry is pending.
    EXPECT_TRUE(rig.running(TimerId::StatusUP));
    EXPECT_FALSE(rig.running(TimerId::PowerSw));
    for (const Key k : {Key::Prev, Key::Next, Key::Play, Key::Pause, Key::Stop, Key::Eject, Key::Norm, Key::MODE_P}) {
        EXPECT_TRUE(rig.view.keys[k].enabled) << keyInfo(k).key;
    }
    EXPECT_TRUE(rig.view.keys[Key::Option].enabled) << "the Options dialog while a disc is loaded";
    // buttonsValue2 enables P1 only where list 1 has entries.
    EXPECT_FALSE(rig.view.keys[Key::P1].enabled) << "programme 1 is empty";
    // The totals and the track readouts.
    EXPECT_EQ(rig.view.digits[S_I_t_01], 3);
    EXPECT_EQ(rig.view.digits[S_T_S_t_10], 1);
    EXPECT_EQ(rig.view.digits[S_T_S_t_01], 6);
    EXPECT_EQ(rig.view.digits[S_I_01], 1);
    EXPECT_EQ(rig.view.digits[S_T_S_s_01], 5) << "track 1 is 00:05";
    // Button 2 is visible for the third track and button 3 is hidden; button 0 is lit as entry 1.
    EXPECT_TRUE(rig.view.buttons[2].visible);
    EXPECT_FALSE(rig.view.buttons[3].visible);
    EXPECT_TRUE(rig.view.buttons[0].lit);
    // The disc's defaults went out in one save.
    EXPECT_EQ(readByPython(rig.dir / "QXCD32.ini")["3477504"]["PSTYLE32"], "255");
}

TEST(Transport, WithTheDoorOpenEveryTryShowsTheResetAndTheClock) {
    auto disc = memoryDisc({5});
    ASSERT_TRUE(disc->openDoor());
    Rig rig(disc);
    rig.start();
    EXPECT_EQ(rig.view.states, (Strings{"STOP", "OPEN Wait", "UNSUCCESS", "PLAY", "STOP", "CLOSE Wait"}));
    // The mode answer "open" leads to the reset sequence. Its seek and play go out with no disc
    // loaded.
    EXPECT_EQ(rig.take(), (Strings{"open cdaudio", "status cdaudio mode", "play cdaudio from 1:00:00:00", "stop cdaudio",
                                   "seek cdaudio to 1", "close cdaudio wait"}));
    EXPECT_EQ(rig.view.digits[S_I_10], kGlyphDark);
    EXPECT_EQ(rig.view.digits[S_T_M_10], 2);
    EXPECT_EQ(rig.view.digits[S_T_M_01], 1);
    EXPECT_EQ(rig.view.digits[S_T_S_01], 7) << "the clock, 21:07";
    EXPECT_TRUE(rig.running(TimerId::PowerSw));
    EXPECT_FALSE(rig.running(TimerId::SeekTimer)) << "seek and play during the reset leave the timers alone";
    EXPECT_FALSE(rig.running(TimerId::StatusUP));
    rig.view.states.clear();
    // Each retry sends the same six commands, 1500 ms apart.
    rig.run(1500);
    EXPECT_EQ(rig.view.states, (Strings{"OPEN Wait", "UNSUCCESS", "PLAY", "STOP", "CLOSE Wait"}));
    EXPECT_EQ(rig.take().size(), 6u);
    rig.run(1400);
    EXPECT_TRUE(rig.take().empty()) << "the next try 1.5 s later";
    rig.run(100);
    EXPECT_EQ(rig.take().front(), "open cdaudio");
}

TEST(Transport, WithoutADriveTheCaptionStaysUnsuccess) {
    // With no sender cdOpen fails, and UNSUCCESS is printed after the reset, so it stays.
    Rig rig(memoryDisc({5}), {.noDrive = true});
    rig.start();
    EXPECT_EQ(rig.view.state, "UNSUCCESS");
    rig.run(3000);
    EXPECT_EQ(rig.view.state, "UNSUCCESS");
    EXPECT_TRUE(rig.running(TimerId::PowerSw));
}

TEST(Transport, ADiscOfNoTracksIsNotLoaded) {
    Rig rig(memoryDisc({5}));
    // A count of 0 takes the no-clock failure path after the seek.
    rig.answers["status cdaudio number of tracks"] = "0";
    rig.start();
    EXPECT_EQ(rig.st().Disc_In, 0);
    EXPECT_EQ(rig.view.state, "UNSUCCESS");
    EXPECT_TRUE(rig.running(TimerId::PowerSw));
}

TEST(Transport, LampsSeekWithinTheTrack) {
    Rig rig(memoryDisc({5, 5, 5, 5, 250, 5}));
    rig.start();
    rig.take();
    // Button 4 is entry 5, the 250 s track, played from its start.
    rig.deck->directButtonClicked(4);
    EXPECT_EQ(rig.take(), (Strings{"seek cdaudio to 5", "play cdaudio from 5:00:00:00"}));
    EXPECT_EQ(rig.view.state, "PLAY");
    rig.deck->lampClicked(0);
    rig.deck->lampClicked(64);
    rig.deck->lampClicked(32);
    // With L = 250, lamp 64 gives 248 s, so 04:08, and lamp 32 gives 250·33/65 = 126 s, so 02:06.
    EXPECT_EQ(rig.take(), (Strings{"play cdaudio from 05:00:00:00", "play cdaudio from 05:04:08:00",
                                   "play cdaudio from 05:02:06:00"}));
}

TEST(Transport, TheLastLampOfAVeryShortTrackPlaysFromItsStart) {
    // t = L - 2 was negative for a track under 2 seconds.
    Rig rig(memoryDisc({1, 5}));
    rig.start();
    rig.deck->directButtonClicked(0);
    rig.take();
    rig.deck->lampClicked(64);
    // L = 1 makes L − 2 negative; the clamp plays from 00:00.
    EXPECT_EQ(rig.take(), (Strings{"play cdaudio from 01:00:00:00"}));
}

TEST(Transport, PrevAtTheStartAndNextAtTheEndSendNothing) {
    Rig rig(memoryDisc({5, 5}));
    rig.start();
    rig.take();
    EXPECT_EQ(rig.deck->cdPrev(), 0u);
    EXPECT_TRUE(rig.take().empty());
    EXPECT_EQ(rig.deck->cdNext(), 0u);
    // Not playing, so Next only seeks and keeps the STOP caption.
    EXPECT_EQ(rig.take(), (Strings{"status cdaudio mode", "seek cdaudio to 2"}));
    EXPECT_EQ(rig.view.states.back(), "STOP");
    EXPECT_EQ(rig.deck->cdNext(), 0u);
    EXPECT_TRUE(rig.take().empty());
    EXPECT_TRUE(rig.view.buttons[1].lit);
    EXPECT_FALSE(rig.view.buttons[0].lit);
}

TEST(Transport, PauseWhileStoppedOnlyReleasesPause) {
    Rig rig(memoryDisc({5, 5}));
    rig.start();
    rig.take();
    rig.click(Key::Pause);
    EXPECT_TRUE(rig.take().empty());
    // Code 15 releases Pause without a command.
    EXPECT_FALSE(rig.view.keys[Key::Pause].pressed);
    EXPECT_EQ(rig.view.state, "STOP");
}

TEST(Transport, PlayPauseResumeAndStop) {
    Rig rig(memoryDisc({5, 5}));
    rig.start();
    rig.take();
    rig.click(Key::Play);
    EXPECT_EQ(rig.take(), (Strings{"play cdaudio from 1:00:00:00"}));
    EXPECT_TRUE(rig.view.keys[Key::Play].pressed);
    EXPECT_TRUE(rig.running(TimerId::SeekTimer));
    EXPECT_FALSE(rig.running(TimerId::StatusUP));
    rig.run(2000);
    EXPECT_EQ(rig.st().Play_State, 2);
    rig.take();
    rig.click(Key::Pause);
    // The pause is a stop after the mode query.
    EXPECT_EQ(rig.take(), (Strings{"status cdaudio mode", "stop cdaudio"}));
    EXPECT_EQ(rig.view.state, "PAUSE");
    EXPECT_TRUE(rig.view.keys[Key::Pause].pressed);
    rig.run(600);
    // A "stopped" answer keeps Play_State 1.
    EXPECT_EQ(rig.st().Play_State, 1) << "the tick keeps the pause";
    rig.take();
    rig.click(Key::Pause);
    // A bare play resumes where the stop left the head.
    EXPECT_EQ(rig.take(), (Strings{"status cdaudio mode", "play cdaudio"}));
    EXPECT_EQ(rig.view.state, "PLAY");
    EXPECT_FALSE(rig.view.keys[Key::Pause].pressed);
    rig.run(1500);
    rig.click(Key::Stop);
    EXPECT_EQ(rig.take().back(), "seek cdaudio to 1");
    EXPECT_EQ(rig.view.state, "STOP");
    EXPECT_FALSE(rig.view.keys[Key::Play].pressed);
    EXPECT_EQ(rig.view.digits[S_T_S_01], 0) << "the readouts are back at 00:00";
    EXPECT_EQ(rig.st().Stop_Flag, -1);
}

TEST(Transport, EjectTearsDownAndRetries) {
    Rig rig(memoryDisc({5, 5, 5}));
    rig.start();
    rig.click(Key::Play);
    rig.run(2000);
    rig.take();
    rig.click(Key::Eject);
    // The stop and seek come first, then the close. The door command then fails on the closed
    // device, so it is retried on a device opened just for it and closed again.
    EXPECT_EQ(rig.take(), (Strings{"stop cdaudio", "seek cdaudio to 1", "close cdaudio wait", "set cdaudio door open",
                                   "open cdaudio", "set cdaudio door open", "close cdaudio wait"}));
    EXPECT_EQ(rig.st().Disc_In, 0);
    for (const Key k : {Key::Prev, Key::Play, Key::Eject, Key::Norm, Key::P1, Key::MODE_P, Key::Option})
        EXPECT_FALSE(rig.view.keys[k].enabled) << keyInfo(k).key;
    for (int k = 0; k < kDirectButtons; ++k) {
        EXPECT_FALSE(rig.view.buttons[k].visible);
        // Captions go back to two-digit entry numbers: "01" to "09", then "10" and up.
        EXPECT_EQ(rig.view.buttons[k].caption, (k < 9 ? "0" : "") + std::to_string(k + 1));
    }
    EXPECT_EQ(rig.view.digits[S_I_10], 101);
    EXPECT_TRUE(rig.running(TimerId::PowerSw));
    EXPECT_FALSE(rig.running(TimerId::SeekTimer));
    EXPECT_FALSE(rig.running(TimerId::StatusUP));
    rig.view.states.clear();
    rig.run(1500);
    // The door is still open, so the retry ends on the close caption.
    EXPECT_EQ(rig.view.state, "CLOSE Wait") << "the door is open";
}

TEST(Transport, ADiscTakenOutWhilePlayingIsNoticed) {
    auto disc = memoryDisc({5, 5, 5});
    Rig rig(disc);
    rig.start();
    rig.click(Key::Play);
    rig.run(2000);
    ASSERT_TRUE(disc->openDoor());
    rig.view.lamps.fill(false);
    rig.run(300);
    EXPECT_EQ(rig.st().Disc_In, 0);
    // A removal closes the Options dialog once.
    EXPECT_EQ(rig.view.optionsClosed, 1);
    EXPECT_TRUE(rig.view.lamps[0]) << "the sweep ends at lamp 0";
    EXPECT_FALSE(rig.view.buttons[0].visible);
    EXPECT_TRUE(rig.running(TimerId::PowerSw));
    EXPECT_EQ(rig.view.state, "STOP") << "CDInit shows the stopped state";
    // With the disc back the next try reads it.
    ASSERT_TRUE(disc->closeDoor());
    rig.run(1500);
    EXPECT_EQ(rig.st().Disc_In, 1);
}

TEST(Transport, AutoplayStartsAfterTheLoad) {
    Rig rig(memoryDisc({5, 5}), {.ini = "[QXCD32]\r\nAUTOPLAY=1\r\n"});
    rig.start();
    // AUTOPLAY=1 clicks Play once loading is done.
    EXPECT_EQ(rig.take().back(), "play cdaudio from 1:00:00:00");
    EXPECT_EQ(rig.view.state, "PLAY");
    EXPECT_TRUE(rig.running(TimerId::SeekTimer));
    EXPECT_FALSE(rig.running(TimerId::StatusUP));
    rig.run(1000);
    // The automatic start's 1000 ms settle replaces the 1400 ms one.
    EXPECT_TRUE(rig.running(TimerId::StatusUP)) << "1.0 s after an automatic start";
}

}  // namespace
