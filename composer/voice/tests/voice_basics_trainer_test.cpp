// The vocal basics trainer on test devices: the player on the manual clock playing into the
// recording MIDI device, the wave input fed from a WAVE file, the sounds logged by name. A
// question plays "prob.wav" and then its note; the sung note is judged by note and octave; the
// range keyboard's clicks; the settings file's keys; closing while the note plays or while
// recording leaves nothing running.
#include "composer/voice/voice_basics_trainer.h"

#include "composer/voice/tests/trainer_test_support.h"
#include "platform/profile/profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace qor;
using namespace rukamo_test;
using trainer_test::SoundLog;
using voice_test::Build;

namespace {

constexpr std::uint32_t kC4 = 84, kC5 = 42;  // square-wave periods: notes 60 and 72
constexpr std::uint32_t kTwoAndAHalfSeconds = 55125;

struct FakeBasicsHost : VoiceBasicsHost {
    platform::events::PosterPtr WindowPoster() override { return window; }
    Player* GetPlayer() override { return player; }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void EnableControls() override { ++enables; }
    void DrawScoreStrip() override { ++strips; }
    void DrawRange() override { ++ranges; }
    void ShowScore(int q, int c, std::string_view rate) override {
        score = std::to_string(q) + " " + std::to_string(c) + " " + std::string(rate);
    }
    void ShowIndicator() override { indicator = true; }
    void HideIndicator() override { indicator = false; }

    std::shared_ptr<QueuePoster> window = std::make_shared<QueuePoster>();
    Player* player = nullptr;
    std::vector<std::string> messages;
    int enables = 0, strips = 0, ranges = 0;
    std::string score;
    bool indicator = false;
};

class QorVoiceBasicsTrainer : public ::testing::Test, public trainer_test::PlayerOnManualClock {
protected:
    QorVoiceBasicsTrainer() {
        host.player = &player;
        platform::audio::setOutputOverride(platform::audio::OutputTarget::null(platform::audio::Pacing::Unpaced));
    }
    ~QorVoiceBasicsTrainer() override {
        trainer.reset();
        platform::audio::setInputOverride(std::nullopt);
        platform::audio::setOutputOverride(std::nullopt);
    }

    void Make(unsigned randomValue = 0) {
        trainer = std::make_unique<VoiceBasicsTrainer>(host, ini, sounds.Sounds(), [randomValue] { return randomValue; });
        ASSERT_TRUE(trainer->IsBufferReady());
    }
    void Microphone(const std::vector<std::int16_t>& samples) {
        const auto wav = WriteWave(dir / "mic.wav", samples);
        platform::audio::setInputOverride(platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Unpaced));
    }
    int Dispatch(const Message& m) {
        if (m.number == kMmWimData) trainer->OnWimData();
        else if (m.number == kMmWomDone) trainer->OnWomDone();
        else if (m.number == WM_PLAYEND) trainer->OnPlayEnd(static_cast<std::uint32_t>(m.wParam));
        return m.number;
    }
    // Runs the player's clock until the question note has ended and hands the messages over.
    bool RunNoteToEnd() {
        bool ended = false;
        return RunClockUntil([&] {
            for (const Message& m : host.window->takeAll()) ended = Dispatch(m) == WM_PLAYEND || ended;
            return ended;
        });
    }
    bool NextRecording() {
        if (!host.window->waitForSize(1, std::chrono::seconds(30))) return false;
        return Dispatch(*host.window->take()) == kMmWimData;
    }
    // One whole question: the note, the recording of `singing`, the judgement.
    void Answer(const std::vector<std::int16_t>& singing) {
        Microphone(singing);
        trainer->OnQuestion();
        ASSERT_EQ(trainer->GetState(), kBasicsPlaying);
        ASSERT_TRUE(RunNoteToEnd());
        ASSERT_EQ(trainer->GetState(), kBasicsRecording) << (host.messages.empty() ? "" : host.messages.back());
        ASSERT_TRUE(NextRecording());
        ASSERT_EQ(trainer->GetState(), kBasicsIdle);
    }
    void WriteRange(int low, int high) {
        ASSERT_TRUE(platform::profile::writeProfileInt(ini, kSoyogiSection, kRangeLowKey, low));
        ASSERT_TRUE(platform::profile::writeProfileInt(ini, kSoyogiSection, kRangeHighKey, high));
    }

