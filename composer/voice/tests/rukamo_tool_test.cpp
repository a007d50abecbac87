// The humming tool's states driven with a WAVE file as the microphone, the null wave output,
// and the player on the manual clock playing into the recording MIDI device: count-down,
// accompaniment and recording together, plain recording, stop, play back, marks with their
// preview, octave shifts, transposition to a stored C, editing, and switching off while busy.
#include "composer/document/qor_doc.h"
#include "composer/voice/tests/rukamo_test_support.h"
#include "platform/profile/profile.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

using namespace qor;
using namespace rukamo_test;
using platform::audio::InputTarget;
using platform::audio::ManualClock;
using voice_test::Build;
using voice_test::Piece;

namespace {

// Square-wave periods (samples at 22050 Hz) heard as these notes.
constexpr std::uint32_t kC4 = 84;  // 262 Hz
constexpr std::uint32_t kD4 = 75;  // 294 Hz
constexpr std::uint32_t kE4 = 67;  // 329 Hz
constexpr std::uint32_t kG4 = 56;  // 393 Hz
constexpr std::uint32_t kA4 = 50;  // 441 Hz

constexpr std::uint32_t kHalfSecond = 11025;
constexpr std::uint32_t kSecond = 22050;

// The accompaniment as the score view copies it: C E G quarters with a bar line inside.
std::vector<LineRecord> Accompaniment() {
    return {Line(kQuarterNote, {60}), Line(kBarLine), Line(kQuarterNote, {64}), Line(kQuarterNote, {67})};
}

class QorRukamo : public RukamoFixture {
public:
    // Count-down of three seconds: pictures 3, 2, 1, then 0 while recording.
    void RunCountdown() {
        tool.OnPlayAndRec();
        ASSERT_EQ(tool.GetState(), kRukamoCountdown);
        for (int i = 0; i < 3; ++i) tool.OnTimer(kRukamoTimerId);
    }
};

}  // namespace

