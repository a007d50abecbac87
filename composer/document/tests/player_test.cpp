/*
 * Drives the player against the fake timer and capturing MIDI output of PlayerFixture, and checks
 * the exact messages and their millisecond times: gate and timer period, the controller block a
 * first line sends, tie chains, the rhythm channel, mutes and mixer overrides, the single end
 * message, refused starts, stop, value limiting and volume curves. Most play tests call
 * ResetTracks, then fill, then StartPlay, and then advance the timer or run until the frame's
 * queue gets the end message. The LineSearch tests call the free time-lookup functions directly on
 * line arrays, with no player.
 */
#include "composer/document/player.h"
#include "composer/document/song_file.h"
#include "composer/document/tests/player_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

using namespace qor;
using namespace qor::testing;
using B = std::vector<std::uint8_t>;

namespace {

class PlayerPlay : public PlayerFixture {};

}  // namespace

TEST_F(PlayerPlay, QuarterNotesAtTempo120WithGate65EndAfter325ms) {
    // Each case pairs an interrupt setting with the gap from note-on to note-off. At a 2 ms period
    // the 325 ms of gate is 162.5 ticks, cut to 162, so 324 ms; 325 ticks of 1 ms and 65 ticks of
    // 5 ms land exactly.
    struct Case { int interrupt; long offMs; };
    // The note ends on a whole tick: 325 ms at 1 and 5 ms, 324 ms at 2 ms.
    for (const Case c : {Case{0, 325}, Case{1, 324}, Case{2, 325}}) {
        // The three rounds share one fixture, so each round clears the capture and resets the
        // tracks, and StopPlay closes the device before the next StartPlay.
        capture->clear();
        const long t0 = nowMs();
        player.Settings().interrupt = c.interrupt;
        player.ResetTracks(frame);
        const auto lines = quarters({60, 62});
        fill(0, lines);
        ASSERT_TRUE(player.StartPlay());
        // An empty result means play never posted to the frame, and the ASSERT stops the round
        // before the dereference below.
        const auto end = runUntilEnd(*frame);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->number, WM_PLAYEND);
        // The end message carries the player's generation in wParam, which ties it to this play.
        EXPECT_EQ(static_cast<std::uint32_t>(end->wParam), player.Generation());
        // Play ends at the end of the second line, 2 × 500 ms, not at that line's note-off.
        EXPECT_EQ(nowMs() - t0, 1000) << "ends with the second line";
        const std::vector<Event> expected = {
            {t0, {0x90, 60, 64}}, {t0 + c.offMs, {0x80, 60, 0}},
            {t0 + 500, {0x90, 62, 64}}, {t0 + 500 + c.offMs, {0x80, 62, 0}}};
        EXPECT_EQ(events(), expected) << "interrupt " << c.interrupt;
        player.StopPlay();
        EXPECT_FALSE(player.IsDeviceOpen());
    }
}

// Every controller field gets its own value, so the order of the block can be read from the bytes
// alone.
TEST_F(PlayerPlay, TheFirstLineSendsControllersInOrderBeforeItsNotes) {
    player.ResetTracks(frame);
    std::vector<LineRecord> lines = {Line(kHalfNote, {64, 60, 67})};
    LineRecord& l = lines[0];
    l.bankVariation = 8; l.program = 24; l.hold = 127; l.pan = 30; l.chorus = 10; l.reverb = 50;
    l.volume = 110; l.modulation = 3; l.pitchBend = -8192; l.velocity = 90;
    // Slot 2 puts channel 2 in the low nibble of every status byte: 0xB2, 0xC2, 0xE2, 0x92.
    fill(2, lines);
    ASSERT_TRUE(player.StartPlay());
    std::vector<B> got;
    // The statuses kept are control change, program change, pitch bend and note-on, read right
    // after StartPlay, before the timer moves.
    for (const Event& e : events({0xB0, 0xC0, 0xE0, 0x90}))
        got.push_back(e.bytes);
    // The order is bank select (controller 0), program, hold (64), pan (10), chorus (93), reverb
    // (91), volume (7), modulation (1), pitch bend, then the notes. Pitch bend -8192 goes out as
    // 0, 0, the lowest 14-bit value. The chord given as 64, 60, 67 sounds in rising order, each
    // note at the line's velocity of 90.
    const std::vector<B> expected = {
        {0xB2, 0, 8}, {0xC2, 24}, {0xB2, 64, 127}, {0xB2, 10, 30}, {0xB2, 93, 10}, {0xB2, 91, 50},
        {0xB2, 7, 110}, {0xB2, 1, 3}, {0xE2, 0, 0}, {0x92, 60, 90}, {0x92, 64, 90}, {0x92, 67, 90}};
    EXPECT_EQ(got, expected);
    // After the first line starts, the slot counts one sounding note and keeps the last pan and
    // volume values sent.
    const TrackSlot& slot = player.Tracks()[2];
    EXPECT_EQ(slot.sounding.load(), 1);
    EXPECT_EQ(slot.ticksLeft.load(), 650u);  // half note, 1 ms ticks, 65 %
    EXPECT_EQ(slot.lastSent[kRowPan].load(), 30);
    EXPECT_EQ(slot.lastSent[kRowVolume].load(), 110);
}

