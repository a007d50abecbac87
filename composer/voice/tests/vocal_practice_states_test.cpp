// The vocal practice trainer's states with a WAVE file as the microphone, the null wave output
// on a manual clock and the player on the manual clock playing into the recording MIDI device:
// count-down, melody and recording, judgement with its sounds, playback of melody and take,
// Stop and Cancel in every state, and the failures.
#include "composer/voice/tests/vocal_practice_test_support.h"
#include "composer/voice/tests/voice_test_support.h"
#include "platform/profile/profile.h"
#include "platform/testing/run_tool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace qor;
using namespace practice_test;
using voice_test::Build;

namespace {

// Square-wave periods (samples at 22050 Hz) heard as these notes.
constexpr std::uint32_t kC4 = 84;
constexpr std::uint32_t kD4 = 75;
constexpr std::uint32_t kE4 = 67;
constexpr std::uint32_t kHalfSecond = 11025;

// C D | E in quarters at tempo 120: 1.5 s.
std::vector<LineRecord> ThreeNotes() {
    return {Line(kQuarterNote, {60}), Line(kQuarterNote, {62}), Line(kBarLine), Line(kQuarterNote, {64})};
}

std::vector<std::int16_t> SingCDE() {
    return Build({{kHalfSecond, kC4}, {kHalfSecond, kD4}, {kHalfSecond, kE4}, {kHalfSecond}});
}

class QorVocalPractice : public PracticeFixture {
public:
    // The sounds played, without the stops before them.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (const std::string& s : played)
            if (s != "stop") out.push_back(s);
        return out;
    }
    // A whole take: count-down, melody and recording to the melody's end, judgement.
    void Take() {
        RecAndCountDown();
        ASSERT_EQ(practice->GetState(), kPracticeRecording);
        ASSERT_EQ(RunUntilMessage(), WM_PLAYEND);
        ASSERT_EQ(practice->GetState(), kPracticeStoppingRecording);
        ASSERT_TRUE(Next(kMmWimData));
        ASSERT_EQ(practice->GetState(), kPracticeIdle);
    }
    bool NothingRuns() const { return !player.IsDeviceOpen() && host.timers.empty() && !host.indicatorShown; }
};

}  // namespace

TEST_F(QorVocalPractice, ASungTakeIsTranscribedInTheMelodysRhythmAndJudgedRight) {
    Microphone(SingCDE());
    Open(ThreeNotes());
    RecAndCountDown();
    EXPECT_EQ(host.timers.size(), 0u);
    EXPECT_EQ(host.pictures, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_TRUE(host.indicatorShown) << "the recording lamp";
    EXPECT_EQ(practice->GetState(), kPracticeRecording);
    ASSERT_EQ(RunUntilMessage(), WM_PLAYEND);
    EXPECT_FALSE(host.indicatorShown);
    ASSERT_TRUE(Next(kMmWimData));

    EXPECT_EQ(NoteOns(), (std::vector<rukamo_test::NoteEvent>{{0, 0x90, 60}, {500, 0x90, 62}, {1000, 0x90, 64}}));
    ASSERT_EQ(practice->ResultLines().size(), 4u);
    std::vector<int> sung;
    for (const LineRecord& l : practice->ResultLines()) sung.push_back(NotesOf(l).empty() ? 0 : NotesOf(l).front());
    EXPECT_EQ(sung, (std::vector<int>{60, 62, 0, 64}));
    EXPECT_EQ(std::vector<std::uint8_t>(practice->Marks().begin(), practice->Marks().end()),
              (std::vector<std::uint8_t>{1, 1, 0, 1}));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"pinpon.wav"});
    EXPECT_EQ(practice->Score().Questions(), 1);
    EXPECT_EQ(practice->Score().Correct(), 1);
    EXPECT_EQ(practice->Score().RateText(), "100%");
    EXPECT_EQ(host.waveDraws, 1);
    EXPECT_EQ(host.stripDraws, 1);
    EXPECT_EQ(host.scoreShown, 1);
    EXPECT_EQ(host.waitCursors, 0);
    EXPECT_TRUE(host.messages.empty());
}

// The engine's per-line tables hold 64 entries: a melody of 64 lines is transcribed and judged
// on every line, the last ones too.
TEST_F(QorVocalPractice, SixtyFourLinesAreJudgedWhole) {
    std::vector<LineRecord> lines;
    std::vector<std::int16_t> voice;
    for (int i = 0; i < kPracticeLines; ++i) {
        lines.push_back(Line(kSixteenthNote, {i % 2 == 0 ? 60 : 64}));
        lines.back().tempo = 80;  // 187.5 ms a line, 12 s in all
        const auto piece = Build({{4134, i % 2 == 0 ? kC4 : kE4}});
        voice.insert(voice.end(), piece.begin(), piece.end());
    }
    voice.resize(voice.size() + kHalfSecond, 0);
    Microphone(voice);
    Open(lines);
    Take();
    ASSERT_EQ(practice->ResultLines().size(), 64u);
    EXPECT_EQ(std::count(practice->Marks().begin(), practice->Marks().end(), 1), 64);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"pinpon.wav"});
}