TEST_F(QorRukamo, PlainRecordingIsTranscribedAloneAtTheSongsTempo) {
    // 1 s of C, 0.5 s of silence, 0.5 s of G, 0.1 s of silence.
    Microphone(Build({{kSecond, kC4}, {kHalfSecond}, {kHalfSecond, kG4}, {2205}}));
    SongSettings song = DefaultSongSettings();
    song.program = 53;
    Open({}, song);
    ASSERT_TRUE(tool.OnRecStart());
    EXPECT_EQ(tool.GetState(), kRukamoRecording);
    ASSERT_TRUE(Next(kMmWimData));
    EXPECT_EQ(tool.GetState(), kRukamoIdle);
    EXPECT_TRUE(tool.HasRecording());
    EXPECT_FALSE(tool.WithAccompaniment());
    EXPECT_EQ(tool.Engine().GetSampleCount(), 2 * kSecond + 2205);
    // Each sound lasts to the next one's start: 1.5 s is a dotted half at tempo 120.
    EXPECT_EQ(WrittenLines(tool.Result().Lines()),
              (std::vector<Written>{{kHalfNote | kDotted, 60}, {kQuarterNote, 67}}));
    for (const LineRecord& l : tool.Result().Lines()) {
        EXPECT_EQ(l.program, 53);
        EXPECT_EQ(l.volume, 127);
    }
    EXPECT_EQ(host.waveDraws, 1);
    EXPECT_EQ(host.resultRedraws, 1);
    EXPECT_EQ(host.waitCursors, 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(QorRukamo, ARhythmPartTakesItsNoteSetForEverySound) {
    Microphone(Build({{kHalfSecond, kC4}, {kHalfSecond}, {kHalfSecond, kG4}, {2205}}));
    SongSettings song = DefaultSongSettings();
    song.kind = kRhythmSong;
    Open({}, song);
    ASSERT_TRUE(tool.OnRecStart());
    ASSERT_TRUE(Next(kMmWimData));
    ASSERT_EQ(tool.ResultCount(), 2);
    for (const LineRecord& l : tool.Result().Lines()) EXPECT_EQ(NotesOf(l), std::vector<int>{38});
}

TEST_F(QorRukamo, StopEndsARecordingWithWhatItHolds) {
    auto clock = std::make_shared<ManualClock>();
    Microphone(Build({{3 * kSecond, kA4}}), clock);
    Open();
    ASSERT_TRUE(tool.OnRecStart());
    clock->advance(kHalfSecond);
    EXPECT_EQ(host.window->size(), 0u) << "still recording";
    tool.OnRecStop();
    EXPECT_EQ(tool.GetState(), kRukamoRecording) << "stays until the buffer is back";
    ASSERT_TRUE(Next(kMmWimData));
    EXPECT_EQ(tool.GetState(), kRukamoIdle);
    EXPECT_EQ(tool.Engine().GetSampleCount(), kHalfSecond);
    EXPECT_EQ(WrittenLines(tool.Result().Lines()), (std::vector<Written>{{kQuarterNote, 69}}));
}

// The count-down shows 3, 2, 1, then the accompaniment and the recording start together; the
// accompaniment ends first, so the recording stops at once and is transcribed in whole-note
// units from the start of the recording, aligned with the accompaniment.
TEST_F(QorRukamo, CountdownThenAccompanimentAndRecordingTogether) {
    auto clock = std::make_shared<ManualClock>();
    Microphone(Build({{kHalfSecond}, {3 * kSecond, kA4}}), clock);
    Open(Accompaniment());
    ASSERT_EQ(tool.CopiedLines().size(), 3u) << "bar lines are not played";

    tool.OnPlayAndRec();
    EXPECT_EQ(host.timers.at(kRukamoTimerId), 1000);
    EXPECT_TRUE(host.indicatorShown);
    tool.OnTimer(kRukamoTimerId);
    tool.OnTimer(kRukamoTimerId);
    EXPECT_EQ(tool.GetState(), kRukamoCountdown);
    EXPECT_FALSE(player.IsDeviceOpen()) << "nothing plays during the count-down";
    tool.OnTimer(kRukamoTimerId);
    EXPECT_EQ(host.pictures, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_TRUE(host.timers.empty());
    EXPECT_EQ(tool.GetState(), kRukamoRecordingWithAccomp);
    EXPECT_TRUE(player.IsDeviceOpen());

    clock->advance(kSecond);  // the singer: half a second of silence, then A
    ASSERT_TRUE(RunPlayerToEnd());  // 1.5 s of accompaniment end; the input stops
    EXPECT_EQ(tool.GetState(), kRukamoRecordingAfterAccomp);
    EXPECT_FALSE(player.IsDeviceOpen());
    ASSERT_TRUE(Next(kMmWimData));
    EXPECT_EQ(tool.GetState(), kRukamoIdle);
    EXPECT_TRUE(tool.WithAccompaniment());
    EXPECT_EQ(tool.Engine().GetSampleCount(), kSecond);
    EXPECT_EQ(NoteOns(), (std::vector<NoteEvent>{{0, 0x90, 60}, {500, 0x90, 64}, {1000, 0x90, 67}}));
    EXPECT_EQ(WrittenLines(tool.Result().Lines()), (std::vector<Written>{{kQuarterRest, 0}, {kQuarterNote, 69}}));
    EXPECT_FALSE(host.indicatorShown);

    // Played back with the copied range: the result on channel 1 of the table (slot 0), the
    // accompaniment in slot 1, both from the start.
    capture->clear();
    const long t0 = static_cast<long>(timer.sinceEpoch().count() / 1'000'000);
    host.playCopiedRange = true;
    ASSERT_TRUE(tool.OnPlayResult());
    EXPECT_EQ(tool.GetState(), kRukamoPlayingResult);
    ASSERT_TRUE(RunPlayerToEnd());
    EXPECT_EQ(tool.GetState(), kRukamoIdle);
    EXPECT_EQ(NoteOns(), (std::vector<NoteEvent>{{t0, 0x91, 60}, {t0 + 500, 0x90, 69}, {t0 + 500, 0x91, 64},
                                                 {t0 + 1000, 0x91, 67}}));
}

// The 15.5 seconds are up while the accompaniment still plays: the player is stopped and the
// recording is transcribed with the accompaniment.
TEST_F(QorRukamo, TheBufferFillsWhileTheAccompanimentPlays) {
    Microphone(Build({{16 * kSecond, kA4}}));
    Open(std::vector<LineRecord>(20, Line(kWholeNote, {48})));
    RunCountdown();
    ASSERT_EQ(tool.GetState(), kRukamoRecordingWithAccomp);
    ASSERT_TRUE(Next(kMmWimData));
    EXPECT_EQ(tool.GetState(), kRukamoIdle);
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_EQ(tool.Engine().GetSampleCount(), 341775u);  // 15.5 s
    ASSERT_GE(tool.ResultCount(), 8);
    EXPECT_EQ(WrittenLines(tool.Result().Lines().first(7)), std::vector<Written>(7, Written{kWholeNote, 69}));
}

TEST_F(QorRukamo, StopDuringTheCountdownLeavesNothingRunning) {
    Microphone(Build({{kSecond, kA4}}));
    Open(Accompaniment());
    tool.OnPlayAndRec();
    tool.OnTimer(kRukamoTimerId);
    tool.OnRecStop();
    EXPECT_EQ(tool.GetState(), kRukamoIdle);
    EXPECT_TRUE(host.timers.empty());
    EXPECT_FALSE(host.indicatorShown);
    tool.OnTimer(kRukamoTimerId);  // a tick queued before the stop
    EXPECT_EQ(tool.GetState(), kRukamoIdle);
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_TRUE(capture->messages().empty());
    EXPECT_FALSE(tool.HasRecording());
    EXPECT_EQ(host.window->size(), 0u);
}

// A recording that cannot start after the count-down used to leave the accompaniment playing
// over a tool in state 0; it is stopped with the failure.
TEST_F(QorRukamo, ARecordingThatCannotStartStopsTheAccompaniment) {
    platform::audio::setInputOverride(InputTarget::waveFile(dir / "no such microphone.wav"));
    Open(Accompaniment());
    RunCountdown();
    EXPECT_EQ(tool.GetState(), kRukamoIdle);
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_EQ(host.messages, (std::vector<std::string>{"ドライバがインストールされていません。"}));
    EXPECT_FALSE(host.indicatorShown);
    EXPECT_EQ(NoteOns().size(), 1u) << "the first accompaniment note had started";
}

TEST_F(QorRukamo, AnAccompanimentThatCannotPlayIsReported) {
    Microphone(Build({{kSecond, kA4}}));
    failMidi = true;
    Open(Accompaniment());
    RunCountdown();
    EXPECT_EQ(tool.GetState(), kRukamoIdle);
    EXPECT_EQ(playerHost.messages, (std::vector<std::string>{"MIDIﾃﾞﾊﾞｲｽをオープンできません。"}));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"MIDI演奏が出来ません。"}));
    EXPECT_FALSE(host.indicatorShown);
}