TEST_F(PlayerPlay, ATieChainSoundsItsWholeLengthWithOneNoteOn) {
    // Three tied quarters (a bar line inside the chain) at gate 50: 500 + 500 + 250 ms.
    player.ResetTracks(frame);
    // Continuation lines send no note-on of their own, and the bar line adds no time. The chain
    // therefore fills 3 × 500 = 1500 ms, and the free quarter starts there and ends after its own
    // 50 % gate, at 1750.
    const std::vector<LineRecord> lines = {
        Tied(Line(kQuarterNote, {60}, 50), kTieStart), Line(kBarLine),
        Tied(Line(kQuarterNote, {60}, 50), kTieContinue), Tied(Line(kQuarterNote, {60}, 50), kTieContinue),
        Line(kQuarterNote, {62}, 50)};
    fill(0, lines);
    ASSERT_TRUE(player.StartPlay());
    ASSERT_TRUE(runUntilEnd(*frame));
    const std::vector<Event> expected = {
        {0, {0x90, 60, 64}}, {1250, {0x80, 60, 0}}, {1500, {0x90, 62, 64}}, {1750, {0x80, 62, 0}}};
    EXPECT_EQ(events(), expected);
}

TEST_F(PlayerPlay, ABrokenChainEndsAtTheLineEndAndALoneContinuationStartsANote) {
    player.ResetTracks(frame);
    // A start line whose chain is cut is not shortened by gate 50: it ends at its line end, 500,
    // not at 250. The continuation after the rest sounds from 1000 with its own gate and ends at
    // 1250.
    const std::vector<LineRecord> lines = {
        Tied(Line(kQuarterNote, {60}, 50), kTieStart),   // its chain is cut by a rest
        Line(kQuarterRest),
        Tied(Line(kQuarterNote, {64}, 50), kTieContinue)};  // continues nothing: a note of its own
    fill(0, lines);
    ASSERT_TRUE(player.StartPlay());
    ASSERT_TRUE(runUntilEnd(*frame));
    const std::vector<Event> expected = {
        {0, {0x90, 60, 64}}, {500, {0x80, 60, 0}}, {1000, {0x90, 64, 64}}, {1250, {0x80, 64, 0}}};
    EXPECT_EQ(events(), expected);
}

TEST_F(PlayerPlay, ARhythmPartPlaysOnChannel10WithoutBankSelect) {
    std::vector<LineRecord> lines = {Line(kQuarterNote, {36}), Line(kQuarterNote, {38})};
    // A bank variation is set so the test can show that the rhythm channel never sends it.
    lines[0].bankVariation = 16;
    SongSettings rhythm = DefaultSongSettings();
    rhythm.kind = kRhythmSong;
    // Play goes through the host's active score window instead of fill(), which hands over the two
    // lines and the rhythm settings as a SongRef.
    host.active = ActiveWindow{ActiveWindow::Kind::Score, true, SongRef{nullptr, lines.data(), 2, rhythm}, {}};
    player.PlayActiveWindow();
    ASSERT_TRUE(player.IsDeviceOpen());
    EXPECT_EQ(player.GetPlayerState(), kPlayingWindow);
    ASSERT_TRUE(runUntilEnd(*frame));
    for (const Event& e : events({0x80, 0x90, 0xB0, 0xC0, 0xE0})) {
        // Low nibble 9 is MIDI channel 10 counted from 1; a control change with controller 0 would
        // be bank select.
        EXPECT_EQ(e.bytes[0] & 0x0F, 9) << e;
        EXPECT_FALSE((e.bytes[0] & 0xF0) == 0xB0 && e.bytes[1] == 0) << "bank select on the rhythm channel: " << e;
    }
    // Two quarters give two note-ons and two note-offs.
    EXPECT_EQ(events().size(), 4u);
}

