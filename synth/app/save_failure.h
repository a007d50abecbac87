#pragma once
// A file the player could not write: what its box says, and why.

#include <string>

namespace synth::app {

struct SaveFailure {
    std::string text;   // the box's text: "Can not open <path>!", and the player's own reason
    std::string cause;  // the system's reason with the path (English); empty when the player refused
};

}  // namespace synth::app
