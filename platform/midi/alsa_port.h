#pragma once
// ALSA sequencer output ports through RtMidi. When the machine has no sequencer
// (/dev/snd/seq missing or closed to us) the list is empty and nothing is printed.

#include "platform/midi/midi_out.h"

#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace platform::midi {

bool alsaSequencerPresent();

// Names of the sequencer's output ports, in RtMidi's order; empty without a sequencer.
std::vector<std::string> alsaOutputPorts();

// Opens port `index` of alsaOutputPorts().
std::expected<std::unique_ptr<MidiOut>, MidiError> openAlsaPort(unsigned index);

}  // namespace platform::midi