TEST_F(QorRukamo, PlayingTheResultAndStoppingIt) {
    Microphone(Build({{kSecond, kC4}, {kHalfSecond}, {kHalfSecond, kG4}, {2205}}));
    Open();
    ASSERT_TRUE(tool.OnRecStart());
    ASSERT_TRUE(Next(kMmWimData));
    host.playCopiedRange = true;  // without a recording made with the accompaniment, only the result
    ASSERT_TRUE(tool.OnPlayResult());
    EXPECT_EQ(tool.GetState(), kRukamoPlayingResult);
    EXPECT_FALSE(tool.OnPlayResult()) << "one play at a time";
    ASSERT_TRUE(RunPlayerToEnd());
    EXPECT_EQ(tool.GetState(), kRukamoIdle);
    EXPECT_EQ(NoteOns(), (std::vector<NoteEvent>{{0, 0x90, 60}, {1500, 0x90, 67}}));

    ASSERT_TRUE(tool.OnPlayResult());
    const std::uint32_t generation = player.Generation();
    timer.advanceMs(100);
    tool.OnStopResult();
    EXPECT_EQ(tool.GetState(), kRukamoIdle);
    EXPECT_FALSE(player.IsDeviceOpen());
    tool.OnPlayEnd(generation);  // late: nothing more happens
    EXPECT_EQ(tool.GetState(), kRukamoIdle);
}

