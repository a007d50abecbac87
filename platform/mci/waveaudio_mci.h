#pragma once
// The waveaudio device's command-message face: MciSystem opens it by type "waveaudio" (or
// MCI_DEVTYPE_WAVEFORM_AUDIO) with the WAVE file as its element (MCI_OPEN_ELEMENT), and it takes
// MCI_PLAY (with MCI_NOTIFY: exactly one notification, successful at the end of the sound,
// aborted by a stop, pause or close), MCI_STOP, MCI_PAUSE, MCI_RESUME, MCI_STATUS (mode, length
// and position in milliseconds) and MCI_CLOSE. An element that cannot be played fails the open
// with the device's error (file not found, invalid file, outputs unsuitable).
//
//   installWaveAudio(mci, audio::OutputTarget::defaultDevice());
//   OpenParms open; open.deviceType = "waveaudio"; open.elementName = "/music/a.wav";
//   mci.sendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, open);
//   PlayParms play; play.callback = notifyPoster(window);
//   mci.sendCommand(open.deviceId, MCI_PLAY, MCI_NOTIFY, play);
//
// Thread rules: those of MciSystem; notifications come from the output's thread or the caller's.

#include "platform/audio/output_stream.h"
#include "platform/mci/mci_system.h"

namespace platform::mci {

inline constexpr std::uint32_t MCI_DEVTYPE_WAVEFORM_AUDIO = 522;

// Registers the device type; every open plays through `output`.
void installWaveAudio(MciSystem& system, audio::OutputTarget output);

}  // namespace platform::mci