TEST_F(QorVocalPractice, TransposedMelodyIsSungAtItsPitchAndShownInTheWrittenKey) {
    // Down an octave: the singer sings C3 D3 E3, the result shows C4 D4 E4 under the melody.
    Microphone(Build({{kHalfSecond, 2 * kC4}, {kHalfSecond, 2 * kD4}, {kHalfSecond, 2 * kE4}, {kHalfSecond}}));
    Open(ThreeNotes());
    host.choice.octaves = -1;
    Take();
    EXPECT_EQ(NoteOns(), (std::vector<rukamo_test::NoteEvent>{{0, 0x90, 48}, {500, 0x90, 50}, {1000, 0x90, 52}}));
    EXPECT_EQ(NotesOf(practice->ResultLines()[1]), std::vector<int>{62});
    EXPECT_EQ(Sounds(), std::vector<std::string>{"pinpon.wav"});
}

TEST_F(QorVocalPractice, ThreeWrongTakesInARowEarnAnEncouragement) {
    Microphone(Build({{3 * kHalfSecond, kE4}, {kHalfSecond}}));
    Open(ThreeNotes());
    for (int i = 0; i < 3; ++i) Take();
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"buu.wav", "buu.wav", "buu.wav", "ganba.wav"}));
    EXPECT_EQ(practice->Score().Questions(), 3);
    EXPECT_EQ(practice->Score().RateText(), "0%");
    EXPECT_EQ(practice->Score().WrongStreak(), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(practice->Marks().begin(), practice->Marks().end()),
              (std::vector<std::uint8_t>{0, 0, 0, 1}));
}

TEST_F(QorVocalPractice, ARhythmMelodyPlaysOnSlotNineChannelTen) {
    Microphone(SingCDE());
    SongSettings rhythm = DefaultSongSettings();
    rhythm.kind = kRhythmSong;
    Open({Line(kQuarterNote, {38}), Line(kQuarterNote, {42})}, rhythm);
    practice->OnPlay();
    EXPECT_EQ(practice->GetState(), kPracticePlayingMelody);
    EXPECT_EQ(player.Tracks()[9].end, 2);
    EXPECT_EQ(player.Tracks()[9].bankFlag, 0);
    ASSERT_EQ(RunUntilMessage(), WM_PLAYEND);
    EXPECT_EQ(NoteOns(), (std::vector<rukamo_test::NoteEvent>{{0, 0x99, 38}, {500, 0x99, 42}}));
    EXPECT_EQ(practice->GetState(), kPracticeIdle);
}

// Play after a take: the melody on the player and the take on the wave output (a WAVE file,
// read back by sox) together; the voice may end first (state 7, then the melody's end) or the
// melody (state 6, the voice reset, then its end).
TEST_F(QorVocalPractice, PlayAfterATakePlaysMelodyAndTakeTogether) {
    Microphone(SingCDE());
    Open(ThreeNotes());
    Take();
    const std::uint32_t recorded = practice->Engine().GetSampleCount();
    ASSERT_GT(recorded, 30000u);

    const auto out = dir / "take.wav";
    platform::audio::setOutputOverride(OutputTarget::waveFile(out, Pacing::Manual, speaker));
    capture->clear();
    practice->OnPlay();
    ASSERT_EQ(practice->GetState(), kPracticePlayingBoth);
    speaker->advance(recorded + 1000);  // the voice ends first
    ASSERT_TRUE(Next(kMmWomDone));
    EXPECT_EQ(practice->GetState(), kPracticePlayingMelody);
    ASSERT_EQ(RunUntilMessage(), WM_PLAYEND);
    EXPECT_EQ(practice->GetState(), kPracticeIdle);
    EXPECT_EQ(NoteOns().size(), 3u);
    if (voice_test::ToolExists("/usr/bin/sox")) {
        // The file starts with the take, sample for sample (silence may follow it).
        const auto raw = testsupport::runTool({"sox", out.string(), "-t", "raw", "-", "trim", "0", std::to_string(recorded) + "s"});
        ASSERT_EQ(raw.exitCode, 0) << raw.err;
        const auto take = practice->Engine().Recording();
        ASSERT_EQ(raw.out.size(), take.size_bytes());
        EXPECT_EQ(std::memcmp(raw.out.data(), take.data(), take.size_bytes()), 0);
    }

    // The melody ends first: the voice is reset and its end returns to idle.
    platform::audio::setOutputOverride(OutputTarget::null(Pacing::Manual, speaker));
    practice->OnPlay();
    ASSERT_EQ(practice->GetState(), kPracticePlayingBoth);
    ASSERT_EQ(RunUntilMessage(), WM_PLAYEND);
    EXPECT_EQ(practice->GetState(), kPracticeStoppingVoice);
    ASSERT_TRUE(Next(kMmWomDone));
    EXPECT_EQ(practice->GetState(), kPracticeIdle);
    EXPECT_TRUE(NothingRuns());
}

