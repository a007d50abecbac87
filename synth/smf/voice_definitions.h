#pragma once
// The voice-definition file ("kvx.cfg", "kvxgs.cfg"): which PCM voice plays which General MIDI
// program or drum note, and how. Sections opened by "*name", comments from ';', tokens split by
// tab, line ends, space, ',', ':' and '='.
//
// The tables start empty (all zero) for every conversion; every entry that does not fit them
// (slot above 255, name over 12 bytes, more than 128 programs or drum notes, more than 16 drum
// sets or set programs, voice slot outside 0..255, a drum set count that is no digit) is logged
// and skipped. Every number is held within +-2^24 as it is read, so that no sum made of it
// overflows.

#include "synth/message_buffer.h"
#include "synth/smf/smf_error.h"

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace synth::smf {

struct ProgramEntry {
    int voiceSlot = 0;    // 0..255
    int envelopeSet = 0;  // 1..4 when valid (logged, kept otherwise)
    int octave = 0;       // output note = MIDI note + 12 x octave - 12
    int volumeOffset = 0;
    int vibratoDepth = 0;
    int vibratoDelay = 0;
};

struct DrumEntry {
    int voiceSlot = 0;  // 0..255
    int envelopeSet = 0;
    int note = 0;       // the note the drum sounds at
    int volumeOffset = 0;
    int pan = 0;        // 0..127
};

struct VoiceDefinitions {
    static constexpr int kVoiceSlots = 256;
    static constexpr std::size_t kMaxNameBytes = 12;
    static constexpr int kPrograms = 128;
    static constexpr int kDrumNotes = 128;
    static constexpr int kDrumSets = 16;

    std::array<std::string, kVoiceSlots> voiceNames;  // CP932, at most 12 bytes; empty: none
    std::array<ProgramEntry, kPrograms> programs{};   // by General MIDI program, 0-based
    std::array<std::array<DrumEntry, kDrumNotes>, kDrumSets> drums{};  // [set][MIDI note]
    int drumSetCount = 0;                             // "*drumset", 0..9
    std::array<int, kDrumSets> drumSetPrograms{};     // "*drumsetno", stored 0-based
    int drumSetProgramCount = 0;
    int drumSetsRead = 0;                             // "*drum" sections read

    // The drum set whose program is `program`, among the first drumSetCount; set 0 when none is.
    int drumSetFor(int program) const;
};

// read_voice_defs: reads a whole voice-definition file. Warnings go to msgbuf; the only error is
// an empty "*drumset" section ("error in kvx.cfg '*drumset'\n"), which aborts the conversion.
std::expected<VoiceDefinitions, SmfError> read_voice_defs(std::span<const std::uint8_t> text, MessageBuffer& msgbuf);

}  // namespace synth::smf
