#pragma once
// The vocal practice trainer on test devices: the player on the manual clock playing into the
// recording MIDI device, the wave input fed from a WAVE file on a manual clock, the wave output
// on another manual clock (into a WAVE file when asked), sounds recorded by name, and a host
// that records what the dialog would show.

#include "composer/voice/tests/rukamo_test_support.h"
#include "composer/voice/vocal_practice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace practice_test {

using platform::audio::InputTarget;
using platform::audio::ManualClock;
using platform::audio::OutputTarget;
using platform::audio::Pacing;
using rukamo_test::Line;
using rukamo_test::NotesOf;

struct FakePracticeHost : rukamo_test::FakeToolHost<qor::PracticeHost> {
    qor::PracticeChoice Choice() const override { return choice; }
    void DrawWaveNow() override { ++waveDraws; }
    void DrawStripsNow() override { ++stripDraws; }
    void ShowScore() override { ++scoreShown; }

    qor::PracticeChoice choice;
    int waveDraws = 0, stripDraws = 0, scoreShown = 0;
};

// Members are public so that tables of cases can drive the fixture from lambdas.
class PracticeFixture : public ::testing::Test {
public:
    PracticeFixture() {
        player.Settings().interrupt = 0;  // 1 ms
        host.player = &player;
        platform::audio::setOutputOverride(OutputTarget::null(Pacing::Manual, speaker));
    }
    ~PracticeFixture() override {
        practice.reset();
        platform::audio::setInputOverride(std::nullopt);
        platform::audio::setOutputOverride(std::nullopt);
    }

    // The microphone: `samples` fed as the input clock moves.
    void Microphone(const std::vector<std::int16_t>& samples) {
        const auto wav = rukamo_test::WriteWave(dir / "mic.wav", samples);
        platform::audio::setInputOverride(InputTarget::waveFile(wav, Pacing::Manual, microphone));
    }
    void MicrophoneFile(const std::filesystem::path& wav) {
        platform::audio::setInputOverride(InputTarget::waveFile(wav, Pacing::Manual, microphone));
    }

    // A trainer over `lines` copied from a song of `settings`.
    void Open(const std::vector<qor::LineRecord>& lines, qor::SongSettings settings = qor::DefaultSongSettings()) {
        practice = std::make_unique<qor::VocalPractice>(host, ini, sounds);
        ASSERT_TRUE(practice->IsPracticeReady());
        practice->LoadMelody(lines.data(), static_cast<int>(lines.size()), settings);
    }

    int Dispatch(const rukamo_test::Message& m) {
        if (m.number == qor::kMmWimData) practice->OnWimData();
        else if (m.number == qor::kMmWomDone) practice->OnWomDone();
        else if (m.number == qor::WM_PLAYEND) practice->OnPlayEnd(static_cast<std::uint32_t>(m.wParam));
        return m.number;
    }
    // Waits for the next message, checks its number and dispatches it.
    bool Next(int number) {
        if (!host.window->waitForSize(1, std::chrono::seconds(30))) {
            ADD_FAILURE() << "no message " << number;
            return false;
        }
        const int got = Dispatch(*host.window->take());
        EXPECT_EQ(got, number);
        return got == number;
    }
    // Rec and the three ticks of the count-down.
    void RecAndCountDown() {
        practice->OnRec();
        ASSERT_EQ(practice->GetState(), qor::kPracticeCountdown);
        for (int i = 0; i < qor::kPracticeCountdownSeconds; ++i) practice->OnTimer(qor::kPracticeTimerId);
    }
    // Moves the player's clock and the microphone together, 1 ms at a time, until a message
    // reaches the window; the number of that message, 0 when none came within `limitMs`.
    int RunUntilMessage(long limitMs = 40000) {
        for (long t = 0; t < limitMs; ++t) {
            if (host.window->size() > 0) return Dispatch(*host.window->take());
            timer.advanceMs(1);
            micFrames += 22.05;
            const auto frames = static_cast<std::size_t>(micFrames);
            micFrames -= static_cast<double>(frames);
            if (frames > 0) microphone->advance(frames);
        }
        return 0;
    }
    // The rest of the messages already posted.
    void DispatchAll() {
        while (host.window->size() > 0) Dispatch(*host.window->take());
    }

    std::vector<rukamo_test::NoteEvent> NoteOns() const {
        std::vector<rukamo_test::NoteEvent> out;
        for (const auto& m : capture->messages())
            if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] != 0)
                out.push_back({static_cast<long>(m.time.count() / 1'000'000), m.bytes[0], m.bytes[1]});
        return out;
    }

    testsupport::TempDir dir;
    std::filesystem::path ini = dir / "qor.ini";
    platform::timer::ManualTimer timer;
    std::shared_ptr<platform::midi::MidiCapture> capture =
        std::make_shared<platform::midi::MidiCapture>([this] { return timer.sinceEpoch(); });
    std::shared_ptr<rukamo_test::QueuePoster> frame = std::make_shared<rukamo_test::QueuePoster>();
    rukamo_test::FakePlayerHost playerHost;
    bool failMidi = false;
    qor::Player player{playerHost, timer, frame,
                       [this](int) -> std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> {
                           if (failMidi)
                               return std::unexpected(platform::midi::MidiError{platform::midi::MidiError::Kind::Unavailable, "test"});
                           return std::make_unique<platform::midi::RecordingMidiOut>(capture);
                       }};
    std::shared_ptr<ManualClock> microphone = std::make_shared<ManualClock>();
    std::shared_ptr<ManualClock> speaker = std::make_shared<ManualClock>();
    double micFrames = 0;
    std::vector<std::string> played;  // sounds by name, "stop" for a stop
    qor::TrainerSounds sounds{.playToEnd = [this](std::string_view name) { played.emplace_back(name); },
                              .stop = [this] { played.emplace_back("stop"); }};
    FakePracticeHost host;
    std::unique_ptr<qor::VocalPractice> practice;
};

}  // namespace practice_test
