#pragma once
// Synchronisation of parts: every wait ('w') is filled with rests up to the send ('s') of
// another part that releases it, so that the waiting part resumes when the sender gets there.

#include "synth/mml/compiler_state.h"

namespace synth::mml {

// Fills in every recorded wait, earliest first, and updates the parts' ticks. Errors 20 (no send
// releases a wait), 21 (the send comes before the wait), 22 (the gap is over 255 x 255 x 255
// ticks) and 0 (the song buffer is full) are reported at the wait's line.
void synchronise(CompilerData& data);

}  // namespace synth::mml
