#pragma once
// The voice dialogs on test devices: the wave input fed from a WAVE file (at once or on a
// manual clock), and the player on the manual clock playing into the recording MIDI device.

#include "composer/voice/tests/rukamo_test_support.h"

namespace voice_dialog_test {

class VoiceDialogRig : public ::testing::Test {
public:
    VoiceDialogRig() { player.Settings().interrupt = 0; }
    ~VoiceDialogRig() override { platform::audio::setInputOverride(std::nullopt); }

    void Microphone(const std::vector<std::int16_t>& samples, std::shared_ptr<platform::audio::ManualClock> clock = {}) {
        const auto wav = rukamo_test::WriteWave(dir / "mic.wav", samples);
        platform::audio::setInputOverride(
            clock ? platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Manual, clock)
                  : platform::audio::InputTarget::waveFile(wav, platform::audio::Pacing::Unpaced));
    }

    testsupport::TempDir dir;
    std::filesystem::path ini = dir / "qor.ini";
    platform::timer::ManualTimer timer;
    std::shared_ptr<platform::midi::MidiCapture> capture =
        std::make_shared<platform::midi::MidiCapture>([this] { return timer.sinceEpoch(); });
    rukamo_test::FakePlayerHost playerHost;
    qor::Player player{playerHost, timer, std::make_shared<platform::events::QueuePoster>(),
                       [this](int) -> std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> {
                           return std::make_unique<platform::midi::RecordingMidiOut>(capture);
                       }};
};

}  // namespace voice_dialog_test