TEST_F(PlayerPlay, AMutedSlotSendsNoNoteOnAndTheMixerMuteReachesTheNextLine) {
    player.ResetTracks(frame);
    const auto melody = quarters({60, 62, 64});
    const auto other = quarters({48, 50, 52});
    fill(0, melody);
    fill(1, other);
    // Slot 1 starts muted, so its first two lines, 48 at 0 and 50 at 500, send nothing.
    player.Track(1).mute = 1;
    ASSERT_TRUE(player.StartPlay());
    // 700 ms falls inside the second line (500 to 1000), so the mute changes below take effect
    // only from the third line at 1000.
    timer.advanceMs(700);
    player.Track(0).mute = 1;   // the mixer mutes track 1 during the second line
    player.Track(1).mute = 0;   // and unmutes track 2
    ASSERT_TRUE(runUntilEnd(*frame));
    // Note 62 of slot 0 is already sounding at 700 and still ends at its gate, 825. The third line
    // of slot 0 is silent, and the third line of slot 1 sounds on channel 1, 0x91.
    const std::vector<Event> expected = {
        {0, {0x90, 60, 64}}, {325, {0x80, 60, 0}}, {500, {0x90, 62, 64}}, {825, {0x80, 62, 0}},
        {1000, {0x91, 52, 64}}, {1325, {0x81, 52, 0}}};
    EXPECT_EQ(events(), expected);
}

TEST_F(PlayerPlay, AChangedMixerOverrideReachesTheNextLineOfAProjectMember) {
    // Because the pan row is switched on, the first line sends pan 10 in place of its own 64.
    host.mixer[0].rowSwitch[kRowPan] = 1;
    host.mixer[0].value[kRowPan] = 10;
    host.mixer[0].value[kRowVolume] = 20;  // its row is off: the lines keep their own volume
    player.ResetTracks(frame);
    std::vector<LineRecord> lines = quarters({60, 62});
    for (auto& l : lines) { l.pan = 64; l.volume = 100; }
    fill(0, lines, kModeProject);
    ASSERT_TRUE(player.StartPlay());
    // The pan change at 200 ms goes out at once and again with the second line's block. Switching
    // the volume row on at 300 ms sends 20 at once and again at the next line, so each controller
    // shows three values.
    timer.advanceMs(200);
    player.Track(0).override[kRowPan] = 100;     // the knob moves during the first line
    timer.advanceMs(100);
    player.Track(0).rowSwitch[kRowVolume] = 1;   // and the volume row is switched on
    ASSERT_TRUE(runUntilEnd(*frame));
    EXPECT_EQ(controllerValues(10, 0), (std::vector<int>{10, 100, 100}));   // start, move, next line
    EXPECT_EQ(controllerValues(7, 0), (std::vector<int>{100, 20, 20}));
    EXPECT_EQ(player.Tracks()[0].lastSent[kRowPan].load(), 100);
}

TEST_F(PlayerPlay, OverridesAreNeverUsedOutsideProjectPlays) {
    // Every row is switched on with values 1 to 4, and in kModeSong none of them may be sent.
    host.mixer[0].rowSwitch = {1, 1, 1, 1};
    host.mixer[0].value = {1, 2, 3, 4};
    player.ResetTracks(frame);
    auto lines = quarters({60});
    fill(0, lines, kModeSong);
    ASSERT_TRUE(player.StartPlay());
    ASSERT_TRUE(runUntilEnd(*frame));
    EXPECT_EQ(controllerValues(10, 0), (std::vector<int>{lines[0].pan}));
    EXPECT_EQ(controllerValues(7, 0), (std::vector<int>{lines[0].volume}));
}