// A rhythm part and a rhythm accompaniment both want slot 9: the result plays alone.
TEST_F(QorRukamo, RhythmResultAndRhythmAccompanimentConflict) {
    Microphone(Build({{kHalfSecond}, {kHalfSecond, kA4}, {kHalfSecond}}));
    SongSettings rhythm = DefaultSongSettings();
    rhythm.kind = kRhythmSong;
    Open({Line(kQuarterNote, {36}), Line(kQuarterNote, {36})}, rhythm, rhythm);
    RunCountdown();
    ASSERT_TRUE(Next(kMmWimData));
    capture->clear();
    host.playCopiedRange = true;
    ASSERT_TRUE(tool.OnPlayResult());
    EXPECT_EQ(host.messages, (std::vector<std::string>{"リズムデータが競合しています。\n入力データを演奏します。"}));
    ASSERT_TRUE(RunPlayerToEnd());
    ASSERT_FALSE(NoteOns().empty());
    for (const NoteEvent& e : NoteOns()) EXPECT_EQ(e, (NoteEvent{e.ms, 0x99, 38})) << "only the result, on channel 10";
}

// Clicks in the wave set marks and play the recording up to them; marks are held within the
// recording (a click right of its last column used to mark samples an older recording left).
TEST_F(QorRukamo, WaveClicksMarkAndPreviewUpToTheMark) {
    Microphone(Build({{1000, kA4}}));
    Open();
    const WaveRect wave{0, 0, 300, 133};
    EXPECT_FALSE(tool.OnWaveClick(10, 10, wave)) << "no recording yet";
    ASSERT_TRUE(tool.OnRecStart());
    ASSERT_TRUE(Next(kMmWimData));
    voice_test::RecordingPainter painter;
    tool.Engine().DrawWave(painter, wave);
    ASSERT_EQ(tool.Engine().GetSamplesPerPixel(), 4u);

    ASSERT_TRUE(tool.OnWaveClick(100, 50, wave));
    EXPECT_EQ(tool.GetState(), kRukamoPreview);
    EXPECT_EQ(host.inverted, std::vector<std::uint32_t>{400});
    EXPECT_FALSE(tool.OnWaveClick(120, 50, wave)) << "not while the preview plays";
    ASSERT_TRUE(Next(kMmWomDone));
    EXPECT_EQ(tool.GetState(), kRukamoIdle);

    ASSERT_TRUE(tool.OnWaveClick(299, 132, wave));
    ASSERT_TRUE(Next(kMmWomDone));
    EXPECT_EQ(tool.Marks().back(), 1000u) << "held at the recording's end, not 1196";
    EXPECT_FALSE(tool.OnWaveClick(300, 50, wave));
    EXPECT_FALSE(tool.OnWaveClick(50, 133, wave));
    EXPECT_FALSE(tool.OnWaveClick(-1, 50, wave));

    while (tool.Marks().size() < 50) ASSERT_TRUE(tool.AddBoundary(10));
    EXPECT_FALSE(tool.OnWaveClick(20, 20, wave)) << "a 51st mark is refused";
    host.inverted.clear();
    tool.OnUndoBoundary();
    EXPECT_EQ(tool.Marks().size(), 49u);
    EXPECT_EQ(host.inverted, std::vector<std::uint32_t>{40}) << "the last mark is drawn again to erase it";
}