TEST_F(QorVocalPractice, StopInEveryStateEndsWhatRunsAndKeepsTheTakeOutOfTheJudgement) {
    struct Case {
        const char* what;
        std::function<void(QorVocalPractice&)> reach;
        PracticeState reached;
        PracticeState afterStop;
        int message;  // the message that ends the stop, 0 for none
    } cases[] = {
        {"count-down", [](QorVocalPractice& f) { f.practice->OnRec(); }, kPracticeCountdown, kPracticeIdle, 0},
        {"recording",
         [](QorVocalPractice& f) {
             f.RecAndCountDown();
             f.timer.advanceMs(100);
             f.microphone->advance(2205);
         },
         kPracticeRecording, kPracticeStoppingRecording, kMmWimData},
        {"recording being stopped",
         [](QorVocalPractice& f) {
             f.RecAndCountDown();
             ASSERT_EQ(f.RunUntilMessage(), WM_PLAYEND);
         },
         kPracticeStoppingRecording, kPracticeStoppingRecording, kMmWimData},
        {"melody and voice",
         [](QorVocalPractice& f) {
             f.Take();
             f.practice->OnPlay();
         },
         kPracticePlayingBoth, kPracticeStoppingVoice, kMmWomDone},
        {"voice being stopped",
         [](QorVocalPractice& f) {
             f.Take();
             f.practice->OnPlay();
             ASSERT_EQ(f.RunUntilMessage(), WM_PLAYEND);
         },
         kPracticeStoppingVoice, kPracticeStoppingVoice, kMmWomDone},
        {"melody alone", [](QorVocalPractice& f) { f.practice->OnPlay(); }, kPracticePlayingMelody, kPracticeIdle, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capture->clear();
        played.clear();
        Microphone(SingCDE());
        Open(ThreeNotes());
        c.reach(*this);
        ASSERT_EQ(practice->GetState(), c.reached);
        const int takesBefore = practice->Score().Questions();
        practice->OnStop();
        EXPECT_EQ(practice->GetState(), c.afterStop);
        EXPECT_FALSE(player.IsDeviceOpen());
        EXPECT_FALSE(host.indicatorShown);
        if (c.message != 0) {
            ASSERT_TRUE(Next(c.message));
        }
        EXPECT_EQ(practice->GetState(), kPracticeIdle);
        EXPECT_TRUE(practice->IsTakeUnusable());
        EXPECT_EQ(practice->Score().Questions(), takesBefore) << "a stopped take is not judged";
        // A tick queued before the stop starts nothing.
        practice->OnTimer(kPracticeTimerId);
        EXPECT_TRUE(NothingRuns());
        EXPECT_EQ(RunUntilMessage(200), 0);
        // The next Play plays the melody alone.
        practice->OnPlay();
        EXPECT_EQ(practice->GetState(), kPracticePlayingMelody);
        practice->OnStop();
        EXPECT_TRUE(NothingRuns());
    }
    EXPECT_TRUE(host.messages.empty());
}

// Cancel may come in any state: everything stops before the buffers go (the sanitizer
// reports a device or the player touching freed memory).
TEST_F(QorVocalPractice, CancelInEveryStateLeavesNothingRunning) {
    struct Case {
        const char* what;
        std::function<void(QorVocalPractice&)> reach;
        PracticeState reached;
    } cases[] = {
        {"idle", [](QorVocalPractice&) {}, kPracticeIdle},
        {"count-down", [](QorVocalPractice& f) { f.practice->OnRec(); }, kPracticeCountdown},
        {"recording", [](QorVocalPractice& f) { f.RecAndCountDown(); }, kPracticeRecording},
        {"stopping the recording",
         [](QorVocalPractice& f) {
             f.RecAndCountDown();
             f.practice->OnStop();
         },
         kPracticeStoppingRecording},
        {"melody and voice",
         [](QorVocalPractice& f) {
             f.Take();
             f.practice->OnPlay();
         },
         kPracticePlayingBoth},
        {"stopping the voice",
         [](QorVocalPractice& f) {
             f.Take();
             f.practice->OnPlay();
             f.practice->OnStop();
         },
         kPracticeStoppingVoice},
        {"melody alone", [](QorVocalPractice& f) { f.practice->OnPlay(); }, kPracticePlayingMelody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Microphone(SingCDE());
        Open(ThreeNotes());
        c.reach(*this);
        ASSERT_EQ(practice->GetState(), c.reached);
        practice->Shutdown();
        EXPECT_EQ(practice->GetState(), kPracticeIdle);
        EXPECT_TRUE(NothingRuns());
        practice.reset();  // the buffers go
        // Clocks move on: no device may write or read them now.
        timer.advanceMs(2000);
        microphone->advance(44100);
        speaker->advance(44100);
        host.window->takeAll();
    }
}

TEST_F(QorVocalPractice, AMelodyLongerThanTheRecordingIsDropped) {
    Microphone(Build({{17 * 22050, kC4}}));
    std::vector<LineRecord> whole(10, Line(kWholeNote, {60}));  // 20 s at tempo 120
    Open(whole);
    RecAndCountDown();
    ASSERT_EQ(RunUntilMessage(), kMmWimData) << "the buffer fills before the melody ends";
    EXPECT_EQ(practice->GetState(), kPracticeIdle);
    EXPECT_EQ(host.messages, std::vector<std::string>{std::string(kMessagePracticeTooLong)});
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_EQ(practice->Engine().GetSampleCount(), 0u);
    EXPECT_EQ(practice->Score().Questions(), 0);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(RunUntilMessage(200), 0) << "no end of the stopped melody";
}

TEST_F(QorVocalPractice, FailuresToStartSayWhyAndLeaveNothingPlaying) {
    Microphone(SingCDE());
    Open(ThreeNotes());

    // No MIDI device: no recording either.
    failMidi = true;
    RecAndCountDown();
    EXPECT_EQ(practice->GetState(), kPracticeIdle);
    EXPECT_TRUE(practice->IsTakeUnusable());
    EXPECT_TRUE(NothingRuns());
    practice->OnPlay();
    EXPECT_EQ(practice->GetState(), kPracticeIdle);
    failMidi = false;

    // The recording cannot start: the melody stops at once, so nothing reads the lines that
    // the next Rec or Play rewrites.
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kWavConfigSection, kWavInDeviceKey, 999));
    RecAndCountDown();
    EXPECT_EQ(practice->GetState(), kPracticeIdle);
    EXPECT_TRUE(practice->IsTakeUnusable());
    EXPECT_TRUE(NothingRuns());
    EXPECT_EQ(RunUntilMessage(2000), 0) << "the melody does not play on";
    EXPECT_EQ(NoteOns().size(), 1u) << "only the first note sounded";

    // A Do outside what the melody accepts refuses Rec.
    host.choice.mode = TransposeMode::UserDo;
    host.choice.doText = "90";
    practice->OnRec();
    EXPECT_EQ(practice->GetState(), kPracticeIdle);
    EXPECT_TRUE(host.timers.empty());

    EXPECT_EQ(host.messages, (std::vector<std::string>{std::string(kMessageCannotPlayMidi), std::string(kMessageCannotPlayMidi),
                                                       "範囲外のデバイスIDが指定されました。",
                                                       "ユーザーデータに24から80の数値で入力して下さい。"}));
}

TEST_F(QorVocalPractice, AWaveOutputThatCannotOpenStopsTheMelody) {
    Microphone(SingCDE());
    Open(ThreeNotes());
    Take();
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kWavConfigSection, kWavOutDeviceKey, 999));
    practice->OnPlay();
    EXPECT_EQ(practice->GetState(), kPracticeIdle);
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_EQ(host.messages, std::vector<std::string>{std::string(kMessagePracticeWaveOutOpen)});
}

TEST_F(QorVocalPractice, TheDoIsSavedOnlyWhenItChanged) {
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kUserDoSection, kUserDoKey, 62));
    Open(ThreeNotes());
    EXPECT_EQ(practice->DoAtStart(), 62);
    EXPECT_EQ(practice->DoToSave("62"), std::nullopt);
    EXPECT_EQ(practice->DoToSave("x"), std::nullopt);
    EXPECT_EQ(practice->DoToSave("96"), std::nullopt);
    EXPECT_EQ(practice->DoToSave("23"), std::nullopt);
    EXPECT_EQ(practice->DoToSave("57"), 57);
    EXPECT_TRUE(practice->SaveUserDo(57));
    EXPECT_EQ(platform::profile::readProfileInt(ini, kUserDoSection, kUserDoKey, 0), 57);
}