TEST_F(PlayerPlay, SeveralSlotsGiveOneEndMessageAfterTheLongest) {
    player.ResetTracks(frame);
    // Slot 0 ends at 500 ms and slot 5 at 1500 ms.
    const auto shortPart = quarters({60});
    const auto longPart = quarters({48, 50, 52});
    fill(0, shortPart);
    fill(5, longPart);
    ASSERT_TRUE(player.StartPlay());
    timer.advanceMs(1000);
    EXPECT_EQ(frame->size(), 0u) << "slot 0 ended, slot 5 still plays";
    timer.advanceMs(600);
    // By 1600 ms slot 5 has finished at 1500, and exactly one WM_PLAYEND is queued.
    EXPECT_EQ(frame->size(), 1u);
    timer.advanceMs(2000);  // the timer runs until the owner stops it: still one message
    EXPECT_EQ(frame->size(), 1u);
    EXPECT_EQ(frame->take()->number, WM_PLAYEND);
}

TEST_F(PlayerPlay, ASongOfBarLinesOnlyDoesNotStartAndClosesTheDevice) {
    player.ResetTracks(frame);
    // Bar lines carry no time, so there is nothing to play.
    const std::vector<LineRecord> lines = {Line(kBarLine), Line(kBarLineEndsRow)};
    fill(0, lines);
    EXPECT_FALSE(player.StartPlay());
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(player.Tracks()[0].end.load(), 0);
    EXPECT_TRUE(host.messages.empty());
    // The device was opened once and closed again, so the check for playable lines comes after the
    // open, and it shows no message.
    EXPECT_EQ(openedIds.size(), 1u);
}

TEST_F(PlayerPlay, ADeviceThatCannotOpenShowsTheMessageAndNothingPlays) {
    // failOpen makes the fixture's open fail; device 3 checks that the configured number is the
    // one passed to open.
    failOpen = true;
    player.Settings().device = 3;
    player.ResetTracks(frame);
    const auto lines = quarters({60});
    fill(0, lines);
    EXPECT_FALSE(player.StartPlay());
    EXPECT_EQ(openedIds, std::vector<int>{3});
    EXPECT_EQ(host.messages, std::vector<std::string>{"MIDIﾃﾞﾊﾞｲｽをオープンできません。"});
    EXPECT_FALSE(timer.running());
}

TEST_F(PlayerPlay, StopSilencesEveryChannelOnceAndASecondStopDoesNothing) {
    player.ResetTracks(frame);
    const auto lines = quarters({60});
    fill(0, lines);
    ASSERT_TRUE(player.StartPlay());
    timer.advanceMs(100);
    player.StopPlay();
    EXPECT_FALSE(timer.running());
    EXPECT_FALSE(player.IsDeviceOpen());
    // The message count after the first stop lets the second stop prove it sends nothing.
    const auto countAfterFirst = capture->messages().size();
    player.StopPlay();
    EXPECT_EQ(capture->messages().size(), countAfterFirst);
    // On each of the 16 channels the last hold value is 0, and controller 123 appears exactly
    // once, from the first stop.
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(controllerValues(64, ch).back(), 0);
        EXPECT_EQ(controllerValues(123, ch).size(), 1u);
    }
}

TEST_F(PlayerPlay, NoValueFromAFileReachesADataByteAbove127) {
    player.ResetTracks(frame);
    std::vector<LineRecord> lines = {Line(kQuarterNote, {60}, 250, 0), Line(kEighthNote, {62}, 65, 120)};
    // The values are above 127 and the pitch bend is past the 14-bit range; they must be limited
    // to the top rather than masked, since 128 & 0x7F would send pan 0.
    for (LineRecord& l : lines) {
        l.program = 200; l.velocity = 255; l.pan = 128; l.modulation = 255; l.hold = 255; l.reverb = 130;
        l.chorus = 255; l.bankVariation = 255; l.volume = 200; l.pitchBend = 32000;
    }
    fill(0, lines);
    ASSERT_TRUE(player.StartPlay());
    ASSERT_TRUE(runUntilEnd(*frame));
    for (const Event& e : events({0x80, 0x90, 0xB0, 0xC0, 0xE0}))
        for (std::size_t i = 1; i < e.bytes.size(); ++i)
            EXPECT_LE(e.bytes[i], 127) << e;
    EXPECT_EQ(controllerValues(10, 0), (std::vector<int>{127, 127}));   // limited, not wrapped to 0
    EXPECT_EQ(events({0x90})[0].bytes[2], 127);
    // Pitch bend 32000 is limited to the 14-bit maximum and sent as low 7 bits then high 7 bits,
    // both 0x7F.
    EXPECT_EQ(events({0xE0})[0].bytes, (B{0xE0, 0x7F, 0x7F}));
}

