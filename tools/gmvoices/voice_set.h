#pragma once
// The General MIDI voice set made from a SoundFont: one PCM voice (.kvv) per distinct sound of
// the 128 programs of bank 0 (the zone at key 60, middle velocity) and of the drum notes of the
// standard kit (bank 128), and the two voice-definition files "kvx.cfg" and "kvxgs.cfg" that map
// programs and drum notes onto them. Everything is made in memory; nothing is written here.
//
// Each voice sounds as a C at note 36 (the engine's pitch for a voice's own recording), so the
// program octave is 0 (the converter plays melodic parts an octave down: MIDI note 60 becomes
// note 48, sounded as note 36) and a drum note's number carries the SoundFont's key shift.
// Every voice holds four envelope sets: 1 hold, 2 slow decay, 3 fast decay, and 4 the zone's own
// volume envelope, which the voice selects itself and the definitions choose.

#include "tools/gmvoices/sf2_reader.h"

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace gmvoices {

inline constexpr const char* kVoiceFolder = "pcmgm";  // found by the default pattern <data>/pcm*
inline constexpr int kDrumNoteFirst = 35, kDrumNoteLast = 81;
inline constexpr int kZoneKey = 60, kZoneVelocity = 64;
// The GS drum kit programs (1-based): Standard, Room, Power, Electronic, TR-808, Jazz, Brush,
// Orchestra, SFX.
inline constexpr std::array<int, 9> kGsKitPrograms = {1, 9, 17, 25, 26, 33, 41, 49, 57};
inline constexpr int kOwnEnvelopeSet = 4;

// Voices with a name of their own, for the V lines of MML songs (the help lists them); every
// other voice is named after its first user ("gm040" program 41, "dr036" drum note 36). The
// piano is slot 0, the voice of a part that chooses none.
struct NamedProgram {
    int program;  // 0-based
    const char* name;
};
inline constexpr std::array<NamedProgram, 8> kNamedPrograms = {{
    {0, "piano"}, {16, "organ"}, {24, "guitar"}, {33, "bass"},
    {40, "violin"}, {48, "strings"}, {56, "trumpet"}, {73, "flute"},
}};

struct ProgramEntry {
    int slot = 0, envelope = kOwnEnvelopeSet, octave = 0, volume = 0;
};
struct DrumEntry {
    int slot = 0, envelope = kOwnEnvelopeSet, note = 36, volume = 0, pan = 64;
};

struct VoiceSet {
    struct VoiceFile {
        int slot = 0;
        std::string name;  // at most 8 characters, unique
        std::vector<std::uint8_t> bytes;
    };
    std::vector<VoiceFile> voices;
    std::array<ProgramEntry, 128> programs{};
    // Drum sets by kit: [0] the standard kit; notes without a sound play the silent voice, which
    // follows the programs' voices.
    std::vector<std::array<DrumEntry, 128>> kits;
    std::string kvx, kvxgs;  // the two voice-definition files
};

// The voice set of `font`; an error names what is missing or unusable.
std::expected<VoiceSet, std::string> buildVoiceSet(const SoundFont& font);

// The licence note that goes beside the generated voices.
std::string licenceText();

}  // namespace gmvoices