// One sound changing pitch without a gap is one note; a mark where it changes splits it.
TEST_F(QorRukamo, ReconvertSplitsAtTheUsersMarks) {
    Microphone(Build({{kSecond, kC4}, {kSecond, kG4}}));
    Open();
    ASSERT_TRUE(tool.OnRecStart());
    ASSERT_TRUE(Next(kMmWimData));
    ASSERT_EQ(tool.ResultCount(), 1);
    voice_test::RecordingPainter painter;
    tool.Engine().DrawWave(painter, {0, 0, 441, 133});  // 100 samples a column
    ASSERT_TRUE(tool.AddBoundary(220));
    tool.OnReconvert();
    EXPECT_EQ(WrittenLines(tool.Result().Lines()), (std::vector<Written>{{kHalfNote, 60}, {kHalfNote, 67}}));
    EXPECT_EQ(tool.Marks().size(), 1u) << "the marks stay";
}

TEST_F(QorRukamo, OctaveShiftsAndTranspositionToAStoredDo) {
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kUserDoSection, kUserDoKey, 62));
    const auto sung = Build({{8820, kD4}, {2205}, {8820, kE4}, {2205}});
    SongSettings inG = DefaultSongSettings();
    inG.keySignature = 1;

    // Without the frame's auto-transpose flag the sung notes stay.
    Microphone(sung);
    Open({}, inG);
    ASSERT_TRUE(tool.OnRecStart());
    ASSERT_TRUE(Next(kMmWimData));
    EXPECT_EQ(WrittenLines(tool.Result().Lines()), (std::vector<Written>{{kQuarterNote, 62}, {kQuarterNote, 64}}));

    // With it, the singer's D is the song's G.
    host.autoTranspose = true;
    ASSERT_TRUE(tool.OnRecStart());
    ASSERT_TRUE(Next(kMmWimData));
    EXPECT_EQ(WrittenLines(tool.Result().Lines()), (std::vector<Written>{{kQuarterNote, 67}, {kQuarterNote, 69}}));

    EXPECT_TRUE(tool.CanOctaveUp());
    EXPECT_TRUE(tool.CanOctaveDown());
    const int redraws = host.resultRedraws;
    tool.OnOctaveDown();
    EXPECT_EQ(WrittenLines(tool.Result().Lines()), (std::vector<Written>{{kQuarterNote, 55}, {kQuarterNote, 57}}));
    tool.OnOctaveUp();
    tool.OnOctaveUp();
    EXPECT_EQ(WrittenLines(tool.Result().Lines()), (std::vector<Written>{{kQuarterNote, 79}, {kQuarterNote, 81}}));
    EXPECT_EQ(host.resultRedraws, redraws + 3);
    tool.OnOctaveUp();
    EXPECT_FALSE(tool.CanOctaveUp()) << "91 + 12 would pass 95";
}

// 50 short sounds with gaps make 101 lines with the accompaniment: the transcription stops at
// 100 and says so, where it used to write past the result buffer.
TEST_F(QorRukamo, ATranscriptionLongerThanAHundredLinesIsCutAndReported) {
    std::vector<std::int16_t> beeps = Build({{4410}});
    for (int i = 0; i < 50; ++i) {
        const auto beep = Build({{2205, kA4}, {3307}});
        beeps.insert(beeps.end(), beep.begin(), beep.end());
    }
    Microphone(beeps);
    Open(Accompaniment());
    RunCountdown();
    ASSERT_TRUE(Next(kMmWimData));
    ASSERT_EQ(tool.Engine().GetDetectedCount(), 50);
    EXPECT_EQ(tool.ResultCount(), kRukamoLines);
    EXPECT_EQ(host.messages, (std::vector<std::string>{std::string(kMessageResultCut)}));
}