TEST_F(PlayerPlay, AVolumeCurveStepsAtItsResolutionDuringTheLine) {
    player.ResetTracks(frame);
    std::vector<LineRecord> lines = {Line(kQuarterNote, {60})};
    // The curve fields are written at fixed byte offsets inside LineRecord, so these offsets must
    // follow any change to the record's layout.
    auto* bytes = reinterpret_cast<std::uint8_t*>(&lines[0]);
    bytes[29] = 1;             // straight line
    bytes[30] = 50;            // every 50 ms
    const double rate = 0.1;   // +1 every 10 ms
    std::memset(bytes + 32, 0, 4);
    std::memcpy(bytes + 40, &rate, 8);
    const std::int16_t base = 10, span = 0;
    std::memcpy(bytes + 48, &base, 2);
    std::memcpy(bytes + 50, &span, 2);
    fill(0, lines);
    ASSERT_TRUE(player.StartPlay());
    ASSERT_TRUE(runUntilEnd(*frame));
    // The value is 10 + 0.1 × t at each 50 ms step, and the steps run until the 500 ms quarter
    // ends: ten values.
    const std::vector<int> expected = {10, 15, 20, 25, 30, 35, 40, 45, 50, 55};  // 0, 50, ... 450 ms
    EXPECT_EQ(controllerValues(7, 0), expected);
}

TEST(LineSearch, FindStartLineGivesTheLineDuringWhichATimeFalls) {
    // Lines of 500, 0 (bar), 250 and 1000 ms.
    const std::vector<LineRecord> lines = {Line(kQuarterNote, {60}), Line(kBarLine), Line(kEighthNote, {60}),
                                           Line(kHalfNote, {60})};
    // The line starts are 0, 500, 500 and 750, and the zero-length bar line is never the answer.
    // -1 comes back for a time in or past the last line, and for a count of zero, below zero or
    // one.
    struct Case { std::uint64_t t; int n; int expected; };
    const Case cases[] = {
        {0, 4, 0}, {499, 4, 0}, {500, 4, 2},       // the bar line has no time of its own
        {749, 4, 2}, {750, 4, -1},                  // a time in the last line leaves the member out
        {5000, 4, -1}, {0, 0, -1}, {0, -3, -1}, {0, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindStartLine(lines.data(), c.t, c.n), c.expected) << c.t << " / " << c.n;
}

TEST(LineSearch, FindEndLineGivesTheEndForAStopAtATime) {
    const std::vector<LineRecord> lines = {Line(kQuarterNote, {60}), Line(kBarLine), Line(kEighthNote, {60}),
                                           Line(kHalfNote, {60})};
    struct Case { std::uint64_t t; int n; int expected; };
    const Case cases[] = {
        {0, 4, 1}, {500, 4, 1}, {501, 4, 3}, {750, 4, 3}, {751, 4, 4},
        {99999, 4, 4},        // beyond the member's end: it plays to its end
        {0, 0, 0}, {7, -2, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindEndLine(lines.data(), c.t, c.n), c.expected) << c.t << " / " << c.n;
}

TEST(LineSearch, SumsSkipBarLines) {
    const std::vector<LineRecord> lines = {Line(kQuarterNote, {60}), Line(kBarLine), Line(kEighthNote, {60})};
    // SumLineLengths adds the first n lines (500 + 0 + 250 = 750). SumLineLengthsThrough adds
    // lines up to and including the index, and gives 0 for -1.
    EXPECT_EQ(SumLineLengths(lines.data(), 0), 0u);
    EXPECT_EQ(SumLineLengths(lines.data(), 3), 750u);
    EXPECT_EQ(SumLineLengthsThrough(lines.data(), -1), 0u);
    EXPECT_EQ(SumLineLengthsThrough(lines.data(), 1), 500u);
    // Settings out of range map to the ends: -4 gives 1 and 7 gives 5, while setting 1 gives 2.
    EXPECT_EQ(TimerPeriodFor(-4), 1);
    EXPECT_EQ(TimerPeriodFor(1), 2);
    EXPECT_EQ(TimerPeriodFor(7), 5);
}