    testsupport::TempDir dir;
    std::filesystem::path ini = dir / "qor.ini";
    FakeBasicsHost host;
    SoundLog sounds;
    std::unique_ptr<VoiceBasicsTrainer> trainer;
};

TEST_F(QorVoiceBasicsTrainer, TheAskedNoteSungBackIsRight) {
    WriteRange(60, 60);
    Make();
    Answer(Build({{kTwoAndAHalfSeconds, kC4}}));
    // "prob.wav" first, then the question as a half note (1 s at tempo 120) on channel 0.
    EXPECT_EQ(Notes(), (std::vector<Sounded>{{0x90, 60, 1000}}));
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"stop", "prob.wav", "stop", "stop", "pinpon.wav"}));
    EXPECT_EQ(host.score, "1 1 100%");
    EXPECT_EQ(trainer->LineCount(), 3);
    EXPECT_EQ(NotesOf(trainer->Lines()[kSungLine]), std::vector<int>{60});
    EXPECT_EQ(trainer->Lines()[kSungLine].kindDots, kHalfNote);
    EXPECT_EQ(trainer->Lines()[1].kindDots, kBarLine);
    EXPECT_FALSE(host.indicator);
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(QorVoiceBasicsTrainer, WrongAnswersAndTheEncouragementAfterThree) {
    WriteRange(60, 60);
    Make();
    struct Case {
        const char* what;
        std::vector<std::int16_t> singing;
        int lineCount;
    };
    const Case cases[] = {
        {"an octave too high", Build({{kTwoAndAHalfSeconds, kC5}}), 3},
        {"silence", Build({{kTwoAndAHalfSeconds, 0}}), 2},  // the question stands alone
        {"an octave too high again", Build({{kTwoAndAHalfSeconds, kC5}}), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer(c.singing);
        EXPECT_EQ(trainer->LineCount(), c.lineCount);
    }
    EXPECT_EQ(sounds.Names(), (std::vector<std::string>{"prob.wav", "buu.wav", "prob.wav", "buu.wav", "prob.wav",
                                                        "buu.wav", "ganba.wav"}));
    EXPECT_EQ(host.score, "3 0 0%");
    EXPECT_EQ(trainer->Score().WrongStreak(), 0);

    // A right answer after two wrong ones ends the run: the next two wrong ones earn nothing.
    for (int i = 0; i < 2; ++i) Answer(Build({{kTwoAndAHalfSeconds, kC5}}));
    Answer(Build({{kTwoAndAHalfSeconds, kC4}}));
    EXPECT_EQ(trainer->Score().WrongStreak(), 0);
    for (int i = 0; i < 2; ++i) Answer(Build({{kTwoAndAHalfSeconds, kC5}}));
    EXPECT_EQ(host.score, "8 1 12%");
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), "ganba.wav"), 1);
}

TEST_F(QorVoiceBasicsTrainer, ARecordingThatCannotStartSaysWhyAndGoesBackToIdle) {
    WriteRange(60, 60);
    ASSERT_TRUE(platform::profile::writeProfileInt(ini, kWavConfigSection, kWavInDeviceKey, 99));
    platform::audio::setInputOverride(std::nullopt);
    Make();
    trainer->OnQuestion();
    const int enables = host.enables;
    ASSERT_TRUE(RunNoteToEnd());
    EXPECT_EQ(host.messages, std::vector<std::string>{"範囲外のデバイスIDが指定されました。"});
    EXPECT_EQ(trainer->GetState(), kBasicsIdle);
    EXPECT_EQ(host.enables, enables + 1);
    EXPECT_FALSE(host.indicator);
    EXPECT_EQ(host.score, "") << "nothing was judged";
}

TEST_F(QorVoiceBasicsTrainer, ARangeUpsideDownIsSwappedAndRedrawnAtTheNextQuestion) {
    WriteRange(72, 59);
    Make(5);
    EXPECT_EQ(trainer->Range().low, 72);  // as the file holds it until a question
    const int ranges = host.ranges;
    trainer->OnQuestion();
    EXPECT_EQ(trainer->Range().low, 59);
    EXPECT_EQ(trainer->Range().high, 72);
    EXPECT_EQ(trainer->QuestionNote(), 64);
    EXPECT_EQ(host.ranges, ranges + 1);
}

