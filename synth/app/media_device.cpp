#include "synth/app/media_device.h"

#include "platform/mci/mci_notify.h"
#include "platform/mci/waveaudio_device.h"

namespace synth::app {

WaveAudioMedia::WaveAudioMedia(platform::events::PosterPtr owner, std::optional<platform::audio::OutputTarget> output)
    : device_(std::make_unique<platform::mci::WaveAudioDevice>(
          output.value_or(platform::audio::OutputTarget::defaultDevice()))) {
    device_->setNotifyTarget(platform::mci::notifyPoster(std::move(owner)));
}

WaveAudioMedia::~WaveAudioMedia() = default;

bool WaveAudioMedia::open(const std::filesystem::path& file) { return device_->open(file) == 0; }

bool WaveAudioMedia::play() { return device_->play(true) == 0; }

void WaveAudioMedia::close() { device_->close(); }

}  // namespace synth::app
