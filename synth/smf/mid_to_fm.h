#pragma once
// The Standard MIDI File converter: a MIDI file of format 0 or 1 into a song (".fm") that the
// engine plays with the PCM voices the voice-definition file names. Each MIDI track is spread
// over as many song channels (sub-channels) as it has notes sounding at once. The progress log,
// warnings and errors go into the player's message buffer.

#include "synth/message_buffer.h"
#include "synth/player_settings.h"
#include "synth/smf/smf_error.h"
#include "synth/smf/voice_definitions.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace synth::smf {

// The four conversion values of the player's settings block.
struct MidiConversionSettings {
    int reverb = 90;       // echo gain written at the song's start; 0 none
    int chorus = 100;      // chorus gain; 0 none
    int masterVolume = 0;  // -15..15, added to every volume
    int drumVolume = 0;    // -15..15, added to drum volumes

    static MidiConversionSettings from(const PlayerSettings& settings) {
        return {settings.midiReverb, settings.midiChorus, settings.midiMasterVolume, settings.midiDrumVolume};
    }
};

// Converts a MIDI file held in memory: the song image, or none after an error has been logged.
// Logs everything after the banner line.
std::optional<std::vector<std::uint8_t>> convertMidi(std::span<const std::uint8_t> midi, const VoiceDefinitions& defs,
                                                     const MidiConversionSettings& settings, MessageBuffer& msgbuf,
                                                     const RefreshViewer& viewer = {});

// Where the song of `midiPath` goes: the path with its last extension replaced by ".fm".
std::filesystem::path songPathForMidi(const std::filesystem::path& midiPath);

// mid_to_fm: the player's entry. Logs the banner, reads the voice-definition file and the MIDI
// file, converts, and writes the song beside the MIDI file (songPathForMidi, given back in
// `written`). 0 after success; 1 after an error, when an older song file stays as it was.
int mid_to_fm(const std::filesystem::path& midiPath, const std::filesystem::path& voiceDefinitionPath,
              const MidiConversionSettings& settings, MessageBuffer& msgbuf, const RefreshViewer& viewer,
              std::filesystem::path& written);

}  // namespace synth::smf