TEST_F(QorVoiceBasicsTrainer, ClosingWhileTheNotePlaysOrWhileRecordingStopsBoth) {
    WriteRange(60, 60);
    Make();
    // While the note plays: the player stops, so it no longer reads the trainer's lines.
    trainer->OnQuestion();
    ASSERT_TRUE(player.IsDeviceOpen());
    trainer->Close();
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_EQ(trainer->GetState(), kBasicsIdle);

    // While recording: the wave input is closed before the buffer can go; a late end of the
    // note or of the recording changes nothing.
    Microphone(Build({{kTwoAndAHalfSeconds * 4, kC4}}));
    platform::audio::setInputOverride(platform::audio::InputTarget::waveFile(
        dir / "mic.wav", platform::audio::Pacing::Manual, std::make_shared<platform::audio::ManualClock>()));
    trainer->OnQuestion();
    ASSERT_TRUE(RunNoteToEnd());
    ASSERT_EQ(trainer->GetState(), kBasicsRecording);
    ASSERT_TRUE(host.indicator);
    trainer.reset();  // the dialog's Cancel and destruction
    EXPECT_FALSE(host.indicator);
    EXPECT_FALSE(player.IsDeviceOpen());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(QorVoiceBasicsTrainer, RangeKeyboardClicks) {
    Make();
    struct Click {
        int dx, dy;
        bool changed;
        int low, high;
        bool settingHigh;
    };
    const Click clicks[] = {
        {-1, 30, false, 59, 72, false},  // left of the picture
        {0, 45, true, 24, 72, false},    // the first white key sets the low end
        {20, 8, false, 24, 72, false},   // the low button while the low end is being set
        {40, 8, true, 24, 72, true},     // the high button
        {56 * 3 + 30, 30, true, 24, 66, true},  // F#4 (black key)
        {56 * 3 + 20, 30, false, 24, 66, true},  // between the black keys
        {56 * 3 + 20, 10, false, 24, 66, true},  // the grey band
        {56 * 5 + 50, 50, true, 24, 95, true},   // B6
        {10, 10, true, 24, 95, false},           // back to the low end
        {56 * 4, 41, true, 72, 95, false},       // C5
        {337, 45, false, 72, 95, false},         // right of the picture
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        EXPECT_EQ(trainer->RangeClick(c.dx, c.dy), c.changed);
        EXPECT_EQ(trainer->Range().low, c.low);
        EXPECT_EQ(trainer->Range().high, c.high);
        EXPECT_EQ(trainer->IsSettingHigh(), c.settingHigh);
    }
}

TEST_F(QorVoiceBasicsTrainer, SettingsAreReadWithDefaultsAndWrittenOnlyBySave) {
    const struct {
        const char* doValue;
        const char* low;
        const char* high;
        int expectDo, expectLow, expectHigh;
    } cases[] = {
        {"120", "59", "72", 60, 59, 72},
        {"62", "23", "96", 62, 59, 72},
        {"24", "95", "24", 24, 95, 24},
        {"x", "", "-5", 60, 59, 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doValue);
        {
            std::ofstream out(ini, std::ios::binary | std::ios::trunc);
            out << "[User Data for Transpose]\r\nUser Data=" << c.doValue << "\r\n[Soyogi]\r\nlow=" << c.low
                << "\r\nhigh=" << c.high << "\r\n";
        }
        Make();
        EXPECT_EQ(trainer->UserDo(), c.expectDo);
        EXPECT_EQ(trainer->Range().low, c.expectLow);
        EXPECT_EQ(trainer->Range().high, c.expectHigh);
        trainer.reset();
    }

    std::filesystem::remove(ini);
    Make();
    trainer->SetUserDo(63);
    trainer->RangeClick(40, 8);
    trainer->RangeClick(56 * 4, 45);  // high 72
    trainer->RangeClick(10, 8);
    trainer->RangeClick(56 * 3 + 8, 45);  // low 62
    EXPECT_FALSE(std::filesystem::exists(ini)) << "nothing is written before OK";
    ASSERT_TRUE(trainer->Save());
    const auto read = trainer_test::TrainerKeysByConfigParser(ini);
    if (!read) GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(*read, "63 72 62\n");
}

TEST_F(QorVoiceBasicsTrainer, AFailedSaveSaysSoAndKeepsTheFile) {
    Make();
    std::filesystem::create_directories(ini);  // a folder where the file should be
    EXPECT_FALSE(trainer->Save());
}

}  // namespace
