/*
 * Drives the waveaudio device of platform/mci by command messages: the constructor installs it on
 * an output, open holds at most one device id, play asks for a notice, and close clears the id.
 */
#include "synth/app/media_device.h"

#include "platform/mci/mci_notify.h"
#include "platform/mci/waveaudio_mci.h"

namespace synth::app {

namespace mci = platform::mci;

WaveAudioMedia::WaveAudioMedia(platform::events::PosterPtr owner, std::optional<platform::audio::OutputTarget> output)
    : notify_(mci::notifyPoster(std::move(owner))) {
    mci::installWaveAudio(mci_, output.value_or(platform::audio::OutputTarget::defaultDevice()));
}

WaveAudioMedia::~WaveAudioMedia() = default;

bool WaveAudioMedia::open(const std::filesystem::path& file) {
    // Any file still open is closed first, so reopening never leaks a device id.
    close();
    mci::OpenParms open;
    open.deviceType = "waveaudio";
    open.elementName = file.string();
    if (mci_.sendCommand(0, mci::MCI_OPEN, mci::MCI_OPEN_TYPE | mci::MCI_OPEN_ELEMENT, open) != 0) return false;
    id_ = open.deviceId;
    return true;
}

bool WaveAudioMedia::play() {
    mci::PlayParms play;
    play.callback = notify_;
    return id_ != 0 && mci_.sendCommand(id_, mci::MCI_PLAY, mci::MCI_NOTIFY, play) == 0;
}

void WaveAudioMedia::close() {
    if (id_ == 0) return;
    mci::GenericParms close;
    mci_.sendCommand(id_, mci::MCI_CLOSE, 0, close);
    // Zero means no device is open: play then fails and a second close does nothing.
    id_ = 0;
}

}  // namespace synth::app