TEST_F(QorRukamo, KeysEditTheResultAtTheCaret) {
    Open();
    auto& r = tool.Result();
    host.insertMode = true;
    tool.PaletteRest(kQuarterRest, 1);
    tool.PaletteChord(std::vector<int>{64, 60, -1, 72}, kHalfNote, 0);
    tool.KeyTab();
    EXPECT_EQ(WrittenLines(r.Lines()),
              (std::vector<Written>{{kQuarterRest | kDotted, 0}, {kHalfNote, 60}, {kBarLine, 0}}));
    EXPECT_EQ(NotesOf(r.Lines()[1]), (std::vector<int>{60, 64})) << "the list ends at -1";
    EXPECT_EQ(r.Caret(), 3);

    tool.KeyLeft();
    tool.KeyLeft();
    tool.PaletteNote(kEighthNote, 2);  // note line: its value changes
    EXPECT_EQ(r.Lines()[1].kindDots, kEighthNote | kDoubleDotted);
    tool.KeyLeft();
    tool.PaletteNote(kWholeNote, 0);  // a rest: nothing
    EXPECT_EQ(r.Lines()[0].kindDots, kQuarterRest | kDotted);
    tool.PaletteDots(0);
    EXPECT_EQ(r.Lines()[0].kindDots, kQuarterRest);
    tool.KeyRight();
    tool.KeyRight();
    tool.PaletteDots(1);  // a bar line: nothing
    EXPECT_EQ(r.Lines()[2].kindDots, kBarLine);

    host.insertMode = false;  // overwrite: the caret line is replaced and the caret stays
    tool.PaletteKey(Line(kSixteenthNote, {67}));
    EXPECT_EQ(WrittenLines(r.Lines()).back(), (Written{kSixteenthNote, 67}));
    EXPECT_EQ(r.Caret(), 2);
    tool.PaletteKey(Line(kBlank));
    EXPECT_EQ(r.Count(), 3);

    tool.KeyBackspace();  // the line before the caret goes
    EXPECT_EQ(WrittenLines(r.Lines()), (std::vector<Written>{{kQuarterRest, 0}, {kSixteenthNote, 67}}));
    EXPECT_EQ(r.Caret(), 1);
    tool.KeyDelete();  // the line at the caret goes
    EXPECT_EQ(WrittenLines(r.Lines()), (std::vector<Written>{{kQuarterRest, 0}}));
    tool.KeyDelete();  // at the end: nothing
    EXPECT_EQ(r.Count(), 1);
    tool.KeyTab();  // at the end a bar line goes in even in overwrite mode
    EXPECT_EQ(r.Count(), 2);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(QorRukamo, InsertingIntoAFullResultShowsTheOverflow) {
    Open();
    for (int i = 0; i < kRukamoLines; ++i) tool.PaletteRest(kEighthRest, 0);
    ASSERT_EQ(tool.ResultCount(), kRukamoLines);
    tool.KeyTab();
    tool.PaletteChord(std::vector<int>{60}, kQuarterNote, 0);
    EXPECT_EQ(host.messages, (std::vector<std::string>(2, "データオーバーフロー！")));
    EXPECT_EQ(tool.ResultCount(), kRukamoLines);
}

// Switching the tool off while it records or plays used to free the buffers that the device
// or the player still used: whatever runs is stopped first, and messages that arrive afterwards
// are dropped.
TEST_F(QorRukamo, SwitchingOffWhileBusyStopsEverythingFirst) {
    const struct {
        const char* name;
        std::function<void(QorRukamo&, std::shared_ptr<ManualClock>&)> start;
        RukamoState state;
    } cases[] = {
        {"count-down", [](QorRukamo& t, auto&) { t.tool.OnPlayAndRec(); }, kRukamoCountdown},
        {"recording alone", [](QorRukamo& t, auto& clock) {
             ASSERT_TRUE(t.tool.OnRecStart());
             clock->advance(kHalfSecond);
         }, kRukamoRecording},
        {"recording with the accompaniment", [](QorRukamo& t, auto& clock) {
             t.RunCountdown();
             clock->advance(kHalfSecond);
             t.timer.advanceMs(200);
         }, kRukamoRecordingWithAccomp},
        {"preview", [](QorRukamo& t, auto& clock) {
             ASSERT_TRUE(t.tool.OnRecStart());
             clock->advance(kSecond);
             t.tool.OnRecStop();
             ASSERT_TRUE(t.Next(kMmWimData));
             voice_test::RecordingPainter painter;
             t.tool.Engine().DrawWave(painter, {0, 0, 300, 133});
             ASSERT_TRUE(t.tool.OnWaveClick(200, 20, {0, 0, 300, 133}));
         }, kRukamoPreview},
        {"playing the result", [](QorRukamo& t, auto& clock) {
             ASSERT_TRUE(t.tool.OnRecStart());
             clock->advance(kSecond);
             t.tool.OnRecStop();
             ASSERT_TRUE(t.Next(kMmWimData));
             ASSERT_TRUE(t.tool.OnPlayResult());
             t.timer.advanceMs(100);
         }, kRukamoPlayingResult},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<ManualClock>();
        Microphone(Build({{kSecond, kA4}, {kSecond}}), clock);
        Open(Accompaniment());
        c.start(*this, clock);
        ASSERT_EQ(tool.GetState(), c.state);
        tool.CloseSession();
        EXPECT_EQ(tool.GetState(), kRukamoIdle);
        EXPECT_FALSE(tool.IsSessionReady());
        EXPECT_FALSE(player.IsDeviceOpen());
        EXPECT_TRUE(host.timers.empty());
        EXPECT_FALSE(host.indicatorShown);
        clock->advance(kSecond);  // a device that still ran would write into freed memory
        timer.advanceMs(2000);
        for (const Message& m : host.window->takeAll()) Dispatch(m);
        tool.OnTimer(kRukamoTimerId);
        EXPECT_EQ(tool.GetState(), kRukamoIdle);
        EXPECT_EQ(tool.ResultCount(), 0);
    }
    // And the tool comes back whole.
    Microphone(Build({{kHalfSecond, kA4}}));
    Open();
    ASSERT_TRUE(tool.OnRecStart());
    ASSERT_TRUE(Next(kMmWimData));
    EXPECT_EQ(WrittenLines(tool.Result().Lines()), (std::vector<Written>{{kQuarterNote, 69}}));
}

TEST(QorRukamoCommands, EnabledByStateAndContents) {
    RukamoCommandStatus idle;
    idle.clipboardEmpty = false;
    RukamoCommandStatus empty;  // idle, nothing anywhere
    RukamoCommandStatus full = idle;
    full.markCount = 1;
    full.resultCount = 5;
    full.canOctaveUp = full.canOctaveDown = true;
    RukamoCommandStatus copiedOnly = idle;
    copiedOnly.copiedCount = 3;
    copiedOnly.playCopiedRange = true;
    auto inState = [](int state) {
        RukamoCommandStatus s;
        s.state = state;
        s.clipboardEmpty = false;
        s.resultCount = 5;
        s.markCount = 1;
        s.canOctaveUp = s.canOctaveDown = true;
        return s;
    };
    const struct {
        const char* name;
        RukamoCommandStatus status;
        std::string enabled;  // 700..713 as 0/1
    } cases[] = {
        {"idle, clipboard", idle, "11101011100000"},
        {"idle, empty clipboard", empty, "11100011000000"},
        {"idle, result and a mark", full, "11111011111101"},
        {"idle, copied range only", copiedOnly, "11101011100100"},
        {"count-down", inState(1), "00000100000000"},
        {"recording", inState(2), "00000100000000"},
        {"preview", inState(3), "00000100000000"},
        {"with accompaniment", inState(4), "00000100000000"},
        {"after accompaniment", inState(5), "00000100000000"},
        {"playing result", inState(7), "00000000000010"},
    };
    for (const auto& c : cases) {
        std::string got;
        for (int id = 700; id <= 713; ++id) got += IsRukamoCommandEnabled(id, c.status) ? '1' : '0';
        EXPECT_EQ(got, c.enabled) << c.name;
    }
    EXPECT_FALSE(IsRukamoCommandEnabled(714, idle));
}
