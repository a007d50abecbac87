#pragma once
// The MIDI output devices of the machine, by id:
//   0        the built-in synthesiser (FluidSynth, General MIDI SoundFont)
//   1..n     ALSA sequencer output ports, when the machine has a sequencer
//   -1       "MIDI Mapper": opens the built-in synthesiser
// When a capture is set (SUITE_MIDI_CAPTURE=PATH, or setCaptureOverride() in tests) the list is
// a single recording device, id 0, that every id opens; SUITE_MIDI_CAPTURE saves what it got as
// a Standard MIDI File at PATH each time a handle closes (one file for the whole run).
//
// Thread rules: these functions may be called from any thread.

#include "platform/midi/midi_out.h"
#include "platform/midi/recording_midi_out.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::midi {

inline constexpr int kMidiMapper = -1;

enum class DeviceKind { BuiltInSynth, SequencerPort, Capture };

struct DeviceInfo {
    int id = 0;
    std::string name;
    DeviceKind kind = DeviceKind::BuiltInSynth;
    bool hasVolume = false;  // outputVolume()/setOutputVolume() work for it
};

std::vector<DeviceInfo> outputDevices();

std::expected<std::unique_ptr<MidiOut>, MidiError> openOutput(int id);

// Device volume, Windows layout: low 16 bits left, high 16 bits right, 0xFFFF full. The
// built-in synthesiser and the recording device have one; ALSA ports refuse (Unavailable).
// An id out of the list gives BadDeviceId. The mapper id means the built-in synthesiser.
std::expected<std::uint32_t, MidiError> outputVolume(int id);
std::expected<void, MidiError> setOutputVolume(int id, std::uint32_t volume);

struct CaptureOverride {
    std::shared_ptr<MidiCapture> capture;      // what every open records into
    std::filesystem::path saveOnClose;         // empty: not saved
};
// Tests: replaces SUITE_MIDI_CAPTURE for the whole process; nullopt removes it.
void setCaptureOverride(std::optional<CaptureOverride> capture);

}  // namespace platform::midi
