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

class PracticeFixture : public rukamo_test::VoiceToolFixture<FakePracticeHost> {
public:
    PracticeFixture() { platform::audio::setOutputOverride(OutputTarget::null(Pacing::Manual, speaker)); }
    ~PracticeFixture() override { practice.reset(); }

    // The microphone: `samples` fed as the input clock moves.
    void Microphone(const std::vector<std::int16_t>& samples) {
        MicrophoneFile(rukamo_test::WriteWave(dir / "mic.wav", samples));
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

    int Dispatch(const rukamo_test::Message& m) override { return DispatchTo(*practice, m); }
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

    std::shared_ptr<ManualClock> microphone = std::make_shared<ManualClock>();
    std::shared_ptr<ManualClock> speaker = std::make_shared<ManualClock>();
    double micFrames = 0;
    std::vector<std::string> played;  // sounds by name, "stop" for a stop
    qor::TrainerSounds sounds{.playToEnd = [this](std::string_view name) { played.emplace_back(name); },
                              .stop = [this] { played.emplace_back("stop"); }};
    std::unique_ptr<qor::VocalPractice> practice;
};

}  // namespace practice_test
