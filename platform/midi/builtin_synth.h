#pragma once
// The built-in synthesiser: FluidSynth with a General MIDI SoundFont, rendering into
// platform/audio's default output (PortAudio, or the null output when the machine has no sound
// card; SUITE_AUDIO_OUT can point it at a WAVE file).
//
// One synthesiser serves the whole process. The SoundFont is loaded at the first open and kept,
// so opening and closing the device for every play costs only the audio stream's start and
// stop. Several opens share the one stream; the last close stops it.

#include "platform/midi/midi_out.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>

namespace platform::midi {

// The SoundFont the synthesiser loads: the one set by setSoundFontPath(), else SUITE_SOUNDFONT,
// else Debian's General MIDI SoundFont of timgm6mb-soundfont.
std::filesystem::path soundFontPath();
std::filesystem::path defaultSoundFontPath();  // /usr/share/sounds/sf2/TimGM6mb.sf2
// A program setting; an empty path goes back to the environment and the default. Takes effect
// at the next open when no handle is open (the old SoundFont is then replaced).
void setSoundFontPath(const std::filesystem::path& path);

// Opens the synthesiser: loads the SoundFont when needed and starts the audio stream.
std::expected<std::unique_ptr<MidiOut>, MidiError> openBuiltInSynth();

// Output volume of the synthesiser, Windows layout: low 16 bits left, high 16 bits right,
// 0xFFFF full. It scales the rendered samples, holds across opens and needs no open handle.
std::uint32_t builtInSynthVolume();
void setBuiltInSynthVolume(std::uint32_t volume);

// Name of the device in the list.
inline constexpr const char* kBuiltInSynthName = "FluidSynth GM synthesiser";

}  // namespace platform::midi
